#include "host/ui/UIContentSize.h"

#include "engine/core/Node.h"
#include "host/util/Util.h"

namespace host {

GH_TYPE(UIContentSize, "UIContentSize") {
    t.Base<engine::Behaviour>().Component();
    t.Method("AddRect", &UIContentSize::AddRect);
    t.Method("Caculate", &UIContentSize::Caculate);
    t.Method("Resetting", &UIContentSize::Resetting);
    t.Property("targetRect", &UIContentSize::GetTargetRect, &UIContentSize::SetTargetRect);
    t.Property("childRect", &UIContentSize::GetChildRect, &UIContentSize::SetChildRect);
    t.Field("heigthOffset", &UIContentSize::heigthOffset);
    t.Field("widthOffset", &UIContentSize::widthOffset);
    t.Field("elideWidth", &UIContentSize::elideWidth);
    t.Field("firstHight", &UIContentSize::firstHight);
    t.Field("elideFirst", &UIContentSize::elideFirst);
}

std::vector<engine::RectTransform*> UIContentSize::GetChildRect() const {
    std::vector<engine::RectTransform*> out;
    for (const auto& r : children_) out.push_back(r.Get());
    return out;
}

void UIContentSize::SetChildRect(std::vector<engine::RectTransform*> rects) {
    children_.clear();
    for (auto* r : rects) AddRect(r);
}

void UIContentSize::AddRect(engine::RectTransform* rect) {
    children_.push_back(rect);
}

void UIContentSize::Start() {
    if (!targetRect_) Util::LogError("Parent Is Null");
    startRect_ = targetRect_;
}

void UIContentSize::Caculate() {
    engine::RectTransform* target = targetRect_.Get();
    if (!target) return;
    float h = heigthOffset, w = widthOffset;
    for (const auto& ref : children_) {
        engine::RectTransform* r = ref.Get();
        if (!r || !r->GetNode()->GetActiveSelf()) continue;
        h += r->sizeDelta.y;
        w += r->sizeDelta.x;
    }
    if (elideFirst && firstHight > h) h = firstHight;
    if (elideWidth) target->sizeDelta = {w, 0};
    target->sizeDelta = {target->sizeDelta.x, h};
}

void UIContentSize::Resetting() {
    heigthOffset = widthOffset = 0;
    targetRect_ = startRect_;
}

}  // namespace host
