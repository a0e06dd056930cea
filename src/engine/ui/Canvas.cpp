/*
 * Answers which canvas, camera and surface a UI node belongs to, and flattens the node trees into
 * one sorted list of draw items. The queries climb the parents through Of, which skips disabled
 * canvases, so switching a canvas off can turn one below it into a root. CollectDrawOrder goes the
 * other way: Collect walks down from each root node, carrying order, clip, mask depth and surface,
 * and the items are then sorted.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <tuple>

#include "engine/core/Engine.h"
#include "engine/io/Device.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

namespace engine {

GH_TYPE(Canvas, "Canvas") {
    t.Namespace("engine");
    t.Base<Behaviour>().Component();
    t.Field("overrideSorting", &Canvas::overrideSorting);
    t.Field("sortingOrder", &Canvas::sortingOrder);
    t.Field("additionalShaderChannels", &Canvas::additionalShaderChannels);
    t.Field("targetTexture", &Canvas::targetTexture);
    t.Field("renderMode", &Canvas::renderMode);
    t.Property("worldCamera", &Canvas::GetWorldCamera, &Canvas::SetWorldCamera);
    t.Property("isRootCanvas", &Canvas::IsRootCanvas);
}

namespace {
// StaticField is given addresses, and enumerators have none, so the values are copied into
// constants that live as long as the program.
const int kOverlay = Canvas::ScreenSpaceOverlay, kCamera = Canvas::ScreenSpaceCamera;
struct RenderModeNames {
    GH_STATIC_TYPE_BODY(RenderModeNames)
};
}  // namespace

GH_TYPE(RenderModeNames, "RenderMode") {
    t.Namespace("engine").Static();
    t.StaticField("ScreenSpaceOverlay", &kOverlay);
    t.StaticField("ScreenSpaceCamera", &kCamera);
}

Canvas* Canvas::Of(const Node* node) {
    for (const Node* n = node; n; n = n->GetParent())
        if (auto* c = n->GetComponent<Canvas>(); c && c->GetEnabled()) return c;
    return nullptr;
}

bool Canvas::IsRootCanvas() const {
    // The search starts at the parent, so the canvas's own enabled state has no say in the result.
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
    // Not being a root guarantees an enabled canvas above, so Of cannot return null here. The
    // recursion ends at the first canvas that overrides its sorting or is a root.
    return Of(GetNode()->GetParent())->EffectiveSortingOrder();
}

Camera* Canvas::DrawingCamera() const {
    // Only the root's mode counts; the renderMode of a nested canvas is ignored here.
    const Canvas* root = GetRootCanvas();
    return root->renderMode == ScreenSpaceCamera ? root->GetWorldCamera() : nullptr;
}

Vector2 Canvas::SurfaceSize() const {
    if (Camera* camera = DrawingCamera(); camera && camera->Target())
        return {static_cast<float>(camera->Target()->width()),
                static_cast<float>(camera->Target()->height())};
    return {static_cast<float>(Device::ScreenWidth()), static_cast<float>(Device::ScreenHeight())};
}

Canvas::PixelMap Canvas::FillMap(Vector2 size) const {
    Rect area{0, 0, size.x, size.y};
    if (auto* rect = GetNode()->GetComponent<RectTransform>()) {
        Rect local = rect->GetRect();
        Vector3 a = RectTransform::TransformPoint(GetNode(), {local.x, local.y, 0});
        Vector3 b = RectTransform::TransformPoint(
            GetNode(), {local.x + local.width, local.y + local.height, 0});
        // A rectangle with no width or height keeps the default area, as the divisions below would
        // otherwise be by zero. That default gives scale 1 and offset 0.
        if (b.x != a.x && b.y != a.y) area = {a.x, a.y, b.x - a.x, b.y - a.y};
    }
    // If the rectangle spans world x 100 to 300 and the surface is 400 pixels wide, sx is 2 and ox
    // is -200, so world x 150 lands on pixel 50 * 2 = 100.
    float sx = size.x / area.width, sy = size.y / area.height;
    return {-area.x * sx, sx, -area.y * sy, sy};
}

Canvas::PixelMap Canvas::PixelMapOf(const Node* node) {
    // A camera's canvases, like the overlays, have its surface's pixels for world units (a
    // scaler fits them to it), so only a canvas with a texture of its own maps anything.
    for (const Node* n = node; n; n = n->GetParent())
        if (auto* c = n->GetComponent<Canvas>(); c && c->GetEnabled() && c->Target())
            return c->FillMap({static_cast<float>(c->Target()->width()),
                               static_cast<float>(c->Target()->height())});
    return {};
}

RenderTexture* Canvas::DrawItem::Surface() const {
    if (target) return target->Target();
    return camera ? camera->Target() : nullptr;
}

namespace {

// A negative width stands for no clip, so the other rectangle wins unchanged. Rectangles that do
// not meet give a size clamped to 0, which must stay distinct from negative: 0 clips everything,
// negative nothing.
Rect Intersect(Rect a, Rect b) {
    if (a.width < 0) return b;
    if (b.width < 0) return a;
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width),
          y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

using MaskOp = Canvas::MaskOp;

// What a subtree draws onto, as it is handed down the tree.
struct Surface {
    Canvas* target = nullptr;
    Camera* camera = nullptr;
};

// The state is passed by value, so what a node changes reaches its own subtree but not its
// siblings.
void Collect(Node* node, int order, Rect clip, int depth, Surface surface,
             std::vector<Canvas::DrawItem>& out) {
    if (!node->GetActiveSelf() || node->IsDestroyed()) return;
    if (auto* canvas = node->GetComponent<Canvas>(); canvas && canvas->GetEnabled()) {
        order = canvas->EffectiveSortingOrder();
        // A camera is looked up only while nothing above has set a camera or texture, so nested
        // canvases stay on the surface they inherit.
        Camera* camera = canvas->renderMode == Canvas::ScreenSpaceCamera && !surface.camera &&
                                 !surface.target
                             ? canvas->GetWorldCamera()
                             : nullptr;
        if (camera && canvas->IsRootCanvas()) {
            bool draws = camera->IsActiveAndEnabled() || camera->RenderRequested();
            // Returning here leaves out the whole subtree, including nested canvases. A root
            // without a camera does not get this far and is collected as an overlay.
            if (!draws || !camera->Sees(node->layer)) return;
            surface.camera = camera;
        }
        // A texture has its own area: the screen's masks above do not reach into it.
        if (canvas->Target()) {
            surface.target = canvas;
            clip = {0, 0, -1, -1};
            depth = 0;
        }
    }
    if (auto* mask = node->GetComponent<RectMask2D>(); mask && mask->GetEnabled())
        clip = Intersect(clip, mask->WorldRect());
    bool inCanvas = Canvas::Of(node) != nullptr;
    Graphic* maskShape = nullptr;
    // A mask needs an enabled graphic on the same node to give it a shape. Without one, no push or
    // pop item is added and the children keep the same depth.
    if (auto* mask = node->GetComponent<Mask>(); mask && mask->GetEnabled() && inCanvas)
        if (Graphic* g = node->GetComponent<Graphic>(); g && g->GetEnabled()) maskShape = g;
    for (Graphic* g : node->GetComponents<Graphic>()) {
        if (!g->GetEnabled() || !inCanvas) continue;
        auto* maskable = dynamic_cast<MaskableGraphic*>(g);
        // A graphic that opts out of masking loses both limits: the rectangle clip and, through
        // depth -1, the stencil test.
        bool clipped = !maskable || maskable->maskable;
        out.push_back({g, clipped ? clip : Rect{0, 0, -1, -1}, order, clipped ? depth : -1,
                       g == maskShape ? MaskOp::PushMask : MaskOp::Draw, surface.target,
                       surface.camera});
    }
    // The mask's own push and pop items carry the outer depth, and its children one more. Under a
    // first mask they get 1, and under a mask nested in that, 2.
    int inner = maskShape ? depth + 1 : depth;
    for (const auto& child : node->Children())
        Collect(child.get(), order, clip, inner, surface, out);
    if (maskShape)
        out.push_back({maskShape, clip, order, depth, MaskOp::PopMask, surface.target,
                       surface.camera});
}

}  // namespace

std::vector<Canvas::DrawItem> Canvas::CollectDrawOrder(Engine& engine) {
    std::vector<DrawItem> items;
    for (const auto& root : engine.Roots()) Collect(root.get(), 0, {0, 0, -1, -1}, 0, {}, items);
    auto key = [](const DrawItem& item) {
        // Camera items sort before overlays because 0 is less than 1. Overlays all share camera
        // depth 0, so only their order tells them apart.
        return std::tuple(item.camera ? 0 : 1, item.camera ? item.camera->depth : 0.0f, item.order);
    };
    // The sort must be stable: items with equal keys keep the tree order of Collect, which puts a
    // parent's graphics beneath its children's.
    std::stable_sort(items.begin(), items.end(),
                     [&](const DrawItem& a, const DrawItem& b) { return key(a) < key(b); });
    return items;
}

}  // namespace engine
