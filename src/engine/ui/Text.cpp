#include "engine/ui/Text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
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
    t.Field("supportRichText", &Text::supportRichText);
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

// A character with what the rich-text tags around it say.
struct Styled {
    char32_t c;
    Color color;
    int size;
};

std::optional<Color> NamedColor(const std::string& v) {
    static const std::map<std::string, Color> names = {
        {"black", {0, 0, 0, 1}},       {"white", {1, 1, 1, 1}},     {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},    {"lime", {0, 1, 0, 1}},      {"blue", {0, 0, 1, 1}},
        {"yellow", {1, 1, 0, 1}},      {"cyan", {0, 1, 1, 1}},      {"magenta", {1, 0, 1, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"orange", {1, 0.65f, 0, 1}},  {"purple", {0.5f, 0, 0.5f, 1}}};
    if (auto it = names.find(v); it != names.end()) return it->second;
    if (v.size() != 7 && v.size() != 9) return std::nullopt;
    if (v[0] != '#') return std::nullopt;
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 1, k = 0; i < v.size(); i += 2, ++k) {
        char* end = nullptr;
        std::string pair = v.substr(i, 2);
        long n = std::strtol(pair.c_str(), &end, 16);
        if (*end || !std::isxdigit(static_cast<unsigned char>(pair[0]))) return std::nullopt;
        c[k] = static_cast<float>(n) / 255.0f;
    }
    return Color{c[0], c[1], c[2], c[3]};
}

// Applies one tag's content ("color=red", "/size") to the style stacks; false when it is no
// tag this text knows, so that it shows as typed.
bool ApplyTag(const std::string& tag, std::vector<Color>& colors, std::vector<int>& sizes) {
    if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i") return true;
    if (tag == "/color") {
        if (colors.size() > 1) colors.pop_back();
        return true;
    }
    if (tag == "/size") {
        if (sizes.size() > 1) sizes.pop_back();
        return true;
    }
    if (tag.rfind("color=", 0) == 0) {
        std::string value = tag.substr(6);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        auto c = NamedColor(value);
        if (!c) return false;
        colors.push_back({c->r, c->g, c->b, c->a * colors.front().a});
        return true;
    }
    if (tag.rfind("size=", 0) == 0) {
        char* end = nullptr;
        long n = std::strtol(tag.c_str() + 5, &end, 10);
        if (*end || n <= 0 || n > 1000 || tag.size() == 5) return false;
        sizes.push_back(static_cast<int>(n));
        return true;
    }
    return false;
}

std::vector<Styled> Style(const std::u32string& chars, Color color, int size, bool rich) {
    std::vector<Styled> out;
    std::vector<Color> colors{color};
    std::vector<int> sizes{size};
    for (size_t i = 0; i < chars.size(); ++i) {
        if (rich && chars[i] == U'<') {
            size_t close = chars.find(U'>', i);
            if (close != std::u32string::npos) {
                std::string tag;
                bool ascii = true;
                for (size_t k = i + 1; k < close; ++k) {
                    ascii = ascii && chars[k] < 0x80;
                    tag.push_back(static_cast<char>(chars[k]));
                }
                if (ascii && ApplyTag(tag, colors, sizes)) {
                    i = close;
                    continue;
                }
            }
        }
        out.push_back({chars[i], colors.back(), sizes.back()});
    }
    return out;
}

int PixelSize(int size, float scale) {
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * scale)));
}

struct Line {
    size_t begin, end;  // characters [begin, end), the line feed or wrapping space included
    float width;
};

// Widths in UI units, from glyphs at their on-screen pixel size.
std::vector<Line> BreakLines(const std::vector<Styled>& chars, Font& font, float scale,
                             float maxWidth) {
    std::vector<Line> lines;
    size_t begin = 0, lastSpace = std::string::npos;
    float width = 0, widthAtSpace = 0;
    auto advance = [&](const Styled& s) {
        return font.GetGlyph(s.c, PixelSize(s.size, scale)).advance / scale;
    };
    for (size_t i = 0; i < chars.size(); ++i) {
        char32_t c = chars[i].c;
        if (c == U'\n') {
            lines.push_back({begin, i + 1, width});
            begin = i + 1;
            width = 0;
            lastSpace = std::string::npos;
            continue;
        }
        float step = advance(chars[i]);
        if (maxWidth > 0 && width + step > maxWidth && i > begin) {
            if (lastSpace != std::string::npos) {
                lines.push_back({begin, lastSpace + 1, widthAtSpace});
                begin = lastSpace + 1;
                width -= widthAtSpace + advance(chars[lastSpace]);
            } else {
                lines.push_back({begin, i, width});
                begin = i;
                width = 0;
            }
            lastSpace = std::string::npos;
        }
        if (c == U' ') {
            lastSpace = i;
            widthAtSpace = width;
        }
        width += step;
    }
    lines.push_back({begin, chars.size(), width});
    return lines;
}

}  // namespace

