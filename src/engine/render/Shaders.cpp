#include "engine/render/Shaders.h"

#include <map>

namespace engine::shaders {
namespace {

// highp everywhere: with GLSL ES's default sampler precision, results differ between drivers
// by a few steps in a few percent of pixels, and screenshots must not.
constexpr const char* kVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv1;
layout(location = 4) in vec2 a_uv2;
layout(location = 5) in vec2 a_uv3;
layout(location = 6) in vec3 a_normal;
layout(location = 7) in vec4 a_tangent;
uniform vec2 u_viewport;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_uv1;
out vec2 v_uv2;
out vec2 v_uv3;
out vec3 v_normal;
out vec4 v_tangent;
void main() {
    gl_Position = vec4(a_position / u_viewport * 2.0 - 1.0, 0.0, 1.0);
    v_uv = a_uv;
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_uv1 = a_uv1;
    v_uv2 = a_uv2;
    v_uv3 = a_uv3;
    v_normal = a_normal;
    v_tangent = a_tangent;
}
)";

// Shared by every fragment stage. Texture coordinates count v upwards while textures store
// their top row first, hence the flip in one place. u_alphaClip >= 0 discards what a mask's
// shape does not cover, so the stencil takes the shape and not the rectangle.
constexpr const char* kFragmentHead = R"(#version 300 es
precision highp float;
precision highp sampler2D;
in vec2 v_uv;
in vec4 v_color;
in vec2 v_uv1;
in vec2 v_uv2;
in vec2 v_uv3;
in vec3 v_normal;
in vec4 v_tangent;
uniform sampler2D _MainTex;
uniform vec2 u_texelSize;
uniform vec2 u_viewport;
uniform float u_uiScale;
uniform float u_alphaClip;
out vec4 fragColor;
vec4 Sample(vec2 uv) { return texture(_MainTex, vec2(uv.x, 1.0 - uv.y)); }
vec4 shade();
void main() {
    vec4 c = shade();
    if (u_alphaClip >= 0.0 && c.a <= u_alphaClip) discard;
    fragColor = c;
}
)";

const std::map<std::string, std::string>& Fragments() {
    static const std::map<std::string, std::string> fragments = {
        {kDefault, R"(
vec4 shade() { return Sample(v_uv) * v_color; }
)"},
        {"UI/Grayscale", R"(
vec4 shade() {
    vec4 c = Sample(v_uv) * v_color;
    float y = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    return vec4(vec3(y), c.a);
}
)"},
        // A glyph with an outline: the glyph's own atlas rectangle arrives in uv1 and uv2 (so
        // that neighbours in the atlas never bleed in), the outline colour in uv3 and the
        // tangent's z and w, its width in UI units in the normal's z. Glyphs are rasterised at
        // their on-screen size, so a UI unit is u_uiScale texels.
        {"Custom/OutlineEx", R"(
float GlyphAlpha(vec2 uv) {
    vec2 lo = min(v_uv1, v_uv2), hi = max(v_uv1, v_uv2);
    if (uv.x < lo.x || uv.y < lo.y || uv.x > hi.x || uv.y > hi.y) return 0.0;
    return Sample(uv).a;
}
vec4 shade() {
    vec4 outline = vec4(v_uv3.x, v_uv3.y, v_tangent.z, v_tangent.w);
    vec2 reach = v_normal.z * u_uiScale * u_texelSize;
    float around = 0.0;
    for (int i = 0; i < 12; ++i) {
        float a = float(i) * 0.52359878;
        around = max(around, GlyphAlpha(v_uv + vec2(cos(a), sin(a)) * reach));
    }
    float inside = GlyphAlpha(v_uv);
    vec4 glyph = vec4(v_color.rgb, 1.0) * v_color.a * inside;
    vec4 ring = vec4(outline.rgb * outline.a, outline.a) * around;
    return glyph + ring * (1.0 - glyph.a);
}
)"},
        // A dimmer with a rectangular hole; the hole's centre and half-size are fractions of
        // the screen, counted from the lower-left corner.
        {"Custom/MaskHollow", R"(
uniform float _centerX;
uniform float _centerY;
uniform float _sizeX;
uniform float _sizeY;
vec4 shade() {
    vec2 p = gl_FragCoord.xy / u_viewport;
    if (abs(p.x - _centerX) < _sizeX && abs(p.y - _centerY) < _sizeY) return vec4(0.0);
    return Sample(v_uv) * v_color;
}
)"},
    };
    return fragments;
}

}  // namespace

const char* VertexSource() {
    return kVertex;
}

const char* FragmentSource(const std::string& name) {
    static std::map<std::string, std::string> full;
    auto it = Fragments().find(name);
    if (it == Fragments().end()) return nullptr;
    std::string& source = full[name];
    if (source.empty()) source = std::string(kFragmentHead) + it->second;
    return source.c_str();
}

std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& [name, source] : Fragments()) names.push_back(name);
    return names;
}

}  // namespace engine::shaders
