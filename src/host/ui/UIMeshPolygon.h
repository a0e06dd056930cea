#pragma once

#include <vector>

#include "engine/ui/Graphic.h"

namespace host {

// A regular or irregular polygon drawn around the rectangle's pivot, filled or as a ring of
// `thickness`, one quad per side. `VerticesDistances` scales each corner's distance (the last
// entry repeats the first, closing the shape). The DrawPolygon forms change the shape without
// asking for a rebuild; it shows at the graphic's next one.
class UIMeshPolygon : public engine::MaskableGraphic {
    GH_TYPE_BODY(UIMeshPolygon)

public:
    bool fill = true;
    float thickness = 5;
    int sides = 3;
    float rotation = 0;  // degrees
    std::vector<float> VerticesDistances{1, 1, 1};
    float size = 0;

    void DrawPolygon(int _sides);
    void DrawPolygon(int _sides, std::vector<float> _VerticesDistances);
    void DrawPolygon(int _sides, std::vector<float> _VerticesDistances, float _rotation);

protected:
    void Update() override;
    void OnPopulateMesh(engine::VertexHelper& vh) override;

private:
    // Keeps `size` and the clamped `thickness` in step with the rectangle.
    void Measure();
};

}  // namespace host
