#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/LuaTestSupport.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "host/ui/UIMeshPolygon.h"
#include "host/ui/UITextMeshEffects.h"
#include "support/LogCapture.h"

namespace {

using engine::Color;
using engine::UIVertex;
using engine::VertexHelper;

float Radius(engine::Vector2 p) {
    return std::sqrt(p.x * p.x + p.y * p.y);
}

class MeshEffects : public ::testing::Test {
protected:
    engine::Node* Root() {
        return world.Build(R"({"name": "Root", "rect": {}, "components": [{"type": "Canvas"}]})");
    }
    engine::Text* Label(const std::string& text, int alignment, const std::string& effects = "") {
        engine::Node* node = world.Build(R"({"name": "L", "rect": {"sizeDelta": [400, 300]},
            "components": [{"type": "Text", "fields": {"fontSize": 20, "alignment": )" +
                                             std::to_string(alignment) + "}}" + effects + "]}",
                                         Root());
        auto* label = node->GetComponent<engine::Text>();
        label->SetText(text);
        return label;
    }
    uitest::UiWorld world;
};

TEST_F(MeshEffects, PolygonSizesClampsAndDrawsOneQuadPerSide) {
    engine::Node* node = world.Build(R"({"name": "P", "rect": {"sizeDelta": [200, 100]},
        "components": [{"type": "UIMeshPolygon", "fields": {"thickness": 80}}]})",
                                     Root());
    auto* polygon = node->GetComponent<host::UIMeshPolygon>();
    world.Frames(1);
    EXPECT_EQ(polygon->size, 100);
    EXPECT_EQ(polygon->thickness, 50) << "clamped to half the size";

    polygon->DrawPolygon(4);
    VertexHelper vh;
    polygon->BuildMesh(vh);
    ASSERT_EQ(vh.QuadCount(), 5);
    for (int k : {0, 2, 3}) EXPECT_EQ(Radius(vh.vertices[k].position), 0) << "degenerate";
    for (int q = 1; q < 5; ++q) {
        EXPECT_NEAR(Radius(vh.vertices[4 * q + 1].position), 50, 1e-3) << "outer corner";
        EXPECT_NEAR(Radius(vh.vertices[4 * q + 2].position), 0, 1e-3) << "filled: the centre";
    }
    EXPECT_EQ(vh.vertices[5].uv, (engine::Vector2{1, 1}));

