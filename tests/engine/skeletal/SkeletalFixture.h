#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/skeletal/AnimationState.h"
#include "engine/skeletal/SkeletonAsset.h"

namespace skeltest {

using engine::skeletal::AnimationState;

inline std::string FixtureFile(const std::string& name) {
    return std::string(GH_FIXTURES) + "/skeletal/" + name;
}

// The two-bone fixture: a root with a 40 × 40 body region and a 100-unit arm carrying a
// weighted mesh; "swing" turns the arm to 90° at 0.5 s (an event "hit" there) and back at 1 s.
inline std::shared_ptr<engine::skeletal::SkeletonData> TwoBone() {
    static auto data = engine::skeletal::SkeletonAsset::LoadFiles(FixtureFile("twobone.skel.json"));
    return data;
}

// Notifications as text: "start swing", "event swing hit", "complete swing".
struct Journal {
    std::vector<std::string> lines;
    void Attach(AnimationState& state) {
        state.AddListener([this](AnimationState::EventType type, engine::skeletal::TrackEntry* e,
                                 engine::skeletal::Event* ev) {
            static const char* names[] = {"start", "interrupt", "end", "complete", "event", "dispose"};
            if (type == AnimationState::EventType::Dispose) return;
            std::string line = std::string(names[static_cast<int>(type)]) + " " + e->animation->GetName();
            if (ev) line += " " + ev->GetName();
            lines.push_back(line);
        });
    }
    size_t Count(const std::string& line) const {
        size_t n = 0;
        for (const auto& l : lines) n += l == line;
        return n;
    }
};

}  // namespace skeltest
