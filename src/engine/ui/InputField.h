#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvent.h"
#include "engine/ui/UIRef.h"

namespace engine {

// A one-line text entry. A click focuses it; typed text changes it (announced at every change)
// and the end of editing (submit, or focus lost) is announced with the final text.
class InputField : public Behaviour, public IPointerClickHandler {
    GH_TYPE_BODY(InputField)

public:
    int characterLimit = 0;  // 0: no limit, else counted in bytes of UTF-8
    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;

    const std::string& GetText() const { return text_; }
    void SetText(std::string text);
    bool IsFocused() const { return focused_; }
    void ActivateInputField() { focused_ = true; }
    // Typed characters while focused; "\b" removes the last character.
    void AppendText(const std::string& typed);
    void DeactivateInputField();
    void SetTextComponent(const Value& v) { textComponent_.Set(v); }
    Text* GetTextComponent() const { return textComponent_.Get(GetNode()); }
    void OnPointerClick(PointerEventData*) override { ActivateInputField(); }

private:
    std::string text_;
    bool focused_ = false;
    UIRef<Text> textComponent_;
};

}  // namespace engine
