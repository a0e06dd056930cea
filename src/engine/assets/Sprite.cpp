#include "engine/assets/Sprite.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/assets/JsonNumber.h"

namespace engine {
namespace {

using json = nlohmann::ordered_json;

template <size_t N>
std::array<float, N> Numbers(const json& meta, const char* key, std::array<float, N> fallback,
                             const std::string& source) {
    if (!meta.contains(key)) return fallback;
    const json& list = meta[key];
    if (!list.is_array() || list.size() != N)
        throw std::runtime_error(source + ": sprite \"" + key + "\" must be a list of " +
                                 std::to_string(N) + " numbers");
    std::array<float, N> out{};
    for (size_t i = 0; i < N; ++i) {
        std::optional<float> v = JsonFloat(list[i]);
        if (!v)
            throw std::runtime_error(source + ": sprite \"" + key + "\" must be a list of " +
                                     std::to_string(N) + " numbers");
        out[i] = *v;
    }
    return out;
}

}  // namespace

Sprite::Sprite(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
               std::array<float, 4> border, float pixelsPerUnit)
    : texture_(std::move(texture)),
      rect_(rect),
      pivot_(pivot),
      border_(border),
      pixelsPerUnit_(pixelsPerUnit) {}

std::shared_ptr<Sprite> Sprite::FromMeta(std::shared_ptr<Texture2D> texture, const json& meta,
                                         const std::string& source) {
    if (!meta.is_object()) throw std::runtime_error(source + ": sprite meta must be an object");
    if (!meta.contains("rect")) throw std::runtime_error(source + ": sprite needs a \"rect\"");
    auto r = Numbers<4>(meta, "rect", {}, source);
    Rect rect{r[0], r[1], r[2], r[3]};
    if (rect.width <= 0 || rect.height <= 0)
        throw std::runtime_error(source + ": sprite rect is empty");
    if (rect.x < 0 || rect.y < 0 ||
        (texture && (rect.x + rect.width > static_cast<float>(texture->width()) ||
                     rect.y + rect.height > static_cast<float>(texture->height()))))
        throw std::runtime_error(source + ": sprite rect lies outside its texture");
    auto p = Numbers<2>(meta, "pivot", {0.5f, 0.5f}, source);
    auto border = Numbers<4>(meta, "border", {}, source);
    float ppu = 100;
    if (meta.contains("pixelsPerUnit")) {
        std::optional<float> v = JsonFloat(meta["pixelsPerUnit"]);
        if (!v || !(*v > 0))
            throw std::runtime_error(source +
                                     ": sprite \"pixelsPerUnit\" must be a positive number");
        ppu = *v;
    }
    return std::make_shared<Sprite>(std::move(texture), rect, Vector2{p[0], p[1]}, border, ppu);
}

GH_TYPE(Sprite, "Sprite") {
    t.Namespace("engine");
    t.Base<Object>();
    t.Property("texture", &Sprite::GetTexture);
    t.Property("rect", &Sprite::rect);
    t.Property("pivot", &Sprite::pivot);
    t.Property("pixelsPerUnit", &Sprite::pixelsPerUnit);
}

}  // namespace engine
