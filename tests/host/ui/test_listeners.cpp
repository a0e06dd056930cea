#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Widgets.h"
#include "host/ui/DragListener.h"
#include "host/ui/EventListener.h"
#include "host/ui/LuaListener.h"
#include "host/ui/PointerListener.h"
#include "host/ui/ScrollListener.h"
#include "host/ui/UIComListener.h"
#include "host/ui/UIDelayCall.h"

namespace {

using engine::Vector2;
using uitest::MakeRecorder;

constexpr float kFrame = 0.05f;

// A full-screen canvas with a 200 × 200 button in the middle of a scroll view whose content is
// much taller than the view, and the event system; the clock advances 50 ms a frame.
class ListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.Build(R"({"name": "EventSystem", "components": [{"type": "EventSystem"}]})");
        root = world.Build(
            R"({"name": "Root", "position": [360, 640, 0], "rect": {"sizeDelta": [720, 1280]},
          "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}],
          "children": [
            {"name": "Scroll", "rect": {"sizeDelta": [720, 600]},
             "components": [{"type": "ScrollRect", "fields": {"content": "Content", "inertia": false}}],
             "children": [{"name": "Content", "rect": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
                                                       "pivot": [0.5, 1], "sizeDelta": [720, 3000]},
               "children": [{"name": "Button", "rect": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
                                                        "anchoredPosition": [0, -300], "sizeDelta": [200, 200]},
                             "components": [{"type": "Image"}]}]}]}]})");
        button = root->Find("Scroll/Content/Button");
        scroll = root->Find("Scroll")->GetComponent<engine::ScrollRect>();
        content = root->Find("Scroll/Content")->GetComponent<engine::RectTransform>();
        es = engine::EventSystem::Current();
        world.Frames(1, kFrame);
    }
    void Down(Vector2 p = {360, 640}) {
        es->PointerDown(p);
        world.Frames(1, kFrame);
    }
    void Move(Vector2 p) {
        es->PointerMove(p);
        world.Frames(1, kFrame);
    }
    void Up(Vector2 p = {360, 640}) {
        es->PointerUp(p);
        world.Frames(1, kFrame);
    }
    // Time of each call relative to the press.
    static std::vector<float> Since(const uitest::Recorder& r, float press) {
        std::vector<float> out;
        for (float t : r.times) out.push_back(t - press);
        return out;
    }

    uitest::UiWorld world;
    engine::Node* root = nullptr;
    engine::Node* button = nullptr;
    engine::ScrollRect* scroll = nullptr;
    engine::RectTransform* content = nullptr;
    engine::EventSystem* es = nullptr;
};

TEST_F(ListenerTest, PointerWithoutLongPressOnlyReportsPressAndRelease) {
    auto* l = host::PointerListener::Get(button, engine::Value("payload"));
    auto down = MakeRecorder(), up = MakeRecorder();
    l->PointerDown = down;
    l->PointerUp = up;
    Down();
    EXPECT_FALSE(l->IsRepeating());
    Up();
    ASSERT_EQ(down->Count(), 1u);
    ASSERT_EQ(up->Count(), 1u);
    EXPECT_EQ(down->calls[0][0].AsObject(), button);
    EXPECT_NE(dynamic_cast<engine::PointerEventData*>(down->calls[0][1].AsObject()), nullptr);
    EXPECT_EQ(down->calls[0][2].AsString(), "payload");
    EXPECT_EQ(host::PointerListener::Get(button), l) << "Get never adds a second listener";
}

TEST_F(ListenerTest, LongPressRepeatsUpToItsLimitThenNotifiesOnce) {
    struct Case {
        int maxTimes;
        bool executenow;
        std::vector<float> repeats;  // seconds after the press
        std::vector<float> notices;
    } cases[] = {
        // A repeat is due once more than the interval has passed: on 30 ms frames, every
        // seventh frame.
        {2, false, {0.21f, 0.42f}, {0.63f}},
        {3, true, {0, 0.21f, 0.42f}, {0.63f}},
        {0, false, {0.21f, 0.42f, 0.63f, 0.84f}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "maxTimes " << c.maxTimes);
        auto* l = host::PointerListener::Get(button);
        auto longPress = MakeRecorder(), notice = MakeRecorder();
        l->LongPress = longPress;
        l->NoticeFunc = notice;
        l->maxTimes = c.maxTimes;
        l->executenow = c.executenow;
        es->PointerDown({360, 640});
        world.Frames(1, 0.03f);
        float press = world.engine.time;
        world.Frames(29, 0.03f);  // held until 0.87 s after the press
        std::vector<float> at = Since(*longPress, press);
        ASSERT_EQ(at.size(), c.repeats.size());
        for (size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], c.repeats[i], 0.002f);
        std::vector<float> noticed = Since(*notice, press);
        ASSERT_EQ(noticed.size(), c.notices.size());
        for (size_t i = 0; i < noticed.size(); ++i) EXPECT_NEAR(noticed[i], c.notices[i], 0.002f);
        Up();
        EXPECT_FALSE(l->IsRepeating());
        engine::Object::DestroyImmediate(l);
    }
}

