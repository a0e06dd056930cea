#include "app/HostSession.h"

#include <functional>
#include <sstream>
#include <stdexcept>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/io/Package.h"
#include "engine/io/Preferences.h"
#include "host/core/BuildSettings.h"
#include "host/util/AesTool.h"

namespace app {

HostSession::HostSession(const Options& options) {
    engine::Device::Overrides device = options.device;
    if (options.data) device.dataPath = std::filesystem::absolute(*options.data).string();
    engine::Device::Configure(device);
    data_ = engine::Device::PersistentDataPath();
    std::filesystem::create_directories(data_ / "cache");
    std::filesystem::create_directories(data_ / "data");

    package_ = engine::Package::Open(options.package);
    engine::Package::SetCurrent(package_);
    host::BuildSettings settings = host::BuildSettings::Load(*package_);
    settings.Apply();
    host::AesTool::SetSalt(settings.AesSalt);

    engine::Preferences::Open(data_ / "prefs.sqlite3");

    engine_ = std::make_unique<engine::Engine>();
    std::shared_ptr<engine::Package> package = package_;
    engine_->SetSceneSource([package](int index) {
        return package->ReadText("scenes/" + std::to_string(index) + ".json");
    });
    try {
        audio_ = std::make_unique<engine::AudioSystem>(*engine_, options.audio);
    } catch (const std::exception& e) {
        if (options.audio.device == "null") throw;
        engine::Log::Warning(std::string(e.what()) + "; playing sound on the null device");
        engine::AudioSystem::Options quiet = options.audio;
        quiet.device = "null";
        audio_ = std::make_unique<engine::AudioSystem>(*engine_, quiet);
    }
    engine::Resources::SetSource([package](const std::string& name) -> std::optional<std::string> {
        std::string path = "resources/" + name + ".json";
        if (!package->Exists(path)) return std::nullopt;
        return package->ReadText(path);
    });
}

HostSession::~HostSession() {
    audio_.reset();
    engine_.reset();
    engine::Resources::SetSource({});
    engine::Preferences::Close();
    engine::Package::SetCurrent(nullptr);
}

void HostSession::Boot() {
    engine_->LoadScene(0);
}

std::string HostSession::DescribeTree() const {
    std::ostringstream out;
    std::function<void(const engine::Node&, int)> describe = [&](const engine::Node& node,
                                                                 int depth) {
        if (node.IsDestroyed()) return;
        out << std::string(depth * 2, ' ') << node.GetName();
        if (!node.GetActiveSelf()) out << " (inactive)";
        const char* sep = ": ";
        for (const auto& c : node.Components()) {
            if (c->IsDestroyed()) continue;
            out << sep << c->GetType().name;
            sep = ", ";
        }
        out << '\n';
        for (const auto& child : node.Children()) describe(*child, depth + 1);
    };
    for (const auto& root : engine_->Roots()) describe(*root, 0);
    return out.str();
}

}  // namespace app
