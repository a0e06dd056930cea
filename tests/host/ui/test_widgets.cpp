/*
 * Drives the UI widgets through a small live world and compares the geometry, texts and callbacks
 * that come out. A test builds its node tree from JSON under a 720 by 1280 canvas, fetches a
 * component, calls it or edits a rect, and where time matters runs Steps before checking. Tweens,
 * page snaps and scrolling thus depend on the number of steps times their length, not on the wall
 * clock. The image test differs: it also starts a local HTTP server on its own thread, so it has
 * to wait in real time between steps.
 */
#include <gtest/gtest.h>

#include <httplib.h>
#include <stb/stb_image_write.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/LogCapture.h"
#include "UiTestSupport.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "host/ui/UIContentSize.h"
#include "host/ui/UIFollower.h"
#include "host/ui/UIInfiniteScroller.h"
#include "host/ui/UIProgressBar.h"
#include "host/ui/UIScrollNumber.h"
#include "host/ui/UIScrollPage.h"
#include "host/ui/UIScrollRect.h"
#include "host/ui/UIStreamImage.h"

namespace host {
namespace {

using engine::Vector2;

// GoogleTest makes a new fixture for each test, so nodes built in one test are not there in the
// next.
struct WidgetTest : ::testing::Test {
    uitest::UiWorld world;
    // Members are initialised in declaration order, so world has to stay above root, whose
    // initialiser already builds a node in it.
    engine::Node* root = world.Build(R"({"name": "Root", "rect": {"sizeDelta": [720, 1280]},
        "components": [{"type": "Canvas"}]})");
    engine::Node* Build(const std::string& json) { return world.Build(json, root); }
    // With the default dt ten steps add up to one unit of time, so a tween of 0.5 needs five.
    void Steps(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) world.engine.Step(dt);
    }
};

// A 400 × 40 frame with its fill as the first child and a label as the second.
engine::Node* Bar(WidgetTest& t, const std::string& fields) {
    // The fields text is spliced in as raw JSON, so it must be a complete object, braces included.
    // The raw string is closed before it and reopened after it.
    return t.Build(R"({"name": "Bar", "rect": {"sizeDelta": [400, 40]},
        "components": [{"type": "Image"}, {"type": "UIProgressBar", "fields": )" +
                   fields + R"(}],
        "children": [{"name": "Fill", "rect": {"sizeDelta": [0, 0]}, "components": [{"type": "Image"}]},
                     {"name": "Label", "rect": {}, "components": [{"type": "Text"}]}]})");
}

