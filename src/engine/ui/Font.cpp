#include "engine/ui/Font.h"

#include <filesystem>
#include <stdexcept>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace engine {
namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kDefaultFace = "DejaVuSans";

FT_Library Library() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l)) throw std::runtime_error("FreeType failed to start");
        return l;
    }();
    return library;
}

}  // namespace

struct Font::Impl {
    FT_Face face = nullptr;
    int size = 0;
};

Font& Font::Get(const std::string& name) {
    static std::map<std::string, std::unique_ptr<Font>> fonts;
    std::string face = name.empty() ? kDefaultFace : name;
    std::string file = std::string(kFontFolder) + face + ".ttf";
    if (face.find('/') != std::string::npos || !std::filesystem::exists(file))
        file = std::string(kFontFolder) + kDefaultFace + ".ttf";
    auto& font = fonts[file];
    if (!font) font.reset(new Font(file));
    return *font;
}

Font::Font(const std::string& file) : impl_(std::make_unique<Impl>()) {
    if (FT_New_Face(Library(), file.c_str(), 0, &impl_->face))
        throw std::runtime_error(file + ": not a font FreeType can read");
}

Font::~Font() {
    FT_Done_Face(impl_->face);
}

void Font::SetSize(int pixelSize) {
    if (impl_->size == pixelSize) return;
    FT_Set_Pixel_Sizes(impl_->face, 0, static_cast<FT_UInt>(pixelSize));
    impl_->size = pixelSize;
}

Font::Atlas& Font::AtlasFor(int pixelSize) {
    return atlases_[pixelSize];
}

float Font::LineHeight(int pixelSize) {
    SetSize(pixelSize);
    return static_cast<float>(impl_->face->size->metrics.height) / 64.0f;
}

float Font::Ascender(int pixelSize) {
    SetSize(pixelSize);
    return static_cast<float>(impl_->face->size->metrics.ascender) / 64.0f;
}

const Glyph& Font::GetGlyph(char32_t codepoint, int pixelSize) {
    Atlas& atlas = AtlasFor(pixelSize);
    if (auto it = atlas.glyphs.find(codepoint); it != atlas.glyphs.end()) return it->second;
    SetSize(pixelSize);
    Glyph g;
    FT_Face face = impl_->face;
    if (FT_Load_Char(face, codepoint, FT_LOAD_RENDER) == 0) {
        const FT_Bitmap& bm = face->glyph->bitmap;
        g.width = static_cast<int>(bm.width);
        g.height = static_cast<int>(bm.rows);
        g.bearingX = face->glyph->bitmap_left;
        g.bearingY = face->glyph->bitmap_top;
        g.advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
        if (atlas.penX + g.width + 1 > kAtlasSize) {
            atlas.penX = 1;
            atlas.penY += atlas.rowHeight + 1;
            atlas.rowHeight = 0;
        }
        // A full atlas draws further glyphs as blanks rather than failing the frame.
        if (atlas.penY + g.height + 1 > kAtlasSize) g.width = g.height = 0;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                atlas.alpha[(atlas.penY + y) * kAtlasSize + atlas.penX + x] =
                    bm.buffer[y * bm.pitch + x];
        float s = static_cast<float>(kAtlasSize);
        g.uv = {atlas.penX / s, 1 - (atlas.penY + g.height) / s, g.width / s, g.height / s};
        atlas.penX += g.width + 1;
        atlas.rowHeight = std::max(atlas.rowHeight, g.height);
        atlas.dirty = true;
    }
    return atlas.glyphs[codepoint] = g;
}

Texture2D* Font::AtlasTexture(int pixelSize) {
    Atlas& atlas = AtlasFor(pixelSize);
    if (atlas.dirty) {
        std::vector<uint8_t> rgba(atlas.alpha.size() * 4, 255);
        for (size_t i = 0; i < atlas.alpha.size(); ++i) rgba[i * 4 + 3] = atlas.alpha[i];
        atlas.texture = std::make_shared<Texture2D>(kAtlasSize, kAtlasSize, std::move(rgba));
        atlas.dirty = false;
    }
    return atlas.texture.get();
}

}  // namespace engine
