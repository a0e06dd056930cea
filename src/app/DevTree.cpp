#include "app/DevTree.h"

#include <nlohmann/json.hpp>

#include <regex>
#include <sstream>
#include <stdexcept>

#include "app/GameServer.h"
#include "app/StaticServer.h"
#include "engine/io/FileUtil.h"

namespace app {

namespace fs = std::filesystem;

DevSettings ReadDevSettings(const fs::path& source) {
    DevSettings settings;
    fs::path file = source / "dev.json";
    if (!fs::exists(file)) return settings;
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(engine::file::ReadText(file));
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(file.string() + ": " + e.what());
    }
    if (!j.is_object()) throw std::runtime_error(file.string() + ": expected a JSON object");
    if (j.contains("gameServer")) {
        if (!j["gameServer"].is_string() || j["gameServer"].get<std::string>().empty())
            throw std::runtime_error(file.string() +
                                     ": \"gameServer\" names the configuration key to announce "
                                     "the game server under, e.g. \"DemoGameServer\"");
        settings.gameServerKey = j["gameServer"].get<std::string>();
    }
    return settings;
}

ContentPacker::Report PackTree(const fs::path& source, const fs::path& out, bool incremental,
                               const std::function<void(const std::string&)>& progress) {
    ContentPacker::Options options;
    options.source = source;
    options.out = out;
    options.incremental = incremental;
    options.progress = progress;
    return ContentPacker(options).Run();
}

void PointAt(const fs::path& package, const std::string& baseUrl) {
    fs::path setting = package / "assets" / "GameSetting.xml";
    std::string text = engine::file::ReadText(setting);
    std::string pointed =
        std::regex_replace(text, std::regex(R"(server="[^"]*")"), "server=\"" + baseUrl + "\"");
    if (pointed != text) engine::file::WriteAtomic(setting, pointed);
}

void AnnounceInConfig(const fs::path& serverRoot, const std::string& key,
                      const std::string& value) {
    for (const auto& entry : fs::directory_iterator(serverRoot)) {
        fs::path config = entry.path() / "config.txt";
        if (!entry.is_directory() || !fs::exists(config)) continue;
        std::istringstream in(engine::file::ReadText(config));
        std::string text, line;
        while (std::getline(in, line))
            if (line.rfind(key + "@", 0) != 0) text += line + "\n";
        engine::file::WriteAtomic(config, text + key + "@" + value + "\n");
    }
}

DevServices::DevServices() = default;

DevServices::~DevServices() {
    Stop();
}

void DevServices::Serve(const fs::path& serverRoot) {
    server_ = std::make_unique<StaticServer>(serverRoot);
    server_->Start("127.0.0.1", 0);
}

void DevServices::SetRoot(const fs::path& serverRoot) {
    server_->SetRoot(serverRoot);
}

std::string DevServices::BaseUrl() const {
    return server_ ? server_->BaseUrl() : "";
}

uint16_t DevServices::StartGameServer() {
    if (!gameServer_) {
        gameServer_ = std::make_unique<GameServer>(io_, "127.0.0.1", 0, [](const std::string&) {});
        gameServerThread_ = std::thread([this] { io_.run(); });
    }
    return gameServer_->Port();
}

void DevServices::Stop() {
    if (server_) server_->Stop();
    if (gameServer_) {
        io_.stop();
        if (gameServerThread_.joinable()) gameServerThread_.join();
        gameServer_.reset();
    }
}

}  // namespace app
