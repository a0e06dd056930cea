// What the effects look like on screen, through the OpenGL ES renderer headless: each test
// builds a small scene and probes the pixels that show the effect working.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "UiTestSupport.h"
#include "engine/assets/Sprite.h"
#include "engine/render/ScreenRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "host/ui/UIDebug.h"
#include "host/ui/UIFogImage.h"
#include "host/ui/UIHollowMask.h"
#include "host/ui/UIMeshPolygon.h"
#include "host/ui/UIScrapeImage.h"

namespace {

struct Rgb {
    int r, g, b;
};

// One renderer per screen size for the whole program: contexts and shaders are made once.
engine::ScreenRenderer& RendererFor(int w, int h) {
    static std::map<std::pair<int, int>, std::unique_ptr<engine::ScreenRenderer>> renderers;
    auto& r = renderers[{w, h}];
    if (!r) r = engine::ScreenRenderer::CreateHeadless(w, h);
    return *r;
}

class EffectPixels : public ::testing::Test {
protected:
    void Open(int w, int h, int refW, int refH) {
        world.reset();  // its screen settings go before the next world's are made
        world = std::make_unique<uitest::UiWorld>(w, h);
        width = w;
        height = h;
        root = world->Build(R"({"name": "Root", "rect": {}, "components": [{"type": "Canvas"},
            {"type": "CanvasScaler", "fields": {"referenceResolution": [)" +
                            std::to_string(refW) + ", " + std::to_string(refH) + "]}}]}");
    }
    void SetUp() override { Open(360, 640, 360, 640); }
    void TearDown() override { host::UIDebug::ResetForTests(); }
    engine::Node* Add(const std::string& json) { return world->Build(json, root); }
    engine::Node* Background(const char* color) {
        return Add(std::string(R"({"name": "Bg", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            "components": [{"type": "Image", "fields": {"color": )") + color + "}}]}");
    }
    engine::Text* Label(const std::string& text, int size, const std::string& effect) {
        engine::Node* node = Add(R"({"name": "T", "rect": {"sizeDelta": [340, 300]},
            "components": [{"type": "Text", "fields": {"fontSize": )" + std::to_string(size) +
                                 "}}" + effect + "]}");
        auto* label = node->GetComponent<engine::Text>();
        label->SetText(text);
        return label;
    }
    void Draw() {
        world->Frames(1);
        engine::ScreenRenderer& r = RendererFor(width, height);
        r.Render(world->engine);
        pixels = r.Pixels();
    }
    // (x, y) from the top-left pixel.
    Rgb At(int x, int y) const {
        size_t i = (static_cast<size_t>(y) * width + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    std::unique_ptr<uitest::UiWorld> world;
    engine::Node* root = nullptr;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

std::shared_ptr<engine::Sprite> Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> px;
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {r, g, b, 255});
    return std::make_shared<engine::Sprite>(
        std::make_shared<engine::Texture2D>(w, h, px),
        engine::Rect{0, 0, static_cast<float>(w), static_cast<float>(h)});
}

TEST_F(EffectPixels, GradientGlyphsAreRedderAtTheTopAndBluerAtTheBottom) {
    Label("H", 200, R"(, {"type": "UIGradientText",
        "fields": {"topColor": [1, 0, 0, 1], "bottomColor": [0, 0, 1, 1]}})");
    Draw();
    // The left stem of the H, scanned from top to bottom.
    int top = -1, bottom = -1, column = -1;
    for (int x = 0; x < width && column < 0; ++x)
        for (int y = 0; y < height; ++y)
            if (At(x, y).r + At(x, y).b > 200) {
                column = x + 5;
                break;
            }
    ASSERT_GE(column, 0) << "the glyph is drawn";
    for (int y = 0; y < height; ++y)
        if (At(column, y).r + At(column, y).b > 200) {
            if (top < 0) top = y;
            bottom = y;
        }
    Rgb high = At(column, top + 5), low = At(column, bottom - 5);
    EXPECT_GT(high.r, high.b + 100);
    EXPECT_GT(low.b, low.r + 100);
}

TEST_F(EffectPixels, OutlinePixelsTakeTheOutlineColourJustOutsideTheGlyph) {
    Label("I", 200, R"(, {"type": "OutlineEx", "fields": {"OutlineColor": [0, 1, 0, 1], "OutlineWidth": 4}})");
    Draw();
    int y = height / 2, left = -1;
    for (int x = 0; x < width; ++x)
        if (At(x, y).r > 250 && At(x, y).g > 250) {
            left = x;
            break;
        }
    ASSERT_GT(left, 20) << "the white stem";
    Rgb near = At(left - 3, y), far = At(left - 12, y);
    EXPECT_GT(near.g, 200);
    EXPECT_LT(near.r, 60) << "outline, not glyph";
    EXPECT_EQ(far.g, 0) << "the background stays";
}

TEST_F(EffectPixels, TheHoleShowsTheLayerBelowAndTheRestIsDimmed) {
    Background("[0, 1, 0, 1]");
    engine::Node* dim = Add(R"({"name": "Dim", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        "components": [{"type": "Image", "fields": {"color": [0, 0, 0, 0.6]}}, {"type": "UIHollowMask"}]})");
    dim->GetComponent<host::UIHollowMask>()->Set(0, 0, 100, 50, 0);
    Draw();
    EXPECT_EQ(At(180, 320).g, 255) << "inside the hole";
    EXPECT_EQ(At(180 + 45, 320 + 20).g, 255);
    EXPECT_NEAR(At(5, 5).g, 102, 1) << "the corner, dimmed";
    EXPECT_NEAR(At(180 + 55, 320).g, 102, 1) << "just outside the hole";
}

TEST_F(EffectPixels, APolygonRingIsColouredAndItsCentreClear) {
    Add(R"({"name": "Ring", "rect": {"sizeDelta": [200, 200]}, "components": [{"type": "UIMeshPolygon",
        "fields": {"fill": false, "thickness": 10, "sides": 36, "color": [1, 0, 0, 1]}}]})");
    Draw();
    EXPECT_GT(At(180 + 95, 320).r, 200) << "on the ring";
    EXPECT_GT(At(180, 320 - 95).r, 200);
    EXPECT_EQ(At(180, 320).r, 0) << "the centre";
    EXPECT_EQ(At(180 + 80, 320).r, 0) << "inside the ring";
}

TEST_F(EffectPixels, FogDiscsAndScratchesShowWhatIsBelow) {
    Background("[0, 0, 1, 1]");
    engine::Node* fogNode = Add(R"({"name": "Fog", "rect": {"anchoredPosition": [0, 150], "sizeDelta": [100, 100]},
        "components": [{"type": "Image"}, {"type": "UIFogImage"}]})");
    fogNode->GetComponent<engine::Image>()->SetSprite(Solid(100, 100, 0, 0, 0));
    auto* fog = fogNode->GetComponent<host::UIFogImage>();
    fog->Init();
    fog->SetPixel({0, 0});
    engine::Node* cardNode = Add(R"({"name": "Card", "rect": {"anchoredPosition": [0, -150], "sizeDelta": [100, 100]},
        "components": [{"type": "Image"}, {"type": "UIScrapeImage", "fields": {"radius": 5}}]})");
    cardNode->GetComponent<engine::Image>()->SetSprite(Solid(100, 100, 0, 0, 0));
    world->Frames(1);
    auto* card = cardNode->GetComponent<host::UIScrapeImage>();
    for (int x = 10; x <= 90; x += 4) card->Scratch(x, 50);
    Draw();
    int fogX = 180, fogY = 320 - 150, cardY = 320 + 150;
    EXPECT_EQ(At(fogX, fogY).b, 255) << "the cleared disc";
    EXPECT_EQ(At(fogX + 45, fogY).b, 0) << "beyond the soft edge";
    EXPECT_GT(At(fogX + 30, fogY).b, 30) << "the soft edge lets some through";
    EXPECT_LT(At(fogX + 30, fogY).b, 225);
    for (int x : {-35, 0, 35}) EXPECT_EQ(At(180 + x, cardY).b, 255) << "along the stroke " << x;
    EXPECT_EQ(At(180, cardY - 30).b, 0) << "away from the stroke";
}