TEST_F(ListenerTest, ScrollListenerTellsClicksFromLongClicks) {
    struct Case {
        int heldFrames;
        bool longSet;
        size_t clicks, longClicks;
    } cases[] = {{1, true, 1, 0}, {3, true, 0, 1}, {3, false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.heldFrames << " frames");
        auto* l = host::ScrollListener::Get(button);
        auto click = MakeRecorder(), longClick = MakeRecorder();
        l->onClick = click;
        l->onLongPress = c.longSet ? longClick : nullptr;
        Down();
        world.Frames(c.heldFrames - 1, kFrame);
        Up();
        EXPECT_EQ(click->Count(), c.clicks);
        EXPECT_EQ(longClick->Count(), c.longClicks);
        engine::Object::DestroyImmediate(l);
    }
}

TEST_F(ListenerTest, ScrollListenerForwardsDragsToItsScrollView) {
    auto* l = host::ScrollListener::Get(button, scroll);
    auto begin = MakeRecorder(), drag = MakeRecorder(), end = MakeRecorder();
    l->onBeginDrag = begin;
    l->onDrag = drag;
    l->onEndDrag = end;
    Down();
    Move({360, 680});
    Move({360, 740});
    Up({360, 740});
    // The drag starts where the pointer passed the drag threshold, at 680.
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 60) << "the content follows the pointer";
    EXPECT_EQ(drag->Count(), 0u);
    EXPECT_EQ(begin->Count(), 1u);
    EXPECT_EQ(end->Count(), 1u);
}

TEST_F(ListenerTest, ScrollListenerWithoutScrollViewReportsLocalPositions) {
    auto* l = host::ScrollListener::Get(button);
    auto drag = MakeRecorder();
    l->onDrag = drag;
    Down();
    Move({400, 700});
    ASSERT_EQ(drag->Count(), 1u);
    // The button's parent is the content, whose pivot is the view's top edge (y 940).
    EXPECT_EQ(engine::ValueTraits<Vector2>::From(drag->calls[0][2]), (Vector2{40, -240}));
    EXPECT_EQ(l->GetParentRect(), content);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0) << "the scroll view stays";
}

TEST_F(ListenerTest, DragListenerHandsALongPressOverToTheScript) {
    auto* l = host::DragListener::Get(button, scroll);
    EXPECT_TRUE(l->isOpenPress);
    auto longPress = MakeRecorder(), drag = MakeRecorder();
    l->onLongPress = longPress;
    l->onDrag = drag;
    longPress->onCall = [l](const auto&) { l->isLongPress = true; };
    Down();
    world.Frames(10, kFrame);
    EXPECT_EQ(longPress->Count(), 1u) << "once per press";
    Move({360, 700});
    Move({380, 760});
    EXPECT_EQ(drag->Count(), 2u);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0);
    Up({380, 760});
    EXPECT_FALSE(l->isLongPress);
    EXPECT_FALSE(l->isinPress);

    longPress->onCall = nullptr;
    Down();
    Move({360, 700});
    Move({360, 760});
    world.Frames(10, kFrame);
    EXPECT_EQ(longPress->Count(), 1u) << "a drag before the long-press time suppresses it";
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 60);
    EXPECT_TRUE(l->IsSliding());
    Up({360, 760});
    EXPECT_FALSE(l->IsSliding());
}

TEST_F(ListenerTest, DragListenerWithoutScrollViewSendsEveryDragToTheScript) {
    auto* l = host::DragListener::Get(button);
    auto longPress = MakeRecorder(), drag = MakeRecorder(), drop = MakeRecorder();
    l->onLongPress = longPress;
    l->onDrag = drag;
    l->onDrop = drop;
    Down();
    world.Frames(10, kFrame);
    Move({360, 700});
    Up({360, 700});
    EXPECT_EQ(longPress->Count(), 0u);
    EXPECT_EQ(drag->Count(), 1u);
    EXPECT_EQ(drop->Count(), 1u) << "released over itself";
}

