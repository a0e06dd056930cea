#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ScriptFunction.h"
#include "engine/tween/Ease.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "host/ui/UILayoutVertical.h"

namespace host {

// A slot-machine number: a one-column list ("Viewport/Content", renderers copied from
// "Viewport/Content/Render") rolls past `count` − 1 random digits to the result over `time`
// seconds with easing `ease`.
class UIScrollNumber : public engine::Behaviour {
    GH_TYPE_BODY(UIScrollNumber)

public:
    int count = 20;
    float time = 1;
    int ease = static_cast<int>(engine::Ease::OutSine);

    // result: a number or a text; callback (optional) when the roll ends.
    void Play(const engine::Value& result, engine::ScriptFunctionRef callback);
    void Clear();
    const std::vector<std::string>& Entries() const { return mList; }

protected:
    void Start() override;

private:
    engine::Ref<engine::ScrollRect> mScroll;
    engine::Ref<UILayoutVertical> mLayout;
    std::vector<std::string> mList;
    std::map<uint64_t, engine::Ref<engine::Text>> mRenders;  // by renderer node id
    bool started_ = false;
};

}  // namespace host
