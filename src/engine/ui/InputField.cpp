#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextInput.h"

namespace engine {

GH_TYPE(InputField, "InputField") {
    t.Namespace("engine");
    t.Base<Behaviour>().Component();
    t.Field("characterLimit", &InputField::characterLimit);
    t.Field("contentType", &InputField::contentType);
    t.Field("caretBlinkRate", &InputField::caretBlinkRate);
    t.Field("caretWidth", &InputField::caretWidth);
    t.Field("caretColor", &InputField::caretColor);
    t.Field("selectionColor", &InputField::selectionColor);
    t.Property("text", &InputField::GetText, &InputField::SetText);
    t.Property("isFocused", &InputField::IsFocused);
    t.Property("caretPosition", &InputField::GetCaretPosition, &InputField::SetCaretPosition);
    t.Property("textComponent", &InputField::GetTextComponent, &InputField::SetTextComponent);
    t.Method("ActivateInputField", &InputField::ActivateInputField);
    t.Method("DeactivateInputField", &InputField::DeactivateInputField);
    t.Method("SelectAll", &InputField::SelectAll);
}

GH_TYPE(InputCaret, "InputCaret") {
    t.Namespace("engine");
    t.Base<MaskableGraphic>().Component();
    t.HiddenFromScripts();
}

namespace {

std::u32string Decode(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        for (int k = 1; k < n && i + k < s.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(c);
        i += static_cast<size_t>(n);
    }
    return out;
}

std::string Encode(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

bool Digit(char32_t c) {
    return c >= '0' && c <= '9';
}
bool Letter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c > 0x7F;
}

}  // namespace

void InputField::SetText(std::string text) {
    std::u32string chars = Decode(text);
    if (characterLimit > 0 && chars.size() > static_cast<size_t>(characterLimit))
        chars.resize(static_cast<size_t>(characterLimit));
    Commit(std::move(chars), -1);
}

void InputField::Commit(std::u32string next, int caret) {
    std::string text = Encode(next);
    int length = static_cast<int>(next.size());
    caret_ = anchor_ = std::clamp(caret < 0 ? length : caret, 0, length);
    if (text == text_) {
        ShowLabel();
        return;
    }
    text_ = std::move(text);
    ShowLabel();
    onValueChanged.Invoke(text_);
}

void InputField::RestartBlink() {
    if (GetNode()) blinkStart_ = GetEngine().unscaledTime;
}

void InputField::ShowLabel() {
    RestartBlink();
    Text* label = GetTextComponent();
    if (!label) return;
    label->supportRichText = false;
    std::u32string shown = Decode(text_);
    if (contentType == Password || contentType == Pin) std::fill(shown.begin(), shown.end(), U'*');
    if (!composition_.empty()) {
        std::u32string comp = Decode(composition_);
        shown.insert(std::min(static_cast<size_t>(caret_), shown.size()), comp);
    }
    label->SetText(Encode(shown));
}

void InputField::ActivateInputField() {
    if (focused_) return;
    focused_ = true;
    TextInput::SetFocused(this);
    caret_ = anchor_ = static_cast<int>(Decode(text_).size());
    RestartBlink();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    focused_ = false;
    composition_.clear();
    if (TextInput::Focused() == this) TextInput::SetFocused(nullptr);
    ShowLabel();
    onEndEdit.Invoke(text_);
}

void InputField::SetCaretPosition(int position) {
    caret_ = anchor_ = std::clamp(position, 0, static_cast<int>(Decode(text_).size()));
    RestartBlink();
}

void InputField::SelectAll() {
    anchor_ = 0;
    caret_ = static_cast<int>(Decode(text_).size());
    RestartBlink();
}

bool InputField::Accepts(char32_t c, const std::u32string& before) const {
    if (c < 0x20) return false;  // no control characters in a one-line field
    switch (contentType) {
        case IntegerNumber: return Digit(c) || (c == '-' && before.empty());
        case DecimalNumber:
            return Digit(c) || (c == '-' && before.empty()) ||
                   (c == '.' && before.find(U'.') == std::u32string::npos);
        case Pin: return Digit(c);
        case Alphanumeric: return Digit(c) || (Letter(c) && c < 0x80);
        case Name: return Letter(c) || c == ' ' || c == '\'';
        case EmailAddress: return c != ' ' && c < 0x80;
        default: return true;
    }
}

void InputField::Insert(const std::string& typed) {
    std::u32string chars = Decode(text_);
    int from = std::min(caret_, anchor_), to = std::max(caret_, anchor_);
    std::u32string head = chars.substr(0, static_cast<size_t>(from));
    std::u32string tail = chars.substr(static_cast<size_t>(to));
    for (char32_t c : Decode(typed)) {
        if (characterLimit > 0 &&
            head.size() + tail.size() >= static_cast<size_t>(characterLimit))
            break;
        if (Accepts(c, head)) head.push_back(c);
    }
    int caret = static_cast<int>(head.size());
    Commit(head + tail, caret);
}

void InputField::Erase(int from, int to) {
    std::u32string chars = Decode(text_);
    from = std::clamp(from, 0, static_cast<int>(chars.size()));
    to = std::clamp(to, from, static_cast<int>(chars.size()));
    chars.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
    Commit(std::move(chars), from);
}

void InputField::AppendText(const std::string& typed) {
    if (!focused_) return;
    std::string run;
    for (char c : typed) {
        if (c != '\b') {
            run.push_back(c);
            continue;
        }
        Insert(run);
        run.clear();
        Key(KeyCode::Backspace);
    }
    if (!run.empty()) Insert(run);
}

void InputField::Key(KeyCode key) {
    int length = static_cast<int>(Decode(text_).size());
    bool selection = caret_ != anchor_;
    int from = std::min(caret_, anchor_), to = std::max(caret_, anchor_);
    switch (key) {
        case KeyCode::Backspace:
            selection ? Erase(from, to) : Erase(caret_ - 1, caret_);
            break;
        case KeyCode::Delete:
            selection ? Erase(from, to) : Erase(caret_, caret_ + 1);
            break;
        case KeyCode::Left: caret_ = anchor_ = selection ? from : std::max(0, caret_ - 1); break;
        case KeyCode::Right:
            caret_ = anchor_ = selection ? to : std::min(length, caret_ + 1);
            break;
        case KeyCode::Home: caret_ = anchor_ = 0; break;
        case KeyCode::End: caret_ = anchor_ = length; break;
        case KeyCode::Return:
            onSubmit.Invoke(text_);
            DeactivateInputField();
            break;
        default: break;
    }
    RestartBlink();
}

void InputField::Start() {
    // A copy of a live field brings its caret graphic along.
    if (!GetNode()->GetComponent<InputCaret>()) GetNode()->AddComponent<InputCaret>();
}

void InputField::OnPointerClick(PointerEventData* e) {
    ActivateInputField();
    if (!composition_.empty()) return;
    if (int at = CaretIndexAt(e->position); at >= 0) SetCaretPosition(at);
}

int InputField::CaretIndexAt(Vector2 screen) const {
    Text* label = GetTextComponent();
    if (!label) return -1;
    std::vector<Text::Place> places = label->CharacterPlaces();
    if (places.empty()) return -1;
    Vector3 p = RectTransform::InverseTransformPoint(label->GetNode(), {screen.x, screen.y, 0});
    // The line under the point (the nearest one above or below the text), then the boundary
    // on it nearest the point.
    auto lineDistance = [&](const Text::Place& pl) {
        return p.y > pl.top ? p.y - pl.top : p.y < pl.bottom ? pl.bottom - p.y : 0.0f;
    };
    float bestLine = lineDistance(places[0]);
    for (const Text::Place& pl : places) bestLine = std::min(bestLine, lineDistance(pl));
    int best = -1;
    float bestX = 0;
    for (size_t i = 0; i < places.size(); ++i) {
        if (lineDistance(places[i]) != bestLine) continue;
        float dx = std::abs(places[i].x - p.x);
        if (best < 0 || dx < bestX) {
            best = static_cast<int>(i);
            bestX = dx;
        }
    }
    return best;
}

bool InputField::IsCaretVisible() const {
    if (!focused_) return false;
    if (caretBlinkRate <= 0) return true;
    float period = 1 / caretBlinkRate;
    float since = GetEngine().unscaledTime - blinkStart_;
    return std::fmod(std::max(0.0f, since), period) < period / 2;
}

void InputField::PopulateCaret(VertexHelper& vh, Node* space) const {
    Text* label = GetTextComponent();
    if (!focused_ || !label || !label->IsActiveAndEnabled()) return;
    std::vector<Text::Place> places = label->CharacterPlaces();
    if (places.empty()) return;
    int composed = static_cast<int>(Decode(composition_).size());
    // Indices into the shown text, where the composition stands at the caret.
    auto shown = [&](int i) {
        i += i >= caret_ ? composed : 0;
        return std::clamp(i, 0, static_cast<int>(places.size()) - 1);
    };
    Node* from = label->GetNode();
    auto corner = [&](float x, float y) {
        Vector3 world = RectTransform::TransformPoint(from, {x, y, 0});
        Vector3 local = RectTransform::InverseTransformPoint(space, world);
        return Vector2{local.x, local.y};
    };
    auto box = [&](float x0, float x1, float bottom, float top, Color c) {
        Vector2 a = corner(x0, bottom), b = corner(x1, top);
        vh.AddQuad({std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                    std::abs(b.y - a.y)},
                   {}, c);
    };
    if (caret_ != anchor_ && composed == 0) {
        int lo = shown(std::min(caret_, anchor_)), hi = shown(std::max(caret_, anchor_));
        for (int i = lo; i < hi; ++i) {
            const Text::Place& p = places[static_cast<size_t>(i)];
            box(p.x, p.x + p.advance, p.bottom, p.top, selectionColor);
        }
        return;
    }
    if (!IsCaretVisible()) return;
    const Text::Place& p = places[static_cast<size_t>(shown(caret_) + 0)];
    float half = caretWidth / 2;
    box(p.x - half, p.x + half, p.bottom, p.top, caretColor);
}

void InputCaret::OnPopulateMesh(VertexHelper& vh) {
    if (auto* field = GetNode()->GetComponent<InputField>(); field && field->IsActiveAndEnabled())
        field->PopulateCaret(vh, GetNode());
}

void InputField::Update() {
    if (!focused_) return;
    for (TextInput::Event& e : TextInput::Take()) {
        if (!focused_) break;
        switch (e.kind) {
            case TextInput::Event::Commit:
                composition_.clear();
                Insert(e.text);
                break;
            case TextInput::Event::Compose:
                composition_ = e.text;
                ShowLabel();
                break;
            case TextInput::Event::Key: Key(e.key); break;
        }
    }
}

}  // namespace engine
