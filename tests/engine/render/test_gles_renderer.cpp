/*
 * Draws small node trees into 100 × 100 headless screens and compares single pixels with colours
 * worked out from the layout. The canvas has the screen's size as its reference resolution, so one
 * unit is one pixel and a point (x, y) from the centre lands in column 50 + x, row 50 - y. The
 * first fixture renders one fixed scene in SetUp, and its tests only read that frame. The second
 * starts with an empty canvas; its tests add nodes, call Draw, and draw again to see a later
 * change. The last kind of renderer tested here draws no graphics at all.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/assets/Texture2D.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/io/Device.h"
#include "engine/render/GlesRenderer.h"
#include "engine/render/ScreenRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "support/LogCapture.h"
#include "HeadlessScreen.h"

namespace engine {
namespace {

// A 100 × 100 screen: a red square drawn above a green one by its canvas order although it
// comes first in the tree, a blue bar clipped by a mask, and a texture yellow on its left half
// and cyan on its right.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        Device::Overrides o;
        o.screenWidth = 100;
        o.screenHeight = 100;
        // Configure is static, so this size would stay in force for later tests if TearDown did
        // not configure an empty set of overrides.
        Device::Configure(o);
        SceneLoader::BuildNode(nlohmann::json::parse(R"({"name": "Root", "rect": {},
          "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "fields": {"referenceResolution": [100, 100]}}],
          "children": [
            {"name": "Red", "rect": {"anchoredPosition": [-10, 0], "sizeDelta": [40, 40]},
             "components": [{"type": "Canvas", "fields": {"overrideSorting": true, "sortingOrder": 2}},
                            {"type": "Image", "fields": {"color": [1, 0, 0, 1]}}]},
            {"name": "Green", "rect": {"anchoredPosition": [10, 0], "sizeDelta": [40, 40]},
             "components": [{"type": "Canvas", "fields": {"overrideSorting": true, "sortingOrder": 1}},
                            {"type": "Image", "fields": {"color": [0, 1, 0, 1]}}]},
            {"name": "Mask", "rect": {"anchoredPosition": [0, 40], "sizeDelta": [20, 10]},
             "components": [{"type": "RectMask2D"}],
             "children": [{"name": "Blue", "rect": {"sizeDelta": [100, 10]},
                           "components": [{"type": "Image", "fields": {"color": [0, 0, 1, 1]}}]}]},
            {"name": "Tex", "rect": {"anchoredPosition": [0, -40], "sizeDelta": [20, 10]},
             "components": [{"type": "RawImage"}]}]})"),
                               nullptr, engine, "test");
        std::vector<uint8_t> px;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                bool left = x < 4;
                px.insert(px.end(), {uint8_t(left ? 255 : 0), 255, uint8_t(left ? 0 : 255), 255});
            }
        auto texture = std::make_shared<Texture2D>(8, 4, px);
        engine.Find("Root/Tex")->GetComponent<RawImage>()->SetTexture(texture);
        renderer->clearColor = {0, 0, 0, 1};
        renderer->Render(engine);
        pixels = renderer->Pixels();
    }
    void TearDown() override { Device::Configure({}); }
    // Screen pixel (x, y) counted from the top left, as the image stores rows.
    std::array<int, 3> At(int x, int y) const {
        // Four bytes a pixel in rows of 100: At(65, 50) starts at byte (50 × 100 + 65) × 4 =
        // 20260. Both x and y must stay within 0 to 99.
        size_t i = (static_cast<size_t>(y) * 100 + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    Engine engine;
    std::unique_ptr<ScreenRenderer> renderer = ScreenRenderer::CreateHeadless(100, 100);
    std::vector<uint8_t> pixels;
};

TEST_F(RendererTest, CanvasesDrawInSortingOrder) {
    // Red spans columns 20 to 60 and green 40 to 80, so column 50 lies in both and column 65 in
    // green alone. Tree order would put green on top; sortingOrder 2 against 1 turns that round.
    EXPECT_EQ(At(50, 50), (std::array<int, 3>{255, 0, 0})) << "the overlap shows the higher canvas";
    EXPECT_EQ(At(65, 50), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(At(2, 2), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(RendererTest, MasksClipAndTexturesSampleTheirPixels) {
    // The mask spans columns 40 to 60 on rows 5 to 15, while its blue child reaches both screen
    // edges. Without clipping, column 20 would be blue too.
    EXPECT_EQ(At(50, 8), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(At(20, 8), (std::array<int, 3>{0, 0, 0})) << "outside the mask";
    // Eight texels over 20 pixels make 2.5 pixels each, with the colours meeting at column 50.
    // Columns 45 and 55 are about two texels from that seam, where filtering cannot mix the
    // halves.
    EXPECT_EQ(At(45, 92), (std::array<int, 3>{255, 255, 0}));
    EXPECT_EQ(At(55, 92), (std::array<int, 3>{0, 255, 255}));
}

TEST_F(RendererTest, ScreenshotsAreWrittenOrNamedWhenTheyCannotBe) {
    auto file = std::filesystem::temp_directory_path() / "gh-render-test.png";
    renderer->WritePng(file);
    EXPECT_GT(std::filesystem::file_size(file), 0u);
    std::filesystem::remove(file);
    EXPECT_THROW(renderer->WritePng("/nonexistent-folder/shot.png"), std::runtime_error);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A triangle, not a rectangle: the renderer draws whatever mesh a graphic makes.
class Triangle : public Graphic {
protected:
    // The long side runs from (-40, 40) to (40, -40), so points with x + y < 0 are inside. The
    // corners are fixed and do not follow the node's rect. AddTriangle names vertices by the order
    // they were added, so vh has to be empty on entry.
    void OnPopulateMesh(VertexHelper& vh) override {
        vh.AddVert({-40, -40}, color, {0, 0});
        vh.AddVert({40, -40}, color, {1, 0});
        vh.AddVert({-40, 40}, color, {0, 1});
        vh.AddTriangle(0, 1, 2);
    }
};

// Textures whose left half is clear and right half opaque.
std::shared_ptr<Texture2D> HalfClear(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> px;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) px.insert(px.end(), {r, g, b, uint8_t(x < 4 ? 0 : 255)});
    auto t = std::make_shared<Texture2D>(8, 4, px);
    // Point filtering keeps a hard edge in the middle, where blending texels would give half-clear
    // pixels.
    t->setFilterMode(Texture2D::FilterMode::Point);
    return t;
}

class RendererFeatures : public rendertest::HeadlessScreenTest {
protected:
    void SetUp() override {
        HeadlessScreenTest::SetUp();
        root = SceneLoader::BuildNode(nlohmann::json::parse(R"({"name": "Root", "rect": {},
          "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "fields": {"referenceResolution": [100, 100]}}]})"),
                                      nullptr, engine, "test");
    }
    // Without a parent the node goes under the root canvas, after those added earlier, and so
    // draws over them.
    Node* Add(const std::string& json, Node* parent = nullptr) {
        return SceneLoader::BuildNode(nlohmann::json::parse(json), parent ? parent : root, engine,
                                      "test");
    }
    std::array<int, 4> At(int x, int y) const { return Screen(x, y); }
    Node* root = nullptr;
};

TEST_F(RendererFeatures, AMaskClipsItsChildrenToTheShapeItDraws) {
    // The mask covers columns 10 to 90 on rows 30 to 70, and its texture is clear up to column 50.
    // The red child covers the whole screen, so wherever red is missing the mask has cut it.
    Node* mask = Add(R"({"name": "M", "rect": {"sizeDelta": [80, 40]},
        "components": [{"type": "RawImage"}, {"type": "Mask", "fields": {"showMaskGraphic": false}}],
        "children": [{"name": "Red", "rect": {"sizeDelta": [100, 100]},
                      "components": [{"type": "Image", "fields": {"color": [1, 0, 0, 1]}}]}]})");
    mask->GetComponent<RawImage>()->SetTexture(HalfClear(0, 0, 255));
    // This bar lies on rows 85 to 95, outside the mask. If clipping stayed on past the mask's
    // children, it would vanish.
    Add(R"({"name": "After", "rect": {"anchoredPosition": [0, -40], "sizeDelta": [100, 10]},
        "components": [{"type": "Image", "fields": {"color": [0, 1, 0, 1]}}]})");
    Draw();
    EXPECT_EQ(At(70, 50), (std::array<int, 4>{255, 0, 0, 255})) << "under the opaque half";
    EXPECT_EQ(At(30, 50), (std::array<int, 4>{0, 0, 0, 255})) << "under the clear half";
    EXPECT_EQ(At(70, 20), (std::array<int, 4>{0, 0, 0, 255})) << "outside the mask";
    EXPECT_EQ(At(30, 90), (std::array<int, 4>{0, 255, 0, 255})) << "a later sibling is not masked";

    mask->GetComponent<Mask>()->showMaskGraphic = true;
    mask->Find("Red")->GetComponent<Image>()->SetEnabled(false);
    Draw();
    EXPECT_EQ(At(70, 50), (std::array<int, 4>{0, 0, 255, 255})) << "the mask's own graphic";
}

TEST_F(RendererFeatures, TexturesUploadAgainOnlyWhenTheirPixelsChange) {
    Node* node = Add(R"({"name": "T", "rect": {"sizeDelta": [100, 100]}, "components": [{"type": "RawImage"}]})");
    auto texture = HalfClear(255, 255, 255);
    node->GetComponent<RawImage>()->SetTexture(texture);
    auto& gles = dynamic_cast<GlesRenderer&>(*renderer);
    Draw();
    // The count is for the latest frame, not a running total: it falls back to 0 when a frame
    // uploads nothing.
    EXPECT_EQ(gles.Uploads(), 1);
    EXPECT_EQ(At(10, 50)[0], 0);
    Draw();
    EXPECT_EQ(gles.Uploads(), 0) << "nothing changed";
    // Column 0 of 8 covers screen columns 0 to 12, so the pixel read at column 5 lies in it. The
    // new values stay in memory until Apply.
    for (int y = 0; y < 4; ++y) texture->SetPixel(0, y, {1, 1, 1, 1});
    Draw();
    EXPECT_EQ(gles.Uploads(), 0) << "written but not applied";
    texture->Apply();
    Draw();
    EXPECT_EQ(gles.Uploads(), 1);
    EXPECT_EQ(At(5, 50)[0], 255);
}

TEST_F(RendererFeatures, GraphicsSharingATextureDrawInOneCall) {
    // Centres run from -40 to 36 in steps of 4 and the images are 3 wide, so none overlap, and
    // each has its own red value. A single draw call shows that a difference in colour does not
    // split a batch.
    for (int i = 0; i < 20; ++i)
        Add(R"({"name": "I", "rect": {"anchoredPosition": [)" + std::to_string(i * 4 - 40) +
            R"(, 0], "sizeDelta": [3, 3]}, "components": [{"type": "Image", "fields": {"color": [)" +
            std::to_string(i / 20.0) + ", 1, 1, 1]}}]}");
    Draw();
    EXPECT_EQ(renderer->DrawCalls(), 1);
    // Plain has no texture, like the first 20 images, but it comes after Tex and must be drawn
    // over it, so it cannot join their batch. The calls are the 20 images, Tex, then Plain: 3.
    Add(R"({"name": "Tex", "rect": {"sizeDelta": [3, 3]}, "components": [{"type": "RawImage"}]})")
        ->GetComponent<RawImage>()
        ->SetTexture(HalfClear(1, 2, 3));
    Add(R"({"name": "Plain", "rect": {"sizeDelta": [3, 3]}, "components": [{"type": "Image"}]})");
    Draw();
    EXPECT_EQ(renderer->DrawCalls(), 3) << "a texture change splits the batch";
}

TEST_F(RendererFeatures, MaterialsChooseTheirShader) {
    Node* grey = Add(R"({"name": "G", "rect": {"anchoredPosition": [-25, 0], "sizeDelta": [50, 100]},
        "components": [{"type": "Image", "fields": {"color": [1, 0, 0, 1]}}]})");
    Node* unknown = Add(R"({"name": "U", "rect": {"anchoredPosition": [25, 0], "sizeDelta": [50, 100]},
        "components": [{"type": "Image", "fields": {"color": [1, 0, 0, 1]}}]})");
    grey->GetComponent<Image>()->SetMaterial(std::make_shared<Material>("UI/Grayscale"));
    unknown->GetComponent<Image>()->SetMaterial(std::make_shared<Material>("Game/NoSuchShader"));
    // The capture has to exist before Draw to hear a warning given while drawing. Exactly one
    // warning also means that the known shader gives none.
    testsupport::LogCapture log;
    Draw();
    auto g = At(20, 50);
    EXPECT_EQ(g[0], g[1]);
    EXPECT_EQ(g[1], g[2]);
    // Full red times the usual luma weight: 255 × 0.299 = 76.2, with a margin of 1 for rounding.
    EXPECT_NEAR(g[0], 76, 1) << "red's luminance";
    EXPECT_EQ(At(80, 50), (std::array<int, 4>{255, 0, 0, 255})) << "drawn as the default";
    EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
}

TEST_F(RendererFeatures, AnyMeshDrawsAndFramesRepeatExactly) {
    Node* node = Add(R"({"name": "Tri", "rect": {"sizeDelta": [80, 80]}})");
    // Alpha 0.5 over black gives 127.5, stored as 128, while the screen's own alpha stays 255.
    // Pixel (20, 70) is (-30, -20) from the centre, sum -50, so inside the triangle; (80, 20) is
    // (30, 30), sum 60, so outside.
    node->AddComponent<Triangle>()->color = {1, 1, 0, 0.5f};
    Draw();
    EXPECT_EQ(At(20, 70), (std::array<int, 4>{128, 128, 0, 255})) << "half yellow over black";
    EXPECT_EQ(At(80, 20), (std::array<int, 4>{0, 0, 0, 255})) << "the other half of the box";
    std::vector<uint8_t> first = screen;
    // This renderer keeps its default clear colour, which must equal the fixture's for the
    // uncovered pixels to match.
    auto second = ScreenRenderer::CreateHeadless(100, 100);
    second->Render(engine);
    EXPECT_EQ(second->Pixels(), first) << "another renderer draws the same bytes";
}

TEST(NullRenderer, DrawsNothingButTheClearColour) {
    Engine engine;
    auto renderer = ScreenRenderer::CreateNull(4, 2);
    renderer->clearColor = {1, 0, 0, 1};
    renderer->Render(engine);
    EXPECT_EQ(renderer->DrawCalls(), 0);
    // 4 × 2 pixels make 8 groups of four bytes: Pixels has its full size although nothing was
    // drawn.
    std::vector<uint8_t> red;
    for (int i = 0; i < 8; ++i) red.insert(red.end(), {255, 0, 0, 255});
    EXPECT_EQ(renderer->Pixels(), red);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A focused field draws its caret between glyphs and its selection behind them, and the caret
// blinks: a black field 80 × 30 in the middle with a white label "WW  WW" from its left edge.
TEST_F(RendererFeatures, AFocusedFieldDrawsItsBlinkingCaretAndItsSelection) {
    // Caret and selection get pure colours that neither the glyphs nor the background have, so one
    // pixel tells which of them is drawn there.
    Node* node = Add(R"({"name": "Field", "rect": {"sizeDelta": [80, 30]},
        "components": [{"type": "Image", "fields": {"color": [0, 0, 0, 1]}},
          {"type": "InputField", "fields": {"textComponent": "Label", "caretWidth": 2,
            "caretColor": [1, 0, 0, 1], "selectionColor": [0, 0, 1, 1], "caretBlinkRate": 1}}],
        "children": [{"name": "Label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          "components": [{"type": "Text", "fields": {"fontSize": 16, "alignment": 3, "color": [1, 1, 1, 1]}}]}]})");
    auto* field = node->GetComponent<InputField>();
    field->SetText("WW  WW");
    Draw();
    auto places = node->Find("Label")->GetComponent<Text>()->CharacterPlaces();
    ASSERT_EQ(places.size(), 7u) << "six characters and the end";
    // Screen column of a place in the label (centred on the 100-unit screen), and the row of
    // the line's middle.
    auto column = [&](size_t i, float dx = 0) {
        // Places count from the label's centre. Rounding down picks the pixel that holds the
        // point: x = -3.2 gives 46.8, so column 46.
        return static_cast<int>(std::floor(50 + places[i].x + dx));
    };
    // Places count upwards and rows downwards, hence the subtraction from 100.
    int row = 100 - static_cast<int>(std::lround(50 + (places[0].bottom + places[0].top) / 2));
    const std::array<int, 4> black{0, 0, 0, 255}, red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    EXPECT_EQ(At(column(3), row), black) << "no caret without the focus";

    field->ActivateInputField();
    field->SetCaretPosition(3);  // between the two spaces, where no glyph draws
    Draw();
    EXPECT_EQ(At(column(3, -0.5f), row), red);
    EXPECT_EQ(At(column(3, 3), row), black) << "two units wide";

    struct Blink {
        int frames;  // more frames of 1/30 s
        bool lit;
    };
    // One blink a second, lit for its first half.
    for (Blink b : {Blink{14, false}, Blink{1, false}, Blink{14, true}, Blink{5, true}}) {
        // A blink lasts 30 frames. Nothing resets it between rounds, so the frame counts add up:
        // two looks find the caret dark, and 14 frames later it is lit again.
        for (int i = 0; i < b.frames; ++i) engine.Step(1.0f / 30);
        Draw();
        EXPECT_EQ(At(column(3, -0.5f), row) == red, b.lit) << "at " << engine.unscaledTime;
    }
    // Ten more frames reach the dark half. The position is already 3, so the red below can only
    // come from SetCaretPosition starting the blink afresh, even when the caret does not move.
    for (int i = 0; i < 10; ++i) engine.Step(1.0f / 30);
    field->SetCaretPosition(3);
    Draw();
    EXPECT_EQ(At(column(3, -0.5f), row), red) << "moving the caret lights it at once";

    field->SelectAll();
    Draw();
    // Places 2 and 3 begin the two spaces, where no glyph covers the selection. Place 6 is the end
    // of the text, so three units past it the field's own black must show.
    EXPECT_EQ(At(column(2, 1), row), blue) << "the selection behind the spaces";
    EXPECT_EQ(At(column(3, 1), row), blue);
    EXPECT_EQ(At(column(6, 3), row), black) << "nothing after the selection";
    EXPECT_NE(At(column(6, -0.5f), row), red) << "no caret while a selection shows";
    field->DeactivateInputField();
    Draw();
    EXPECT_EQ(At(column(3, 1), row), black);
}

TEST_F(RendererFeatures, AClickPutsTheCaretAtTheNearestCharacterBoundary) {
    Node* node = Add(R"({"name": "Field", "rect": {"sizeDelta": [80, 30]},
        "components": [{"type": "Image"}, {"type": "InputField", "fields": {"textComponent": "Label"}}],
        "children": [{"name": "Label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          "components": [{"type": "Text", "fields": {"fontSize": 16, "alignment": 3}}]}]})");
    auto* field = node->GetComponent<InputField>();
    field->SetText("WiW");
    Draw();
    auto places = node->Find("Label")->GetComponent<Text>()->CharacterPlaces();
    ASSERT_EQ(places.size(), 4u);
    struct Click {
        float x;  // in the label's space
        int caret;
    };
    // The midpoint between two boundaries decides: one unit left of the first character's middle
    // gives 0, one unit right gives 1. Clicks beyond the text are held to its ends, 20 units
    // before it to 0 and 30 after it to 3.
    const float mid01 = (places[0].x + places[1].x) / 2, mid12 = (places[1].x + places[2].x) / 2;
    for (Click c : {Click{places[0].x - 20, 0}, Click{mid01 - 1, 0}, Click{mid01 + 1, 1},
                    Click{mid12 + 0.5f, 2}, Click{places[3].x - 1, 3}, Click{places[3].x + 30, 3}}) {
        PointerEventData e;
        // Unlike the rows of At, this position counts upwards: 58 is 8 units above the middle of
        // the screen.
        e.position = {50 + c.x, 58};  // above the line's middle, still on it
        field->OnPointerClick(&e);
        EXPECT_EQ(field->GetCaretPosition(), c.caret) << "at " << c.x;
        EXPECT_TRUE(field->IsFocused());
    }
    field->DeactivateInputField();
}

}  // namespace
}  // namespace engine
