#pragma once

#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine::skeletal {

// Regions of one texture, read from an atlas file:
//   {"texture": "hero.png", "size": [256, 128],
//    "regions": [{"name": "arm", "rect": [x, y, width, height]}, ...]}
// Rectangles are in pixels from the texture's top-left corner, as sprite sheets count them.
class Atlas {
public:
    struct Region {
        float x = 0, y = 0, width = 0, height = 0;
        // Texture coordinates with v upwards: (u, v) lower-left, (u2, v2) upper-right.
        float u = 0, v = 0, u2 = 0, v2 = 0;
    };

    // Throws std::runtime_error "<source>: <json path>: <what is wrong>".
    static Atlas Parse(std::string_view json, const std::string& source);
    static Atlas FromJson(const nlohmann::json& doc, const std::string& source);

    const std::string& texture() const { return texture_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const Region* Find(const std::string& name) const;
    const std::map<std::string, Region>& regions() const { return regions_; }

private:
    std::string texture_;
    int width_ = 0, height_ = 0;
    std::map<std::string, Region> regions_;
};

}  // namespace engine::skeletal