// The fill is stretched over the frame, so its sizeDelta is the part left unfilled, as a negative
// number. A quarter of 400 is 100, hence 100 - 400 = -300. An inset is taken off at both ends
// after the share: 200 - 400 - 2 * 5 = -210. Type 3 works on the height instead, where half of 40
// gives -20.
TEST_F(WidgetTest, ProgressBarFillsItsShareOfTheFrame) {
    struct Case {
        const char* name;
        std::string fields;
        float value;
        Vector2 sizeDelta;
    };
    // The last two rows are the limits: 7 is clamped to the top of the range and fills the frame,
    // while a range whose ends are equal gives an empty fill instead of a division by zero.
    const Case cases[] = {
        {"left to right", R"({"RawValue": 0})", 0.25f, {-300, 0}},
        {"range 50 to 150", R"({"MinValue": 50, "MaxValue": 150, "RawValue": 50})", 100, {-200, 0}},
        {"inset at both ends", R"({"Offest": 5, "RawValue": 0})", 0.5f, {-210, 0}},
        {"inset on both axes",
         R"({"Offest": 4, "FrontGroundFillBackGround": true, "RawValue": 0})", 1, {-8, 4}},
        {"bottom to top", R"({"Type": 3, "RawValue": 0})", 0.5f, {0, -20}},
        {"clamped", R"({"RawValue": 0})", 7, {0, 0}},
        {"empty range", R"({"MinValue": 1, "MaxValue": 1})", 1, {-400, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Node* node = Bar(*this, c.fields);
        auto* bar = node->GetComponent<UIProgressBar>();
        bar->SetValue(c.value);
        auto* fill = node->Find("Fill")->GetComponent<engine::RectTransform>();
        EXPECT_EQ(fill->sizeDelta, c.sizeDelta);
        EXPECT_EQ(fill->anchorMax, (Vector2{1, 1})) << "stretched over the frame";
        // Every case builds a node with the same name under the same root, so the old one is
        // removed at once before the next is built.
        engine::Object::DestroyImmediate(node);
    }
    // Type 1 is observed through the frame itself, whose pivot must sit in the middle of its right
    // edge.
    engine::Node* node = Bar(*this, R"({"Type": 1})");
    EXPECT_EQ(node->GetComponent<engine::RectTransform>()->pivot, (Vector2{1, 0.5f}));
}

TEST_F(WidgetTest, ProgressBarTextAndTimedFill) {
    engine::Node* node = Bar(*this, R"({"RawValue": 0})");
    auto* bar = node->GetComponent<UIProgressBar>();
    // The two numbers set both the value, 3 / 4 = 0.75, and the label, which keeps them as given:
    // 50 and 100 stay "50/100" and are not reduced.
    bar->ChangeValueToText(3, 4);
    EXPECT_FLOAT_EQ(bar->GetValue(), 0.75f);
    EXPECT_EQ(node->Find("Label")->GetComponent<engine::Text>()->GetText(), "3/4");
    bar->ChangeValueToText(50, 100);
    EXPECT_EQ(node->Find("Label")->GetComponent<engine::Text>()->GetText(), "50/100");

    // Besides checking the zero duration, this brings the bar back from 0.5 to 0, the start that
    // the samples below count from.
    bar->TweenToValue(0, 0);
    EXPECT_FLOAT_EQ(bar->GetValue(), 0) << "no time: at once";
    bar->TweenToValue(1, 0.5f);
    std::vector<float> seen;
    // Five steps of 0.1 cover the 0.5 of the tween, so each adds 0.2 and the samples run 0.2, 0.4,
    // 0.6, 0.8, 1.
    for (int i = 0; i < 5; ++i) {
        world.engine.Step(0.1f);
        seen.push_back(bar->GetValue());
    }
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(seen[i], 0.2f * (i + 1), 1e-5);
    // Compared without tolerance, unlike the earlier samples: summed float steps may miss 1 by a
    // little, so the tween has to end on the target itself.
    EXPECT_EQ(seen[4], 1.0f) << "exactly the target at the end";
    EXPECT_FALSE(bar->tweening);
}

// Play puts a run of random digits between the old text and the result and scrolls the content
// past them. The list is checked before the roll, the position and the visible cells after it.
TEST_F(WidgetTest, ScrollNumberRollsPastItsCellsToTheResult) {
    engine::Node* node = Build(R"({"name": "Roller", "rect": {"sizeDelta": [60, 80]},
        "components": [{"type": "ScrollRect", "fields": {"content": "Viewport/Content", "viewport": "Viewport"}},
                       {"type": "UIScrollNumber", "fields": {"count": 20, "time": 1}}],
        "children": [{"name": "Viewport", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          "components": [{"type": "RectMask2D"}],
          "children": [{"name": "Content", "rect": {"sizeDelta": [60, 80]},
            "components": [{"type": "UILayoutVertical", "fields": {"cellHeight": 80}}],
            "children": [{"name": "Render", "rect": {"sizeDelta": [60, 80]},
                          "components": [{"type": "Text", "fields": {"text": "?"}}]}]}]}]})");
    Steps(1);
    auto* roller = node->GetComponent<UIScrollNumber>();
    EXPECT_EQ(roller->Entries(), std::vector<std::string>{"-"});
    auto done = uitest::MakeRecorder();
    roller->Play(engine::Value(7), done);
    const auto& cells = roller->Entries();
    // A count of 20 gives 21 entries: the old "-" in front, 19 filler digits and the result at the
    // back.
    ASSERT_EQ(cells.size(), 21u);
    EXPECT_EQ(cells.front(), "-");
    EXPECT_EQ(cells.back(), "7");
    for (size_t i = 1; i < 20; ++i) EXPECT_TRUE(cells[i].size() == 1 && isdigit(cells[i][0]));
    // Eleven steps make 1.1, just past the rolling time of 1, so the content has come to rest 20
    // cells * 80 = 1600 further on and the callback has fired once.
    Steps(11);
    auto* content = node->Find("Viewport/Content")->GetComponent<engine::RectTransform>();
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 1600) << "20 cells of 80";
    EXPECT_EQ(done->Count(), 1u);
    // Inactive children are skipped because they hold texts that are not on screen, the hidden
    // pattern node among them.
    std::vector<std::string> shown;
    for (const auto& child : content->GetNode()->Children())
        if (child->GetActiveSelf()) shown.push_back(child->GetComponent<engine::Text>()->GetText());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "7"), shown.end()) << "the result in view";
    EXPECT_FALSE(node->Find("Viewport/Content/Render")->GetActiveSelf()) << "the pattern hides";
    roller->Clear();
    EXPECT_EQ(roller->Entries().size(), 1u);
    EXPECT_FALSE(node->GetComponent<engine::ScrollRect>()->vertical);
}

