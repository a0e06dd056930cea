#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

class Canvas;
class RectTransform;
class Texture2D;

// A drawable UI element: it fills a mesh in its rectangle, tinted by its colour. The base
// draws one untextured quad over the rectangle.
class Graphic : public Behaviour {
    GH_TYPE_BODY(Graphic)

public:
    Color color;
    bool raycastTarget = true;

    RectTransform* GetRectTransform() const;
    Canvas* GetCanvas() const;
    // Builds the mesh for the current rectangle and content.
    void BuildMesh(VertexHelper& vh);
    virtual Texture2D* GetMainTexture() const { return nullptr; }
    // Whether a world point falls inside the rectangle; graphics whose drawing leaves their
    // rectangle test what they draw instead.
    virtual bool ContainsWorldPoint(Vector2 point) const;

protected:
    virtual void OnPopulateMesh(VertexHelper& vh);
};

}  // namespace engine
