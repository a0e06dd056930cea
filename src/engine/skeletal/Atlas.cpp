/*
 * Turns an atlas description into named texture regions, refusing bad data instead of repairing
 * it. Parse reads the text and FromJson checks it; the result holds its own copies, so the JSON
 * can be dropped afterwards.
 */
#include "engine/skeletal/Atlas.h"

#include "engine/skeletal/JsonCursor.h"

namespace engine::skeletal {

Atlas Atlas::Parse(std::string_view text, const std::string& source) {
    return FromJson(JsonCursor::Parse(text, source), source);
}

Atlas Atlas::FromJson(const nlohmann::json& doc, const std::string& source) {
    JsonCursor root(doc, "", source);
    root.Object();
    Atlas atlas;
    atlas.texture_ = root["texture"].String();
    if (atlas.texture_.empty()) root["texture"].Fail("the texture's name is empty");
    JsonCursor size = root["size"];
    if (size.Array().size() != 2) size.Fail("expected [width, height]");
    float w = size.At(0).Number(), h = size.At(1).Number();
    // The range is tested first, so the casts to int only see values that fit.
    if (w < 1 || h < 1 || w > 8192 || h > 8192 || w != int(w) || h != int(h))
        size.Fail("expected whole sizes from 1 to 8192");
    atlas.width_ = static_cast<int>(w);
    atlas.height_ = static_cast<int>(h);
    JsonCursor regions = root["regions"];
    for (size_t i = 0; i < regions.Array().size(); ++i) {
        JsonCursor r = regions.At(i);
        // Refers to the string inside doc, so it outlives the temporary cursor.
        const std::string& name = r["name"].String();
        JsonCursor rect = r["rect"];
        if (rect.Array().size() != 4) rect.Fail("expected [x, y, width, height]");
        Region region{rect.At(0).Number(), rect.At(1).Number(), rect.At(2).Number(),
                      rect.At(3).Number()};
        if (region.x < 0 || region.y < 0 || region.width <= 0 || region.height <= 0 ||
            region.x + region.width > w || region.y + region.height > h)
            rect.Fail("the rectangle leaves the " + std::to_string(atlas.width_) + "x" +
                      std::to_string(atlas.height_) + " texture");
        region.u = region.x / w;
        region.u2 = (region.x + region.width) / w;
        // Flips v because rectangles count down from the top. In a 256x128 texture, [64, 32, 32,
        // 16] gives u 0.25 to 0.375 and v 1 - 48/128 = 0.625 to 0.75.
        region.v = 1 - (region.y + region.height) / h;
        region.v2 = 1 - region.y / h;
        // emplace keeps the first entry and reports a repeated name.
        if (!atlas.regions_.emplace(name, region).second)
            r["name"].Fail("region '" + name + "' appears twice");
    }
    return atlas;
}

const Atlas::Region* Atlas::Find(const std::string& name) const {
    auto it = regions_.find(name);
    return it == regions_.end() ? nullptr : &it->second;
}

}  // namespace engine::skeletal
