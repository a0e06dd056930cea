#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Node.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace engine {

GH_TYPE(Text, "Text") {
    t.Namespace("engine");
    t.Base<MaskableGraphic>().Component();
    t.Property("text", &Text::GetText, &Text::SetText);
    t.Field("fontSize", &Text::fontSize);
    t.Field("font", &Text::font);
    t.Field("alignment", &Text::alignment);
    t.Field("lineSpacing", &Text::lineSpacing);
    t.Field("wrap", &Text::wrap);
    t.Property("preferredSize", &Text::GetPreferredSize);
}

namespace {

// Malformed bytes become U+FFFD one byte at a time, so every byte still yields a character.
std::u32string DecodeUtf8(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        char32_t cp = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
        bool ok = extra >= 0 && i + static_cast<size_t>(std::max(extra, 0)) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

struct Line {
    size_t begin, end;  // characters [begin, end), the line feed or wrapping space included
    float width;
};

std::vector<Line> BreakLines(const std::u32string& chars, Font& font, int size, float maxWidth) {
    std::vector<Line> lines;
    size_t begin = 0, lastSpace = std::u32string::npos;
    float width = 0, widthAtSpace = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        char32_t c = chars[i];
        if (c == U'\n') {
            lines.push_back({begin, i + 1, width});
            begin = i + 1;
            width = 0;
            lastSpace = std::u32string::npos;
            continue;
        }
        float advance = font.GetGlyph(c, size).advance;
        if (maxWidth > 0 && width + advance > maxWidth && i > begin) {
            if (lastSpace != std::u32string::npos) {
                lines.push_back({begin, lastSpace + 1, widthAtSpace});
                begin = lastSpace + 1;
                width -= widthAtSpace + font.GetGlyph(U' ', size).advance;
            } else {
                lines.push_back({begin, i, width});
                begin = i;
                width = 0;
            }
            lastSpace = std::u32string::npos;
        }
        if (c == U' ') {
            lastSpace = i;
            widthAtSpace = width;
        }
        width += advance;
    }
    lines.push_back({begin, chars.size(), width});
    return lines;
}

}  // namespace

Texture2D* Text::GetMainTexture() const {
    return Font::Get(font).AtlasTexture(fontSize);
}

Vector2 Text::GetPreferredSize() const {
    Font& f = Font::Get(font);
    auto lines = BreakLines(DecodeUtf8(text_), f, fontSize, 0);
    float w = 0;
    for (const Line& l : lines) w = std::max(w, l.width);
    return {w, f.LineHeight(fontSize) * lineSpacing * static_cast<float>(lines.size())};
}

void Text::OnPopulateMesh(VertexHelper& vh) {
    Rect r = GetRectTransform()->GetRect();
    Font& f = Font::Get(font);
    std::u32string chars = DecodeUtf8(text_);
    auto lines = BreakLines(chars, f, fontSize, wrap ? r.width : 0);
    float lineHeight = f.LineHeight(fontSize) * lineSpacing;
    float block = lineHeight * static_cast<float>(lines.size());
    int row = alignment / 3, col = alignment % 3;
    float top = row == 0 ? r.y + r.height : row == 1 ? r.y + (r.height + block) / 2 : r.y + block;
    float ascender = f.Ascender(fontSize);
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        float x = col == 0   ? r.x
                  : col == 1 ? r.x + (r.width - line.width) / 2
                             : r.x + r.width - line.width;
        // Whole pixels keep glyph bitmaps unfiltered, so text looks the same on every run.
        x = std::round(x);
        float baseline = std::round(top - lineHeight * static_cast<float>(li) - ascender);
        for (size_t i = line.begin; i < line.end; ++i) {
            char32_t c = chars[i];
            if (c == U'\n') {
                vh.AddQuad({x, baseline, 0, 0}, {}, color);
                continue;
            }
            const Glyph& g = f.GetGlyph(c, fontSize);
            vh.AddQuad({x + g.bearingX, baseline + g.bearingY - g.height,
                        static_cast<float>(g.width), static_cast<float>(g.height)},
                       g.uv, color);
            x += g.advance;
        }
    }
}

}  // namespace engine
