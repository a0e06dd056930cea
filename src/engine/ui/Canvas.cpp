#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectMask2D.h"

namespace engine {

GH_TYPE(Canvas, "Canvas") {
    t.Namespace("engine");
    t.Base<Behaviour>().Component();
    t.Field("overrideSorting", &Canvas::overrideSorting);
    t.Field("sortingOrder", &Canvas::sortingOrder);
    t.Field("additionalShaderChannels", &Canvas::additionalShaderChannels);
    t.Field("targetTexture", &Canvas::targetTexture);
    t.Property("isRootCanvas", &Canvas::IsRootCanvas);
}

Canvas* Canvas::Of(const Node* node) {
    for (const Node* n = node; n; n = n->GetParent())
        if (auto* c = n->GetComponent<Canvas>(); c && c->GetEnabled()) return c;
    return nullptr;
}

bool Canvas::IsRootCanvas() const {
    Node* parent = GetNode() ? GetNode()->GetParent() : nullptr;
    return Of(parent) == nullptr;
}

Canvas* Canvas::GetRootCanvas() {
    Canvas* c = this;
    while (Canvas* up = Of(c->GetNode()->GetParent())) c = up;
    return c;
}

int Canvas::EffectiveSortingOrder() const {
    if (overrideSorting || IsRootCanvas()) return sortingOrder;
    return Of(GetNode()->GetParent())->EffectiveSortingOrder();
}

namespace {

Rect Intersect(Rect a, Rect b) {
    if (a.width < 0) return b;
    if (b.width < 0) return a;
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width),
          y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

using MaskOp = Canvas::MaskOp;

void Collect(Node* node, int order, Rect clip, int depth, Canvas* target,
             std::vector<Canvas::DrawItem>& out) {
    if (!node->GetActiveSelf() || node->IsDestroyed()) return;
    if (auto* canvas = node->GetComponent<Canvas>(); canvas && canvas->GetEnabled()) {
        order = canvas->EffectiveSortingOrder();
        // A texture has its own area: the screen's masks above do not reach into it.
        if (canvas->targetTexture) {
            target = canvas;
            clip = {0, 0, -1, -1};
            depth = 0;
        }
    }
    if (auto* mask = node->GetComponent<RectMask2D>(); mask && mask->GetEnabled())
        clip = Intersect(clip, mask->WorldRect());
    bool inCanvas = Canvas::Of(node) != nullptr;
    Graphic* maskShape = nullptr;
    if (auto* mask = node->GetComponent<Mask>(); mask && mask->GetEnabled() && inCanvas)
        if (Graphic* g = node->GetComponent<Graphic>(); g && g->GetEnabled()) maskShape = g;
    for (Graphic* g : node->GetComponents<Graphic>()) {
        if (!g->GetEnabled() || !inCanvas) continue;
        auto* maskable = dynamic_cast<MaskableGraphic*>(g);
        bool clipped = !maskable || maskable->maskable;
        out.push_back({g, clipped ? clip : Rect{0, 0, -1, -1}, order, clipped ? depth : -1,
                       g == maskShape ? MaskOp::PushMask : MaskOp::Draw, target});
    }
    int inner = maskShape ? depth + 1 : depth;
    for (const auto& child : node->Children())
        Collect(child.get(), order, clip, inner, target, out);
    if (maskShape) out.push_back({maskShape, clip, order, depth, MaskOp::PopMask, target});
}

}  // namespace

std::vector<Canvas::DrawItem> Canvas::CollectDrawOrder(Engine& engine) {
    std::vector<DrawItem> items;
    for (const auto& root : engine.Roots()) Collect(root.get(), 0, {0, 0, -1, -1}, 0, nullptr, items);
    std::stable_sort(items.begin(), items.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.order < b.order; });
    return items;
}

}  // namespace engine
