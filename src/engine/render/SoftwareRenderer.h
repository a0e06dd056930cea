#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

struct SDL_Surface;
struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Engine;
class Object;
class Texture2D;

// Draws every canvas of an engine, in sorting order, with SDL's software renderer into an
// offscreen RGBA surface. Sampling is nearest-neighbour and nothing depends on the machine, so
// the same scene gives the same pixels on every run.
class SoftwareRenderer {
public:
    // Throws std::runtime_error when SDL cannot make the surface.
    SoftwareRenderer(int width, int height);
    ~SoftwareRenderer();
    SoftwareRenderer(const SoftwareRenderer&) = delete;
    SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;

    Color clearColor{0, 0, 0, 1};

    void Render(Engine& engine);
    int Width() const { return width_; }
    int Height() const { return height_; }
    SDL_Surface* Surface() const { return surface_; }
    // RGBA, rows top to bottom.
    std::vector<uint8_t> Pixels() const;
    // Throws std::runtime_error naming the file when it cannot be written.
    void WritePng(const std::filesystem::path& file) const;
    // How many draw calls the last frame made.
    int DrawCalls() const { return drawCalls_; }

private:
    SDL_Texture* TextureFor(Texture2D* texture);

    int width_, height_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    struct Cached {
        std::weak_ptr<Object> owner;
        SDL_Texture* texture;
        uint64_t version;
    };
    std::map<uint64_t, Cached> textures_;
    int drawCalls_ = 0;
};

}  // namespace engine
