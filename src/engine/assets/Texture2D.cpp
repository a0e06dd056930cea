#include "engine/assets/Texture2D.h"

#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace engine {
namespace {

bool StartsWith(std::span<const uint8_t> bytes, std::initializer_list<uint8_t> magic) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// stb also guesses at TGA and other formats whose headers are loose enough that damaged data
// can pass for them; only the two formats the pack step produces are let through.
void CheckFormat(std::span<const uint8_t> bytes, const std::string& source) {
    bool png = StartsWith(bytes, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'});
    bool jpeg = StartsWith(bytes, {0xff, 0xd8, 0xff});
    if (!png && !jpeg) throw std::runtime_error(source + ": not a PNG or JPEG image");
    if (bytes.size() > static_cast<size_t>(INT_MAX))
        throw std::runtime_error(source + ": image data too large");
}

std::pair<int, int> ReadSize(std::span<const uint8_t> bytes, const std::string& source) {
    CheckFormat(bytes, source);
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels))
        throw std::runtime_error(source + ": cannot read image header: " + stbi_failure_reason());
    if (w <= 0 || h <= 0 || w > Texture2D::kMaxSize || h > Texture2D::kMaxSize)
        throw std::runtime_error(source + ": image size " + std::to_string(w) + "x" +
                                 std::to_string(h) + " is out of range");
    return {w, h};
}

float Channel(uint8_t v) {
    return static_cast<float>(v) / 255.0f;
}

}  // namespace

Texture2D::Texture2D(int width, int height, std::vector<uint8_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba)) {
    if (width < 0 || height < 0 ||
        pixels_.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        throw std::invalid_argument("Texture2D: pixel data does not match " +
                                    std::to_string(width) + "x" + std::to_string(height));
}

std::shared_ptr<Texture2D> Texture2D::Decode(std::span<const uint8_t> bytes,
                                             const std::string& source) {
    ReadSize(bytes, source);
    int w = 0, h = 0, channels = 0;
    uint8_t* data =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) throw std::runtime_error(source + ": cannot decode image: " + stbi_failure_reason());
    std::vector<uint8_t> rgba(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return std::make_shared<Texture2D>(w, h, std::move(rgba));
}

nlohmann::ordered_json Texture2D::Probe(std::span<const uint8_t> bytes, const std::string& source) {
    auto [w, h] = ReadSize(bytes, source);
    return {{"width", w}, {"height", h}};
}

Color Texture2D::GetPixel(int x, int y) const {
    if (width_ == 0 || height_ == 0) return {0, 0, 0, 0};
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {Channel(p[0]), Channel(p[1]), Channel(p[2]), Channel(p[3])};
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    const float ch[4] = {c.r, c.g, c.b, c.a};
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(std::lround(std::clamp(ch[i], 0.0f, 1.0f) * 255.0f));
}

void Texture2D::SetPixels(std::span<const uint8_t> rgba) {
    SetPixels(0, 0, width_, height_, rgba);
}

void Texture2D::SetPixels(int x, int y, int w, int h, std::span<const uint8_t> rgba) {
    if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > width_ || y + h > height_)
        throw std::invalid_argument("Texture2D.SetPixels: block " + std::to_string(w) + "x" +
                                    std::to_string(h) + " at " + std::to_string(x) + "," +
                                    std::to_string(y) + " leaves the " + std::to_string(width_) +
                                    "x" + std::to_string(height_) + " image");
    if (rgba.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4)
        throw std::invalid_argument("Texture2D.SetPixels: " + std::to_string(rgba.size()) +
                                    " bytes given for a " + std::to_string(w) + "x" +
                                    std::to_string(h) + " block");
    for (int row = 0; row < h; ++row)
        std::copy_n(rgba.data() + static_cast<size_t>(row) * w * 4, static_cast<size_t>(w) * 4,
                    pixels_.data() + (static_cast<size_t>(y + row) * width_ + x) * 4);
}

std::vector<uint8_t> Texture2D::GetPixels(int x, int y, int w, int h) const {
    if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > width_ || y + h > height_)
        throw std::invalid_argument("Texture2D.GetPixels: block " + std::to_string(w) + "x" +
                                    std::to_string(h) + " at " + std::to_string(x) + "," +
                                    std::to_string(y) + " leaves the " + std::to_string(width_) +
                                    "x" + std::to_string(height_) + " image");
    std::vector<uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int row = 0; row < h; ++row)
        std::copy_n(pixels_.data() + (static_cast<size_t>(y + row) * width_ + x) * 4,
                    static_cast<size_t>(w) * 4, out.data() + static_cast<size_t>(row) * w * 4);
    return out;
}

void Texture2D::Reinitialize(int width, int height) {
    if (width < 0 || height < 0 || width > kMaxSize || height > kMaxSize)
        throw std::invalid_argument("Texture2D.Reinitialize: size " + std::to_string(width) +
                                    "x" + std::to_string(height) + " is out of range");
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    Apply();
}

GH_TYPE(Texture2D, "Texture2D") {
    t.Namespace("engine");
    t.Base<Object>();
    t.Property("width", &Texture2D::width);
    t.Property("height", &Texture2D::height);
    t.Property("isReadable", &Texture2D::isReadable);
    t.Method("GetPixel", &Texture2D::GetPixel);
    t.Method("SetPixel", &Texture2D::SetPixel);
    t.Method("Apply", &Texture2D::Apply);
}

}  // namespace engine
