#pragma once

namespace engine {

class Node;
class RectTransform;

// The three sizes a node offers a layout on one axis. A layout gives every child its minimum
// first, then moves all of them towards their preferred sizes in the same proportion, and
// shares whatever is left beyond the preferred sizes by the flexible weights.
struct LayoutSizes {
    float min = 0, preferred = 0, flexible = 0;
};

// Reads a node's layout sizes (axis 0: width, 1: height) from its enabled layout sources:
// `LayoutElement`, layout groups, texts and images. A node with none asks for nothing (all
// zero); the preferred size is never below the minimum.
class LayoutUtility {
public:
    static float GetMinSize(const RectTransform& rect, int axis);
    static float GetPreferredSize(const RectTransform& rect, int axis);
    static float GetFlexibleSize(const RectTransform& rect, int axis);
    static LayoutSizes GetSizes(const RectTransform& rect, int axis);

    // Lays out the tree headed by the node now: every width first, then every height, since a
    // wrapped text's height depends on the width it was given.
    static void Rebuild(Node* node);
    // True for a node whose layout a layout pass drives: one with an enabled layout group or
    // size fitter.
    static bool IsController(const Node* node);
    // True when the node's parent lays it out, so the node's own late update leaves the work
    // to the parent's pass.
    static bool IsDrivenByParent(const Node* node);
};

}  // namespace engine
