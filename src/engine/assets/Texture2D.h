#pragma once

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

private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
};

}  // namespace engine
