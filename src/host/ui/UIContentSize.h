#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

namespace host {

// Sizes a rectangle to the sum of its listed children's heights (and widths, when asked),
// counting only active ones, plus offsets, with an optional minimum height.
class UIContentSize : public engine::Behaviour {
    GH_TYPE_BODY(UIContentSize)

public:
    float heigthOffset = 0;
    float widthOffset = 0;
    bool elideWidth = false;
    float firstHight = 0;
    bool elideFirst = false;

    engine::RectTransform* GetTargetRect() const { return targetRect_.Get(); }
    void SetTargetRect(engine::RectTransform* rect) { targetRect_ = rect; }
    std::vector<engine::RectTransform*> GetChildRect() const;
    void SetChildRect(std::vector<engine::RectTransform*> rects);

    void AddRect(engine::RectTransform* rect);
    void Caculate();
    void Resetting();

protected:
    void Start() override;

private:
    engine::Ref<engine::RectTransform> targetRect_, startRect_;
    std::vector<engine::Ref<engine::RectTransform>> children_;
};

}  // namespace host
