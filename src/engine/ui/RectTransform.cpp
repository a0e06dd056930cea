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
}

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
    if (Node* parent = GetNode() ? GetNode()->GetParent() : nullptr)
        if (auto* rect = parent->GetComponent<RectTransform>()) parentSize = rect->GetSize();
    return {parentSize.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
            parentSize.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

}  // namespace engine