// The content is 2160 wide in a 720 frame, which makes three pages. Page n rests at x = -(n - 1) *
// 720, so the stops are 0, -720 and -1440.
TEST_F(WidgetTest, ScrollPageSnapsAndClampsPages) {
    engine::Node* node = Build(R"({"name": "Pages", "rect": {"sizeDelta": [720, 400]},
        "components": [{"type": "ScrollRect", "fields": {"content": "Content", "vertical": false}},
                       {"type": "UIScrollPage"}],
        "children": [{"name": "Content", "rect": {"anchorMin": [0, 0.5], "anchorMax": [0, 0.5],
                      "pivot": [0, 0.5], "anchoredPosition": [-360, 0], "sizeDelta": [2160, 400]}}]})");
    Steps(1);
    auto* pages = node->GetComponent<UIScrollPage>();
    auto finished = uitest::MakeRecorder();
    pages->onFinish = finished;
    auto* content = node->Find("Content")->GetComponent<engine::RectTransform>();
    // The tree starts the content at -360; it is put on the stop of page 1 here so that the drags
    // begin from a resting position.
    content->anchoredPosition.x = 0;
    EXPECT_EQ(pages->GetMaxPage(), 3);
    struct Drag {
        float dx;
        int page;
        float x;
    };
    // The rows build on each other, since each drag starts on the page the last one left. A drag
    // of -150 turns to page 2, -80 is too short and snaps back, 150 returns to page 1, and -101 is
    // just long enough to turn again.
    const Drag drags[] = {{-150, 2, -720}, {-80, 2, -720}, {150, 1, 0}, {-101, 2, -720}};
    engine::PointerEventData e;
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.dx);
        e.pressPosition = {400, 200};
        e.position = {400 + d.dx, 200};
        pages->OnBeginDrag(&e);
        pages->OnEndDrag(&e);
        // Four steps give the snap 0.4 of time to finish before the position is read.
        Steps(4);
        EXPECT_EQ(pages->currentPage, d.page);
        EXPECT_NEAR(content->anchoredPosition.x, d.x, 1e-3);
    }
    EXPECT_EQ(finished->Count(), 3u) << "every page turn, none for snapping back";
    // Page 9 is clamped to the last page, 3, and the callback receives the clamped number. This is
    // the fourth turn, so the later request for page 3 must leave the count at 4.
    pages->MoveToPage(9);
    Steps(4);
    EXPECT_EQ(pages->currentPage, 3);
    EXPECT_NEAR(content->anchoredPosition.x, -1440, 1e-3);
    EXPECT_EQ(finished->calls.back()[0].AsInteger(), 3);
    pages->MoveToPage(3);
    EXPECT_EQ(finished->Count(), 4u) << "the current page: nothing";
}

// Page moves, script positions and the bar all drive the one scroll view.
TEST_F(WidgetTest, AScrollbarFollowsPagesAndScriptPositionsAndTurnsThem) {
    // The handle size is the visible share, 720 / 2160 = 1/3. The value is the distance scrolled
    // over the distance that can be scrolled, 2160 - 720 = 1440, so page 2 at -720 reads 0.5.
    engine::Node* node = Build(R"({"name": "Pages", "rect": {"sizeDelta": [720, 400]},
        "components": [{"type": "UIScrollRect", "fields": {"content": "Content", "vertical": false,
                         "horizontalScrollbar": "Bar"}},
                       {"type": "UIScrollPage"}],
        "children": [{"name": "Content", "rect": {"anchorMin": [0, 0.5], "anchorMax": [0, 0.5],
                      "pivot": [0, 0.5], "anchoredPosition": [-360, 0], "sizeDelta": [2160, 400]}},
                     {"name": "Bar", "rect": {"sizeDelta": [720, 20]}, "components": [{"type": "Scrollbar"}]}]})");
    Steps(1);
    auto* content = node->Find("Content")->GetComponent<engine::RectTransform>();
    auto* bar = node->Find("Bar")->GetComponent<engine::Scrollbar>();
    content->anchoredPosition.x = 0;
    // The position was written straight into the rect, so a step has to pass before the bar is
    // expected to agree with it.
    Steps(1);
    EXPECT_NEAR(bar->GetSize(), 1.0f / 3, 1e-5);
    EXPECT_NEAR(bar->GetValue(), 0, 1e-5);
    node->GetComponent<UIScrollPage>()->MoveToPage(2);
    Steps(4);
    EXPECT_NEAR(bar->GetValue(), 0.5f, 1e-4) << "the middle page";
    node->GetComponent<UIScrollRect>()->SetPosition(1, 0);
    Steps(1);
    EXPECT_NEAR(bar->GetValue(), 1, 1e-4);
    // No step follows: setting the bar moves the content within the call, whereas the other
    // direction is checked after a step.
    bar->SetValue(0);
    EXPECT_NEAR(content->anchoredPosition.x, 0, 1e-3) << "the bar scrolls back to page 1";
}

