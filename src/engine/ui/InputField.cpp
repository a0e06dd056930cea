#include "engine/ui/InputField.h"

namespace engine {

GH_TYPE(InputField, "InputField") {
    t.Namespace("engine");
    t.Base<Behaviour>().Component();
    t.Field("characterLimit", &InputField::characterLimit);
    t.Property("text", &InputField::GetText, &InputField::SetText);
    t.Property("isFocused", &InputField::IsFocused);
    t.Property("textComponent", &InputField::GetTextComponent, &InputField::SetTextComponent);
    t.Method("ActivateInputField", &InputField::ActivateInputField);
    t.Method("DeactivateInputField", &InputField::DeactivateInputField);
}

void InputField::SetText(std::string text) {
    if (characterLimit > 0 && text.size() > static_cast<size_t>(characterLimit)) {
        size_t cut = static_cast<size_t>(characterLimit);
        // Never split a character.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
    }
    if (text == text_) return;
    text_ = std::move(text);
    if (Text* label = GetTextComponent()) label->SetText(text_);
    onValueChanged.Invoke(text_);
}

void InputField::AppendText(const std::string& typed) {
    if (!focused_) return;
    std::string next = text_;
    for (char c : typed) {
        if (c != '\b') {
            next.push_back(c);
            continue;
        }
        while (!next.empty() && (static_cast<unsigned char>(next.back()) & 0xC0) == 0x80)
            next.pop_back();
        if (!next.empty()) next.pop_back();
    }
    SetText(next);
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    focused_ = false;
    onEndEdit.Invoke(text_);
}

}  // namespace engine
