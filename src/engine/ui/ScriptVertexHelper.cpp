#include "engine/ui/ScriptVertexHelper.h"

#include <stdexcept>
#include <string>

namespace engine {

GH_TYPE(ScriptVertexHelper, "VertexHelper") {
    t.Namespace("engine");
    t.Base<Object>().Creatable();
    t.Property("currentVertCount", &ScriptVertexHelper::currentVertCount);
    t.Property("currentIndexCount", &ScriptVertexHelper::currentIndexCount);
    t.Method("Clear", &ScriptVertexHelper::Clear);
    t.Method("AddVert", &ScriptVertexHelper::AddVert).Params({"position", "color", "uv"});
    t.Method("AddTriangle", &ScriptVertexHelper::AddTriangle).Params({"a", "b", "c"});
    t.Method("GetPosition", &ScriptVertexHelper::GetPosition).Params({"i"});
    t.Method("GetColor", &ScriptVertexHelper::GetColor).Params({"i"});
    t.Method("GetUV", &ScriptVertexHelper::GetUV).Params({"i", "channel"});
    t.Method("GetNormal", &ScriptVertexHelper::GetNormal).Params({"i"});
    t.Method("GetTangent", &ScriptVertexHelper::GetTangent).Params({"i"});
    t.Method("GetIndex", &ScriptVertexHelper::GetIndex).Params({"i"});
}

const UIVertex& ScriptVertexHelper::At(int i) const {
    if (i < 0 || i >= mesh.currentVertCount())
        throw std::out_of_range("VertexHelper: no vertex " + std::to_string(i) + " of " +
                                std::to_string(mesh.currentVertCount()));
    return mesh.vertices[static_cast<size_t>(i)];
}

void ScriptVertexHelper::AddTriangle(int a, int b, int c) {
    for (int i : {a, b, c}) At(i);
    mesh.AddTriangle(a, b, c);
}

Vector3 ScriptVertexHelper::GetPosition(int i) const {
    const UIVertex& v = At(i);
    return {v.position.x, v.position.y, 0};
}

Color ScriptVertexHelper::GetColor(int i) const {
    return At(i).color;
}

Vector2 ScriptVertexHelper::GetUV(int i, int channel) const {
    const UIVertex& v = At(i);
    switch (channel) {
        case 0:
            return v.uv;
        case 1:
            return v.uv1;
        case 2:
            return v.uv2;
        case 3:
            return v.uv3;
        default:
            throw std::out_of_range("VertexHelper: no texture coordinate channel " +
                                    std::to_string(channel));
    }
}

Vector3 ScriptVertexHelper::GetNormal(int i) const {
    return At(i).normal;
}

Vector4 ScriptVertexHelper::GetTangent(int i) const {
    const auto& t = At(i).tangent;
    return {t[0], t[1], t[2], t[3]};
}

int ScriptVertexHelper::GetIndex(int i) const {
    if (i < 0 || i >= mesh.currentIndexCount())
        throw std::out_of_range("VertexHelper: no index " + std::to_string(i) + " of " +
                                std::to_string(mesh.currentIndexCount()));
    return mesh.indices[static_cast<size_t>(i)];
}

}  // namespace engine