// Ten steps of 0.25 at speed 100 reach -250 and thirty more reach -1000, exactly one width. The
// wrap needs a position below that, so the next step goes to -1025 and comes back as -1025 + 1000
// = -25.
TEST_F(WidgetTest, InfiniteScrollerWrapsLeftButNotUp) {
    engine::Node* left = Build(R"({"name": "L", "rect": {"sizeDelta": [1000, 10]},
        "components": [{"type": "UIInfiniteScroller", "fields": {"speed": [100, 0]}}]})");
    engine::Node* up = Build(R"({"name": "U", "rect": {"sizeDelta": [1000, 10]},
        "components": [{"type": "UIInfiniteScroller", "fields": {"speed": [0, 50]}}]})");
    auto* l = left->GetComponent<engine::RectTransform>();
    Steps(10, 0.25f);
    EXPECT_NEAR(l->anchoredPosition.x, -250, 1e-3);
    Steps(30, 0.25f);
    EXPECT_NEAR(l->anchoredPosition.x, -1000, 1e-3) << "not below yet";
    Steps(1, 0.25f);
    EXPECT_NEAR(l->anchoredPosition.x, -25, 1e-3) << "moved a width to the right";
    // All 41 steps count here: 41 * 0.25 * 50 = 512.5, far beyond the height of 10, so upward
    // movement does not wrap.
    EXPECT_NEAR(up->GetComponent<engine::RectTransform>()->anchoredPosition.y, 512.5, 1e-3);
    left->GetComponent<UIInfiniteScroller>()->Stop();
    Steps(1, 0.25f);
    EXPECT_NEAR(l->anchoredPosition.x, -25, 1e-3);
}

// The heights of A and C plus one offset give 40 + 30 + 10 = 80; the inactive B adds nothing. With
// elideFirst the height is firstHight, 100. With elideWidth the width becomes 10 + 30 = 40.
TEST_F(WidgetTest, ContentSizeSumsActiveChildren) {
    engine::Node* box = Build(R"({"name": "Box", "rect": {"sizeDelta": [300, 0]},
        "components": [{"type": "UIContentSize", "fields": {"heigthOffset": 10, "firstHight": 100}}],
        "children": [{"name": "A", "rect": {"sizeDelta": [10, 40]}},
                     {"name": "B", "active": false, "rect": {"sizeDelta": [20, 60]}},
                     {"name": "C", "rect": {"sizeDelta": [30, 30]}}]})");
    auto* size = box->GetComponent<UIContentSize>();
    auto* rect = box->GetComponent<engine::RectTransform>();
    size->SetTargetRect(rect);
    for (const char* child : {"A", "B", "C"})
        size->AddRect(box->Find(child)->GetComponent<engine::RectTransform>());
    struct Case {
        bool elideFirst, elideWidth;
        Vector2 size;
    };
    // The elideWidth case comes last because it overwrites the width, which the other two expect
    // to find still at 300.
    for (Case c : {Case{true, false, {300, 100}}, Case{false, false, {300, 80}},
                   Case{false, true, {40, 80}}}) {
        size->elideFirst = c.elideFirst;
        size->elideWidth = c.elideWidth;
        size->Caculate();
        EXPECT_EQ(rect->sizeDelta, c.size);
    }
    // The capture starts before the node is built, so a message from either the build or the first
    // step is caught.
    testsupport::LogCapture log;
    Build(R"({"name": "Orphan", "rect": {}, "components": [{"type": "UIContentSize"}]})");
    Steps(1);
    EXPECT_TRUE(log.Has("Parent Is Null"));
}

