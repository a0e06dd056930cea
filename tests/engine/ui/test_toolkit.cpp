/*
 * Exercises the UI toolkit: rectangle layout, canvas scaling, pointer dispatch, hit testing, text
 * meshes, scrolling, control callbacks and the input script parser. Scenes come from JSON through
 * Build, are driven by setters, direct handler calls or the EventSystem, and advance by Frame at
 * 1/30 s. EventProbe components write what they receive into one global journal, which SetUp
 * empties and the event test clears between its phases. The fixture sets a 720 × 1280 screen,
 * where Root's canvas has scale 1, so canvas units equal screen pixels and the middle is (360,
 * 640).
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/io/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/InputScript.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Widgets.h"

namespace engine {

// GoogleTest looks for PrintTo in the namespace of the printed type, so this stays outside the
// unnamed namespace. It makes a failed comparison show coordinates instead of raw bytes.
void PrintTo(const Vector2& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}

namespace {

// Global because the probes are created from JSON and have no link back to the test. Entries read
// "node:event", so one list shows the order of events across several nodes.
std::vector<std::string> journal;

// Notes every pointer event it handles.
class EventProbe : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerClickHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IDropHandler {
    GH_TYPE_BODY(EventProbe)

public:
    void Note(const char* what) { journal.push_back(GetNode()->GetName() + ":" + what); }
    void OnPointerDown(PointerEventData*) override {
        // Noted before the throw, so the journal shows that the handler was reached even when it
        // fails.
        Note("down");
        if (failOnDown) throw std::runtime_error("handler failed");
    }
    bool failOnDown = false;
    void OnPointerUp(PointerEventData*) override { Note("up"); }
    void OnPointerClick(PointerEventData*) override { Note("click"); }
    void OnBeginDrag(PointerEventData* e) override {
        Note("begin");
        lastPress = e->pressPosition;
    }
    void OnDrag(PointerEventData* e) override {
        Note("drag");
        lastDelta = e->delta;
    }
    void OnEndDrag(PointerEventData*) override { Note("end"); }
    void OnDrop(PointerEventData*) override { Note("drop"); }
    // Taken from the event data, which is passed in by pointer, and copied here so a test can
    // check the values after the dispatch is over.
    Vector2 lastPress, lastDelta;
};

// The string is the name that scene JSON gives in "type"; it differs from the class name.
GH_TYPE(EventProbe, "TestEventProbe") {
    t.Base<Behaviour>().Component();
}

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        Screen(720, 1280);
    }
    // The overrides are set through static calls and outlive the fixture, so they are reset here
    // to keep one test's screen size out of the next.
    void TearDown() override { Device::Configure({}); }
    void Screen(int w, int h) {
        Device::Overrides o;
        o.screenWidth = w;
        o.screenHeight = h;
        Device::Configure(o);
    }
    Node* Build(const std::string& text, Node* parent = nullptr) {
        return SceneLoader::BuildNode(nlohmann::json::parse(text), parent, engine, "test");
    }
    // A scaled root canvas covering the screen, with the event system.
    Node* Root() {
        Build(R"({"name": "ES", "components": [{"type": "EventSystem"}]})");
        return Build(R"({"name": "Root", "rect": {}, "components": [{"type": "Canvas"},
            {"type": "CanvasScaler"}, {"type": "GraphicRaycaster"}]})");
    }
    void Frame() { engine.Step(1.0f / 30); }
    Engine engine;
};

TEST_F(ToolkitTest, RectanglesFollowAnchorsPivotsAndScale) {
    Node* parent = Build(R"({"name": "P", "position": [100, 200, 0], "scale": [2, 2, 1],
                              "rect": {"sizeDelta": [400, 300], "pivot": [0, 0]}})");
    // The parent's pivot is its lower left corner and its scale is 2, so it covers x 100..900 and
    // y 200..800 in world units. The first child is centred at (500, 500) and its 100 × 50 doubles
    // to 200 × 100, giving 400..600 and 450..550. The stretched child loses 20 units in each
    // direction, 10 per side, which is 20 in the world: 120..880.
    struct Case {
        const char* rect;
        Vector2 lowerLeft, upperRight;  // world
    } cases[] = {
        {R"({"sizeDelta": [100, 50]})", {400, 450}, {600, 550}},
        {R"({"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, -20]})",
         {120, 220},
         {880, 780}},
        {R"({"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [10, 10], "anchoredPosition": [-5, 0]})",
         {870, 780},
         {890, 800}},
        {R"({"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [0, 58]})",
         {100, 200},
         {900, 316}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rect);
        Node* child = Build(std::string(R"({"name": "C", "rect": )") + c.rect + "}", parent);
        // Index 0 is the lower left corner and index 2 the upper right.
        auto corners = child->GetComponent<RectTransform>()->GetWorldCorners();
        EXPECT_EQ((Vector2{corners[0].x, corners[0].y}), c.lowerLeft);
        EXPECT_EQ((Vector2{corners[2].x, corners[2].y}), c.upperRight);
        // This goes the opposite way: the world corner, taken as a screen point, has to come back
        // as the upper right of the child's own unscaled rectangle.
        Vector2 local = RectTransformUtility::ScreenPointToLocalPointInRectangle(
            child, {corners[2].x, corners[2].y});
        Rect r = child->GetComponent<RectTransform>()->GetRect();
        EXPECT_EQ(local, (Vector2{r.x + r.width, r.y + r.height})) << "screen back to local";
    }
}

TEST_F(ToolkitTest, OffsetsMoveOneCornerOnly) {
    Node* parent = Build(R"({"name": "P", "rect": {"sizeDelta": [720, 1280]}})");
    auto* rect =
        Build(
            R"({"name": "L", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}})",
            parent)
            ->GetComponent<RectTransform>();
    // Both anchors are stretched, so the size is the parent's less the insets: 720 - 240 = 480 and
    // 1280 - 116 = 1164. Setting the second offset must leave the first as it was, which the reads
    // below confirm.
    rect->SetOffsetMin({120, 58});
    rect->SetOffsetMax({-120, -58});
    EXPECT_EQ(rect->GetSize(), (Vector2{480, 1164}));
    EXPECT_EQ(rect->GetOffsetMin(), (Vector2{120, 58}));
    EXPECT_EQ(rect->GetOffsetMax(), (Vector2{-120, -58}));
}

TEST_F(ToolkitTest, ScalerMapsTheReferenceOntoTheScreen) {
    // Match 0 scales by width and match 1 by height, against a reference of 720 × 1280. At 960 ×
    // 1280, match 0 gives 960 / 720 = 1.333 and a height of 1280 / 1.333 = 960, while match 1
    // gives scale 1 and a width of 960. Scale times size equals the screen in every case.
    struct Case {
        int w, h;
        float match;
        float scale;
        Vector2 size;
    } cases[] = {
        {720, 1280, 0, 1, {720, 1280}},
        {1080, 1920, 0, 1.5f, {720, 1280}},
        {960, 1280, 0, 960.0f / 720, {720, 960}},
        {960, 1280, 1, 1, {960, 1280}},
        {720, 1560, 1, 1560.0f / 1280, {1280.0f * 720 / 1560, 1280}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " match " << c.match);
        Screen(c.w, c.h);
        Node* root =
            Build(R"({"name": "Root", "rect": {}, "components": [{"type": "CanvasScaler"}]})");
        // No frame is stepped in this test, so scale and size have to be current as soon as the
        // setter returns.
        root->GetComponent<CanvasScaler>()->SetMatchWidthOrHeight(c.match);
        EXPECT_FLOAT_EQ(root->localScale.x, c.scale);
        Vector2 size = root->GetComponent<RectTransform>()->GetSize();
        EXPECT_NEAR(size.x, c.size.x, 0.01);
        EXPECT_NEAR(size.y, c.size.y, 0.01);
        auto corners = root->GetComponent<RectTransform>()->GetWorldCorners();
        EXPECT_NEAR(corners[2].x, c.w, 0.01) << "the root covers the screen";
        EXPECT_NEAR(corners[2].y, c.h, 0.01);
    }
}

TEST_F(ToolkitTest, EventSystemSendsPressClickAndDragInOrder) {
    Node* root = Root();
    // A covers x 260..460, y 740..940. B, below it, covers y 340..540 over the same x range. The
    // label has no handler of its own, so a press on it has to travel up to A.
    Node* a =
        Build(R"({"name": "A", "rect": {"anchoredPosition": [0, 200], "sizeDelta": [200, 200]},
        "components": [{"type": "Image"}, {"type": "TestEventProbe"}],
        "children": [{"name": "Label", "rect": {}, "components": [{"type": "Text", "fields": {"text": "A"}}]}]})",
              root);
    Build(R"({"name": "B", "rect": {"anchoredPosition": [0, -200], "sizeDelta": [200, 200]},
        "components": [{"type": "Image"}, {"type": "TestEventProbe"}]})",
          root);
    Frame();
    auto* es = EventSystem::Current();
    // A click on the label reaches its parent's handlers.
    es->PointerDown({360, 840});
    es->PointerUp({365, 845});
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"A:down", "A:up", "A:click"}));

    journal.clear();
    es->PointerDown({360, 840});
    es->PointerMove({360, 845});  // under the drag threshold
    // This move passes the threshold and produces both "begin" and the first "drag". At y 700 the
    // pointer is over neither A nor B, yet A goes on receiving the drag because it took the press.
    es->PointerMove({360, 700});
    es->PointerMove({360, 440});
    // The order is part of the contract: "up" for the pressed node, "drop" for the node under the
    // pointer, then "end" for the dragged one. The last delta is 440 - 700 = -260.
    es->PointerUp({360, 440});
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"A:down", "A:begin", "A:drag", "A:drag", "A:up",
                                                 "B:drop", "A:end"}))
        << "released over B: no click, B gets the drop";
    EXPECT_EQ(a->GetComponent<EventProbe>()->lastPress, (Vector2{360, 840}));
    EXPECT_EQ(a->GetComponent<EventProbe>()->lastDelta, (Vector2{0, -260}));

    journal.clear();
    // The exception must stop at the dispatcher. If it also lost the record of the press, the "up"
    // and "click" after it would be missing.
    a->GetComponent<EventProbe>()->failOnDown = true;
    es->PointerDown({360, 840});
    es->PointerUp({360, 840});
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"A:down", "A:up", "A:click"}))
        << "a failing handler costs only its own event";

    journal.clear();
    es->PointerDown({50, 50});
    es->PointerUp({50, 50});
    Frame();
    EXPECT_TRUE(journal.empty()) << "nothing hit";
}

TEST_F(ToolkitTest, HigherCanvasesAndMasksDecideWhatIsHit) {
    Node* root = Root();
    Build(R"({"name": "Low", "rect": {"sizeDelta": [300, 300]},
              "components": [{"type": "Canvas", "fields": {"overrideSorting": true, "sortingOrder": 1}},
                             {"type": "Image"}]})",
          root);
    // High lies inside Low, so at (360, 640) both are under the pointer and High is in front. At
    // (460, 640) the point is past High's right edge of 410, and only Low is left.
    Build(R"({"name": "High", "rect": {"sizeDelta": [100, 100]},
              "components": [{"type": "Canvas", "fields": {"overrideSorting": true, "sortingOrder": 5}},
                             {"type": "Image"}]})",
          root);
    // The mask shows x 310..410 of a child that spans 160..560. The point (500, 1040) is therefore
    // inside the child's rectangle but must not hit it.
    Build(R"({"name": "Mask", "rect": {"anchoredPosition": [0, 400], "sizeDelta": [100, 100]},
              "components": [{"type": "RectMask2D"}],
              "children": [{"name": "Clipped", "rect": {"sizeDelta": [400, 100]}, "components": [{"type": "Image"}]}]})",
          root);
    auto top = [&](Vector2 p) {
        auto hits = GraphicRaycaster::RaycastAll(engine, p);
        return hits.empty() ? std::string("-") : hits.front()->GetNode()->GetName();
    };
    EXPECT_EQ(top({360, 640}), "High");
    EXPECT_EQ(top({460, 640}), "Low");
    EXPECT_EQ(top({360, 1040}), "Clipped");
    EXPECT_EQ(top({500, 1040}), "-") << "outside the mask";
    // Clipped is built last, yet High has to come last in the list, so it is the sorting order and
    // not the order of creation that puts it on top.
    auto order = Canvas::CollectDrawOrder(engine);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order.back().graphic->GetNode()->GetName(), "High");
}

TEST_F(ToolkitTest, TextMakesOneQuadPerCharacterAndWraps) {
    Node* root = Root();
    auto* text = Build(R"({"name": "T", "rect": {"sizeDelta": [200, 300]},
        "components": [{"type": "Text", "fields": {"fontSize": 20, "alignment": 0}}]})",
                       root)
                     ->GetComponent<Text>();
    // The same helper is passed to each BuildMesh below. The counts hold only if a build discards
    // the previous mesh: otherwise the second would be 4 + 43 = 47.
    VertexHelper vh;
    text->SetText("ab\nc");
    text->BuildMesh(vh);
    EXPECT_EQ(vh.QuadCount(), 4);
    // A quad has four vertices, so index 12 is the first vertex of the fourth quad. That is the
    // "c", because the line feed takes up the third quad.
    float firstLine = vh.vertices[0].position.y, thirdChar = vh.vertices[12].position.y;
    EXPECT_LT(thirdChar, firstLine - 15) << "the line feed starts a new line";

    text->SetText("wrapping words across lines in a narrow box");
    text->BuildMesh(vh);
    // The text has 43 characters counting spaces, and wrapping neither adds nor drops a quad.
    EXPECT_EQ(vh.QuadCount(), 43);
    float lowest = 0, widest = -1e9f;
    for (const auto& v : vh.vertices) {
        lowest = std::min(lowest, v.position.y);
        widest = std::max(widest, v.position.x);
    }
    // The box is 200 wide with its pivot in the middle, so its right edge is at x 100; the rest is
    // tolerance.
    EXPECT_LE(widest, 100.5f) << "no line passes the right edge";
    EXPECT_LT(lowest, 150 - 3 * 20) << "at least three lines";

    // In UTF-8 "é" takes two bytes and 0xff is never valid, so three bytes come out as two quads.
    text->SetText("é\xff");
    text->BuildMesh(vh);
    EXPECT_EQ(vh.QuadCount(), 2) << "a stray byte is one replacement character";
}

TEST_F(ToolkitTest, ScrollViewGlidesSpringsBackAndReportsItsPosition) {
    Node* root = Root();
    Node* view = Build(R"({"name": "View", "rect": {"sizeDelta": [400, 400]},
        "components": [{"type": "Image"}, {"type": "ScrollRect", "fields": {"content": "Content", "horizontal": false}}],
        "children": [{"name": "Content", "rect": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                                                   "sizeDelta": [400, 1400]}}]})",
                       root);
    auto* scroll = view->GetComponent<ScrollRect>();
    auto* content = scroll->GetContent();
    std::vector<Vector2> reported;
    scroll->onValueChanged.AddListener([&](Vector2 p) { reported.push_back(p); });
    Frame();
    EXPECT_FLOAT_EQ(scroll->GetNormalizedPosition().y, 1) << "at the top";
    auto* es = EventSystem::Current();
    es->PointerDown({360, 640});
    Frame();
    // Ten moves of 20 units with a frame after each amount to a pointer speed of 600 units a
    // second, which is what gives the content its velocity. The check after release asks for only
    // 150 of the 200 units dragged.
    for (int y = 660; y <= 840; y += 20) {
        es->PointerMove({360, static_cast<float>(y)});
        Frame();
    }
    es->PointerUp({360, 840});
    Frame();
    float released = content->anchoredPosition.y;
    EXPECT_GT(released, 150);
    EXPECT_GT(scroll->velocity.y, 0);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_GT(content->anchoredPosition.y, released) << "inertia carries it on";
    for (int i = 0; i < 200; ++i) Frame();
    // Compared exactly with 0, so the glide has to end in a true stop; a speed that merely shrinks
    // each frame would not pass.
    EXPECT_EQ(scroll->velocity.y, 0) << "and it comes to rest";
    EXPECT_FALSE(reported.empty());
    // The content is 1400 tall in a view of 400, leaving 1000 to scroll. Scrolled by 300, for
    // example, the reported position is 1 - 0.3 = 0.7.
    EXPECT_NEAR(reported.back().y, 1 - content->anchoredPosition.y / 1000, 1e-4);

    content->anchoredPosition.y = -150;  // pulled past the top
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_NEAR(content->anchoredPosition.y, 0, 0.5) << "elasticity brings it back";

    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 1000);
    scroll->velocity = {0, 500};
    scroll->StopMovement();
    EXPECT_EQ(scroll->velocity, (Vector2{0, 0}));
}

TEST_F(ToolkitTest, ControlsAnnounceOnlyRealChanges) {
    Node* root = Root();
    Node* node = Build(R"({"name": "S", "rect": {"sizeDelta": [200, 20]},
        "components": [{"type": "Image"}, {"type": "Slider", "fields": {"fillRect": "Fill", "maxValue": 10}}],
        "children": [{"name": "Fill", "rect": {}}]})",
                       root);
    auto* slider = node->GetComponent<Slider>();
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    // The repeated 4 is silent, and 25 is clamped to the maximum of 10 before it is announced, so
    // two entries are heard. A full slider puts the fill's right anchor at 1.
    slider->SetValue(4);
    slider->SetValue(4);
    slider->SetValue(25);
    EXPECT_EQ(values, (std::vector<float>{4, 10}));
    EXPECT_FLOAT_EQ(node->Find("Fill")->GetComponent<RectTransform>()->anchorMax.x, 1);
    Frame();
    // The slider spans x 260..460, so (310 - 260) / 200 = 0.25, and 0.25 × 10 = 2.5.
    EventSystem::Current()->PointerDown({310, 640});  // a quarter along
    Frame();
    EXPECT_FLOAT_EQ(slider->GetValue(), 2.5f);

    std::vector<bool> flips;
    auto* toggle =
        Build(R"({"name": "T", "components": [{"type": "Toggle"}]})")->GetComponent<Toggle>();
    toggle->onValueChanged.AddListener([&](bool on) { flips.push_back(on); });
    // The click handler is called directly and without event data, so it has to work with a null
    // pointer. The first click turns the toggle on, SetIsOn(true) then changes nothing and is
    // silent, and the second click turns it off.
    toggle->OnPointerClick(nullptr);
    toggle->SetIsOn(true);
    toggle->OnPointerClick(nullptr);
    EXPECT_EQ(flips, (std::vector<bool>{true, false}));

    auto* dropdown =
        Build(
            R"({"name": "D", "components": [{"type": "Dropdown", "fields": {"options": ["a", "b"]}}]})")
            ->GetComponent<Dropdown>();
    std::vector<int> picks;
    dropdown->onValueChanged.AddListener([&](int i) { picks.push_back(i); });
    // With two options, 5 is clamped to index 1, the last. The click then wraps round to 0.
    dropdown->SetValue(5);
    dropdown->OnPointerClick(nullptr);
    EXPECT_EQ(picks, (std::vector<int>{1, 0}));

    auto* input =
        Build(
            R"({"name": "I", "components": [{"type": "InputField", "fields": {"characterLimit": 4}}]})")
            ->GetComponent<InputField>();
    std::vector<std::string> texts, ends;
    input->onValueChanged.AddListener([&](const std::string& s) { texts.push_back(s); });
    input->onEndEdit.AddListener([&](const std::string& s) { ends.push_back(s); });
    input->AppendText("ignored: not focused");
    input->ActivateInputField();
    // The limit counts characters and not bytes: "abé" is three characters in four bytes, so "z"
    // still fits as the fourth. The backspace then removes "z", and ending the edit announces the
    // final text once.
    input->AppendText("abé");
    input->AppendText("z");
    input->AppendText("\b");
    input->DeactivateInputField();
    EXPECT_EQ(texts, (std::vector<std::string>{"abé", "abéz", "abé"})) << "four characters";
    EXPECT_EQ(ends, (std::vector<std::string>{"abé"}));
}

TEST_F(ToolkitTest, InputScriptsNameTheLineAtFault) {
    // The comment and the blank line yield no events, and two events may share a frame, as the tap
    // on frame 3 does.
    auto script =
        InputScript::Parse("# a tap\n3 down 10 20\n3 up 10 20\n\n5 move 1.5 2\n6 scroll 4 5 -2\n7 keyup Left\n",
                           "tap.txt");
    ASSERT_EQ(script.Events().size(), 5u);
    EXPECT_EQ(script.Events()[2].frame, 5);
    EXPECT_EQ(script.Events()[2].position, (Vector2{1.5f, 2}));
    EXPECT_EQ(script.Events()[3].action, InputScript::Action::Scroll);
    EXPECT_EQ(script.Events()[3].notches, -2);
    EXPECT_EQ(script.Events()[4].action, InputScript::Action::KeyUp);
    EXPECT_EQ(script.Events()[4].key, KeyCode::Left);
    // Between them these cover an unknown action or key, a frame that is no number, frame 0,
    // missing or surplus arguments, and frames that run backwards.
    for (const char* bad : {"1 press 1 2", "x down 1 2", "2 down 1", "0 up 1 2", "1 up 1 2 3", "1 scroll 1 2",
                            "5 up 1 2\n4 down 1 2", "1 keydown Shift", "1 keydown",
                            "1 keyup Escape 2"}) {
        try {
            InputScript::Parse(bad, "bad.txt");
            // Reached only when Parse accepts a bad script. It records the failure and lets the
            // loop go on to the next one.
            ADD_FAILURE() << bad;
        } catch (const std::runtime_error& e) {
            // With a start position of 0, rfind can match only at the very beginning, so this is a
            // test for the prefix "bad.txt:".
            EXPECT_EQ(std::string(e.what()).rfind("bad.txt:", 0), 0u) << e.what();
        }
    }
}

}  // namespace
}  // namespace engine
