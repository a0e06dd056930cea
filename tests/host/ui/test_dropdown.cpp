#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/core/Keyboard.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "host/ui/UIDropdown.h"

namespace host {
namespace {

// A dropdown with its list pattern: Template/Viewport/Content/Item with a label.
struct DropdownTest : ::testing::Test {
    uitest::UiWorld world{400, 400};
    engine::Node* root = nullptr;
    engine::Node* node = nullptr;
    UIDropdown* ui = nullptr;
    BrocastDropdown* dropdown = nullptr;

    DropdownTest() {
        world.Build(R"({"name": "ES", "components": [{"type": "EventSystem"}]})");
        root = world.Build(R"({"name": "Root", "rect": {}, "components": [{"type": "Canvas"},
            {"type": "GraphicRaycaster"},
            {"type": "CanvasScaler", "fields": {"referenceResolution": [400, 400]}}]})");
        node = world.Build(R"({"name": "Pick", "rect": {"anchoredPosition": [0, 100], "sizeDelta": [200, 40]},
          "components": [{"type": "Image"},
            {"type": "BrocastDropdown", "fields": {"captionText": "Label", "template": "Template"}},
            {"type": "UIDropdown"}],
          "children": [{"name": "Label", "rect": {}, "components": [{"type": "Text"}]},
            {"name": "Template", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 1], "sizeDelta": [0, 150]},
             "components": [{"type": "Image"}],
             "children": [{"name": "Viewport", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
               "children": [{"name": "Content", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 30]},
                 "children": [{"name": "Item", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 30]},
                   "components": [{"type": "Image"}, {"type": "Toggle"}],
                   "children": [{"name": "Item Label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                  "components": [{"type": "Text"}]}]}]}]}]}]})",
                           root);
        ui = node->GetComponent<UIDropdown>();
        dropdown = node->GetComponent<BrocastDropdown>();
        world.Frames(1);
    }
    void Click(engine::Vector2 p) {
        engine::EventSystem::Current()->PointerDown(p);
        engine::EventSystem::Current()->PointerUp(p);
        world.Frames(1);
    }
};

TEST_F(DropdownTest, TheListReportsEachItemAndForgetsThemWhenItCloses) {
    for (const char* option : {"red", "green", "blue", "gone"}) ui->AddOption(option, {});
    ui->RemoveOption("gone");
    EXPECT_TRUE(dropdown->options.empty()) << "not shown before Refresh";
    ui->Refresh();
    auto picked = uitest::MakeRecorder();
    auto items = uitest::MakeRecorder();
    ui->AddEvent(picked, items);

    Click({200, 300});  // the dropdown itself
    ASSERT_TRUE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->count, 3);
    ASSERT_EQ(items->Count(), 3u);
    std::vector<std::string> texts, labels;
    for (auto& call : items->calls) {
        texts.push_back(call[0].AsString());
        auto* item = dynamic_cast<engine::Node*>(call[1].AsObject());
        labels.push_back(item->Find("Item Label")->GetComponent<engine::Text>()->GetText());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"red", "green", "blue"}));
    EXPECT_EQ(labels, texts);
    EXPECT_FALSE(node->Find("Template")->GetActiveSelf()) << "the pattern stays hidden";

    // Items hang below the dropdown, 30 units each: the second is at y 245.
    Click({200, 235});
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->GetValue(), 1);
    EXPECT_EQ(node->Find("Label")->GetComponent<engine::Text>()->GetText(), "green");
    ASSERT_EQ(picked->Count(), 1u);
    EXPECT_EQ(picked->calls[0][0].AsInteger(), 1);
    EXPECT_EQ(dropdown->count, 0) << "back to 0 once the list closed";

    Click({200, 300});
    EXPECT_EQ(dropdown->count, 3) << "a new list, reported again";
    Click({20, 20});  // the blocker
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->count, 0);
    EXPECT_EQ(dropdown->GetValue(), 1) << "closing chose nothing";
    world.Frames(1);
    EXPECT_EQ(root->Find("Pick/Dropdown List"), nullptr) << "the list is gone";
}

TEST_F(DropdownTest, KeysMoveTheChoiceAndShowDropItemChecksItsIndex) {
    for (const char* option : {"a", "b", "c"}) ui->AddOption(option, {});
    ui->Refresh();
    auto picked = uitest::MakeRecorder();
    ui->ShowDropItem(2);
    EXPECT_EQ(dropdown->GetValue(), 2) << "without func it only chooses";
    ui->AddEvent(picked, nullptr);
    ui->ShowDropItem(7);
    EXPECT_EQ(picked->Count(), 0u);
    ui->ShowDropItem(0);
    EXPECT_EQ(picked->Count(), 2u) << "the subscription, then func";

    dropdown->Show();
    engine::Keyboard::Press(engine::KeyCode::Down);
    engine::Keyboard::Release(engine::KeyCode::Down);
    world.Frames(1);
    EXPECT_EQ(dropdown->GetValue(), 1);
    engine::Keyboard::Press(engine::KeyCode::Escape);
    engine::Keyboard::Release(engine::KeyCode::Escape);
    world.Frames(1);
    EXPECT_FALSE(dropdown->IsExpanded());
}

}  // namespace
}  // namespace host
