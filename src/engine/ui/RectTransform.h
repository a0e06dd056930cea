#pragma once

#include <array>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Node;

// The rectangle of a UI node, placed relative to its parent's rectangle by anchors (fractions of
// the parent), a pivot (fraction of itself), an anchored position and a size delta.
//
// The UI is laid out without rotation: a node's world transform is a scale and a translation,
// which keeps hit tests, clipping and the software renderer exact and cheap.
class RectTransform : public Component {
    GH_TYPE_BODY(RectTransform)

public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100, 100};

    // Offsets of the lower-left and upper-right corners from their anchors.
    Vector2 GetOffsetMin() const;
    void SetOffsetMin(Vector2 value);
    Vector2 GetOffsetMax() const;
    void SetOffsetMax(Vector2 value);

    // Size in the parent's units: the anchored span of the parent plus the size delta.
    Vector2 GetSize() const;
    // The rectangle in its own space, relative to its pivot (x, y is the lower-left corner).
    Rect GetRect() const;
    // Where the pivot sits in the parent's space (relative to the parent's pivot); a rectangle
    // without a parent rectangle sits at its node's local position.
    Vector3 GetLocalPosition() const;
    // Lower-left, upper-left, upper-right, lower-right, in world space.
    std::array<Vector3, 4> GetWorldCorners() const;
    void SetSizeWithCurrentAnchors(bool horizontal, float size);

    // World transform of any node: UI nodes through their rectangles, others through their
    // local position and scale.
    static Vector3 LocalPositionOf(const Node* node);
    static Vector3 TransformPoint(const Node* node, Vector3 local);
    static Vector3 InverseTransformPoint(const Node* node, Vector3 world);
    static Vector3 LossyScale(const Node* node);
    // Moves a node so that its pivot sits at `local` in its parent's space (UI nodes through
    // their anchored position, keeping their anchors), or at `world`.
    static void SetLocalPositionOf(Node* node, Vector3 local);
    static void SetWorldPositionOf(Node* node, Vector3 world);
};

}  // namespace engine
