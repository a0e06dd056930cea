#pragma once

#include <memory>
#include <vector>

#include "engine/assets/RenderTexture.h"
#include "engine/core/Camera.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Engine;
class Graphic;

// A drawing surface for the UI below it. A canvas without a canvas above it is a root canvas;
// a nested one draws with its parent's order unless it overrides the sorting.
class Canvas : public Behaviour {
    GH_TYPE_BODY(Canvas)

public:
    bool overrideSorting = false;
    int sortingOrder = 0;
    // Vertex channels beyond position, uv and colour that reach the shaders of the graphics
    // below: a set of ShaderChannel bits. Without them those channels read zero.
    int additionalShaderChannels = 0;
    enum ShaderChannel {
        TexCoord1 = 1,
        TexCoord2 = 2,
        TexCoord3 = 4,
        Normal = 8,
        Tangent = 16,
    };

    // When set, the canvas and everything below it draw into this texture every frame instead
    // of onto the screen: the canvas's rectangle fills the texture, top row first. Textures
    // are drawn before the screen, innermost canvas first, so a graphic that shows one sees
    // the same frame's pixels. Pointers pass through what draws into a texture.
    std::shared_ptr<RenderTexture> targetTexture;
    // The target while it lives: a destroyed one reads as none, here as for scripts.
    RenderTexture* Target() const {
        return targetTexture && !targetTexture->IsDestroyed() ? targetTexture.get() : nullptr;
    }

    // An overlay draws over everything in screen pixels; a root canvas in camera mode is drawn
    // by its world camera (Camera has the rules), in the pixels of what the camera draws on,
    // and falls back to an overlay without one.
    enum RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1 };
    int renderMode = ScreenSpaceOverlay;
    Camera* GetWorldCamera() const { return worldCamera_.Get(); }
    void SetWorldCamera(Camera* camera) { worldCamera_ = camera; }

    bool IsRootCanvas() const;
    Canvas* GetRootCanvas();
    const Canvas* GetRootCanvas() const { return const_cast<Canvas*>(this)->GetRootCanvas(); }
    // The order it draws with: its own when it is a root or overrides, else its parent's.
    int EffectiveSortingOrder() const;
    // The camera that draws this canvas and those below it, whether it can draw now or not;
    // null for an overlay.
    Camera* DrawingCamera() const;
    // The size in pixels of what the canvas draws on when it is no texture of its own: its
    // camera's target texture, else the screen. A scaler fits a root canvas to it.
    Vector2 SurfaceSize() const;

    // How world points land on the pixels of a surface, y up: pixel = o + s × world.
    struct PixelMap {
        float ox = 0, sx = 1, oy = 0, sy = 1;
    };
    // The map that makes this canvas's rectangle fill a surface of `size` pixels.
    PixelMap FillMap(Vector2 size) const;
    // The map for the graphics on or below `node` onto the pixels they are drawn into (their
    // texture's, or the screen's), which is the scale text is rasterised at.
    static PixelMap PixelMapOf(const Node* node);

    // The nearest enabled canvas on the node or above it.
    static Canvas* Of(const Node* node);

    // A graphic in draw order with the screen rectangle it is clipped to and the stencil mask
    // it is tested against. A Mask adds two items around the graphics below it: one that
    // draws its graphic into the stencil (and to the screen when it shows), one that takes
    // the shape out again.
    enum class MaskOp { Draw, PushMask, PopMask };
    struct DrawItem {
        Graphic* graphic;
        Rect clip;  // world space; width < 0 means unclipped
        int order;
        int maskDepth = 0;  // how many masks enclose it; -1 for a graphic that ignores masks
        MaskOp op = MaskOp::Draw;
        // The canvas whose targetTexture it draws into, its rectangle filling the texture
        // (FillMap); without one world units are the pixels of what it draws on.
        Canvas* target = nullptr;
        Camera* camera = nullptr;  // the camera that draws it; null: an overlay
        // The texture it lands in; null: the screen.
        RenderTexture* Surface() const;
    };
    // Every visible graphic of the engine, bottom first: what cameras draw by camera depth,
    // then the overlays; each by sorting order, then tree order. A camera-mode canvas whose
    // camera is disabled or inactive (and asked for no Render) or culls its layer is left out.
    static std::vector<DrawItem> CollectDrawOrder(Engine& engine);

private:
    Ref<Camera> worldCamera_;
};

}  // namespace engine