    // A ring of width 10 with one corner pulled in, turned by 45 degrees.
    polygon->fill = false;
    polygon->thickness = 10;
    polygon->DrawPolygon(4, {0.5f, 1, 1, 1, 1}, 45);
    polygon->BuildMesh(vh);
    EXPECT_NEAR(Radius(vh.vertices[1].position), 25, 1e-3);
    EXPECT_NEAR(Radius(vh.vertices[2].position), 15, 1e-3) << "inner = outer less the width";
    EXPECT_NEAR(Radius(vh.vertices[5].position), 50, 1e-3);
    EXPECT_NEAR(Radius(vh.vertices[6].position), 40, 1e-3);
    EXPECT_EQ(vh.vertices[7].position, vh.vertices[2].position) << "the ring closes on its inner side";
    EXPECT_NEAR(Radius(vh.vertices[4 * 4 + 1].position), 25, 1e-3) << "the last repeats the first";
    EXPECT_NEAR(std::abs(vh.vertices[5].position.x), std::abs(vh.vertices[5].position.y), 1e-3)
        << "turned 45 degrees";
}

TEST_F(MeshEffects, PolygonShapeChangesOnlyAtTheNextBuild) {
    engine::Node* node = world.Build(
        R"({"name": "P", "rect": {"sizeDelta": [100, 100]}, "components": [{"type": "UIMeshPolygon"}]})",
        Root());
    auto* polygon = node->GetComponent<host::UIMeshPolygon>();
    int before = polygon->RebuildRequests();
    struct Case {
        const char* name;
        std::function<void()> call;
        int sides;
        std::vector<float> distances;
        float rotation;
    } cases[] = {
        {"sides", [&] { polygon->DrawPolygon(5); }, 5, {1, 1, 1, 1, 1, 1}, 0},
        {"distances", [&] { polygon->DrawPolygon(3, {1, 2, 3, 4}); }, 3, {1, 2, 3, 4}, 0},
        {"all", [&] { polygon->DrawPolygon(3, {2, 2, 2, 2}, 30); }, 3, {2, 2, 2, 2}, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        polygon->rotation = 99;
        c.call();
        EXPECT_EQ(polygon->sides, c.sides);
        EXPECT_EQ(polygon->VerticesDistances, c.distances);
        EXPECT_EQ(polygon->rotation, c.rotation);
    }
    EXPECT_EQ(polygon->RebuildRequests(), before);
    polygon->DrawPolygon(6, {1, 1});
    VertexHelper vh;
    polygon->BuildMesh(vh);
    EXPECT_EQ(polygon->VerticesDistances.size(), 7u) << "a list of the wrong length is replaced";
    EXPECT_EQ(vh.QuadCount(), 7);
}

// The x shift of each character's quad, from meshes with and without the effect.
std::vector<float> CharacterShifts(engine::Text* label, int firstChar, int count) {
    VertexHelper with, without;
    label->BuildMesh(with);
    auto* effect = label->GetComponent<host::UISpacingText>();
    effect->SetEnabled(false);
    label->BuildMesh(without);
    effect->SetEnabled(true);
    std::vector<float> shifts;
    for (int c = firstChar; c < firstChar + count; ++c) {
        float shift = with.vertices[4 * c].position.x - without.vertices[4 * c].position.x;
        for (int k = 1; k < 4; ++k)
            EXPECT_FLOAT_EQ(with.vertices[4 * c + k].position.x - without.vertices[4 * c + k].position.x,
                            shift)
                << "every corner of a glyph moves alike";
        shifts.push_back(shift);
    }
    return shifts;
}

TEST_F(MeshEffects, SpacingKeepsEachLinesAlignment) {
    const char* effect = R"(, {"type": "UISpacingText", "fields": {"Spacing": 10}})";
    struct Case {
        const char* name;
        int alignment;
        std::vector<float> shifts;
    } cases[] = {
        {"left", 3, {0, 10, 20}},
        {"centre", 4, {-10, 0, 10}},
        {"right", 5, {-20, -10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The line alone, and between others: "xy\n" takes quads 0 to 2, so "abc" starts at
        // quad 3. Rich-text tags make no quads and count for nothing.
        const std::pair<const char*, int> texts[] = {
            {"abc", 0},
            {"xy\nabc\nwxyz", 3},
            {"<color=red>a</color>b<size=30>c</size>", 0},
            {"<b>xy</b>\n<i>abc</i>\nw<color=#00ff00>xyz</color>", 3},
        };
        for (const auto& [text, first] : texts) {
            SCOPED_TRACE(text);
            EXPECT_EQ(CharacterShifts(Label(text, c.alignment, effect), first, 3), c.shifts);
        }
    }
    EXPECT_EQ(CharacterShifts(Label("ab", 1, effect), 0, 2), (std::vector<float>{-5, 5}))
        << "an even count centres on the gap";
}

TEST_F(MeshEffects, SpacingWithoutATextLogsAndLeavesTheMesh) {
    engine::Node* node = world.Build(R"({"name": "I", "rect": {},
        "components": [{"type": "Image"}, {"type": "UISpacingText", "fields": {"Spacing": 10}}]})",
                                     Root());
    testsupport::LogCapture log;
    VertexHelper vh;
    node->GetComponent<engine::Graphic>()->BuildMesh(vh);
    EXPECT_TRUE(log.Has("Missing Text component"));
    EXPECT_EQ(vh.vertices[0].position, (engine::Vector2{-50, 50}));
}

TEST_F(MeshEffects, GradientColoursEveryGlyphTopAndBottom) {
    engine::Text* label = Label("Hi\nyo", 4, R"(, {"type": "UIGradientText",
        "fields": {"topColor": [1, 0, 0, 1], "bottomColor": [0, 0, 1, 1]}})");
    VertexHelper vh;
    label->BuildMesh(vh);
    std::vector<UIVertex> stream;
    vh.GetUIVertexStream(stream);
    ASSERT_EQ(stream.size(), 5u * 6);
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    for (size_t i = 0; i < stream.size(); i += 6) {
        float top = stream[i].position.y, bottom = stream[i + 2].position.y;
        EXPECT_GE(top, bottom);
        for (size_t k : {0, 1, 5}) EXPECT_EQ(stream[i + k].color, red);
        for (size_t k : {2, 3, 4}) EXPECT_EQ(stream[i + k].color, blue);
    }
}

TEST_F(MeshEffects, OutlineGrowsGlyphsAndPacksItsDataForTheShader) {
    engine::Text* label = Label("H", 4, R"(, {"type": "OutlineEx",
        "fields": {"OutlineColor": [0, 1, 0.5, 0.25], "OutlineWidth": 2}})");
    ASSERT_NE(label->GetMaterial(), nullptr);
    EXPECT_EQ(label->GetMaterial()->shader(), "Custom/OutlineEx");
    EXPECT_EQ(label->GetCanvas()->additionalShaderChannels, 31) << "uv1-3, normal and tangent";