// Positions are compared after TransformPoint, so the check does not depend on anchors or parents.
// The offset carries a z of 99 and the follower starts at z 7: staying at 7 shows that depth is
// neither copied nor offset.
TEST_F(WidgetTest, FollowerKeepsToItsTargetInThePlane) {
    engine::Node* target = Build(R"({"name": "T", "rect": {"anchoredPosition": [100, 50]}})");
    engine::Node* follower = Build(R"({"name": "F", "position": [0, 0, 7], "rect": {},
        "components": [{"type": "UIFollower", "fields": {"offset": [10, -10, 99]}}]})");
    follower->GetComponent<UIFollower>()->SetFollow(engine::Value(target));
    Steps(1);
    engine::Vector3 at = engine::RectTransform::TransformPoint(follower, {});
    engine::Vector3 goal = engine::RectTransform::TransformPoint(target, {});
    EXPECT_NEAR(at.x, goal.x + 10, 1e-3);
    EXPECT_NEAR(at.y, goal.y - 10, 1e-3);
    EXPECT_FLOAT_EQ(follower->localPosition.z, 7);
}

// Serves PNG and JPEG images, a 404 and a page that is no image.
class ImageServer {
public:
    // Both images are encoded before the thread starts, so the handlers read strings that no
    // longer change. They capture this, so the server must stay where it was built.
    ImageServer() {
        png_ = Encode(true);
        jpg_ = Encode(false);
        server_.Get("/a.png", [this](const httplib::Request&, httplib::Response& r) {
            r.set_content(png_, "image/png");
        });
        server_.Get("/b.jpg", [this](const httplib::Request&, httplib::Response& r) {
            r.set_content(jpg_, "image/jpeg");
        });
        server_.Get("/page", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("<html>not an image</html>", "text/html");
        });
        // One request a connection, so stopping never waits for an idle client.
        server_.set_keep_alive_max_count(1);
        // Binding on the constructing thread means port_ is set before anyone can call Url; just
        // the accept loop runs on the other thread.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    // The stop makes the accept loop return, and without it the join would wait forever. The join
    // is needed too, since destroying a joinable std::thread ends the program.
    ~ImageServer() {
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    // The pixels are plain grey RGB, three bytes each. The two formats differ in size, 12 by 6 and
    // 20 by 10, so the rect size tells which picture was shown.
    static std::string Encode(bool png) {
        std::vector<uint8_t> pixels(static_cast<size_t>(png ? 12 * 6 : 20 * 10) * 3, 200);
        std::string out;
        // A lambda without captures converts to the C callback that stb wants, and the string
        // travels as the context. It appends because stb may deliver the data in several pieces.
        auto sink = [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<char*>(data), size);
        };
        if (png)
            stbi_write_png_to_func(sink, &out, 12, 6, 3, pixels.data(), 12 * 3);
        else
            stbi_write_jpg_to_func(sink, &out, 20, 10, 3, pixels.data(), 90);
        return out;
    }
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::string png_, jpg_;
};

// The node starts inactive, so being active at the end shows that the load succeeded. The path
// without a route fails with a 404, and the HTML page is delivered but cannot be decoded.
TEST_F(WidgetTest, StreamImageShowsImagesAtTheirSizeAndHidesFailures) {
    ImageServer server;
    struct Case {
        const char* path;
        bool shown;
        Vector2 size;
    };
    const Case cases[] = {
        {"/a.png", true, {12, 6}},
        {"/b.jpg", true, {20, 10}},
        {"/missing.png", false, {}},
        {"/page", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A new capture for each case keeps the error count below to the messages of that case.
        testsupport::LogCapture log;
        std::string url = server.Url(c.path);
        engine::Node* node = Build(R"({"name": "Pic", "active": false, "rect": {},
            "components": [{"type": "RawImage"}, {"type": "UIStreamImage"}]})");
        node->GetComponent<UIStreamImage>()->LoadURL(url);
        auto* image = node->GetComponent<engine::RawImage>();
        // Waits for either outcome, a texture or a logged error. The sleep gives the transfer real
        // time and the step lets the engine move on. 400 rounds of 5 ms cap it at about two
        // seconds, after which the checks below fail.
        for (int i = 0; i < 400 && !image->GetTexture() && log.Texts(engine::LogLevel::Error).empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Steps(1);
        }
        EXPECT_EQ(node->GetActiveSelf(), c.shown);
        if (c.shown) {
            EXPECT_EQ(image->GetRectTransform()->sizeDelta, c.size);
        } else {
            auto errors = log.Texts(engine::LogLevel::Error);
            ASSERT_EQ(errors.size(), 1u);
            // A reverse search that may start at position 0 alone is a prefix test, so the message
            // must begin with this text.
            EXPECT_EQ(errors[0].rfind("Failed to Load Texture: " + url + "\n", 0), 0u) << errors[0];
            EXPECT_GT(errors[0].size(), ("Failed to Load Texture: " + url + "\n").size())
                << "with the reason";
        }
    }
}

}  // namespace
}  // namespace host
