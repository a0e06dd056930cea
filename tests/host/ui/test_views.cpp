#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "host/ui/BaseView.h"
#include "host/ui/LangUIImage.h"
#include "host/ui/LangUIText.h"
#include "host/ui/UIInterface.h"
#include "host/ui/UIItemRenderer.h"

namespace {

using uitest::MakeRecorder;

class CountingView : public host::BaseView {
    GH_TYPE_BODY(CountingView)

public:
    int commits = 0;

protected:
    void CommitData() override { ++commits; }
};

GH_TYPE(CountingView, "TestCountingView") {
    t.Base<host::BaseView>().Component();
}

TEST(DataBoundView, ChangesBeforeTheStartCollapseIntoOneCommit) {
    uitest::UiWorld world;
    auto* view = world.Build(R"({"name": "V"})")->AddComponent<CountingView>();
    view->SetData(1);
    view->SetData(2);
    view->SetData(3);
    EXPECT_EQ(view->commits, 0);
    world.Frames(1);
    EXPECT_EQ(view->commits, 1);
    EXPECT_EQ(view->GetData().AsInteger(), 3);
    view->SetData(4);
    view->Invalidate();
    EXPECT_EQ(view->commits, 3) << "after the start every change commits at once";
}

TEST(DataBoundView, ItemRendererCommitsBeforeItStartsAndReportsItsEnd) {
    uitest::UiWorld world;
    engine::Node* node = world.Build(R"({"name": "Item"})");
    auto* item = node->AddComponent<host::UIItemRenderer>();
    std::vector<std::string> order;
    auto start = MakeRecorder(), commit = MakeRecorder(), destroy = MakeRecorder();
    start->onCall = [&](const auto&) { order.push_back("start"); };
    commit->onCall = [&](const auto& args) { order.push_back("commit " + args[1].AsString()); };
    destroy->onCall = [&](const auto&) { order.push_back("destroy"); };
    item->onStart = start;
    item->onCommit = commit;
    item->onDestroy = destroy;
    item->SetData(std::string("a"));
    world.Frames(1);
    engine::Object::Destroy(node);
    world.Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"commit a", "start", "destroy"}));
}

TEST(ComponentRegistry, PartsAreFetchedByNumberWithinTheList) {
    uitest::UiWorld world;
    engine::Node* screen = world.Build(R"({"name": "Screen",
        "components": [{"type": "UIInterface", "fields": {"pChilds": ["Title", "Body/OK"]}}],
        "children": [{"name": "Title", "components": [{"type": "UIComponent"}]},
                     {"name": "Body", "children": [{"name": "OK", "components": [{"type": "UIComponent"}]}]}]})");
    auto* ui = screen->GetComponent<host::UIInterface>();
    EXPECT_EQ(ui->getComponent(0), screen->Find("Title")->GetComponent<host::UIComponent>());
    EXPECT_EQ(ui->getComponent(1), screen->Find("Body/OK")->GetComponent<host::UIComponent>());
    EXPECT_EQ(ui->getComponent(-1), nullptr);
    EXPECT_EQ(ui->getComponent(2), nullptr);
    EXPECT_EQ(ui->pChilds[0]->pDescription, "子节点功能描述");
    EXPECT_EQ(ui->pDescription, "组件自描述");
    ui->SetChilds(engine::Value());
    EXPECT_EQ(ui->getComponent(0), nullptr);
}

TEST(LanguageComponents, WithoutScriptsOrBundlesTheTemplateStands) {
    uitest::UiWorld world;
    engine::Node* label = world.Build(R"({"name": "L", "rect": {},
        "components": [{"type": "Text", "fields": {"text": "as built"}},
                       {"type": "LangUIText", "fields": {"module": "login", "index": 3}}]})");
    EXPECT_EQ(label->GetComponent<engine::Text>()->GetText(), "as built");
    engine::Node* empty = world.Build(R"({"name": "E", "rect": {},
        "components": [{"type": "Text", "fields": {"text": "kept"}}, {"type": "LangUIText"}]})");
    EXPECT_EQ(empty->GetComponent<engine::Text>()->GetText(), "kept");
    engine::Node* image = world.Build(R"({"name": "I", "rect": {},
        "components": [{"type": "Image"}, {"type": "LangUIImage", "fields": {"module": "m", "sprite": "s"}}]})");
    EXPECT_EQ(image->GetComponent<engine::Image>()->GetSprite(), nullptr)
        << "missing images clear it";
}

}  // namespace
