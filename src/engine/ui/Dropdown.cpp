/*
 * Keeps a chosen index into a list of options, mirrors it in a caption, and opens a pop-up list
 * cloned from a template. Show builds a click blocker and the list on their own sorted canvases,
 * then one item per option; clicks on them return through DropdownItem to Hide or SelectItem.
 * SetValueWithoutNotify clamps the index and refreshes the caption, and SetValue adds the change
 * event. The references list_, blocker_ and items_ describe the open list, and Hide resets them
 * together.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/Keyboard.h"
#include "engine/core/SceneLoader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"

namespace engine {

GH_TYPE(Dropdown, "Dropdown") {
    t.Namespace("engine");
    t.Base<Behaviour>().Component();
    t.Property("options", &Dropdown::GetOptionTexts, &Dropdown::SetOptionTexts);
    // Assigning this property goes through SetValue and so raises onValueChanged;
    // SetValueWithoutNotify is the silent way.
    t.Property("value", &Dropdown::GetValue, &Dropdown::SetValue);
    t.Property("captionText", &Dropdown::GetCaptionText, &Dropdown::SetCaptionText);
    t.Property("captionImage", &Dropdown::GetCaptionImage, &Dropdown::SetCaptionImage);
    t.Property("template", &Dropdown::GetTemplate, &Dropdown::SetTemplate);
    t.Method("RefreshShownValue", &Dropdown::RefreshShownValue);
    t.Method("SetValueWithoutNotify", &Dropdown::SetValueWithoutNotify);
    t.Method("AddOptions", &Dropdown::AddOptions);
    t.Method("ClearOptions", &Dropdown::ClearOptions);
    t.Method("Show", &Dropdown::Show);
    t.Method("Hide", &Dropdown::Hide);
    t.Property("expanded", &Dropdown::IsExpanded);
}

namespace {

// Clicks on an item of the open list, and on the blocker behind it.
class DropdownItem : public Behaviour, public IPointerClickHandler {
    GH_TYPE_BODY(DropdownItem)

public:
    Ref<Dropdown> owner;
    int index = -1;  // -1: the blocker
    void OnPointerClick(PointerEventData*) override {
        // The dropdown may be gone while its item still exists; the click is then ignored.
        Dropdown* d = owner.Get();
        if (!d) return;
        if (index < 0)
            d->Hide();
        else
            d->SelectItem(index);
    }
};

constexpr int kListOrder = 30000;

}  // namespace

GH_TYPE(DropdownItem, "DropdownItem") {
    t.Namespace("engine");
    t.Base<Behaviour>().Component().HiddenFromScripts();
}

// The template serves only as a pattern to copy, so it is hidden here and Show activates the copy
// instead.
void Dropdown::Start() {
    if (RectTransform* t = GetTemplate()) t->GetNode()->SetActive(false);
    RefreshShownValue();
}

// The comparison comes after clamping, so with three options and a value of 2, SetValue(5) stays
// at 2 and raises no event.
void Dropdown::SetValue(int value) {
    int before = value_;
    SetValueWithoutNotify(value);
    if (value_ != before) onValueChanged.Invoke(value_);
}

void Dropdown::SetValueWithoutNotify(int value) {
    // The empty case is handled apart because std::clamp needs a lower bound no greater than the
    // upper one, which would be -1 here.
    value = options.empty() ? 0 : std::clamp(value, 0, static_cast<int>(options.size()) - 1);
    if (value == value_) return;
    value_ = value;
    RefreshShownValue();
}

std::vector<std::string> Dropdown::GetOptionTexts() const {
    std::vector<std::string> out;
    for (const auto& o : options) out.push_back(o.text);
    return out;
}

void Dropdown::SetOptionTexts(std::vector<std::string> texts) {
    options.clear();
    AddOptions(std::move(texts));
}

void Dropdown::AddOptions(std::vector<std::string> texts) {
    for (auto& t : texts) options.push_back({std::move(t), nullptr});
    RefreshShownValue();
}

// The index is reset directly, so clearing raises no change event.
void Dropdown::ClearOptions() {
    options.clear();
    value_ = 0;
    RefreshShownValue();
}

// An index with no option behind it gives an empty caption and a disabled image. The image is also
// disabled when the option has none, so no blank sprite is drawn.
void Dropdown::RefreshShownValue() {
    const OptionData* shown =
        value_ < static_cast<int>(options.size()) ? &options[value_] : nullptr;
    if (Text* caption = GetCaptionText()) caption->SetText(shown ? shown->text : "");
    if (Image* image = GetCaptionImage()) {
        image->SetSprite(shown ? shown->image : nullptr);
        image->SetEnabled(shown && shown->image);
    }
}

// A closed dropdown without a template wraps around: with three options, a click at value 2 gives
// (2 + 1) % 3 = 0.
void Dropdown::OnPointerClick(PointerEventData*) {
    if (!IsActiveAndEnabled() || options.empty()) return;
    if (IsExpanded()) {
        Hide();
    } else if (GetTemplate()) {
        Show();
    } else {
        // Without a list to open, a click steps to the next option.
        SetValue((value_ + 1) % static_cast<int>(options.size()));
    }
}

// The blocker hangs from the root canvas when there is one, outside the dropdown's own part of the
// tree.
Node* Dropdown::MakeBlocker() {
    Canvas* canvas = Canvas::Of(GetNode());
    Node* root = canvas ? canvas->GetRootCanvas()->GetNode() : GetNode();
    Node* blocker = Node::Create("Blocker", root);
    auto* rect = blocker->AddComponent<RectTransform>();
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    // Far larger than the screen: whatever the root's size, nothing behind takes the click.
    rect->sizeDelta = {100000, 100000};
    auto* c = blocker->AddComponent<Canvas>();
    c->overrideSorting = true;
    // One below the list's order, so the list's items stay in front and receive their own clicks.
    c->sortingOrder = kListOrder - 1;
    blocker->AddComponent<GraphicRaycaster>();
    // Fully transparent, so nothing is seen, yet there is a graphic for the raycaster to hit.
    blocker->AddComponent<Image>()->color = {0, 0, 0, 0};
    // Its index stays at -1, which makes a click call Hide.
    auto* click = blocker->AddComponent<DropdownItem>();
    click->owner = this;
    return blocker;
}

void Dropdown::Show() {
    RectTransform* tmpl = GetTemplate();
    if (IsExpanded() || !tmpl || options.empty()) return;
    Node* pattern = tmpl->GetNode();
    // The item is looked for from the deepest layout to the flattest. Nothing has been created
    // yet, so giving up without one leaves the dropdown closed.
    Node* itemPattern = pattern->Find("Viewport/Content/Item");
    if (!itemPattern) itemPattern = pattern->Find("Content/Item");
    if (!itemPattern) itemPattern = pattern->Find("Item");
    if (!itemPattern) return;

    blocker_ = MakeBlocker();
    Node* list = Template::FromNode(pattern)->Instantiate(pattern->GetParent());
    list->SetName("Dropdown List");
    list->SetActive(true);
    auto* canvas = list->GetComponent<Canvas>();
    if (!canvas) canvas = list->AddComponent<Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = kListOrder;
    if (!list->GetComponent<GraphicRaycaster>()) list->AddComponent<GraphicRaycaster>();
    list_ = list;

    // The pattern's own copy of the item is where items go; it is not an item itself.
    std::string itemPath = itemPattern->GetPath().substr(pattern->GetPath().size() + 1);
    // The path relative to the pattern finds the same node in the copy: if the pattern is at A/T
    // and the item at A/T/Content/Item, this looks up Content/Item.
    Node* firstCopy = list->Find(itemPath);
    Node* content = firstCopy->GetParent();
    auto* itemRect = firstCopy->GetComponent<RectTransform>();
    float height = itemRect ? itemRect->GetSize().y : 0;
    Vector2 start = itemRect ? itemRect->anchoredPosition : Vector2{};
    auto itemTemplate = Template::FromNode(itemPattern);
    // The parent, height and start position had to be read before this. Removing the copy at once
    // keeps it from standing among the real items.
    Object::DestroyImmediate(firstCopy);
    items_.clear();
    for (size_t i = 0; i < options.size(); ++i) {
        Node* item = itemTemplate->Instantiate(content);
        item->SetName("Item " + std::to_string(i) + ": " + options[i].text);
        item->SetActive(true);
        // Items stack downwards from the pattern's place: with a height of 40 and a start of -20,
        // item 2 lies at -20 - 80 = -100.
        if (auto* r = item->GetComponent<RectTransform>())
            r->anchoredPosition = {start.x, start.y - height * static_cast<float>(i)};
        Node* label = item->Find("Item Label");
        if (Text* text = label ? label->GetComponent<Text>() : item->GetComponentInChildren<Text>())
            text->SetText(options[i].text);
        if (Node* img = item->Find("Item Image"))
            if (auto* image = img->GetComponent<Image>()) {
                image->SetSprite(options[i].image);
                image->SetEnabled(options[i].image != nullptr);
            }
        if (auto* toggle = item->GetComponent<Toggle>())
            toggle->SetIsOn(static_cast<int>(i) == value_);
        auto* click = item->AddComponent<DropdownItem>();
        click->owner = this;
        click->index = static_cast<int>(i);
        items_.push_back(item);
        // Called last, so an override finds the item filled in, clickable and already in items_.
        OnItemCreated(static_cast<int>(i), item);
    }
    // The content takes the height of all the items, five of 40 making 200, before the scroll
    // position is worked out.
    if (auto* contentRect = content->GetComponent<RectTransform>())
        contentRect->sizeDelta.y = height * static_cast<float>(options.size());    ScrollToChosen();
}

void Dropdown::ScrollToChosen() {
    Node* list = list_.Get();
    auto items = Items();
    if (!list || value_ < 0 || value_ >= static_cast<int>(items.size())) return;
    auto* scroll = list->GetComponentInChildren<ScrollRect>();
    RectTransform* content = scroll ? scroll->GetContent() : nullptr;
    auto* item = items[static_cast<size_t>(value_)]->GetComponent<RectTransform>();
    if (!content || !item) return;
    RectTransform* view = scroll->GetViewport();
    Rect r = view->GetRect();
    auto corners = item->GetWorldCorners();
    // Both edges are brought into the viewport's local space, where its rectangle is given, so
    // they can be compared directly.
    float bottom = RectTransform::InverseTransformPoint(view->GetNode(), corners[0]).y;
    float top = RectTransform::InverseTransformPoint(view->GetNode(), corners[2]).y;
    // For a view from -200 to 0, an item whose top is at 30 moves the content down by 30, and one
    // whose bottom is at -240 moves it up by 40. An item already inside moves nothing.
    if (top > r.y + r.height)
        content->anchoredPosition.y -= top - (r.y + r.height);
    else if (bottom < r.y)
        content->anchoredPosition.y += r.y - bottom;
}

// Calling this while closed does nothing, so disabling and then destroying an open dropdown
// reports the blocker's end once.
void Dropdown::Hide() {
    if (Node* list = list_.Get()) Object::Destroy(list);
    list_ = nullptr;
    items_.clear();
    if (Node* blocker = blocker_.Get()) {
        Object::Destroy(blocker);
        blocker_ = nullptr;
        OnBlockerDestroyed();
    }
}

std::vector<Node*> Dropdown::Items() const {
    std::vector<Node*> out;
    for (const auto& i : items_)
        if (Node* n = i.Get()) out.push_back(n);
    return out;
}

// The value is set first, so listeners run while the list is still open. Choosing the current
// option again just closes it.
void Dropdown::SelectItem(int index) {
    SetValue(index);
    Hide();
}

void Dropdown::Update() {
    if (!IsExpanded()) return;
    if (Keyboard::GetKeyDown(KeyCode::Escape)) {
        Hide();
        return;
    }
    // The arrows have already applied the choice, so Return only has to close the list.
    if (Keyboard::GetKeyDown(KeyCode::Return)) {
        Hide();
        return;
    }
    int step = Keyboard::GetKeyDown(KeyCode::Down) ? 1 : Keyboard::GetKeyDown(KeyCode::Up) ? -1 : 0;
    if (step == 0) return;
    // Clamping stops the choice at either end instead of wrapping, and each real step raises the
    // change event.
    SetValue(value_ + step);
    // Fetched after SetValue because a listener may have closed the list.
    auto items = Items();
    for (size_t i = 0; i < items.size(); ++i)
        if (auto* toggle = items[i]->GetComponent<Toggle>())
            toggle->SetIsOn(static_cast<int>(i) == value_);    ScrollToChosen();
}

}  // namespace engine
