#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/io/Device.h"
#include "engine/media/AudioSystem.h"

namespace engine {
class Package;
}

namespace app {

// Everything one run of the host needs, wired in start-up order: device overrides, the
// package, its build settings, the data folder with its preferences, and the engine with the
// package's scenes and built-in templates.
class HostSession {
public:
    struct Options {
        std::filesystem::path package;
        std::optional<std::filesystem::path> data;
        engine::Device::Overrides device;
        // A sound card that will not open falls back to the null device with a warning.
        engine::AudioSystem::Options audio;
    };

    // Throws std::runtime_error naming the file or folder at fault.
    explicit HostSession(const Options& options);
    ~HostSession();

    // Loads the first scene, whose root object boots the host before the first frame.
    void Boot();
    engine::Engine& GetEngine() { return *engine_; }
    engine::AudioSystem& Audio() { return *audio_; }
    const std::filesystem::path& DataFolder() const { return data_; }

    // The scene tree, one node per line with its components, for people and tests.
    std::string DescribeTree() const;

private:
    std::filesystem::path data_;
    std::shared_ptr<engine::Package> package_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::AudioSystem> audio_;
};

}  // namespace app
