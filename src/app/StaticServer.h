#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace app {

// A static HTTP file server for development and tests: GET of any file below the root, the
// query ("?r=...") ignored, bodies streamed from disk. A path that climbs out of the root is
// refused. It serves on its own thread from Start until Stop or destruction.
class StaticServer {
public:
    explicit StaticServer(std::filesystem::path root);
    ~StaticServer();
    StaticServer(const StaticServer&) = delete;
    StaticServer& operator=(const StaticServer&) = delete;

    // Port 0 picks a free one. Throws std::runtime_error naming the address when it cannot bind.
    void Start(const std::string& host, int port);
    void Stop();
    int Port() const { return port_; }
    std::string BaseUrl() const;

    // Serves another tree from the next request on.
    void SetRoot(std::filesystem::path root);
    // Holds every answer back this long, as a distant server's round trip would.
    void SetDelay(std::chrono::milliseconds delay) { delay_ = delay; }

private:
    std::filesystem::path Root() const;

    mutable std::mutex mutex_;
    std::atomic<std::chrono::milliseconds> delay_{std::chrono::milliseconds(0)};
    std::filesystem::path root_;
    std::string host_;
    int port_ = 0;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
};

}  // namespace app
