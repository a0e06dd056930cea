#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Keyboard.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvent.h"
#include "engine/ui/UIRef.h"

namespace engine {

// A one-line text entry. A click focuses it and puts the caret where it lands; then typed text goes in at the caret (replacing
// the selection), Backspace and Delete remove the selection or the character before or after
// the caret, Left, Right, Home and End move the caret, and Return submits: onSubmit, then the
// end of editing. An input method's composition shows at the caret until it is committed.
// Every change of the text is announced; the end of editing (submit, or focus lost) is
// announced with the final text.
//
// Content types keep out what does not belong (digits only for integers and PINs, one point
// for decimals, letters and digits for alphanumerics); a password shows one '*' per character.
// The character limit counts characters (code points), 0 for none.
//
// While focused it draws, behind the label's glyphs, the selection in selectionColor or else
// the caret (caretWidth wide, the height of its line) in caretColor. The caret blinks
// caretBlinkRate times a second, shown for the first half of each blink, and every edit or
// caret move shows it again at once; a rate of 0 keeps it steady. The label shows the text as
// typed, so its rich-text tags are off.
class InputField : public Behaviour, public IPointerClickHandler {
    GH_TYPE_BODY(InputField)

public:
    enum ContentType {
        Standard = 0,
        Autocorrected = 1,
        IntegerNumber = 2,
        DecimalNumber = 3,
        Alphanumeric = 4,
        Name = 5,
        EmailAddress = 6,
        Password = 7,
        Pin = 8,
    };

    int characterLimit = 0;
    int contentType = Standard;
    float caretBlinkRate = 0.85f;
    float caretWidth = 1;
    Color caretColor{50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1};
    Color selectionColor{168 / 255.0f, 206 / 255.0f, 1, 192 / 255.0f};
    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;
    UIEvent<const std::string&> onSubmit;

    const std::string& GetText() const { return text_; }
    // Set as given (cut to the limit), without the content type's filter.
    void SetText(std::string text);
    bool IsFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();
    // Typing while focused; "\b" removes the character before the caret.
    void AppendText(const std::string& typed);
    // Caret and selection, in characters from the start; the selection runs between the
    // anchor and the caret.
    int GetCaretPosition() const { return caret_; }
    void SetCaretPosition(int position);
    int GetSelectionAnchor() const { return anchor_; }
    void SelectAll();
    const std::string& GetComposition() const { return composition_; }
    void SetTextComponent(const Value& v) { textComponent_.Set(v); }
    Text* GetTextComponent() const { return textComponent_.Get(GetNode()); }
    // Focuses it, with the caret at the character boundary nearest the click.
    void OnPointerClick(PointerEventData* e) override;
    // Whether the blinking caret is lit now.
    bool IsCaretVisible() const;
    // The caret and the selection, in the space of `space` (the node that draws them).
    void PopulateCaret(VertexHelper& vh, Node* space) const;

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override { DeactivateInputField(); }

private:
    void Insert(const std::string& typed);
    void Erase(int from, int to);
    void Key(KeyCode key);
    bool Accepts(char32_t c, const std::u32string& before) const;
    void Commit(std::u32string next, int caret);
    void ShowLabel();
    void RestartBlink();
    // The character boundary of the label nearest a screen point, or -1 without a label.
    int CaretIndexAt(Vector2 screen) const;

    std::string text_;
    std::string composition_;
    int caret_ = 0, anchor_ = 0;
    bool focused_ = false;
    float blinkStart_ = 0;
    UIRef<Text> textComponent_;
};

// Draws its input field's caret and selection; the field puts one on its node, so that they
// come after the field's background and before the label's glyphs.
class InputCaret : public MaskableGraphic {
    GH_TYPE_BODY(InputCaret)

public:
    InputCaret() { raycastTarget = false; }

protected:
    void OnPopulateMesh(VertexHelper& vh) override;
};

}  // namespace engine
