#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/media/AudioSystem.h"

namespace mediatest {

inline std::vector<uint8_t> Fixture(const std::string& name) {
    std::string path = std::string(GH_FIXTURES) + "/media/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": missing fixture");
    return {std::istreambuf_iterator<char>(in), {}};
}

inline std::shared_ptr<engine::AudioClip> Clip(const std::string& name) {
    std::string ext = name.substr(name.rfind('.') + 1);
    return engine::AudioClip::Load(Fixture(name), ext, name);
}

// An engine at 30 frames per second with a null audio device whose output is kept.
struct AudioWorld {
    AudioWorld() { engine.targetFrameRate = 30; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(engine.FixedStep());
    }
    // Left channel of what was mixed.
    std::vector<float> Left() const {
        std::vector<float> out;
        for (size_t i = 0; i < captured.size(); i += 2) out.push_back(captured[i]);
        return out;
    }

    engine::Engine engine;
    engine::AudioSystem audio{engine, {}};
    std::vector<float> captured;
    bool tapped = [this] {
        audio.SetTap([this](std::span<const float> b) {
            captured.insert(captured.end(), b.begin(), b.end());
        });
        return true;
    }();
};

inline float Peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    float peak = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::abs(s[i]));
    return peak;
}

// The largest step between neighbouring samples: a click is a step far above what the tone
// itself takes.
inline float LargestStep(const std::vector<float>& s) {
    float step = 0;
    for (size_t i = 1; i < s.size(); ++i) step = std::max(step, std::abs(s[i] - s[i - 1]));
    return step;
}

// The sound's last non-silent sample, +1.
inline size_t SoundEnd(const std::vector<float>& s) {
    size_t end = s.size();
    while (end > 0 && std::abs(s[end - 1]) < 1e-4f) --end;
    return end;
}

}  // namespace mediatest
