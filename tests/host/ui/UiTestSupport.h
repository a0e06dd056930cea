#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/ScriptFunction.h"
#include "engine/io/Device.h"

namespace engine {
inline void PrintTo(const Vector2& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}
inline void PrintTo(const Vector3& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
}  // namespace engine

namespace uitest {

// A script callback stand-in: remembers every call's arguments and the game time it came at.
class Recorder : public engine::ScriptFunction {
public:
    bool IsValid() const override { return true; }
    engine::Value Call(std::span<const engine::Value> args) override {
        calls.emplace_back(args.begin(), args.end());
        times.push_back(engine::Engine::Current()->time);
        if (onCall) onCall(calls.back());
        return {};
    }
    size_t Count() const { return calls.size(); }
    std::vector<std::vector<engine::Value>> calls;
    std::vector<float> times;
    std::function<void(const std::vector<engine::Value>&)> onCall;
};

inline std::shared_ptr<Recorder> MakeRecorder() {
    return std::make_shared<Recorder>();
}

// An engine on a 720 × 1280 screen, with nodes built from JSON descriptions.
class UiWorld {
public:
    explicit UiWorld(int width = 720, int height = 1280) {
        engine::Device::Overrides o;
        o.screenWidth = width;
        o.screenHeight = height;
        engine::Device::Configure(o);
    }
    ~UiWorld() { engine::Device::Configure({}); }

    engine::Node* Build(const std::string& json, engine::Node* parent = nullptr) {
        return engine::SceneLoader::BuildNode(nlohmann::json::parse(json), parent, engine, "test");
    }
    void Frames(int n, float dt = 1.0f / 30) {
        for (int i = 0; i < n; ++i) engine.Step(dt);
    }

    engine::Engine engine;
};

}  // namespace uitest
