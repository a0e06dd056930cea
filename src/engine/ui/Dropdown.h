#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvent.h"
#include "engine/ui/UIRef.h"

namespace engine {

// A choice among text options. The caption shows the chosen option; a click steps to the next
// one (the list of a phone's picker is the platform's). A change is announced with the index.
class Dropdown : public Behaviour, public IPointerClickHandler {
    GH_TYPE_BODY(Dropdown)

public:
    std::vector<std::string> options;
    UIEvent<int> onValueChanged;

    int GetValue() const { return value_; }
    void SetValue(int value);
    void SetCaptionText(const Value& v) { caption_.Set(v); }
    Text* GetCaptionText() const { return caption_.Get(GetNode()); }
    void RefreshShownValue();
    void OnPointerClick(PointerEventData*) override;

protected:
    void Start() override { RefreshShownValue(); }

private:
    int value_ = 0;
    UIRef<Text> caption_;
};

}  // namespace engine
