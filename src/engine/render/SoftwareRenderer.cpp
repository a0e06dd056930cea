/*
 * Draws UI meshes on the CPU into a surface that Pixels and WritePng then read. Render walks the
 * canvases' draw items in order, builds each mesh, moves it to surface space and submits it with a
 * texture from the cache that TextureFor fills. World y and texture v count upwards while the
 * surface and textures store their top row first, so both are flipped on the way.
 */
#include "engine/render/SoftwareRenderer.h"

#include <SDL.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/assets/Texture2D.h"
#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

SoftwareRenderer::SoftwareRenderer(int width, int height) : width_(width), height_(height) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface_)
        throw std::runtime_error(std::string("cannot make a surface: ") + SDL_GetError());
    // SDL reads this hint when a texture is created, so it is set before TextureFor can make one.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        // A constructor that throws gets no destructor call, so the surface is freed here.
        SDL_FreeSurface(surface_);
        throw std::runtime_error(std::string("cannot make a software renderer: ") + SDL_GetError());
    }
}

SoftwareRenderer::~SoftwareRenderer() {
    // Order matters: destroying the renderer would free its textures too, and the renderer draws
    // into the surface, which therefore goes last.
    for (auto& [id, cached] : textures_) SDL_DestroyTexture(cached.texture);
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
}

SDL_Texture* SoftwareRenderer::TextureFor(Texture2D* texture) {
    auto it = textures_.find(texture->GetInstanceID());
    if (it != textures_.end()) return it->second.texture;
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                       texture->width(), texture->height());
    // A failure is not cached, so the next use tries again; meanwhile Render draws the mesh in its
    // vertex colours alone.
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, texture->Pixels().data(), texture->width() * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // The weak reference lets the cache notice a texture's end without keeping it alive.
    textures_[texture->GetInstanceID()] = {texture->weak_from_this(), t};
    return t;
}

void SoftwareRenderer::Render(Engine& engine) {
    // Textures whose owner is gone are destroyed before their entries, which hold the only pointer
    // to them.
    std::erase_if(textures_, [](auto& entry) {
        if (!entry.second.owner.expired()) return false;
        SDL_DestroyTexture(entry.second.texture);
        return true;
    });
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, Channel(clearColor.r), Channel(clearColor.g),
                           Channel(clearColor.b), Channel(clearColor.a));
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    drawCalls_ = 0;
    VertexHelper vh;
    std::vector<SDL_Vertex> vertices;
    float h = static_cast<float>(height_);
    for (const Canvas::DrawItem& item : Canvas::CollectDrawOrder(engine)) {
        item.graphic->BuildMesh(vh);
        if (vh.vertices.empty()) continue;
        // A negative width means no clipping; the other branch then clears the rectangle the
        // previous item may have left.
        if (item.clip.width >= 0) {
            SDL_Rect clip{static_cast<int>(std::lround(item.clip.x)),
                          static_cast<int>(std::lround(h - item.clip.y - item.clip.height)),
                          static_cast<int>(std::lround(item.clip.width)),
                          static_cast<int>(std::lround(item.clip.height))};
            // A width of 0.4 rounds to 0, and an item with nothing left to show is not counted as
            // a draw call.
            if (clip.w <= 0 || clip.h <= 0) continue;
            SDL_RenderSetClipRect(renderer_, &clip);
        } else {
            SDL_RenderSetClipRect(renderer_, nullptr);
        }
        Matrix4x4 toWorld = RectTransform::LocalToWorld(item.graphic->GetNode());
        vertices.clear();
        for (const UIVertex& v : vh.vertices) {
            Vector3 p = toWorld.MultiplyPoint({v.position.x, v.position.y, 0});
            vertices.push_back(
                {{p.x, h - p.y},
                 {Channel(v.color.r), Channel(v.color.g), Channel(v.color.b), Channel(v.color.a)},
                 {v.uv.x, 1 - v.uv.y}});
        }
        Texture2D* texture = item.graphic->GetMainTexture();
        SDL_RenderGeometry(renderer_, texture ? TextureFor(texture) : nullptr, vertices.data(),
                           static_cast<int>(vertices.size()), vh.indices.data(),
                           static_cast<int>(vh.indices.size()));
        ++drawCalls_;
    }
    // SDL may queue draw commands; flushing puts them into the surface before its memory is read
    // directly.
    SDL_RenderFlush(renderer_);
}

std::vector<uint8_t> SoftwareRenderer::Pixels() const {
    std::vector<uint8_t> out(static_cast<size_t>(width_) * height_ * 4);
    auto* src = static_cast<const uint8_t*>(surface_->pixels);
    for (int y = 0; y < height_; ++y)
        std::copy_n(src + y * surface_->pitch, width_ * 4, out.data() + y * width_ * 4);
    return out;
}

void SoftwareRenderer::WritePng(const std::filesystem::path& file) const {
    std::vector<uint8_t> pixels = Pixels();
    if (!stbi_write_png(file.string().c_str(), width_, height_, 4, pixels.data(), width_ * 4))
        throw std::runtime_error(file.string() + ": cannot write the screenshot");
}

}  // namespace engine
