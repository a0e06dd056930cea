#pragma once

#include "engine/core/Component.h"

namespace engine {

class RectTransform;

// Sizes its own rectangle, on the axes asked, to the minimum or preferred size its node's
// layout sources report (a layout group, a text, an image, a LayoutElement); before a group on
// the same node lays out, so the group places its children in the fitted rectangle.
class ContentSizeFitter : public Behaviour {
    GH_TYPE_BODY(ContentSizeFitter)

public:
    enum FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
    int horizontalFit = Unconstrained;
    int verticalFit = Unconstrained;
    // Fits both axes now and lays out the tree the node heads.
    void SetLayoutSize();
    void SetLayoutAlongAxis(int axis);

protected:
    void LateUpdate() override;
};

}  // namespace engine
