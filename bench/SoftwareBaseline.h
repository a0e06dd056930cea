// SDL's software renderer drawing the UI as the host drew it before OpenGL ES: kept in the
// benches only, as the baseline the renderer's frame times are measured against.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace bench {

// Paints an engine's canvases into an in-memory RGBA surface, one graphic at a time. Render walks
// the collected draw order, has each graphic build its mesh, sets the clip, converts local
// bottom-up coordinates to top-down pixels and submits the triangles. TextureFor supplies the SDL
// copy of a texture, uploading it again only when its version changed. The mesh and vertex buffers
// are members reused from item to item, so one object can serve only one Render at a time.
class SoftwareBaseline {
public:
    SoftwareBaseline(int width, int height) : width_(width), height_(height) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        if (!surface_) throw std::runtime_error(SDL_GetError());
        // SDL reads this hint when a texture is created, so it has to be set before TextureFor
        // makes the first one; "0" selects nearest-pixel sampling.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (!renderer_) throw std::runtime_error(SDL_GetError());
    }
    ~SoftwareBaseline() {
        // Order matters: textures belong to the renderer, and the renderer draws into the surface,
        // so the surface goes last.
        for (auto& [id, cached] : textures_) SDL_DestroyTexture(cached.texture);
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    // A copy would destroy the same SDL objects a second time.
    SoftwareBaseline(const SoftwareBaseline&) = delete;
    SoftwareBaseline& operator=(const SoftwareBaseline&) = delete;

    void Render(engine::Engine& engine) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        // Drops the clip that the last item of the previous frame may have left, so each frame
        // starts from the same state.
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_RenderClear(renderer_);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        float h = static_cast<float>(height_);
        // There is no depth test: later items cover earlier ones, so the collected order must be
        // kept.
        for (const engine::Canvas::DrawItem& item : engine::Canvas::CollectDrawOrder(engine)) {
            // Mask steps paint nothing here; the clipping in this picture comes from item.clip
            // alone.
            if (item.op != engine::Canvas::MaskOp::Draw) continue;
            item.graphic->BuildMesh(vh_);
            if (vh_.vertices.empty()) continue;
            // A negative width means no clip at all, while zero is a real clip that hides the
            // item. The clip's y is its bottom edge and SDL wants the top: at height 1280, y 100
            // and height 200 give 1280 - 100 - 200 = 980.
            if (item.clip.width >= 0) {
                SDL_Rect clip{static_cast<int>(std::lround(item.clip.x)),
                              static_cast<int>(std::lround(h - item.clip.y - item.clip.height)),
                              static_cast<int>(std::lround(item.clip.width)),
                              static_cast<int>(std::lround(item.clip.height))};
                // Rounding can empty a thin clip, as 0.4 becomes 0; nothing of the item would
                // show.
                if (clip.w <= 0 || clip.h <= 0) continue;
                SDL_RenderSetClipRect(renderer_, &clip);
            } else {
                SDL_RenderSetClipRect(renderer_, nullptr);
            }
            engine::Node* node = item.graphic->GetNode();
            // Only the node's origin and scale are applied to the mesh, not a rotation. With
            // origin.y 640 and scale 2, a vertex at y 100 lands at 840, which is pixel row 440 of
            // 1280.
            engine::Vector3 origin = engine::RectTransform::TransformPoint(node, {0, 0, 0});
            engine::Vector3 scale = engine::RectTransform::LossyScale(node);
            vertices_.clear();
            for (const engine::UIVertex& v : vh_.vertices) {
                float x = origin.x + v.position.x * scale.x, y = origin.y + v.position.y * scale.y;
                // Both y and v are flipped, because SDL counts rows from the top in the target and
                // in the texture.
                vertices_.push_back({{x, h - y},
                                     {Channel(v.color.r), Channel(v.color.g), Channel(v.color.b),
                                      Channel(v.color.a)},
                                     {v.uv.x, 1 - v.uv.y}});
            }
            engine::Texture2D* texture = item.graphic->GetMainTexture();
            SDL_RenderGeometry(renderer_, texture ? TextureFor(texture) : nullptr,
                               vertices_.data(), static_cast<int>(vertices_.size()),
                               vh_.indices.data(), static_cast<int>(vh_.indices.size()));
        }
        // SDL queues draw commands; the flush makes it carry them out now, so their cost falls
        // inside this call and the surface holds the finished frame.
        SDL_RenderFlush(renderer_);
    }

private:
    // The clamp comes first because a value outside 0..255 would wrap in the cast: 1.2 gives 255,
    // and 0.5 gives 127.5, rounded to 128.
    static Uint8 Channel(float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    }
    SDL_Texture* TextureFor(engine::Texture2D* texture) {
        // An unknown id gets an empty entry here, which the code below then fills.
        Cached& cached = textures_[texture->GetInstanceID()];
        if (cached.texture && cached.version == texture->version()) return cached.texture;
        if (!cached.texture) {
            cached.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                               SDL_TEXTUREACCESS_STATIC, texture->width(),
                                               texture->height());
            SDL_SetTextureBlendMode(cached.texture, SDL_BLENDMODE_BLEND);
        }
        // The pitch is four bytes per pixel with no padding between rows, so a 256-pixel row takes
        // 1024 bytes.
        SDL_UpdateTexture(cached.texture, nullptr, texture->Pixels().data(), texture->width() * 4);
        cached.version = texture->version();
        return cached.texture;
    }

    int width_, height_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    struct Cached {
        SDL_Texture* texture = nullptr;
        // Compared only once texture is set, so the 0 of a new entry is not mistaken for an
        // upload.
        uint64_t version = 0;
    };
    // Keyed by instance id; entries stay until the destructor, even for textures that are no
    // longer drawn.
    std::map<uint64_t, Cached> textures_;
    engine::VertexHelper vh_;
    std::vector<SDL_Vertex> vertices_;
};

}  // namespace bench
