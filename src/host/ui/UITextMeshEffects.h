#pragma once

#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/ScriptVertexHelper.h"

namespace host {

// Letter spacing for a text that keeps its horizontal alignment: each character moves by
// `Spacing` units per character it stands from the line's anchor (left, centre or right).
class UISpacingText : public engine::BaseMeshEffect {
    GH_TYPE_BODY(UISpacingText)

public:
    float Spacing = 1;
    void ModifyMesh(engine::VertexHelper& vh) override;
};

// A vertical two-colour gradient on every glyph: its top corners `topColor`, its bottom
// corners `bottomColor`.
class UIGradientText : public engine::BaseMeshEffect {
    GH_TYPE_BODY(UIGradientText)

public:
    engine::Color topColor{1, 1, 1, 1};
    engine::Color bottomColor{0, 0, 0, 1};
    void ModifyMesh(engine::VertexHelper& vh) override;

private:
    std::vector<engine::UIVertex> mVertexList;
};

// A glyph outline drawn by the "Custom/OutlineEx" shader: each glyph's quad grows by the
// outline width, and the glyph's own texture rectangle, the outline colour and the width
// travel in spare vertex channels (uv1, uv2, uv3, tangent, normal) that the shader reads.
class OutlineEx : public engine::BaseMeshEffect {
    GH_TYPE_BODY(OutlineEx)

public:
    static constexpr const char* kShader = "Custom/OutlineEx";
    engine::Color OutlineColor{0, 0, 0, 1};
    float OutlineWidth = 1.5f;

    void Setwidth(float width);
    void RequestRebuild();
    void ModifyMesh(engine::VertexHelper& vh) override;
    void ModifyScriptMesh(engine::ScriptVertexHelper* vh);

protected:
    void Awake() override;

private:
    void Process(std::vector<engine::UIVertex>& stream) const;
    // One list for every outline: mesh builds run one at a time, on the main thread.
    static std::vector<engine::UIVertex> m_VetexList;
};

}  // namespace host
