#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvent.h"
#include "engine/ui/UIRef.h"

namespace engine {

// A choice among options (a text and an optional image each). The caption shows the chosen
// one. A click opens the list: a copy of the (inactive) "Template" child below the dropdown,
// with one copy of its item (the child named "Item", with its "Item Label" text and "Item
// Image") per option, over a full-screen blocker. Choosing an item, clicking the blocker or
// Escape closes it; while it is open, Up and Down move the choice and Return takes it; a list
// that scrolls keeps the chosen item in view, from the moment it opens. A
// dropdown without a template steps to the next option on a click. A change is announced
// with the index.
class Dropdown : public Behaviour, public IPointerClickHandler {
    GH_TYPE_BODY(Dropdown)

public:
    struct OptionData {
        std::string text;
        std::shared_ptr<Sprite> image;
    };
    std::vector<OptionData> options;
    UIEvent<int> onValueChanged;

    int GetValue() const { return value_; }
    void SetValue(int value);
    void SetValueWithoutNotify(int value);
    // Scripts and templates see the options' texts.
    std::vector<std::string> GetOptionTexts() const;
    void SetOptionTexts(std::vector<std::string> texts);
    void AddOptions(std::vector<std::string> texts);
    void ClearOptions();
    void SetCaptionText(const Value& v) { caption_.Set(v); }
    Text* GetCaptionText() const { return caption_.Get(GetNode()); }
    void SetCaptionImage(const Value& v) { captionImage_.Set(v); }
    Image* GetCaptionImage() const { return captionImage_.Get(GetNode()); }
    void SetTemplate(const Value& v) { template_.Set(v); }
    RectTransform* GetTemplate() const { return template_.Get(GetNode()); }
    void RefreshShownValue();

    void Show();
    void Hide();
    bool IsExpanded() const { return static_cast<bool>(list_); }
    // The open list's items, in option order; empty while closed.
    std::vector<Node*> Items() const;
    void OnPointerClick(PointerEventData*) override;
    // An item of the open list was chosen.
    void SelectItem(int index);

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override { Hide(); }
    void OnDestroy() override { Hide(); }
    // Each item as it is made, in option order, before it shows.
    virtual void OnItemCreated(int index, Node* item) {}
    // The list has closed: its blocker is gone.
    virtual void OnBlockerDestroyed() {}

private:
    Node* MakeBlocker();
    // Scrolls the open list, when it is a scroll view, the least that shows the chosen item.
    void ScrollToChosen();

    int value_ = 0;
    UIRef<Text> caption_;
    UIRef<Image> captionImage_;
    UIRef<RectTransform> template_;
    Ref<Node> list_, blocker_;
    std::vector<Ref<Node>> items_;
};

}  // namespace engine