TEST_F(ListenerTest, LuaListenerPassesDataBeforeTheRecordAndReleasesOnDestroy) {
    auto start = MakeRecorder(), click = MakeRecorder(), destroy = MakeRecorder();
    auto* l = host::LuaListener::Get(button, engine::Value(42));
    l->onStart = start;
    l->onClick = click;
    l->onDestroy = destroy;
    l->openClickSound = false;
    world.Frames(1, kFrame);
    Down();
    Up();
    ASSERT_EQ(click->Count(), 1u);
    EXPECT_EQ(click->calls[0][0].AsObject(), button);
    EXPECT_EQ(click->calls[0][1].AsInteger(), 42);
    EXPECT_NE(dynamic_cast<engine::PointerEventData*>(click->calls[0][2].AsObject()), nullptr);
    EXPECT_EQ(start->Count(), 1u);
    EXPECT_EQ(start->calls[0][0].AsInteger(), 42);

    std::weak_ptr<uitest::Recorder> clickRef = click;
    click.reset();
    engine::Object::Destroy(button);
    world.Frames(1, kFrame);
    ASSERT_EQ(destroy->Count(), 1u);
    EXPECT_EQ(destroy->calls[0][0].AsInteger(), 42);
    EXPECT_TRUE(clickRef.expired()) << "the script function is given back";
}

TEST_F(ListenerTest, ComListenerReportsOnlyTheFirstControl) {
    engine::Node* node = world.Build(R"({"name": "Both", "rect": {},
        "components": [{"type": "Toggle"}, {"type": "Slider"}]})",
                                     root);
    auto* l = host::UIComListener::Get(node, engine::Value("d"));
    auto change = MakeRecorder();
    l->onChange = change;
    world.Frames(1, kFrame);
    node->GetComponent<engine::Toggle>()->SetIsOn(true);
    node->GetComponent<engine::Slider>()->SetValue(0.5f);
    ASSERT_EQ(change->Count(), 1u);
    EXPECT_DOUBLE_EQ(change->calls[0][0].AsNumber(), 0.5);
    EXPECT_EQ(change->calls[0][1].AsString(), "d");
}

TEST_F(ListenerTest, ComListenerSubscribesAnInputFieldOnlyToWhatWasSetAtStart) {
    engine::Node* node = world.Build(R"({"name": "Input", "rect": {},
        "components": [{"type": "InputField"}]})",
                                     root);
    auto* l = host::UIComListener::Get(node);
    auto change = MakeRecorder(), submit = MakeRecorder();
    l->onChange = change;
    world.Frames(1, kFrame);
    l->onSubmit = submit;
    auto* input = node->GetComponent<engine::InputField>();
    input->SetText("abc");
    input->ActivateInputField();
    input->DeactivateInputField();
    ASSERT_EQ(change->Count(), 1u);
    EXPECT_EQ(change->calls[0][0].AsString(), "abc");
    EXPECT_EQ(submit->Count(), 0u);
}

TEST_F(ListenerTest, DelayCallFiresOnceOnRealTimeAndRearms) {
    world.engine.timeScale = 0.25f;
    auto* call = host::UIDelayCall::Get(button);
    auto finish = MakeRecorder();
    call->onFinish = finish;
    call->data = engine::Value("x");
    call->delayTime = 0.2f;
    world.Frames(3, kFrame);
    EXPECT_EQ(finish->Count(), 0u);
    world.Frames(2, kFrame);
    ASSERT_EQ(finish->Count(), 1u);
    EXPECT_EQ(finish->calls[0][0].AsString(), "x");
    EXPECT_FALSE(call->GetEnabled());
    world.Frames(3, kFrame);
    EXPECT_EQ(finish->Count(), 1u);
    host::UIDelayCall::Get(button);
    world.Frames(1, kFrame);
    EXPECT_EQ(finish->Count(), 2u) << "re-armed with no delay left, it fires on the next frame";
}

TEST_F(ListenerTest, EventListenerReportsClicksToHostCode) {
    engine::Node* clicked = nullptr;
    host::EventListener::Get(button)->onClick = [&](engine::Node* n) { clicked = n; };
    Down();
    Up({380, 650});
    EXPECT_EQ(clicked, button);
}

}  // namespace
