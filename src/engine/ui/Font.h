#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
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

// A font face rasterised by FreeType into one glyph atlas shared by every size, so all the
// texts of a face draw with one texture and batch together. The atlas holds white pixels whose
// alpha is the glyph's coverage, so a text's colour tints it; new glyphs reach the renderer
// through the texture's version.
class Font {
public:
    // "" and unknown names give the default face (DejaVu Sans); other names are faces
    // registered from bundles, or the file names of the system's DejaVu faces without
    // extension ("DejaVuSansMono").
    static Font& Get(const std::string& name);
    // Makes a TrueType or OpenType payload (a font asset of a bundle) available under each of
    // `names`, as one face. Throws std::runtime_error naming `source` when FreeType cannot
    // read it.
    static void Register(const std::vector<std::string>& names, std::vector<uint8_t> bytes,
                         const std::string& source);
    // Moves on at every registration: what a name gives may have changed since.
    static unsigned Generation();
    ~Font();

    const Glyph& GetGlyph(char32_t codepoint, int pixelSize);
    float LineHeight(int pixelSize);
    float Ascender(int pixelSize);
    // The atlas with every glyph asked for so far, at every size.
    Texture2D* AtlasTexture();

    static constexpr int kAtlasSize = 2048;

private:
    explicit Font(const std::string& file);
    explicit Font(std::vector<uint8_t> bytes, const std::string& name);
    void SetSize(int pixelSize);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::map<std::pair<int, char32_t>, Glyph> glyphs_;
    std::shared_ptr<Texture2D> atlas_;
    int penX_ = 1, penY_ = 1, rowHeight_ = 0;
    bool dirty_ = false;
};

}  // namespace engine
