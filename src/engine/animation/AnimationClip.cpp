#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Node.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

GH_TYPE(AnimationClip, "AnimationClip") {
    t.Namespace("engine");
    t.Base<Object>();
    t.Field("length", &AnimationClip::length);
    t.Field("loop", &AnimationClip::loop);
}

float AnimationClip::Curve::Evaluate(float time) const {
    if (keys.empty()) return 0;
    if (time <= keys.front().first) return keys.front().second;
    if (time >= keys.back().first) return keys.back().second;
    auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                  [](float t, const auto& key) { return t < key.first; });
    auto before = after - 1;
    float span = after->first - before->first;
    float f = span > 0 ? (time - before->first) / span : 1;
    return before->second + (after->second - before->second) * f;
}

namespace {

float* Component(Vector3& v, char axis) {
    return axis == 'x' ? &v.x : axis == 'y' ? &v.y : axis == 'z' ? &v.z : nullptr;
}
float* Component(Vector2& v, char axis) {
    return axis == 'x' ? &v.x : axis == 'y' ? &v.y : nullptr;
}

// Where a property's value lives on a node; null when the node has no such property.
float* Slot(Node& node, const std::string& property) {
    auto dot = property.find('.');
    std::string head = property.substr(0, dot);
    char axis = dot != std::string::npos && dot + 2 == property.size() ? property.back() : 0;
    if (head == "localPosition") return Component(node.localPosition, axis);
    if (head == "localEulerAngles") return Component(node.localEulerAngles, axis);
    if (head == "localScale") return Component(node.localScale, axis);
    if (head == "anchoredPosition" || head == "sizeDelta") {
        auto* rect = node.GetComponent<RectTransform>();
        if (!rect) return nullptr;
        return Component(head == "sizeDelta" ? rect->sizeDelta : rect->anchoredPosition, axis);
    }
    if (head == "color") {
        auto* g = node.GetComponent<Graphic>();
        if (!g) return nullptr;
        Color& c = g->color;
        return axis == 'r' ? &c.r : axis == 'g' ? &c.g : axis == 'b' ? &c.b : axis == 'a' ? &c.a
                                                                                         : nullptr;
    }
    return nullptr;
}

float Number(const Value& v, const char* what) {
    if (!v.IsNumber()) throw std::invalid_argument(std::string("clip: ") + what + " must be a number");
    return static_cast<float>(v.AsNumber());
}

}  // namespace

void AnimationClip::SampleAt(Node* root, float time) const {
    if (!root) return;
    for (const Curve& c : curves) {
        Node* node = c.path.empty() ? root : root->Find(c.path);
        if (!node) continue;
        float v = c.Evaluate(time);
        if (c.property == "active") {
            if (node->GetActiveSelf() != (v >= 0.5f)) node->SetActive(v >= 0.5f);
        } else if (float* slot = Slot(*node, c.property)) {
            *slot = v;
        }
    }
}

std::shared_ptr<AnimationClip> AnimationClip::FromValue(const Value& d) {
    if (!d.IsList() || d.AsList().size() != 4 || !d.AsList()[0].IsString())
        throw std::invalid_argument("clip: expected [name, length, loop, curves]");
    const ValueList& l = d.AsList();
    auto clip = std::make_shared<AnimationClip>();
    clip->SetName(l[0].AsString());
    clip->length = Number(l[1], "the length");
    if (!l[2].IsBool()) throw std::invalid_argument("clip: loop must be true or false");
    clip->loop = l[2].AsBool();
    if (!l[3].IsList()) throw std::invalid_argument("clip: curves must be a list");
    for (const Value& cv : l[3].AsList()) {
        if (!cv.IsList() || cv.AsList().size() != 3 || !cv.AsList()[0].IsString() ||
            !cv.AsList()[1].IsString() || !cv.AsList()[2].IsList())
            throw std::invalid_argument("clip '" + clip->GetName() +
                                        "': a curve is [path, property, [time, value, ...]]");
        Curve c{cv.AsList()[0].AsString(), cv.AsList()[1].AsString(), {}};
        const ValueList& keys = cv.AsList()[2].AsList();
        if (keys.size() % 2 != 0)
            throw std::invalid_argument("clip '" + clip->GetName() + "': keys come in pairs");
        for (size_t i = 0; i < keys.size(); i += 2)
            c.keys.emplace_back(Number(keys[i], "a key time"), Number(keys[i + 1], "a key value"));
        std::stable_sort(c.keys.begin(), c.keys.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        clip->curves.push_back(std::move(c));
    }
    return clip;
}

}  // namespace engine
