#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace host {

// Types the node's text in, or animates its last `count` characters (trailing dots): every
// `time` seconds one more of them shows, then none again. Lengths count UTF-16 units; the
// full text stays until the first step. A count above the text's length counts as the length.
class UITextAnimation : public engine::Behaviour {
    GH_TYPE_BODY(UITextAnimation)

public:
    float time = 1;
    int count = 0;  // 0: the whole text

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::Text> text_;
    std::u16string full_;
    float accumulator_ = 0;
    int index_ = 0;
};

}  // namespace host
