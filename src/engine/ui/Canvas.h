#pragma once

#include <memory>
#include <vector>

#include "engine/assets/RenderTexture.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Camera;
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

    bool IsRootCanvas() const;
    Canvas* GetRootCanvas();
    // The order it draws with: its own when it is a root or overrides, else its parent's.
    int EffectiveSortingOrder() const;
    // Overlay canvases are seen by no camera.
    Camera* GetWorldCamera() const { return nullptr; }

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
        Canvas* target = nullptr;  // the canvas whose targetTexture it draws into; null: the screen
    };
    // Every visible graphic of the engine, bottom first: by sorting order, then tree order.
    static std::vector<DrawItem> CollectDrawOrder(Engine& engine);
};

}  // namespace engine
