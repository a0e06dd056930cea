#pragma once

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/io/Device.h"

namespace engine::uitest {

// A 400 × 400 screen with an event system and one canvas that takes hits, for controls
// pressed and dragged through the event system.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Device::Overrides o;
        o.screenWidth = o.screenHeight = 400;
        Device::Configure(o);
        Build(R"({"name": "ES", "components": [{"type": "EventSystem"}]})");
        root = Build(R"({"name": "Root", "rect": {}, "components": [{"type": "Canvas"},
            {"type": "GraphicRaycaster"},
            {"type": "CanvasScaler", "fields": {"referenceResolution": [400, 400]}}]})");
    }
    void TearDown() override { Device::Configure({}); }
    Node* Build(const std::string& text, Node* parent = nullptr) {
        return SceneLoader::BuildNode(nlohmann::json::parse(text), parent, engine, "test");
    }
    void Frame() { engine.Step(1.0f / 30); }
    Engine engine;
    Node* root = nullptr;
};

}  // namespace engine::uitest
