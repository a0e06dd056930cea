/*
 * Rewrites the mesh of a text after it is built: one effect spreads the letters, one colours them
 * from top to bottom, one enlarges them for an outline shader. Each reads the mesh as a flat
 * triangle stream, six vertices per quad. Spacing writes the moved corners back in place, while
 * the gradient and the outline clear the mesh and add the changed stream again. The outline also
 * prepares the material and the canvas in Awake, since its data travels in extra vertex channels.
 */
#include "host/ui/UITextMeshEffects.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace host {

GH_TYPE(UISpacingText, "UISpacingText") {
    t.Base<engine::BaseMeshEffect>().Component();
    t.Field("Spacing", &UISpacingText::Spacing);
}

GH_TYPE(UIGradientText, "UIGradientText") {
    t.Base<engine::BaseMeshEffect>().Component();
    t.Field("topColor", &UIGradientText::topColor);
    t.Field("bottomColor", &UIGradientText::bottomColor);
}

GH_TYPE(OutlineEx, "OutlineEx") {
    t.Base<engine::BaseMeshEffect>().Component();
    t.Field("OutlineColor", &OutlineEx::OutlineColor);
    t.Field("OutlineWidth", &OutlineEx::OutlineWidth);
    t.Method("Setwidth", &OutlineEx::Setwidth);
    // With a builder of the script's, the effect rewrites that mesh; without one it asks for
    // the rebuild that runs it on the graphic's own.
    t.Method("ModifyMesh", &OutlineEx::ModifyScriptMesh);
    t.Method("ModifyMesh", &OutlineEx::RequestRebuild);
}

std::vector<engine::UIVertex> OutlineEx::m_VetexList;

namespace {

// Quads per line: rich-text tags make none, so they are not counted.
std::vector<int> LineLengths(const std::u32string& visible) {
    // Starting with one line means that an empty text still has a line, of length 0, and that a
    // trailing line feed opens an empty last line.
    std::vector<int> lengths{0};
    for (char32_t c : visible) {
        if (c == U'\n')
            lengths.push_back(0);
        else
            ++lengths.back();
    }
    return lengths;
}

}  // namespace

void UISpacingText::ModifyMesh(engine::VertexHelper& vh) {
    if (!IsActiveAndEnabled() || vh.currentVertCount() == 0) return;
    auto* text = GetComponent<engine::Text>();
    if (!text) {
        engine::Log::Error("Missing Text component");
        return;
    }
    int column = text->alignment % 3;  // left, centre, right
    std::vector<engine::UIVertex> stream;
    vh.GetUIVertexStream(stream);
    std::vector<int> lengths = LineLengths(text->VisibleCharacters());
    int count = static_cast<int>(stream.size());
    // Line ranges are inclusive; a line's quads include its line feed, and the last line, which
    // has none, counts one quad more in its span so that every line aligns alike.
    int start = 0;
    for (size_t li = 0; li < lengths.size(); ++li) {
        bool last = li + 1 == lengths.size();
        int chars = lengths[li];
        // For "ab\ncd" the first line covers vertices 0 to 17, its line feed included, and the
        // last one 18 to 29. Both get a span of 17, the second as 11 + 6.
        int end = start + 6 * (last ? chars : chars + 1) - 1;
        int span = end - start + (last ? 6 : 0);
        // The test against count ends the loop early when the mesh holds fewer quads than the text
        // has visible characters.
        for (int j = start; j <= end && j < count; ++j) {
            // The integer divisions give all six vertices of a quad the same shift, so glyphs move
            // without being stretched. With two letters and span 17, left gives 0 and 1, right
            // gives -1 and 0, and centre gives -0.5 and 0.5. With three letters the span is 23,
            // span / 6 is odd, and centre gives -1, 0 and 1.
            float shift;
            if (column == 0)
                shift = static_cast<float>((j - start) / 6);
            else if (column == 2)
                shift = static_cast<float>((j - start - span) / 6 + 1);
            else
                shift = static_cast<float>((j - start) / 6 - span / 12) +
                        ((span / 6) % 2 == 0 ? 0.5f : 0.0f);
            engine::UIVertex v = stream[static_cast<size_t>(j)];
            v.position.x += Spacing * shift;
            // The stream repeats two corners of each quad: corner 3 is corner 2 again and corner 5
            // is corner 0. Only 0, 1, 2 and 4 are written back, to the quad's four mesh vertices.
            int quad = j / 6, corner = j % 6;
            if (corner <= 2)
                vh.SetUIVertex(v, 4 * quad + corner);
            else if (corner == 4)
                vh.SetUIVertex(v, 4 * quad + 3);
        }
        // The next line starts after this one's line feed, even if the loop above stopped early.
        start = end + 1;
    }
}

void UIGradientText::ModifyMesh(engine::VertexHelper& vh) {
    if (!IsActiveAndEnabled()) return;
    vh.GetUIVertexStream(mVertexList);
    // Works on whole quads only. The colour is replaced, not multiplied, so the text's own colour,
    // rich-text colours and alpha do not survive.
    for (size_t i = 0; i + 6 <= mVertexList.size(); i += 6) {
        // Corner 5 repeats corner 0, and 3 repeats 2; both copies need the same colour or the
        // quad's two triangles would differ along their shared edge.
        for (size_t k : {0, 1, 5}) mVertexList[i + k].color = topColor;
        for (size_t k : {2, 3, 4}) mVertexList[i + k].color = bottomColor;
    }
    // The mesh is emptied first because adding the stream appends to it; otherwise the old glyphs
    // would be drawn as well.
    vh.Clear();
    vh.AddUIVertexTriangleStream(mVertexList);
}

