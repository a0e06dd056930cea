/*
 * Checks where cameras draw, by reading pixels back from the screen and from render textures. The
 * fixture builds a small scene in which a camera draws the World canvas into a texture and an
 * overlay shows that texture. Tests change the wiring, draw whole frames and compare colours at
 * points well inside each area. Between them they cover targets, culling, depth, pass order,
 * released and destroyed textures, single snapshots, text sharpness, textures that would sample
 * themselves, and the same wiring done from Lua.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/RenderTexture.h"
#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/io/Device.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/LuaTestSupport.h"
#include "engine/render/ScreenRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "HeadlessScreen.h"
#include "support/LogCapture.h"

namespace engine {
namespace {

using namespace rendertest;

// A 100 × 100 screen. "World" is a camera-mode canvas scaled for 50 × 50: red over its left
// half, blue over its right half. "Cam" draws it into a 50 × 50 texture that "Show", on an
// overlay canvas, shows 1:1 over the screen's top left quarter.
class CameraTargetTest : public HeadlessScreenTest {
protected:
    void SetUp() override {
        // Sets the device's size to 100 × 100 before any canvas is built.
        HeadlessScreenTest::SetUp();
        Build(R"({"name": "Cam", "components": [{"type": "Camera"}]})");
        Build(R"({"name": "World", "layer": 5, "rect": {},
          "components": [{"type": "Canvas", "fields": {"renderMode": 1}},
                         {"type": "CanvasScaler", "fields": {"referenceResolution": [50, 50]}},
                         {"type": "GraphicRaycaster"}],
          "children": [
            {"name": "Left", "rect": {"anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0]},
             "components": [{"type": "Image", "fields": {"color": [1, 0, 0, 1]}}]},
            {"name": "Right", "rect": {"anchorMin": [0.5, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
             "components": [{"type": "Image", "fields": {"color": [0, 0, 1, 1]}}]}]})");
        // Show is 50 × 50 with its centre 25 left of and 25 above the screen's middle, so it
        // covers columns 0 to 49 and rows 0 to 49 from the top.
        Build(R"({"name": "Overlay", "rect": {},
          "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "fields": {"referenceResolution": [100, 100]}}],
          "children": [{"name": "Show", "rect": {"anchoredPosition": [-25, 25], "sizeDelta": [50, 50]},
                        "components": [{"type": "RawImage"}]}]})");
        camera = engine.Find("Cam")->GetComponent<Camera>();
        camera->targetTexture = texture;
        Find<Canvas>("World")->SetWorldCamera(camera);
        Find<RawImage>("Overlay/Show")->SetTexture(texture);
        // Point sampling keeps texels from blending with their neighbours, so the colours can be
        // compared exactly.
        texture->setFilterMode(Texture2D::FilterMode::Point);
        // Opaque black marks screen pixels that nothing drew, and differs from the transparent
        // black of an untouched texture.
        renderer->clearColor = {0, 0, 0, 1};
    }
    Node* Build(const char* json, Node* parent = nullptr) {
        return SceneLoader::BuildNode(nlohmann::json::parse(json), parent, engine, "test");
    }
    // Reads the whole texture back for one texel, with y counted from the top row.
    Rgba Texel(RenderTexture& t, int x, int y) { return At(renderer->ReadPixels(t), t.width(), x, y); }

    // Belongs to its node in the engine, so it is valid only as long as the Cam node is.
    Camera* camera = nullptr;
    std::shared_ptr<RenderTexture> texture = std::make_shared<RenderTexture>(50, 50);
};

TEST_F(CameraTargetTest, ACameraDrawsItsCanvasesIntoItsTextureOrOntoTheScreen) {
    struct Case {
        const char* name;
        bool target;
        int cullingMask;
        bool enabled;
        // Expected colours at (10, 25) and (40, 25) of the texture, one in each half of World, and
        // at (75, 75) of the screen, which the overlay does not cover.
        Rgba texLeft, texRight, screenBottomRight;
    } cases[] = {
        {"into the texture, not the screen", true, -1, true, kRed, kBlue, kBlack},
        {"a nil target draws on the screen, fitted to it", false, -1, true, kClear, kClear, kBlue},
        {"a layer the camera culls", true, ~(1 << 5), true, kClear, kClear, kBlack},
        {"a disabled camera draws nothing", true, -1, false, kClear, kClear, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new texture for each case, so that pixels from an earlier case cannot pass for this
        // one's.
        texture = std::make_shared<RenderTexture>(50, 50);
        Find<RawImage>("Overlay/Show")->SetTexture(texture);
        camera->targetTexture = c.target ? texture : nullptr;
        camera->cullingMask = c.cullingMask;
        camera->SetEnabled(c.enabled);
        Draw();
        EXPECT_EQ(Texel(*texture, 10, 25), c.texLeft);
        EXPECT_EQ(Texel(*texture, 40, 25), c.texRight);
        EXPECT_EQ(Screen(75, 75), c.screenBottomRight);
        // A clear texture adds nothing, so the pixel under Show must equal the one at (10, 75), in
        // the same half of World but outside Show: red when the camera draws on the screen, black
        // when it draws nothing there.
        EXPECT_EQ(Screen(10, 25), c.texLeft == kClear ? Screen(10, 75) : kRed)
            << "the overlay shows the texture as it is";
        if (!c.target) {
            EXPECT_EQ(Screen(25, 75), kRed);
            // The point lies in World's right half, beside Show, so the single hit is the Right
            // image.
            EXPECT_EQ(GraphicRaycaster::RaycastAll(engine, {75, 25}).size(), 1u)
                << "on the screen it takes pointers";
        }
    }
    // The last case left the camera disabled. Enabling it again makes the texture target the only
    // reason for finding no hits.
    camera->targetTexture = texture;
    camera->SetEnabled(true);
    camera->cullingMask = -1;
    Draw();
    EXPECT_TRUE(GraphicRaycaster::RaycastAll(engine, {75, 25}).empty())
        << "pointers pass through what draws into a texture";
}

TEST_F(CameraTargetTest, ScreenCamerasDrawByDepthBeneathTheOverlays) {
    camera->targetTexture = nullptr;
    Node* second = Build(R"({"name": "Cam2", "components": [{"type": "Camera"}]})");
    Node* green = Build(R"({"name": "Green", "rect": {},
      "components": [{"type": "Canvas", "fields": {"renderMode": 1, "sortingOrder": -50}},
                     {"type": "CanvasScaler", "fields": {"referenceResolution": [100, 100]}},
                     {"type": "Image", "fields": {"color": [0, 1, 0, 1]}}]})");
    green->GetComponent<Canvas>()->SetWorldCamera(second->GetComponent<Camera>());
    // World gets the higher sorting order, 100 against -50, so green can win at depth 1 only if
    // camera depth counts before sorting order.
    Find<Canvas>("World")->sortingOrder = 100;
    // Without a texture the image is solid white, which is the colour expected at (25, 25) in both
    // rounds.
    Find<RawImage>("Overlay/Show")->SetTexture(nullptr);
    for (float depth : {1.0f, -1.0f}) {
        SCOPED_TRACE(depth);
        second->GetComponent<Camera>()->depth = depth;
        Draw();
        EXPECT_EQ(Screen(75, 75), depth > 0 ? kGreen : kBlue) << "the camera of greater depth draws last";
        EXPECT_EQ(Screen(25, 25), (Rgba{255, 255, 255, 255}))
            << "an overlay is above every camera, whatever the sorting orders";
    }
}

TEST_F(CameraTargetTest, ATextureIsDrawnBeforeThePassesThatShowIt) {
    // The camera's canvas shows a texture that an overlay canvas, met later, draws: green, in
    // the very first frame.
    auto inner = std::make_shared<RenderTexture>(8, 8);
    Node* pic = Build(R"({"name": "Pic", "rect": {"sizeDelta": [8, 8]}, "components": [{"type": "Canvas"}],
      "children": [{"name": "G", "rect": {"sizeDelta": [8, 8]},
                    "components": [{"type": "Image", "fields": {"color": [0, 1, 0, 1]}}]}]})");
    pic->GetComponent<Canvas>()->targetTexture = inner;
    Build(R"({"name": "Inner", "rect": {"sizeDelta": [10, 10]}, "components": [{"type": "RawImage"}]})",
          engine.Find("World/Left"))
        ->GetComponent<RawImage>()
        ->SetTexture(inner);
    Draw();
    // Left spans columns 0 to 25 of the texture and Inner is 10 wide at its centre, about 7 to 17,
    // so column 12 shows green and column 2 the red around it.
    EXPECT_EQ(Texel(*texture, 12, 25), kGreen);
    EXPECT_EQ(Texel(*texture, 2, 25), kRed);
}

TEST_F(CameraTargetTest, AReleasedReplacedOrDestroyedTargetIsSafe) {
    // Draws once first, so that there is a filled texture to release.
    Draw();
    texture->Release();
    Draw();
    EXPECT_TRUE(texture->IsCreated()) << "drawing into it made it again";
    EXPECT_EQ(Texel(*texture, 10, 25), kRed);

    // A texture of another size: the scaler fits the canvas to it.
    auto wide = std::make_shared<RenderTexture>(100, 50);
    camera->targetTexture = wide;
    texture.reset();
    Draw();
    // The texture is now 100 wide and the halves meet at column 50, so 20 is red and 80 is blue.
    EXPECT_EQ(Texel(*wide, 20, 25), kRed);
    EXPECT_EQ(Texel(*wide, 80, 25), kBlue);

    // A destroyed texture reads as none, so the camera draws on the screen.
    Object::Destroy(wide.get());
    Draw();
    EXPECT_EQ(Screen(75, 75), kBlue);
}

TEST_F(CameraTargetTest, RenderTakesOneSnapshotWithADisabledCamera) {
    camera->SetEnabled(false);
    Draw();
    EXPECT_EQ(Texel(*texture, 10, 25), kClear);
    // The texture is read only after the next Draw, so the check holds whether the snapshot is
    // taken at once or during that frame.
    camera->Render();
    Draw();
    EXPECT_EQ(Texel(*texture, 10, 25), kRed);
    // If the disabled camera went on drawing, the next frame would turn the texel green.
    Find<Image>("World/Left")->color = {0, 1, 0, 1};
    Draw();
    EXPECT_EQ(Texel(*texture, 10, 25), kRed) << "the snapshot stays";
}

// The ramp across the left edge of the first stem met along row y, from background to ink.
std::vector<int> LeftEdge(const std::vector<uint8_t>& px, int width, int y) {
    // Reads only the red channel: values up to 15 count as background, and the first above 240 is
    // full ink and ends the ramp. A row 0, 0, 120, 255, 255 gives {120, 255}; a row without ink
    // gives an empty ramp.
    std::vector<int> ramp;
    int x = 0;
    while (x < width && px[(static_cast<size_t>(y) * width + x) * 4] <= 15) ++x;
    for (; x < width; ++x) {
        int v = px[(static_cast<size_t>(y) * width + x) * 4];
        ramp.push_back(v);
        if (v > 240) break;
    }
    return ramp;
}

TEST_F(CameraTargetTest, TextInATextureIsRasterisedAtTheTexturesScale) {
    // On the screen: a label scaled by 2. Into 200 × 100 textures: the same label unscaled, in
    // a 100 × 50 canvas that fills its texture, and on a camera's canvas scaled for 100 × 50.
    const char* label = R"({"name": "L", "rect": {"sizeDelta": [40, 40]},
      "components": [{"type": "Text", "fields": {"text": "l", "fontSize": 20}}]})";
    Node* screenLabel = Build(label, engine.Find("Overlay"));
    // The three labels reach the same pixel size by different ways: here a node scale of 2, in the
    // others a 100 × 50 canvas on a 200 × 100 texture, which is also 2 pixels per unit.
    screenLabel->localScale = {2, 2, 2};
    // World's red half would pass for ink, as LeftEdge looks at the red channel, and it would be
    // drawn into the camera's new target too.
    Find<Canvas>("World")->GetNode()->SetActive(false);
    Find<RawImage>("Overlay/Show")->SetTexture(nullptr);

    auto canvasTarget = std::make_shared<RenderTexture>(200, 100);
    // The node stands 200 units off centre, yet its label is looked for on the middle row of the
    // texture, so a canvas with a target must fill it wherever the node is.
    Node* pic = Build(R"({"name": "Pic", "rect": {"anchoredPosition": [0, -200], "sizeDelta": [100, 50]},
      "components": [{"type": "Canvas"}]})");
    pic->GetComponent<Canvas>()->targetTexture = canvasTarget;
    Build(label, pic);

    auto cameraTarget = std::make_shared<RenderTexture>(200, 100);
    camera->targetTexture = cameraTarget;
    Node* cameraCanvas = Build(R"({"name": "CamText", "rect": {},
      "components": [{"type": "Canvas", "fields": {"renderMode": 1}},
                     {"type": "CanvasScaler", "fields": {"referenceResolution": [100, 50]}}]})");
    cameraCanvas->GetComponent<Canvas>()->SetWorldCamera(camera);
    Build(label, cameraCanvas);
    Draw();

    // Row 50 is the first one below Show, which is solid white without a texture and would
    // otherwise be met before the glyph.
    std::vector<int> onScreen = LeftEdge(screen, 100, 50);
    // At least one partly covered pixel has to come before full ink, or the comparison below would
    // have no soft edge to compare.
    ASSERT_GE(onScreen.size(), 2u);
    EXPECT_LE(onScreen.size(), 3u) << "a sharp edge";
    for (auto* target : {canvasTarget.get(), cameraTarget.get()}) {
        SCOPED_TRACE(target == canvasTarget.get() ? "canvas target" : "camera target");
        // Compares the ramps and not the columns where they start. Stretching a glyph made at half
        // the size would spread its edge over more pixels.
        EXPECT_EQ(LeftEdge(renderer->ReadPixels(*target), 200, 50), onScreen)
            << "the same glyph at the same pixel size, not one stretched twice";
    }
}

TEST_F(CameraTargetTest, AGraphicShowingTheTextureItDrawsIntoIsLeftOut) {
    // Created before the frames are drawn, so that it catches their warnings.
    testsupport::LogCapture log;
    // The camera's canvas and a texture canvas each hold an image showing their own texture,
    // over the left half and beside a green one.
    Build(R"({"name": "Loop", "rect": {"anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0]},
      "components": [{"type": "RawImage"}]})",
          engine.Find("World"))
        ->GetComponent<RawImage>()
        ->SetTexture(texture);
    // In this 20 × 10 texture Loop covers columns 0 to 9 and G columns 10 to 19. Leaving out Loop
    // alone gives clear at column 5 and green at column 15.
    auto own = std::make_shared<RenderTexture>(20, 10);
    Node* pic = Build(R"({"name": "Pic", "rect": {"sizeDelta": [20, 10]}, "components": [{"type": "Canvas"}],
      "children": [{"name": "G", "rect": {"anchoredPosition": [5, 0], "sizeDelta": [10, 10]},
                    "components": [{"type": "Image", "fields": {"color": [0, 1, 0, 1]}}]},
                   {"name": "Loop", "rect": {"anchoredPosition": [-5, 0], "sizeDelta": [10, 10]},
                    "components": [{"type": "RawImage"}]}]})");
    pic->GetComponent<Canvas>()->targetTexture = own;
    pic->Find("Loop")->GetComponent<RawImage>()->SetTexture(own);
    // A mask whose shape shows its own texture still clips the red image below it.
    auto stencilled = std::make_shared<RenderTexture>(20, 10, 24);
    // Wide is 40 across and centred on Shape, so it would cover the whole texture. Only the
    // clipping to Shape, columns 0 to 9, can keep column 15 clear.
    Node* masked = Build(R"({"name": "Masked", "rect": {"sizeDelta": [20, 10]}, "components": [{"type": "Canvas"}],
      "children": [{"name": "Shape", "rect": {"anchoredPosition": [-5, 0], "sizeDelta": [10, 10]},
                    "components": [{"type": "RawImage"}, {"type": "Mask"}],
                    "children": [{"name": "Wide", "rect": {"sizeDelta": [40, 10]},
                                  "components": [{"type": "Image", "fields": {"color": [1, 0, 0, 1]}}]}]}]})");
    masked->GetComponent<Canvas>()->targetTexture = stencilled;
    masked->Find("Shape")->GetComponent<RawImage>()->SetTexture(stencilled);
    Draw();
    // The second frame shows that a warning is given once for each graphic and not once per frame.
    Draw();
    std::vector<std::string> warnings = log.Texts(LogLevel::Warning);
    EXPECT_EQ(Texel(*stencilled, 5, 5), kRed) << "inside the mask";
    EXPECT_EQ(Texel(*stencilled, 15, 5), kClear) << "clipped by the mask's rectangle";

    // Loop lies over the red Left image, so red here means that Loop was skipped while the rest of
    // its canvas was still drawn.
    EXPECT_EQ(Texel(*texture, 10, 25), kRed) << "the red below shows, not a sample of itself";
    EXPECT_EQ(Texel(*texture, 40, 25), kBlue);
    EXPECT_EQ(Texel(*own, 5, 5), kClear);
    EXPECT_EQ(Texel(*own, 15, 5), kGreen);
    // Show uses the same texture but is drawn onto the screen, so it makes no loop and must not be
    // left out.
    EXPECT_EQ(Screen(10, 25), kRed) << "the screen still shows the texture";
    ASSERT_EQ(warnings.size(), 3u) << "once each, over two frames";
    EXPECT_NE(warnings[0].find("World/Loop"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("Pic/Loop"), std::string::npos) << warnings[1];
}

TEST_F(CameraTargetTest, ScriptsPointCamerasAtTexturesAndCanvasesAtCameras) {
    // Undoes the fixture's wiring first, so that what the checks find can come only from the
    // script.
    camera->targetTexture = nullptr;
    Find<Canvas>("World")->SetWorldCamera(nullptr);
    Find<Canvas>("World")->renderMode = Canvas::ScreenSpaceOverlay;
    Find<RawImage>("Overlay/Show")->SetTexture(nullptr);
    luatest::MemorySource source;
    lua::LuaState state(&source);
    // The script uses the engine's Lua tables, so they are bound before it runs.
    state.Bind();
    // The camera stays enabled, so the frame drawn afterwards also picks up the background and the
    // hidden Right image, although both are set after Render is called. As a Lua global, rt stays
    // reachable once the chunk has ended.
    state.DoString(R"(
        local cam = engine.Scene.Find('Cam'):GetComponent('Camera')
        local world = engine.Scene.Find('World')
        local canvas = world:GetComponent('Canvas')
        canvas.renderMode = engine.RenderMode.ScreenSpaceCamera
        canvas.worldCamera = cam
        assert(canvas.worldCamera == cam)
        assert(world.layer == 5)
        rt = engine.RenderTexture.New(50, 50)
        cam.targetTexture = rt
        cam.depth = 2
        cam:Render()
        cam.backgroundColor = Color.New(0, 1, 0, 1)
        engine.Scene.Find('Overlay/Show'):GetComponent('RawImage').texture = rt
        engine.Scene.Find('World/Right'):SetActive(false)
    )",
                   "cam.lua");
    Draw();
    EXPECT_EQ(Screen(10, 25), kRed);
    // With Right hidden nothing covers that half of the texture, so the camera's green clear
    // colour shows through the overlay.
    EXPECT_EQ(Screen(40, 25), kGreen) << "the camera's background";
    EXPECT_EQ(Screen(75, 75), kBlack);
    state.DoString("engine.Scene.Find('Cam'):GetComponent('Camera').targetTexture = nil", "nil.lua");
    Draw();
    // Without a target World is fitted to the whole screen again, and (25, 75) is in its red half,
    // below Show.
    EXPECT_EQ(Screen(25, 75), kRed) << "back on the screen";
}

}  // namespace
}  // namespace engine
