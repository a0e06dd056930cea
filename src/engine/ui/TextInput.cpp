#include "engine/ui/TextInput.h"

#include "engine/ui/InputField.h"

namespace engine {
namespace {

struct State {
    Ref<InputField> focused;
    std::vector<TextInput::Event> queue;
};

State& S() {
    static State state;
    return state;
}

void Push(TextInput::Event e) {
    if (S().focused) S().queue.push_back(std::move(e));
}

}  // namespace

void TextInput::Commit(std::string utf8) {
    Push({Event::Commit, std::move(utf8)});
}

void TextInput::Compose(std::string utf8) {
    Push({Event::Compose, std::move(utf8)});
}

void TextInput::Key(KeyCode key) {
    Push({Event::Key, {}, key});
}

InputField* TextInput::Focused() {
    return S().focused.Get();
}

void TextInput::SetFocused(InputField* field) {
    if (S().focused.Get() == field) return;
    S().focused = field;
    S().queue.clear();
}

std::vector<TextInput::Event> TextInput::Take() {
    return std::exchange(S().queue, {});
}

}  // namespace engine
