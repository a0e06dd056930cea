#pragma once

#include <memory>

#include "engine/assets/Material.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Value.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

class Canvas;
class RectTransform;
class Texture2D;

// A drawable UI element: it fills a mesh in its rectangle, tinted by its colour, and draws it
// with its material's shader ("UI/Default" without one). The base draws one untextured quad
// over the rectangle.
//
// Meshes are built afresh every frame the renderer draws, so a change to any field shows on
// the next frame; SetVerticesDirty exists so that effects say where a rebuild is wanted.
class Graphic : public Behaviour {
    GH_TYPE_BODY(Graphic)

public:
    Color color;
    bool raycastTarget = true;

    RectTransform* GetRectTransform() const;
    Canvas* GetCanvas() const;
    // Builds the mesh for the current rectangle and content, then lets the mesh effects on the
    // node rewrite it.
    void BuildMesh(VertexHelper& vh);
    virtual Texture2D* GetMainTexture() const { return nullptr; }
    // Whether a world point falls inside the rectangle.
    bool ContainsWorldPoint(Vector2 point) const;

    Material* GetMaterial() const { return material_.get(); }
    void SetMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }
    // Scripts and templates: a Material object or nil.
    void SetMaterialValue(const Value& value);
    void SetVerticesDirty() { ++rebuildRequests_; }
    // How often a rebuild was asked for, for effects' tests.
    int RebuildRequests() const { return rebuildRequests_; }

protected:
    virtual void OnPopulateMesh(VertexHelper& vh);

private:
    std::shared_ptr<Material> material_;
    int rebuildRequests_ = 0;
};

// A graphic that RectMask2D and Mask clip (images, raw images, texts and shapes); one with
// `maskable` off ignores the masks above it.
class MaskableGraphic : public Graphic {
    GH_TYPE_BODY(MaskableGraphic)

public:
    bool maskable = true;
};

// The base of mesh effects: a behaviour beside a graphic that rewrites its mesh while enabled.
class BaseMeshEffect : public Behaviour, public IMeshModifier {
    GH_TYPE_BODY(BaseMeshEffect)

public:
    Graphic* graphic() const;
    bool IsActiveModifier() const override { return IsActiveAndEnabled(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
