#pragma once

#include "engine/ui/ScrollRect.h"

namespace host {

// A scroll view whose position scripts set by axis: 0 horizontal, 1 vertical (another axis
// is ignored), as a fraction from 0 (left or bottom) to 1 (right or top).
class UIScrollRect : public engine::ScrollRect {
    GH_TYPE_BODY(UIScrollRect)

public:
    void SetPosition(float value, int axis);
    void SetNormalizedPosition(float value, int axis);
};

}  // namespace host
