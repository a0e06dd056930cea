#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "host/util/Util.h"

namespace {

using engine::Vector2;
using host::Util;

TEST(ScreenPoints, ConversionsGoThroughTheRectanglesOfTheTree) {
    uitest::UiWorld world(1080, 1920);
    engine::Node* root = world.Build(R"({"name": "Root", "rect": {},
        "components": [{"type": "Canvas"}, {"type": "CanvasScaler"}],
        "children": [{"name": "Panel", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0],
                                                "pivot": [0, 0], "anchoredPosition": [100, 200],
                                                "sizeDelta": [300, 300]}}]})");
    engine::Node* panel = root->Find("Panel");
    // 1.5 screen pixels per UI unit: the panel's corner sits at (150, 300) on the screen.
    EXPECT_EQ(Util::ScreenPointToLocalPoint(panel, {150, 300}), (Vector2{0, 0}));
    EXPECT_EQ(Util::ScreenPointToLocal(panel, {300, 450}), (Vector2{100, 100}));
    EXPECT_EQ(Util::ScreenPointToLocal(root, {540, 960}), (Vector2{0, 0}));
    EXPECT_EQ(Util::ScreenPointToWorld(panel, {12, 34}), (Vector2{12, 34}));
    EXPECT_EQ(Util::WorldToScreenPoint({12, 34, 5}), (Vector2{12, 34}));
}

}  // namespace
