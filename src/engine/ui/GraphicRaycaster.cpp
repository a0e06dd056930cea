#include "engine/ui/GraphicRaycaster.h"

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

GH_TYPE(GraphicRaycaster, "GraphicRaycaster") {
    t.Namespace("engine");
    t.Base<Behaviour>().Component();
}

namespace {

bool UnderRaycaster(const Node* node) {
    for (const Node* n = node; n; n = n->GetParent())
        if (auto* r = n->GetComponent<GraphicRaycaster>(); r && r->GetEnabled()) return true;
    return false;
}

bool InClip(const Rect& clip, Vector2 p) {
    return clip.width < 0 || (p.x >= clip.x && p.x <= clip.x + clip.width && p.y >= clip.y &&
                              p.y <= clip.y + clip.height);
}

}  // namespace

std::vector<Graphic*> GraphicRaycaster::RaycastAll(Engine& engine, Vector2 p) {
    std::vector<Graphic*> hits;
    auto items = Canvas::CollectDrawOrder(engine);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        Graphic* g = it->graphic;
        // What draws into a texture is not where the pointer is.
        if (it->op == Canvas::MaskOp::PopMask || it->Surface()) continue;
        if (g->raycastTarget && InClip(it->clip, p) && g->ContainsWorldPoint(p) &&
            UnderRaycaster(g->GetNode()) && CanvasGroup::BlocksRaycastsAt(g->GetNode()))
            hits.push_back(g);
    }
    return hits;
}

}  // namespace engine
