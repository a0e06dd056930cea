#include "host/ui/UIDebug.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/io/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace host {

GH_TYPE(UIDebug, "UIDebug") {
    t.Base<engine::Behaviour>().Component();
    t.StaticMethod("CreateInstance", &UIDebug::CreateInstance);
    t.StaticMethod("Log", static_cast<void (*)(const std::string&)>(&UIDebug::Log));
    t.StaticMethod("Log", static_cast<void (*)(const std::vector<engine::Value>&)>(&UIDebug::Log));
    t.StaticMethod("Clear", &UIDebug::Clear);
    t.StaticMethod("DrawBounds", &UIDebug::DrawBounds);
}

std::deque<std::string> UIDebug::mLines;
UIDebug* UIDebug::mInstance = nullptr;
bool UIDebug::mRayDebug = false;
int UIDebug::mLogHandler = -1;

namespace {

// Above every layer the UI manager sorts (their orders stay far below).
constexpr int kOverlayOrder = 30000;
constexpr int kFontSize = 18;

std::string TextForm(const engine::Value& v) {
    if (v.IsNil()) return "";
    if (v.IsBool()) return v.AsBool() ? "True" : "False";
    if (v.IsInteger()) return std::to_string(v.AsInteger());
    if (v.IsNumber()) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.15g", v.AsNumber());
        return buf;
    }
    if (v.IsString()) return v.AsString();
    if (v.IsObject()) {
        engine::Object* o = v.AsObject();
        return o ? o->GetName() + " (" + o->GetType().name + ")" : "";
    }
    return v.KindName();
}

}  // namespace

void UIDebug::CreateInstance() {
    if (mRayDebug || mInstance || !engine::Engine::Current()) return;
    engine::Node* node = engine::Node::Create("UIDebug");
    engine::Engine::DontDestroyOnLoad(node);
    mInstance = node->AddComponent<UIDebug>();
}

void UIDebug::Record(const std::string& line) {
    if (mRayDebug) return;
    if (std::find(mLines.begin(), mLines.end(), line) != mLines.end()) return;
    if (mLines.size() >= kMaxLines) mLines.pop_front();
    mLines.push_back(line);
    CreateInstance();
}

void UIDebug::Log(const std::string& s) {
    if (s.empty()) return;
    size_t begin = 0;
    while (true) {
        size_t end = s.find('\n', begin);
        Record(s.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos) break;
        begin = end + 1;
    }
}

void UIDebug::Log(const std::vector<engine::Value>& objs) {
    std::string line;
    for (size_t i = 0; i < objs.size(); ++i) line += (i ? ", " : "") + TextForm(objs[i]);
    Record(line);
}

void UIDebug::Clear() {
    mLines.clear();
}

void UIDebug::DrawBounds(const engine::Bounds&) {}

void UIDebug::ResetForTests() {
    if (mInstance) engine::Object::DestroyImmediate(mInstance->GetNode());
    mLines.clear();
    mRayDebug = false;
    mInstance = nullptr;
}

// The overlay is its own root canvas, unscaled (a UI unit is a screen pixel) and sorted above
// everything, with one label per line at 5 + 20 × i pixels from the top.
void UIDebug::Awake() {
    engine::Node* node = GetNode();
    auto* rect = node->AddComponent<engine::RectTransform>();
    rect->pivot = {0, 0};
    rect->sizeDelta = {static_cast<float>(engine::Device::ScreenWidth()),
                       static_cast<float>(engine::Device::ScreenHeight())};
    auto* canvas = node->AddComponent<engine::Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = kOverlayOrder;
    for (size_t i = 0; i < kMaxLines; ++i) {
        engine::Node* line = engine::Node::Create("Line" + std::to_string(i), node);
        auto* r = line->AddComponent<engine::RectTransform>();
        r->anchorMin = r->anchorMax = r->pivot = {0, 1};
        r->anchoredPosition = {5, -(5 + 20 * static_cast<float>(i))};
        r->sizeDelta = {700, 500};
        auto* text = line->AddComponent<engine::Text>();
        text->color = {1, 0, 0, 1};
        text->fontSize = kFontSize;
        text->alignment = 0;
        text->wrap = true;
        text->supportRichText = false;
        text->raycastTarget = false;
        mLabels.push_back(text);
    }
}

void UIDebug::Start() {
    if (mLogHandler >= 0) return;
    // Made once and kept: after the overlay is gone it records nothing, because Record stops.
    mLogHandler = engine::Log::AddMainThreadListener([](engine::LogLevel level, const std::string& m) {
        if (level == engine::LogLevel::Exception)
            Log("Excep:" + m);
        else if (level == engine::LogLevel::Error)
            Log("Err:" + m);
    });
}

void UIDebug::LateUpdate() {
    for (size_t i = 0; i < mLabels.size(); ++i) {
        bool shown = i < mLines.size();
        mLabels[i]->SetText(shown ? mLines[i] : "");
        mLabels[i]->SetEnabled(shown);
    }
}

void UIDebug::OnDestroy() {
    mLines.clear();
    mRayDebug = true;
    if (mInstance == this) mInstance = nullptr;
}

}  // namespace host
