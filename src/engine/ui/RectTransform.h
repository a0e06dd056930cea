#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// The rectangle of a UI node, placed relative to its parent's rectangle by anchors (fractions of
// the parent), a pivot (fraction of itself), an anchored position and a size delta.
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
};

}  // namespace engine
