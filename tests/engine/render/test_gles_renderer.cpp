#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/assets/Texture2D.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/io/Device.h"
#include "engine/render/ScreenRenderer.h"
#include "engine/ui/RawImage.h"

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
        size_t i = (static_cast<size_t>(y) * 100 + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    Engine engine;
    std::unique_ptr<ScreenRenderer> renderer = ScreenRenderer::CreateHeadless(100, 100);
    std::vector<uint8_t> pixels;
};

TEST_F(RendererTest, CanvasesDrawInSortingOrder) {
    EXPECT_EQ(At(50, 50), (std::array<int, 3>{255, 0, 0})) << "the overlap shows the higher canvas";
    EXPECT_EQ(At(65, 50), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(At(2, 2), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(RendererTest, MasksClipAndTexturesSampleTheirPixels) {
    EXPECT_EQ(At(50, 8), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(At(20, 8), (std::array<int, 3>{0, 0, 0})) << "outside the mask";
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
