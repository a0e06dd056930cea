/*
 * Checks canvases that draw into a texture instead of the screen, and graphics that show such a
 * texture. The fixture's tests draw a frame, then look at the texture through ReadPixels, at the
 * screen through Screen, or at pointer hits through RaycastAll. The 40 × 20 canvas fills the 80 ×
 * 40 texture at scale 2, and the image showing it covers screen columns 10 to 90 on rows 60 to
 * 100. Texture pixel (x, y) therefore appears on the screen at (x + 10, y + 60), with rows counted
 * from the top in both.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/RenderTexture.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/io/Device.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/LuaTestSupport.h"
#include "engine/render/ScreenRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RawImage.h"
#include "HeadlessScreen.h"

namespace engine {
namespace {

using namespace rendertest;

// A 100 × 100 screen. "Pic" is a 40 × 20 canvas at the centre drawing into a texture of twice
// its size: red over its top half, blue over its bottom half, and a green bar over its right
// quarter cut out of a wider one by a RectMask2D. "Show" shows the texture 1:1 (80 × 40) near
// the bottom of the screen.
class RenderTextureTest : public HeadlessScreenTest {
protected:
    void SetUp() override {
        HeadlessScreenTest::SetUp();
        SceneLoader::BuildNode(nlohmann::json::parse(R"({"name": "Root", "rect": {},
          "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "fields": {"referenceResolution": [100, 100]}},
                         {"type": "GraphicRaycaster"}],
          "children": [
            {"name": "Pic", "rect": {"sizeDelta": [40, 20]}, "components": [{"type": "Canvas"}],
             "children": [
               {"name": "Top", "rect": {"anchoredPosition": [0, 5], "sizeDelta": [40, 10]},
                "components": [{"type": "Image", "fields": {"color": [1, 0, 0, 1]}}]},
               {"name": "Bottom", "rect": {"anchoredPosition": [0, -5], "sizeDelta": [40, 10]},
                "components": [{"type": "Image", "fields": {"color": [0, 0, 1, 1]}}]},
               {"name": "Clip", "rect": {"anchoredPosition": [15, 0], "sizeDelta": [10, 20]},
                "components": [{"type": "RectMask2D"}],
                "children": [{"name": "Bar", "rect": {"sizeDelta": [80, 20]},
                              "components": [{"type": "Image", "fields": {"color": [0, 1, 0, 1]}}]}]}]},
            {"name": "Show", "rect": {"anchoredPosition": [0, -30], "sizeDelta": [80, 40]},
             "components": [{"type": "RawImage"}]}]})"),
                               nullptr, engine, "test");
        texture->setFilterMode(Texture2D::FilterMode::Point);
        // One shared texture links the two nodes: Pic draws into it and Show reads it.
        Find<Canvas>("Root/Pic")->targetTexture = texture;
        Find<RawImage>("Root/Show")->SetTexture(texture);
        renderer->clearColor = {0, 0, 0, 1};
    }

    std::shared_ptr<RenderTexture> texture = std::make_shared<RenderTexture>(80, 40);
};

TEST_F(RenderTextureTest, ACanvasDrawsIntoItsTextureAndGraphicsShowIt) {
    Draw();
    std::vector<uint8_t> px = renderer->ReadPixels(*texture);
    ASSERT_EQ(px.size(), 80u * 40 * 4);
    EXPECT_EQ(At(px, 80, 10, 5), kRed) << "top row first";
    EXPECT_EQ(At(px, 80, 10, 35), kBlue);
    // The clip covers canvas columns 30 to 40, which are 60 to 80 in the texture. The bar inside
    // it would cover the whole canvas, so without the clip column 50 would be green as well.
    EXPECT_EQ(At(px, 80, 70, 5), kGreen) << "the mask's clip is mapped into the texture";
    EXPECT_EQ(At(px, 80, 50, 35), kBlue) << "and cuts the bar there";
    // GetPixel counts rows from the top here too: counted from the bottom, row 35 would be in the
    // red half.
    EXPECT_EQ(texture->GetPixel(10, 35), (Color{0, 0, 1, 1})) << "the memory copy follows";

    EXPECT_EQ(Screen(50, 50), kBlack) << "the canvas itself is not on the screen";
    EXPECT_EQ(Screen(20, 65), kRed) << "shown the right way up";
    EXPECT_EQ(Screen(20, 95), kBlue);
    EXPECT_EQ(Screen(85, 70), kGreen);

    // Pointer positions count upwards. (50, 55) is inside Pic, which spans heights 40 to 60, and
    // above Show, which spans 0 to 40.
    EXPECT_TRUE(GraphicRaycaster::RaycastAll(engine, {50, 55}).empty())
        << "pointers pass through what draws into a texture";
    EXPECT_EQ(GraphicRaycaster::RaycastAll(engine, {50, 30}).size(), 1u) << "the image showing it";
}

TEST_F(RenderTextureTest, ATextureInsideAnotherCanvasIsDrawnFirst) {
    // Pic shows a second texture that a canvas inside it draws: white, in the same frame.
    Node* inner = SceneLoader::BuildNode(nlohmann::json::parse(R"({"name": "Inner",
        "rect": {"anchoredPosition": [-15, 0], "sizeDelta": [10, 20]},
        "components": [{"type": "RawImage"}],
        "children": [{"name": "Canvas", "rect": {"sizeDelta": [10, 10]}, "components": [{"type": "Canvas"}],
                      "children": [{"name": "White", "rect": {"sizeDelta": [10, 10]},
                                    "components": [{"type": "Image"}]}]}]})"),
                                         engine.Find("Root/Pic"), engine, "test");
    // One Draw has to be enough: if the outer texture were drawn first, it would miss this frame's
    // white. Inner covers columns 0 to 20 of the outer texture; screen pixel (12, 80) is texture
    // pixel (2, 20), inside it.
    auto second = std::make_shared<RenderTexture>(4, 4);
    inner->Find("Canvas")->GetComponent<Canvas>()->targetTexture = second;
    inner->GetComponent<RawImage>()->SetTexture(second);
    Draw();
    EXPECT_EQ(At(renderer->ReadPixels(*texture), 80, 5, 20), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(Screen(12, 80), (Rgba{255, 255, 255, 255}));
}

TEST_F(RenderTextureTest, MasksClipInsideATextureOnlyWithAStencil) {
    // Depth 24 brings the stencil that a Mask needs. With depth 0 the child is drawn unclipped
    // rather than left out.
    struct Case {
        int depth;
        Rgba outsideMask;
    } cases[] = {{24, kClear}, {0, kRed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        auto target = std::make_shared<RenderTexture>(80, 40, c.depth);
        // A mask whose own graphic hides, over the left half, around a red image as wide as
        // the texture.
        Node* mask = SceneLoader::BuildNode(nlohmann::json::parse(R"({"name": "Mask",
            "rect": {"anchoredPosition": [-10, 0], "sizeDelta": [20, 20]},
            "components": [{"type": "Image"}, {"type": "Mask", "fields": {"showMaskGraphic": false}}],
            "children": [{"name": "Wide", "rect": {"sizeDelta": [40, 20]},
                          "components": [{"type": "Image", "fields": {"color": [1, 0, 0, 1]}}]}]})"),
                                            nullptr, engine, "test");
        Node* holder = SceneLoader::BuildNode(
            nlohmann::json::parse(
                R"({"name": "Holder", "rect": {"sizeDelta": [40, 20]}, "components": [{"type": "Canvas"}]})"),
            nullptr, engine, "test");
        // The mask joins the canvas only now, and its offset of -10 must count from the holder's
        // centre for the columns below to hold.
        mask->SetParent(holder, false);
        holder->GetComponent<Canvas>()->targetTexture = target;
        Draw();
        std::vector<uint8_t> px = renderer->ReadPixels(*target);
        // At scale 2 the mask covers texture columns 0 to 40 and its child reaches on to 60.
        // Column 20 is red either way; column 50 is red only when nothing clips.
        EXPECT_EQ(At(px, 80, 20, 20), kRed) << "inside the mask";
        EXPECT_EQ(At(px, 80, 50, 20), c.outsideMask);
        // Removed at once, so that this canvas no longer draws in the next round.
        Object::DestroyImmediate(holder);
    }
}

TEST_F(RenderTextureTest, ReleasedOrResizedStorageIsMadeAgain) {
    EXPECT_FALSE(texture->IsCreated());
    Draw();
    EXPECT_TRUE(texture->IsCreated()) << "drawing into it created it";
    texture->Release();
    EXPECT_FALSE(texture->IsCreated());
    // Released storage reads as clear pixels, not as the last picture.
    EXPECT_EQ(At(renderer->ReadPixels(*texture), 80, 10, 5), kClear);
    // With Pic off nothing draws into the texture, so only Show can cause its storage to be made.
    // It must come up clear, letting the black background through where red was.
    engine.Find("Root/Pic")->SetActive(false);
    Draw();
    EXPECT_TRUE(texture->IsCreated()) << "showing it created it again";
    EXPECT_EQ(At(renderer->ReadPixels(*texture), 80, 10, 5), kClear);
    EXPECT_EQ(Screen(20, 65), kBlack);

    // A new size is new storage, at the new size.
    engine.Find("Root/Pic")->SetActive(true);
    // At 40 × 20 the canvas has scale 1 and its colours meet at row 10. Rows are now 40 pixels
    // long, which is the width passed to At.
    texture->Reinitialize(40, 20);
    Draw();
    std::vector<uint8_t> px = renderer->ReadPixels(*texture);
    ASSERT_EQ(px.size(), 40u * 20 * 4);
    EXPECT_EQ(At(px, 40, 5, 2), kRed);
    EXPECT_EQ(At(px, 40, 5, 17), kBlue);
}

TEST(RenderTextureNull, TheNullRendererKeepsSizesOnly) {
    Engine engine;
    auto renderer = ScreenRenderer::CreateNull(100, 100);
    RenderTexture texture(16, 8, 24);
    renderer->Render(engine);
    // The result still has 16 × 8 × 4 = 512 bytes, all zero.
    std::vector<uint8_t> px = renderer->ReadPixels(texture);
    EXPECT_EQ(px, std::vector<uint8_t>(16 * 8 * 4, 0));
    EXPECT_EQ(texture.width(), 16);
    EXPECT_EQ(texture.height(), 8);
    EXPECT_TRUE(texture.HasStencil());
    // The constructor itself refuses a zero or negative size, a negative depth and a width of
    // 9000, so no such object comes into being.
    for (auto [w, h, depth] : {std::array{0, 8, 0}, {16, -1, 0}, {16, 8, -24}, {9000, 8, 0}})
        EXPECT_THROW(RenderTexture(w, h, depth), std::invalid_argument) << w << "x" << h;
}

TEST_F(RenderTextureTest, ScriptsMakeTexturesAndPointCanvasesAndImagesAtThem) {
    // Declared before the state that is given its address, so it is destroyed after it.
    luatest::MemorySource source;
    lua::LuaState state(&source);
    state.Bind();
    // Cuts the links made in SetUp, so the colours on the screen can only come through the
    // script's texture.
    Find<RawImage>("Root/Show")->SetTexture(nullptr);
    Find<Canvas>("Root/Pic")->targetTexture = nullptr;
    // The variable rt is local to the chunk, so afterwards the canvas and the image have to keep
    // the texture alive for Draw. The pcall turns the refused width of 0 into false, as its assert
    // wants.
    state.DoString(R"(
        local rt = engine.RenderTexture.New(80, 40, 24)
        assert(rt.width == 80 and rt.height == 40 and rt.depth == 24)
        assert(not rt:IsCreated())
        assert(rt:Create() and rt:IsCreated())
        local pic = engine.Scene.Find('Root/Pic')
        pic:GetComponent('Canvas').targetTexture = rt
        engine.Scene.Find('Root/Show'):GetComponent('RawImage').texture = rt
        assert(engine.Scene.Find('Root/Show'):GetComponent('RawImage').texture == rt)
        assert(not pcall(engine.RenderTexture.New, 0, 40))
    )",
                   "rt.lua");
    Draw();
    EXPECT_EQ(Screen(20, 65), kRed);
    EXPECT_EQ(Screen(20, 95), kBlue);
}

}  // namespace
}  // namespace engine
