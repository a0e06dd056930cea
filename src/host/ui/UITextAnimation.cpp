/*
 * Replays the end of a text in steps. Start keeps the full text and clamps count, and Update then
 * writes ever longer prefixes of that copy, so the component's shortened text is never read back.
 */
#include "host/ui/UITextAnimation.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Utf16.h"

namespace host {

GH_TYPE(UITextAnimation, "UITextAnimation") {
    t.Base<engine::Behaviour>().Component();
    t.Field("time", &UITextAnimation::time);
    t.Field("count", &UITextAnimation::count);
}

void UITextAnimation::Start() {
    engine::Text* text = GetNode()->GetComponent<engine::Text>();
    text_ = text;
    full_ = text ? engine::ToUtf16(text->GetText()) : std::u16string();
    int length = static_cast<int>(full_.size());
    if (count == 0 || count > length) count = length;
}

void UITextAnimation::Update() {
    engine::Text* text = text_.Get();
    if (!text || time <= 0) return;
    accumulator_ += GetEngine().deltaTime;
    if (accumulator_ < time) return;
    accumulator_ -= time;
    // The index runs from 0 to count and wraps. For "Loading..." with count 3, index 1 shows 10 -
    // 3 + 1 = 8 units, "Loading.", and index 0 shows "Loading".
    index_ = (index_ + 1) % (count + 1);
    size_t shown = full_.size() - static_cast<size_t>(count) + static_cast<size_t>(index_);
    text->SetText(engine::ToUtf8(std::u16string_view(full_).substr(0, shown)));
}

}  // namespace host
