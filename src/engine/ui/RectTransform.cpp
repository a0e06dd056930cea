#include "engine/ui/RectTransform.h"

#include "engine/core/Node.h"

namespace engine {

GH_TYPE(RectTransform, "RectTransform") {
    t.Namespace("engine");
    t.Base<Component>().Component();
    t.Field("anchorMin", &RectTransform::anchorMin);
    t.Field("anchorMax", &RectTransform::anchorMax);
    t.Field("pivot", &RectTransform::pivot);
    t.Field("anchoredPosition", &RectTransform::anchoredPosition);
    t.Field("sizeDelta", &RectTransform::sizeDelta);
    t.Property("offsetMin", &RectTransform::GetOffsetMin, &RectTransform::SetOffsetMin);
    t.Property("offsetMax", &RectTransform::GetOffsetMax, &RectTransform::SetOffsetMax);
    t.Property("size", &RectTransform::GetSize);
    t.Property("rect", &RectTransform::GetRect);
    t.Method("SetSizeWithCurrentAnchors", &RectTransform::SetSizeWithCurrentAnchors);
}

namespace {

const RectTransform* ParentRect(const Component& c) {
    Node* parent = c.GetNode() ? c.GetNode()->GetParent() : nullptr;
    return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

}  // namespace

Vector2 RectTransform::GetOffsetMin() const {
    return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}

Vector2 RectTransform::GetOffsetMax() const {
    return {anchoredPosition.x + sizeDelta.x * (1 - pivot.x),
            anchoredPosition.y + sizeDelta.y * (1 - pivot.y)};
}

void RectTransform::SetOffsetMin(Vector2 value) {
    Vector2 max = GetOffsetMax();
    sizeDelta = max - value;
    anchoredPosition = {value.x + sizeDelta.x * pivot.x, value.y + sizeDelta.y * pivot.y};
}

void RectTransform::SetOffsetMax(Vector2 value) {
    Vector2 min = GetOffsetMin();
    sizeDelta = value - min;
    anchoredPosition = {min.x + sizeDelta.x * pivot.x, min.y + sizeDelta.y * pivot.y};
}

Vector2 RectTransform::GetSize() const {
    Vector2 parentSize{0, 0};
    if (const RectTransform* parent = ParentRect(*this)) parentSize = parent->GetSize();
    return {parentSize.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
            parentSize.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

Rect RectTransform::GetRect() const {
    Vector2 size = GetSize();
    return {-size.x * pivot.x, -size.y * pivot.y, size.x, size.y};
}

Vector3 RectTransform::GetLocalPosition() const {
    const RectTransform* parent = ParentRect(*this);
    float z = GetNode() ? GetNode()->localPosition.z : 0;
    if (!parent) return GetNode() ? GetNode()->localPosition : Vector3{};
    Rect pr = parent->GetRect();
    float minX = pr.x + anchorMin.x * pr.width, maxX = pr.x + anchorMax.x * pr.width;
    float minY = pr.y + anchorMin.y * pr.height, maxY = pr.y + anchorMax.y * pr.height;
    return {minX + (maxX - minX) * pivot.x + anchoredPosition.x,
            minY + (maxY - minY) * pivot.y + anchoredPosition.y, z};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    Rect r = GetRect();
    const Node* n = GetNode();
    return {TransformPoint(n, {r.x, r.y, 0}), TransformPoint(n, {r.x, r.y + r.height, 0}),
            TransformPoint(n, {r.x + r.width, r.y + r.height, 0}),
            TransformPoint(n, {r.x + r.width, r.y, 0})};
}

void RectTransform::SetSizeWithCurrentAnchors(bool horizontal, float size) {
    const RectTransform* parent = ParentRect(*this);
    Vector2 parentSize = parent ? parent->GetSize() : Vector2{};
    if (horizontal)
        sizeDelta.x = size - parentSize.x * (anchorMax.x - anchorMin.x);
    else
        sizeDelta.y = size - parentSize.y * (anchorMax.y - anchorMin.y);
}

Vector3 RectTransform::LocalPositionOf(const Node* node) {
    if (auto* rect = node->GetComponent<RectTransform>()) return rect->GetLocalPosition();
    return node->localPosition;
}

Vector3 RectTransform::TransformPoint(const Node* node, Vector3 p) {
    for (const Node* n = node; n; n = n->GetParent()) {
        Vector3 s = n->localScale, t = LocalPositionOf(n);
        p = {p.x * s.x + t.x, p.y * s.y + t.y, p.z * s.z + t.z};
    }
    return p;
}

Vector3 RectTransform::InverseTransformPoint(const Node* node, Vector3 world) {
    if (!node) return world;
    Vector3 p = InverseTransformPoint(node->GetParent(), world);
    Vector3 s = node->localScale, t = LocalPositionOf(node);
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {div(p.x - t.x, s.x), div(p.y - t.y, s.y), div(p.z - t.z, s.z)};
}

void RectTransform::SetLocalPositionOf(Node* node, Vector3 local) {
    if (auto* rect = node->GetComponent<RectTransform>()) {
        Vector3 now = rect->GetLocalPosition();
        rect->anchoredPosition = rect->anchoredPosition + Vector2{local.x - now.x, local.y - now.y};
        node->localPosition.z = local.z;
        return;
    }
    node->localPosition = local;
}

void RectTransform::SetWorldPositionOf(Node* node, Vector3 world) {
    SetLocalPositionOf(node, InverseTransformPoint(node->GetParent(), world));
}

Vector3 RectTransform::LossyScale(const Node* node) {
    Vector3 s{1, 1, 1};
    for (const Node* n = node; n; n = n->GetParent())
        s = {s.x * n->localScale.x, s.y * n->localScale.y, s.z * n->localScale.z};
    return s;
}

}  // namespace engine
