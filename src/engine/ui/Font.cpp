/*
 * Opens font faces with FreeType and draws glyphs on demand into one atlas texture per font. Get
 * turns a name into a shared Font, preferring fonts given to Register over system files. GetGlyph
 * packs each new bitmap into rows of the atlas, caches its metrics and marks the atlas dirty, so
 * AtlasTexture has to be called after the glyphs to be drawn were fetched. A face has one current
 * size, which each sized query sets first.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace engine {
namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kDefaultFace = "DejaVuSans";

// Created on first use and shared by all faces. If starting fails, the static stays uninitialised
// and the next call tries again.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l)) throw std::runtime_error("FreeType failed to start");
        return l;
    }();
    return library;
}

// Several names may share one face (a bundle font by its path and by its name).
std::map<std::string, std::shared_ptr<Font>>& Faces() {
    static std::map<std::string, std::shared_ptr<Font>> faces;
    return faces;
}

}  // namespace

struct Font::Impl {
    FT_Face face = nullptr;
    // The size last set on the face; 0 means none yet.
    int size = 0;
    std::vector<uint8_t> bytes;  // a memory face reads from here for its whole life
};

Font& Font::Get(const std::string& name) {
    auto& faces = Faces();
    // Checked before the remembered system entry, so a font registered later still takes over a
    // name already looked up. The prefixes keep the three kinds of key apart in one map.
    if (auto it = faces.find("mem:" + name); it != faces.end()) return *it->second;
    // Texts ask for their face every frame: the system folder is looked at once per name,
    // where each look cost a file-system call (dozens a frame on a list screen).
    std::shared_ptr<Font>& known = faces["sys:" + name];
    if (known) return *known;
    std::string face = name.empty() ? kDefaultFace : name;
    std::string file = std::string(kFontFolder) + face + ".ttf";
    // A name with a slash cannot be a face in this folder, so it gets the default face, as a
    // missing file does.
    if (face.find('/') != std::string::npos || !std::filesystem::exists(file))
        file = std::string(kFontFolder) + kDefaultFace + ".ttf";
    // Keyed by file, so all names that fall back to the default share one Font and one atlas.
    // Adding an entry leaves the reference known valid, as std::map does not move its elements.
    auto& font = faces["file:" + file];
    if (!font) font.reset(new Font(file));
    known = font;
    return *font;
}

namespace {
// Counts registrations, so a caller that keeps a Font can tell when its name may resolve to
// another.
unsigned generation = 0;
}  // namespace

void Font::Register(const std::vector<std::string>& names, std::vector<uint8_t> bytes,
                    const std::string& source) {
    std::shared_ptr<Font> font(new Font(std::move(bytes), source));
    for (const std::string& name : names) Faces()["mem:" + name] = font;
    ++generation;
}

unsigned Font::Generation() { return generation; }

Font::Font(const std::string& file) : impl_(std::make_unique<Impl>()) {
    if (FT_New_Face(Library(), file.c_str(), 0, &impl_->face))
        throw std::runtime_error(file + ": not a font FreeType can read");
    atlas_ = std::make_shared<Texture2D>(kAtlasSize, kAtlasSize,
                                         std::vector<uint8_t>(kAtlasSize * kAtlasSize * 4, 0));
}

Font::Font(std::vector<uint8_t> bytes, const std::string& name)
    : impl_(std::make_unique<Impl>()) {
    // Moved into place before the face is opened, so FreeType is given the buffer's final address.
    impl_->bytes = std::move(bytes);
    if (FT_New_Memory_Face(Library(), impl_->bytes.data(),
                           static_cast<FT_Long>(impl_->bytes.size()), 0, &impl_->face))
        throw std::runtime_error(name + ": not a font FreeType can read");
    atlas_ = std::make_shared<Texture2D>(kAtlasSize, kAtlasSize,
                                         std::vector<uint8_t>(kAtlasSize * kAtlasSize * 4, 0));
}

Font::~Font() {
    // This body runs before impl_ is destroyed, so a memory face is closed while its bytes still
    // exist.
    FT_Done_Face(impl_->face);
}

void Font::SetSize(int pixelSize) {
    if (impl_->size == pixelSize) return;
    // A width of 0 makes FreeType use the height for both.
    FT_Set_Pixel_Sizes(impl_->face, 0, static_cast<FT_UInt>(pixelSize));
    impl_->size = pixelSize;
}

float Font::LineHeight(int pixelSize) {
    SetSize(pixelSize);
    // FreeType gives these metrics in 64ths of a pixel: 1216 means 19 pixels.
    return static_cast<float>(impl_->face->size->metrics.height) / 64.0f;
}

float Font::Ascender(int pixelSize) {
    SetSize(pixelSize);
    return static_cast<float>(impl_->face->size->metrics.ascender) / 64.0f;
}

// A code point that fails to load is cached as an empty glyph, so it is not tried again.
const Glyph& Font::GetGlyph(char32_t codepoint, int pixelSize) {
    auto key = std::make_pair(pixelSize, codepoint);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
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
        // A texel of space around each glyph keeps bilinear samples at its edge from reaching
        // into the next one.
        if (penX_ + g.width + 2 > kAtlasSize) {
            // The next row starts below the tallest glyph of this one: a row height of 20 moves
            // the pen down by 22.
            penX_ = 1;
            penY_ += rowHeight_ + 2;
            rowHeight_ = 0;
        }
        // A full atlas draws further glyphs as blanks rather than failing the frame.
        if (penY_ + g.height + 2 > kAtlasSize) g.width = g.height = 0;
        auto pixels = atlas_->MutablePixels();
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                size_t i = (static_cast<size_t>(penY_ + y) * kAtlasSize + penX_ + x) * 4;
                pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
                // The coverage goes into alpha over white. Rows are stepped by pitch because a
                // bitmap row may be longer than its width.
                pixels[i + 3] = bm.buffer[y * bm.pitch + x];
            }
        float s = static_cast<float>(kAtlasSize);
        // Rows are filled from the top but v counts from the bottom: were the side 512, a glyph 16
        // high at penY_ 1 would have v = 1 - 17/512.
        g.uv = {penX_ / s, 1 - (penY_ + g.height) / s, g.width / s, g.height / s};
        penX_ += g.width + 2;
        rowHeight_ = std::max(rowHeight_, g.height);
        // A glyph without pixels, such as a space, does not make the atlas dirty.
        dirty_ = dirty_ || g.width > 0;
    }
    return glyphs_[key] = g;
}

Texture2D* Font::AtlasTexture() {
    // However many glyphs were added since the last call, they cost a single Apply.
    if (dirty_) {
        atlas_->Apply();
        dirty_ = false;
    }
    return atlas_.get();
}

}  // namespace engine