    auto* outline = label->GetComponent<host::OutlineEx>();
    outline->SetEnabled(false);
    VertexHelper plain, grown;
    label->BuildMesh(plain);
    outline->SetEnabled(true);
    label->BuildMesh(grown);
    std::vector<UIVertex> before, after;
    plain.GetUIVertexStream(before);
    grown.GetUIVertexStream(after);
    ASSERT_EQ(after.size(), 6u);
    float du = before[1].uv.x - before[0].uv.x, dx = before[1].position.x - before[0].position.x;
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // Corners move outwards by the width, and their texture coordinates with them.
        EXPECT_NEAR(std::abs(after[i].position.x - before[i].position.x), 2, 1e-4);
        EXPECT_NEAR(std::abs(after[i].position.y - before[i].position.y), 2, 1e-4);
        EXPECT_NEAR(std::abs(after[i].uv.x - before[i].uv.x), std::abs(du / dx * 2), 1e-6);
        EXPECT_LE(after[i].uv1.x, before[i].uv.x);
        EXPECT_GE(after[i].uv2.y, before[i].uv.y);
        EXPECT_EQ(after[i].uv3, (engine::Vector2{0, 1}));
        EXPECT_EQ(after[i].tangent, (std::array<float, 4>{0, 0, 0.5f, 0.25f}));
        EXPECT_EQ(after[i].normal.z, 2);
    }
    int requests = label->RebuildRequests();
    outline->Setwidth(3);
    EXPECT_EQ(outline->OutlineWidth, 3);
    EXPECT_EQ(label->RebuildRequests(), requests + 1);
}

TEST_F(MeshEffects, OutlineFollowsTheVisibleGlyphsOfRichText) {
    const std::pair<const char*, size_t> cases[] = {
        {"<color=red>H</color>i", 2},
        {"<size=40>A</size><b>b</b><i>c</i>", 3},
        {"<color=#0000ffff>x</color>\n<b>y</b>", 3},  // the line feed's quad is outlined too
    };
    for (const auto& [text, quads] : cases) {
        SCOPED_TRACE(text);
        engine::Text* label = Label(text, 4, R"(, {"type": "OutlineEx", "fields": {"OutlineWidth": 2}})");
        auto* outline = label->GetComponent<host::OutlineEx>();
        outline->SetEnabled(false);
        VertexHelper plain, grown;
        label->BuildMesh(plain);
        outline->SetEnabled(true);
        label->BuildMesh(grown);
        ASSERT_EQ(plain.QuadCount(), static_cast<int>(quads));
        std::vector<UIVertex> after;
        grown.GetUIVertexStream(after);
        ASSERT_EQ(after.size(), 6 * quads);
        for (size_t q = 0; q < quads; ++q) {
            // Each glyph keeps its own atlas rectangle and its tag's colour.
            const UIVertex& tl = plain.vertices[4 * q];
            const UIVertex& br = plain.vertices[4 * q + 2];
            for (size_t k = 0; k < 6; ++k) {
                const UIVertex& v = after[6 * q + k];
                EXPECT_EQ(v.uv1, (engine::Vector2{tl.uv.x, br.uv.y}));
                EXPECT_EQ(v.uv2, (engine::Vector2{br.uv.x, tl.uv.y}));
                EXPECT_EQ(v.color, tl.color);
            }
        }
    }
}

