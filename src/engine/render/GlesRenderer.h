#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/GlContext.h"
#include "engine/render/ScreenRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

class Material;
class Object;
class RenderTexture;
class Texture2D;

// The OpenGL ES 3.0 renderer. A frame is drawn into a framebuffer object of the renderer's own
// (colour and stencil), so a window only copies it out and a screenshot reads it back.
//
// Each frame gathers every graphic's mesh, in draw order, into one vertex buffer transformed
// to screen pixels; consecutive graphics that share a shader, a texture, a material, a clip
// rectangle and a mask draw in one call. Colours are premultiplied from upload to blending.
// A texture is uploaded when the renderer first meets it and again whenever its version()
// moves on; a texture nothing touched costs nothing per frame.
//
// Canvases and cameras with a target texture draw in passes of their own before the screen,
// into a framebuffer object per render texture whose colour is the texture graphics sample.
// A pass that shows another's texture runs after it, so it sees the same frame's pixels
// (passes that show each other's see the last frame's). Those passes are drawn upside down, so
// that a render texture stores its top row first like an uploaded one and the shaders need
// not know which kind they sample.
class GlesRenderer : public ScreenRenderer {
public:
    // Throws std::runtime_error when a shader does not compile or the framebuffer cannot be
    // made.
    GlesRenderer(std::unique_ptr<GlContext> context, int width, int height);
    ~GlesRenderer() override;
    GlesRenderer(const GlesRenderer&) = delete;
    GlesRenderer& operator=(const GlesRenderer&) = delete;

    void Render(Engine& engine) override;
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    std::vector<uint8_t> Pixels() const override;
    std::vector<uint8_t> ReadPixels(RenderTexture& texture) override;
    int DrawCalls() const override { return drawCalls_; }
    void Finish() override;
    // The driver behind the context ("llvmpipe (LLVM 15.0.6, 256 bits); OpenGL ES 3.2 Mesa ...").
    std::string Description() const;
    // How many texture uploads the last frame made.
    int Uploads() const { return uploads_; }

    GlContext& Context() { return *context_; }
    unsigned Framebuffer() const { return framebuffer_; }

    // One vertex as the shaders read it.
    struct GpuVertex;

private:
    struct Program {
        unsigned id = 0;
        std::map<std::string, int> uniforms;
        int Uniform(const std::string& name);
    };
    struct CachedTexture {
        std::weak_ptr<Object> owner;
        unsigned id = 0;
        uint64_t version = 0;
        int width = 0, height = 0;
    };
    struct Target {
        std::weak_ptr<Object> owner;
        unsigned texture = 0, framebuffer = 0, depthBuffer = 0;
        uint64_t generation = 0;
        int width = 0, height = 0;
    };
    // Where one pass draws: the items of one canvas or camera with a target texture, or the
    // screen's.
    struct Pass {
        unsigned framebuffer;
        int width, height;
        const void* source;     // the canvas or camera whose items it draws; null: the screen
        RenderTexture* texture;  // null: the screen
        Color clearColor;       // straight alpha
        bool clears;            // only the first pass into a texture in a frame clears it
    };
    struct ClipBox {
        int x = 0, y = 0, w = -1, h = -1;
        bool operator==(const ClipBox&) const = default;
    };
    struct Batch {
        Program* program;
        unsigned texture;
        Vector2 texelSize;
        const Material* material;
        ClipBox clip;
        int maskDepth;
        Canvas::MaskOp op;
        bool showShape;
        float uiScale;
        size_t pass;
        size_t firstIndex, indexCount;
    };

    Program& ProgramFor(const Material* material);
    Program Compile(const std::string& name, const char* fragment);
    const CachedTexture& TextureFor(Texture2D* texture);
    // The texture a graphic or material samples: uploaded, or a render texture's colour.
    unsigned TextureId(Texture2D* texture);
    Target& TargetFor(RenderTexture& texture);
    void DropTarget(Target& target);
    void PlanPasses(const std::vector<Canvas::DrawItem>& items);
    // World to the pass's pixels for one item, flipped for a texture.
    Canvas::PixelMap MapFor(const Canvas::DrawItem& item, const Pass& pass);
    // Sampling the texture being drawn into is undefined in GL: such a graphic is left out of
    // that pass, and said once.
    bool ShowsItsOwnTarget(const Graphic& graphic, const RenderTexture& target);
    void AddItem(const Canvas::DrawItem& item, size_t pass);
    void DrawBatch(const Batch& batch);
    void MakeTarget();

    std::unique_ptr<GlContext> context_;
    int width_, height_;
    unsigned framebuffer_ = 0, colorBuffer_ = 0, stencilBuffer_ = 0;
    unsigned vertexArray_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
    unsigned whiteTexture_ = 0;
    std::map<std::string, Program> programs_;
    std::map<std::string, bool> unknownShadersWarned_;
    std::map<uint64_t, CachedTexture> textures_;
    std::map<uint64_t, Target> targets_;
    std::vector<Pass> passes_;
    const Canvas* mappedCanvas_ = nullptr;
    const Pass* mappedPass_ = nullptr;
    Canvas::PixelMap map_;
    std::map<uint64_t, bool> feedbackWarned_;
    VertexHelper mesh_;
    std::vector<GpuVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<Batch> batches_;
    int drawCalls_ = 0, uploads_ = 0;
};

}  // namespace engine