void OutlineEx::Awake() {
    engine::Graphic* g = graphic();
    if (!g) return;
    // A material that already uses the outline shader is kept, with whatever settings it has.
    if (!g->GetMaterial() || g->GetMaterial()->shader() != kShader)
        g->SetMaterial(std::make_shared<engine::Material>(kShader));
    // These are the channels Process fills. They are added with |= so that channels asked for by
    // other users of the canvas stay on.
    if (engine::Canvas* canvas = g->GetCanvas())
        canvas->additionalShaderChannels |= engine::Canvas::TexCoord1 | engine::Canvas::TexCoord2 |
                                            engine::Canvas::TexCoord3 | engine::Canvas::Normal |
                                            engine::Canvas::Tangent;
    g->SetVerticesDirty();
}

void OutlineEx::RequestRebuild() {
    if (engine::Graphic* g = graphic()) g->SetVerticesDirty();
}

void OutlineEx::ModifyScriptMesh(engine::ScriptVertexHelper* vh) {
    if (vh) ModifyMesh(vh->mesh);
}

// The width is baked into the vertices, so a new value shows only after the mesh is rebuilt.
void OutlineEx::Setwidth(float width) {
    OutlineWidth = width;
    if (engine::Graphic* g = graphic()) g->SetVerticesDirty();
}

void OutlineEx::ModifyMesh(engine::VertexHelper& vh) {
    if (!IsActiveAndEnabled()) return;
    vh.GetUIVertexStream(m_VetexList);
    Process(m_VetexList);
    vh.Clear();
    vh.AddUIVertexTriangleStream(m_VetexList);
}

// Handles each triangle on its own: it finds which edge runs across and which runs up, pushes the
// corners outward and moves the texture coordinates by the matching amount, so the glyph keeps its
// size inside the larger quad.
void OutlineEx::Process(std::vector<engine::UIVertex>& stream) const {
    using engine::Vector2;
    auto length = [](Vector2 v) { return std::sqrt(v.x * v.x + v.y * v.y); };
    auto horizontalness = [&](Vector2 v) {
        float l = length(v);
        return l > 0 ? std::abs(v.x / l) : 0.0f;
    };
    for (size_t i = 0; i + 3 <= stream.size(); i += 3) {
        engine::UIVertex& a = stream[i];
        engine::UIVertex& b = stream[i + 1];
        engine::UIVertex& c = stream[i + 2];
        float minX = std::min({a.position.x, b.position.x, c.position.x});
        float maxX = std::max({a.position.x, b.position.x, c.position.x});
        float minY = std::min({a.position.y, b.position.y, c.position.y});
        float maxY = std::max({a.position.y, b.position.y, c.position.y});
        // This is the middle of the bounding box, not of the three corners, so the two triangles
        // of an upright quad get the same centre and their shared corners move together.
        Vector2 centre{(minX + maxX) / 2, (minY + maxY) / 2};
        Vector2 edgeX, edgeY, uvX, uvY;
        // Which edge comes first depends on the order of the corners, so the flatter of the two is
        // taken as the horizontal one, and the texture differences are taken along the same edges.
        if (horizontalness(b.position - a.position) > horizontalness(c.position - b.position)) {
            edgeX = b.position - a.position;
            edgeY = c.position - b.position;
            uvX = b.uv - a.uv;
            uvY = c.uv - b.uv;
        } else {
            edgeX = c.position - b.position;
            edgeY = b.position - a.position;
            uvX = c.uv - b.uv;
            uvY = b.uv - a.uv;
        }
        // Taken before the loop below changes the corners, so the shader gets the glyph's original
        // texture rectangle and not the enlarged one.
        Vector2 uvMin{std::min({a.uv.x, b.uv.x, c.uv.x}), std::min({a.uv.y, b.uv.y, c.uv.y})};
        Vector2 uvMax{std::max({a.uv.x, b.uv.x, c.uv.x}), std::max({a.uv.y, b.uv.y, c.uv.y})};
        // An empty glyph (a space) has no edge to scale its texture step by: its texture
        // coordinates stay, so no division by zero leaks NaN into the mesh.
        float lx = length(edgeX), ly = length(edgeY);
        for (engine::UIVertex* v : {&a, &b, &c}) {
            float dx = v->position.x > centre.x ? OutlineWidth : -OutlineWidth;
            float dy = v->position.y > centre.y ? OutlineWidth : -OutlineWidth;
            v->position.x += dx;
            v->position.y += dy;
            // The step is the edge's texture change scaled by the move. With an edge of 20 units
            // spanning 0.1 in texture and a width of 2, a right corner moves by 2 / 20 * 0.1 =
            // 0.01. If the edge points left, its texture change is negative too, and the sign
            // factor turns it back.
            if (lx > 0) v->uv = v->uv + uvX * (dx / lx * (edgeX.x > 0 ? 1.0f : -1.0f));
            if (ly > 0) v->uv = v->uv + uvY * (dy / ly * (edgeY.y > 0 ? 1.0f : -1.0f));
            v->uv1 = uvMin;
            v->uv2 = uvMax;
            v->uv3 = {OutlineColor.r, OutlineColor.g};
            v->tangent = {0, 0, OutlineColor.b, OutlineColor.a};
            v->normal = {0, 0, OutlineWidth};
        }
    }
}

}  // namespace host
