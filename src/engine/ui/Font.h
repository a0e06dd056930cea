#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "engine/core/Math.h"

namespace engine {

// A glyph as the text layout needs it: pixel metrics at one size and its place in the atlas.
struct Glyph {
    int width = 0, height = 0;
    int bearingX = 0, bearingY = 0;  // from the pen to the bitmap's left and top edges
    float advance = 0;
    Rect uv;  // in the atlas texture, v upwards
};

// A font face from a file, rasterised by FreeType into one glyph atlas per pixel size. The
// atlas holds white pixels whose alpha is the glyph's coverage, so a text's colour tints it.
class Font {
public:
    // "" and unknown names give the default face (DejaVu Sans); other names are the file
    // names of the system's DejaVu faces without extension ("DejaVuSansMono").
    static Font& Get(const std::string& name);
    ~Font();

    const Glyph& GetGlyph(char32_t codepoint, int pixelSize);
    float LineHeight(int pixelSize);
    float Ascender(int pixelSize);
    // The atlas of that size with every glyph asked for so far.
    Texture2D* AtlasTexture(int pixelSize);

    static constexpr int kAtlasSize = 1024;

private:
    struct Atlas {
        std::vector<uint8_t> alpha = std::vector<uint8_t>(kAtlasSize * kAtlasSize);
        std::map<char32_t, Glyph> glyphs;
        int penX = 1, penY = 1, rowHeight = 0;
        std::shared_ptr<Texture2D> texture;
        bool dirty = true;
    };
    explicit Font(const std::string& file);
    void SetSize(int pixelSize);
    Atlas& AtlasFor(int pixelSize);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::map<int, Atlas> atlases_;
};

}  // namespace engine
