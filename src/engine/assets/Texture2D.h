#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

// A decoded image kept in memory as RGBA8, rows top to bottom.
//
// Textures are writable: video frames, fog and scratch-off effects change pixels in memory on
// the main thread and then call Apply(), which bumps version(). A renderer keeps the version it
// last uploaded beside its GPU copy and uploads again only when the two differ, so a texture
// that nothing touched costs nothing per frame.
class Texture2D : public Object {
    GH_TYPE_BODY(Texture2D)

public:
    Texture2D(int width, int height, std::vector<uint8_t> rgba);

    // Decodes PNG or JPEG; throws std::runtime_error naming `source` when the bytes are not
    // such an image or it is larger than the engine accepts.
    static std::shared_ptr<Texture2D> Decode(std::span<const uint8_t> bytes,
                                             const std::string& source);
    // Reads only the header: {"width": W, "height": H}; throws like Decode.
    static nlohmann::ordered_json Probe(std::span<const uint8_t> bytes, const std::string& source);

    // The widest side accepted, checked from the header before decoding so that a hostile one
    // cannot ask for gigabytes.
    static constexpr int kMaxSize = 8192;

    int width() const { return width_; }
    int height() const { return height_; }
    // Pixels stay in memory after decoding, so every texture can be read back.
    bool isReadable() const { return true; }
    std::span<const uint8_t> Pixels() const { return pixels_; }
    // (0,0) is the top-left pixel; coordinates outside the image are clamped to its edge.
    Color GetPixel(int x, int y) const;

    // Pixel writes land in memory only; Apply() publishes them to renderers. Coordinates
    // outside the image are ignored rather than clamped, so a brush at the edge draws no streak.
    void SetPixel(int x, int y, const Color& c);
    // The whole image, row-major RGBA8 from the top-left; throws std::invalid_argument when the
    // size does not match width × height × 4.
    void SetPixels(std::span<const uint8_t> rgba);
    // A block of w × h pixels at (x, y); throws std::invalid_argument when the block leaves
    // the image or the data does not match its size.
    void SetPixels(int x, int y, int w, int h, std::span<const uint8_t> rgba);
    std::vector<uint8_t> GetPixels(int x, int y, int w, int h) const;
    // Direct access for producers that write whole frames (video decoding); call Apply() after.
    std::span<uint8_t> MutablePixels() { return pixels_; }
    // Changes the size and clears to transparent black; counts as a change.
    void Reinitialize(int width, int height);
    void Apply() { version_.fetch_add(1, std::memory_order_release); }
    // Starts at 1 so that a renderer's "nothing uploaded yet" (0) always differs.
    uint64_t version() const { return version_.load(std::memory_order_acquire); }

    // How texels between pixel centres are sampled, for renderers that can filter.
    enum class FilterMode { Point, Bilinear };
    FilterMode filterMode() const { return filterMode_; }
    void setFilterMode(FilterMode m) { filterMode_ = m; }
    bool mipmaps() const { return mipmaps_; }
    void setMipmaps(bool on) { mipmaps_ = on; }

private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
    std::atomic<uint64_t> version_{1};
    FilterMode filterMode_ = FilterMode::Bilinear;
    bool mipmaps_ = false;
};

}  // namespace engine