// A script's own 20 × 20 quad, handed to the effect: the builder it gave comes back as the
// outlined triangle stream, and the effect's graphic is not asked to rebuild for it.
TEST_F(MeshEffects, ScriptsOutlineAMeshOfTheirOwn) {
    engine::Text* label = Label("H", 4, R"(, {"type": "OutlineEx",
        "fields": {"OutlineColor": [0, 1, 0.5, 0.25], "OutlineWidth": 2}})");
    int requests = label->RebuildRequests();
    luatest::MemorySource source;
    engine::lua::LuaState state(&source);
    state.Bind();
    state.DoString(R"(
        local outline = engine.Scene.Find('Root/L'):GetComponent('OutlineEx')
        vh = engine.VertexHelper.New()
        local white = Color.New(1, 1, 1, 1)
        vh:AddVert(Vector3.New(-10, 10, 0), white, Vector2.New(0, 1))
        vh:AddVert(Vector3.New(10, 10, 0), white, Vector2.New(1, 1))
        vh:AddVert(Vector3.New(10, -10, 0), white, Vector2.New(1, 0))
        vh:AddVert(Vector3.New(-10, -10, 0), white, Vector2.New(0, 0))
        vh:AddTriangle(0, 1, 2)
        vh:AddTriangle(2, 3, 0)
        outline:ModifyMesh(vh)
        assert(vh.currentVertCount == 6 and vh.currentIndexCount == 6)
        local p = vh:GetPosition(0)
        assert(p.x == -12 and p.y == 12, 'the corner moved out by the width')
        local uv = vh:GetUV(0, 0)
        assert(math.abs(uv.x + 0.1) < 1e-5 and math.abs(uv.y - 1.1) < 1e-5)
        assert(vh:GetUV(1, 1) == Vector2.New(0, 0) and vh:GetUV(1, 2) == Vector2.New(1, 1))
        assert(vh:GetUV(2, 3) == Vector2.New(0, 1) and vh:GetNormal(2).z == 2)
        assert(vh:GetTangent(3).w == 0.25)
        assert(not pcall(vh.AddTriangle, vh, 0, 1, 6), 'no such vertex')
        assert(not pcall(vh.GetPosition, vh, 6))
        outline:ModifyMesh()
    )",
                   "outline.lua");
    EXPECT_EQ(label->RebuildRequests(), requests + 1) << "only the call without a builder asks";
}

TEST_F(MeshEffects, EffectsRunInComponentOrderAndDisabledOnesAreSkipped) {
    // The shadow copies what the gradient made, so its copy is in the shadow's colour while
    // the glyph keeps the gradient; in the other order the gradient repaints both.
    engine::Text* gradientFirst = Label("A", 4, R"(, {"type": "UIGradientText",
        "fields": {"topColor": [1, 0, 0, 1]}}, {"type": "Shadow", "fields": {"effectColor": [0, 1, 0, 1]}})");
    engine::Text* shadowFirst = Label("A", 4, R"(, {"type": "Shadow",
        "fields": {"effectColor": [0, 1, 0, 1]}}, {"type": "UIGradientText", "fields": {"topColor": [1, 0, 0, 1]}})");
    VertexHelper a, b;
    gradientFirst->BuildMesh(a);
    shadowFirst->BuildMesh(b);
    ASSERT_EQ(a.currentVertCount(), 12);
    EXPECT_EQ(a.vertices[0].color, (Color{0, 1, 0, 1})) << "the shadow, below";
    EXPECT_EQ(a.vertices[6].color, (Color{1, 0, 0, 1})) << "the glyph's top";
    EXPECT_EQ(b.vertices[0].color, (Color{1, 0, 0, 1}));

    gradientFirst->GetComponent<engine::Shadow>()->SetEnabled(false);
    gradientFirst->BuildMesh(a);
    EXPECT_EQ(a.currentVertCount(), 6);
}

}  // namespace