float Text::PixelScale() const {
    if (!GetNode()) return 1.0f;
    // The pixels of the surface it lands in: a texture drawn at twice the canvas's size gets
    // glyphs twice as large, not the screen's glyphs stretched.
    float scale = std::abs(RectTransform::LossyScale(GetNode()).x * Canvas::PixelMapOf(GetNode()).sx);
    return scale > 1e-4f ? scale : 1.0f;
}

Texture2D* Text::GetMainTexture() const {
    return Font::Get(font).AtlasTexture();
}

std::u32string Text::VisibleCharacters() const {
    std::u32string out;
    for (const Styled& s : Style(DecodeUtf8(text_), color, fontSize, supportRichText))
        out.push_back(s.c);
    return out;
}

Vector2 Text::GetPreferredSize() const { return Measure(0); }

float Text::GetPreferredHeight(float width) const { return Measure(width).y; }

Vector2 Text::Measure(float width) const {
    float scale = PixelScale();
    Measured& m = measured_[width > 0 ? 1 : 0];
    if (m.fontGeneration == Font::Generation() && m.fontSize == fontSize &&
        m.lineSpacing == lineSpacing && m.scale == scale && m.width == width &&
        m.richText == supportRichText && m.font == font && m.text == text_)
        return m.size;
    Font& f = Font::Get(font);
    auto lines = BreakLines(Style(DecodeUtf8(text_), color, fontSize, supportRichText), f, scale, width);
    float w = 0;
    for (const Line& l : lines) w = std::max(w, l.width);
    float lineHeight = f.LineHeight(PixelSize(fontSize, scale)) / scale;
    m = {text_, font, Font::Generation(), fontSize, lineSpacing, scale, width, supportRichText,
         {w, lineHeight * lineSpacing * static_cast<float>(lines.size())}};
    return m.size;
}

template <class F>
void Text::LayOut(F&& each) const {
    Rect r = GetRectTransform()->GetRect();
    Font& f = Font::Get(font);
    float scale = PixelScale();
    std::vector<Styled> chars = Style(DecodeUtf8(text_), color, fontSize, supportRichText);
    auto lines = BreakLines(chars, f, scale, wrap ? r.width : 0);
    int px = PixelSize(fontSize, scale);
    float lineHeight = f.LineHeight(px) / scale * lineSpacing;
    float block = lineHeight * static_cast<float>(lines.size());
    int row = alignment / 3, col = alignment % 3;
    float top = row == 0 ? r.y + r.height : row == 1 ? r.y + (r.height + block) / 2 : r.y + block;
    float ascender = f.Ascender(px) / scale;
    // Glyph bitmaps land on whole pixels of their surface, where their texels meet pixels one
    // to one.
    Vector3 world = RectTransform::TransformPoint(GetNode(), {0, 0, 0});
    Canvas::PixelMap map = Canvas::PixelMapOf(GetNode());
    Vector2 origin{map.ox + map.sx * world.x, map.oy + map.sy * world.y};
    auto snapX = [&](float x) { return (std::round(origin.x + x * scale) - origin.x) / scale; };
    auto snapY = [&](float y) { return (std::round(origin.y + y * scale) - origin.y) / scale; };
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        float x = col == 0   ? r.x
                  : col == 1 ? r.x + (r.width - line.width) / 2
                             : r.x + r.width - line.width;
        float lineTop = top - lineHeight * static_cast<float>(li);
        float baseline = snapY(lineTop - ascender);
        for (size_t i = line.begin; i < line.end; ++i) {
            const Styled& s = chars[i];
            const Glyph* g = s.c == U'\n' ? nullptr : &f.GetGlyph(s.c, PixelSize(s.size, scale));
            each(&s, g, snapX(x), baseline, lineTop - lineHeight, lineTop, scale);
            if (g) x += g->advance / scale;
        }
        if (li + 1 == lines.size())
            each(nullptr, nullptr, snapX(x), baseline, lineTop - lineHeight, lineTop, scale);
    }
}

std::vector<Text::Place> Text::CharacterPlaces() const {
    std::vector<Place> places;
    if (!GetRectTransform()) return places;
    LayOut([&](const Styled*, const Glyph* g, float x, float, float bottom, float top,
               float scale) {
        places.push_back({x, g ? g->advance / scale : 0, bottom, top});
    });
    return places;
}

void Text::OnPopulateMesh(VertexHelper& vh) {
    LayOut([&](const Styled* s, const Glyph* g, float x, float baseline, float, float,
               float scale) {
        if (!s) return;
        if (!g) {
            vh.AddQuad({x, baseline, 0, 0}, {}, s->color);
            return;
        }
        float left = x + static_cast<float>(g->bearingX) / scale;
        float bottom = baseline + static_cast<float>(g->bearingY - g->height) / scale;
        vh.AddQuad({left, bottom, static_cast<float>(g->width) / scale,
                    static_cast<float>(g->height) / scale},
                   g->uv, s->color);
    });
}

}  // namespace engine