// The width in pixels of the ramp from background to ink across a vertical stem.
int EdgeWidth(const std::vector<uint8_t>& pixels, int width, int x0, int y) {
    int ramp = 0;
    for (int x = x0; x < width; ++x) {
        int v = pixels[(static_cast<size_t>(y) * width + x) * 4];
        if (v > 240) break;
        if (v > 15) ++ramp;
    }
    return ramp;
}

TEST_F(EffectPixels, TextIsAsSharpAt1080AsAt720) {
    std::map<int, int> edge;
    for (auto [w, h] : {std::pair{720, 1280}, {1080, 1920}}) {
        Open(w, h, 720, 1280);
        Label("l", 120, "");
        Draw();
        int y = h / 2, stem = -1;
        for (int x = 0; x < w && stem < 0; ++x)
            if (At(x, y).r > 15) stem = x;
        ASSERT_GE(stem, 0);
        edge[w] = EdgeWidth(pixels, w, stem, y);
    }
    // A glyph stretched by 1.5 would blur each edge over a pixel or two more.
    EXPECT_LE(edge[720], 1);
    EXPECT_LE(edge[1080], edge[720]) << "glyphs rasterised at the screen's size, not stretched";
}

TEST_F(EffectPixels, TheDebugOverlayDrawsRedLinesAboveEverything) {
    Add(R"({"name": "Top", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        "components": [{"type": "Canvas", "fields": {"overrideSorting": true, "sortingOrder": 500}},
                       {"type": "Image"}]})");
    host::UIDebug::Log("Err:something broke");
    Draw();
    int red = 0;
    for (int y = 5; y < 25; ++y)
        for (int x = 5; x < 200; ++x)
            if (At(x, y).r > 200 && At(x, y).g < 80) ++red;
    EXPECT_GT(red, 50) << "red text in the top-left corner, over the white layer";
    EXPECT_EQ(At(300, 300).g, 255);
}

}  // namespace
