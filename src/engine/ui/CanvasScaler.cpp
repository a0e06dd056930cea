/*
 * Fits a canvas's rectangle to the surface it draws on, so that layouts made for a reference
 * resolution grow or shrink with it. Apply takes the surface size, gets one uniform scale from
 * ScaleFor and overwrites the node's rectangle, scale and position.
 */
#include "engine/ui/CanvasScaler.h"

#include <cmath>

#include "engine/core/Node.h"
#include "engine/io/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

GH_TYPE(CanvasScaler, "CanvasScaler") {
    t.Namespace("engine");
    t.Base<Behaviour>().Component();
    t.Field("referenceResolution", &CanvasScaler::referenceResolution);
    t.Property("matchWidthOrHeight", &CanvasScaler::GetMatchWidthOrHeight,
               &CanvasScaler::SetMatchWidthOrHeight);
}

void CanvasScaler::SetMatchWidthOrHeight(float value) {
    matchWidthOrHeight_ = value;
    Apply();
}

float CanvasScaler::ScaleFor(float w, float h) const {
    // Blending logarithms weighs ratios evenly: at twice the reference width and half its height,
    // a match of 0.5 gives scale 1. Sizes must be above zero.
    float logW = std::log2(w / referenceResolution.x);
    float logH = std::log2(h / referenceResolution.y);
    return std::exp2(logW + (logH - logW) * matchWidthOrHeight_);
}

void CanvasScaler::Apply() {
    Node* node = GetNode();
    auto* rect = node ? node->GetComponent<RectTransform>() : nullptr;
    if (!rect) return;
    auto* canvas = node->GetComponent<Canvas>();
    Vector2 size = canvas ? canvas->SurfaceSize()
                          : Vector2{static_cast<float>(Device::ScreenWidth()),
                                    static_cast<float>(Device::ScreenHeight())};
    float w = size.x, h = size.y;
    float scale = ScaleFor(w, h);
    rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0.5f};
    // Dividing by the scale cancels localScale: 1600 pixels at scale 2 make a rectangle 800 units
    // wide that still covers 1600.
    rect->sizeDelta = {w / scale, h / scale};
    node->localScale = {scale, scale, scale};
    node->localPosition = {w / 2, h / 2, 0};
}

}  // namespace engine
