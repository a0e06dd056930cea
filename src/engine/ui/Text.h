#pragma once

#include <string>
#include <vector>

#include "engine/ui/Graphic.h"

namespace engine {

// A text label drawn with a FreeType face: one quad per character (spaces and line feeds
// included, as empty quads, so a character's index is its quad's index), aligned in the
// rectangle and wrapped at spaces when it is wider.
//
// Glyphs are rasterised at the size they cover where they are drawn (the font size times the
// scale of the canvas above, and inside a render texture the texture's own pixels per unit),
// and placed on whole pixels there, so text is as sharp at 1080 × 1920 as at 720 × 1280 and
// as sharp in a texture as on screen. With rich text on, <color=#rrggbb[aa]> or <color=name>, <size=N>, <b> and
// <i> tags (and their closing forms) shape the text and draw nothing themselves; a tag it
// does not know is shown as it stands.
class Text : public MaskableGraphic {
    GH_TYPE_BODY(Text)

public:
    const std::string& GetText() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    int fontSize = 24;
    std::string font;
    int alignment = 4;  // 0..8, row-major from upper left; 4 is the middle
    float lineSpacing = 1;
    bool wrap = true;  // false lets long lines run past the rectangle
    bool supportRichText = true;

    Texture2D* GetMainTexture() const override;
    // The characters that make the mesh's quads, one each and in quad order: the text without
    // the rich-text tags it knows. Effects that count quads per line count these.
    std::u32string VisibleCharacters() const;
    // Width of the widest line and height of all lines, unwrapped.
    Vector2 GetPreferredSize() const;
    // Height of all lines when wrapped at `width` (0: unwrapped), as a layout asks for it.
    float GetPreferredHeight(float width) const;

    // Where a shown character sits, in the text's own space: the pen position it starts at,
    // how far it moves the pen, and the box of its line.
    struct Place {
        float x, advance, bottom, top;
    };
    // One place per shown character (rich-text tags show none), then one for the end of the
    // text, where a caret after the last character stands.
    std::vector<Place> CharacterPlaces() const;

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    // The scale from UI units to the pixels it is drawn on, and the size glyphs are rasterised at.
    float PixelScale() const;
    // Lays the text out, calling each(character, glyph, pen x, baseline, line bottom, line top,
    // pixel scale) for every shown character (a line feed has no glyph) and once more, with
    // neither, for the end of the text.
    template <class F>
    void LayOut(F&& each) const;

    // The size of the text wrapped at `width` (0: unwrapped). Layouts ask every frame and the
    // text rarely changes, so the last answer for each kind is kept with what it was measured from.
    Vector2 Measure(float width) const;
    struct Measured {
        std::string text, font;
        unsigned fontGeneration = 0;
        int fontSize = -1;
        float lineSpacing = 0, scale = 0, width = 0;
        bool richText = false;
        Vector2 size;
    };
    mutable Measured measured_[2];  // unwrapped, wrapped

    std::string text_;
};

}  // namespace engine
