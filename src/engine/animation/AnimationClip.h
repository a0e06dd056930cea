#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Value.h"

namespace engine {

class Node;

// A named piece of keyframed motion: float curves on properties of a node and the nodes
// below it, linear between keys and held flat before the first and after the last.
//
// Curve properties: "localPosition.x|y|z", "localEulerAngles.x|y|z", "localScale.x|y|z",
// "anchoredPosition.x|y", "sizeDelta.x|y" (the rectangle), "color.r|g|b|a" (the node's first
// graphic) and "active" (shown while the value is 0.5 or more). A curve whose node or
// property is missing does nothing.
class AnimationClip : public Object {
    GH_TYPE_BODY(AnimationClip)

public:
    struct Curve {
        std::string path;      // below the animated node, '/'-separated; empty: the node itself
        std::string property;  // as listed above
        std::vector<std::pair<float, float>> keys;  // (time, value), by time
        float Evaluate(float time) const;
    };

    float length = 1;
    bool loop = true;
    std::vector<Curve> curves;

    // A clip as templates write it: [name, length, loop, [[path, property, [t0, v0, t1, v1,
    // ...]], ...]]. Throws std::invalid_argument saying what is malformed.
    static std::shared_ptr<AnimationClip> FromValue(const Value& description);

    // Shows the clip at `time` seconds (already wrapped or clamped by the caller).
    void SampleAt(Node* root, float time) const;
};

}  // namespace engine
