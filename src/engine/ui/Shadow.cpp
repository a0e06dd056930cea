#include "engine/ui/Shadow.h"

#include "engine/core/Node.h"

namespace engine {

GH_TYPE(Shadow, "Shadow") {
    t.Namespace("engine");
    t.Base<BaseMeshEffect>().Component();
    t.Field("effectColor", &Shadow::effectColor);
    t.Field("effectDistance", &Shadow::effectDistance);
    t.Field("useGraphicAlpha", &Shadow::useGraphicAlpha);
}

GH_TYPE(Outline, "Outline") {
    t.Namespace("engine");
    t.Base<Shadow>().Component();
}

void Shadow::AddCopy(const std::vector<UIVertex>& stream, float x, float y,
                     std::vector<UIVertex>& out) const {
    for (UIVertex v : stream) {
        v.position = v.position + Vector2{x, y};
        float alpha = useGraphicAlpha ? effectColor.a * v.color.a : effectColor.a;
        v.color = {effectColor.r, effectColor.g, effectColor.b, alpha};
        out.push_back(v);
    }
}

void Shadow::ModifyMesh(VertexHelper& vh) {
    std::vector<UIVertex> stream, out;
    vh.GetUIVertexStream(stream);
    AddCopy(stream, effectDistance.x, effectDistance.y, out);
    out.insert(out.end(), stream.begin(), stream.end());
    vh.Clear();
    vh.AddUIVertexTriangleStream(out);
}

void Outline::ModifyMesh(VertexHelper& vh) {
    std::vector<UIVertex> stream, out;
    vh.GetUIVertexStream(stream);
    float x = effectDistance.x, y = effectDistance.y;
    for (auto [dx, dy] : {std::pair{x, y}, {x, -y}, {-x, y}, {-x, -y}}) AddCopy(stream, dx, dy, out);
    out.insert(out.end(), stream.begin(), stream.end());
    vh.Clear();
    vh.AddUIVertexTriangleStream(out);
}

}  // namespace engine
