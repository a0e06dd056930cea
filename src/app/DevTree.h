#pragma once

#include <asio.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/ContentPacker.h"

namespace app {

class GameServer;
class StaticServer;

// What a content tree asks of the tools that run it, from the optional SRC/dev.json:
//   {"gameServer": "DemoGameServer"}
// starts a development game server and names it to the scripts in the remote configuration
// as "DemoGameServer@127.0.0.1:PORT".
struct DevSettings {
    std::optional<std::string> gameServerKey;
};
// Throws std::runtime_error naming the file when it is not such an object.
DevSettings ReadDevSettings(const std::filesystem::path& source);

// Packs `source` into `out` (see ContentPacker); errors name the file at fault.
ContentPacker::Report PackTree(const std::filesystem::path& source,
                               const std::filesystem::path& out, bool incremental,
                               const std::function<void(const std::string&)>& progress = {});

// The package asks the resource server named in its settings file.
void PointAt(const std::filesystem::path& package, const std::string& baseUrl);

// Every start fetches the remote configuration afresh, so a line added to each version's
// config.txt reaches the scripts; an earlier line with the same key is replaced.
void AnnounceInConfig(const std::filesystem::path& serverRoot, const std::string& key,
                      const std::string& value);

// The servers a packed tree needs while a host runs against it: the resource server over the
// packed server tree and, when asked for, the development game server, both on free loopback
// ports and both stopped when this object goes.
class DevServices {
public:
    DevServices();
    ~DevServices();
    DevServices(const DevServices&) = delete;
    DevServices& operator=(const DevServices&) = delete;

    void Serve(const std::filesystem::path& serverRoot);
    void SetRoot(const std::filesystem::path& serverRoot);
    std::string BaseUrl() const;
    uint16_t StartGameServer();
    void Stop();

private:
    std::unique_ptr<StaticServer> server_;
    asio::io_context io_;
    std::unique_ptr<GameServer> gameServer_;
    std::thread gameServerThread_;
};

}  // namespace app
