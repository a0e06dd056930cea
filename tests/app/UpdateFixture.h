#pragma once

#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/ContentPacker.h"
#include "engine/io/FileUtil.h"
#include "host/util/Util.h"

namespace updatetest {

namespace fs = std::filesystem;

inline fs::path TempDir(const std::string& tag) {
    fs::path dir =
        fs::temp_directory_path() / ("gh-update-" + std::to_string(::getpid()) + "-" + tag);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A copy of the small content tree, to change before packing.
inline fs::path CopyContent(const fs::path& dest) {
    fs::copy(fs::path(GH_FIXTURES) / "content", dest, fs::copy_options::recursive);
    return dest;
}

inline void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

struct PackedGame {
    fs::path server;   // what the resource server serves
    fs::path package;  // the application package
    fs::path gameFolder() const { return server / "res" / "android"; }
    fs::path dataFolder() const { return server / "res" / "data"; }
};

inline PackedGame Pack(const fs::path& source, const fs::path& out) {
    app::ContentPacker::Options options;
    options.source = source;
    options.out = out;
    app::ContentPacker(options).Run();
    return PackedGame{out / "server", out / "package"};
}

inline void PointAt(const fs::path& package, const std::string& baseUrl) {
    fs::path setting = package / "assets" / "GameSetting.xml";
    std::string text = engine::file::ReadText(setting);
    text = std::regex_replace(text, std::regex(R"(server="[^"]*")"), "server=\"" + baseUrl + "\"");
    engine::file::WriteAtomic(setting, text);
}

// name -> digest of a version list, without the other width's script bundles.
inline std::map<std::string, std::string> ReadList(const fs::path& list) {
    std::map<std::string, std::string> entries;
    std::ifstream in(list);
    std::string line;
    while (std::getline(in, line)) {
        size_t a = line.find('|');
        if (a == std::string::npos) continue;
        size_t b = line.find('|', a + 1);
        std::string name = line.substr(0, a);
        if (name.starts_with("lua32")) continue;
        entries[name] = line.substr(a + 1, b - a - 1);
    }
    return entries;
}

// Names whose cached copy is missing or differs from the list's digest.
inline std::vector<std::string> Mismatches(const fs::path& cache, const fs::path& list) {
    std::vector<std::string> bad;
    for (const auto& [name, digest] : ReadList(list)) {
        fs::path file = cache / name;
        if (!fs::exists(file) || host::Util::MD5File(file.string()) != digest) bad.push_back(name);
    }
    return bad;
}

// A resource server over a folder that can be told to fail particular files.
class FaultServer {
public:
    enum class Fault { Status500, Cut, Short };

    explicit FaultServer(fs::path root) : root_(std::move(root)) {
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            Handle(req, res);
        });
    }
    ~FaultServer() { Stop(); }

    int Start(int port = 0) {
        port_ = port == 0 ? server_.bind_to_any_port("127.0.0.1")
                          : (server_.bind_to_port("127.0.0.1", port) ? port : -1);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop before the loop runs would be lost.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return port_;
    }
    void Stop() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

    void AddFault(const std::string& path, Fault fault) {
        std::lock_guard lock(mutex_);
        faults_[path].push_back(fault);
    }
    void SetRoot(fs::path root) {
        std::lock_guard lock(mutex_);
        root_ = std::move(root);
    }
    // Every request's path and query, in order.
    std::vector<std::string> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    size_t Count(const std::string& path) const {
        std::lock_guard lock(mutex_);
        size_t n = 0;
        for (const auto& r : requests_) n += r.substr(0, r.find('?')) == path;
        return n;
    }

private:
    void Handle(const httplib::Request& req, httplib::Response& res) {
        std::optional<Fault> fault;
        fs::path file;
        {
            std::lock_guard lock(mutex_);
            std::string query;
            for (const auto& [k, v] : req.params)
                query += (query.empty() ? "?" : "&") + k + "=" + v;
            requests_.push_back(req.path + query);
            auto it = faults_.find(req.path);
            if (it != faults_.end() && !it->second.empty()) {
                fault = it->second.front();
                it->second.pop_front();
            }
            file = root_ / req.path.substr(1);
        }
        if (!fs::is_regular_file(file)) {
            res.status = 404;
            return;
        }
        auto body = std::make_shared<std::string>(engine::file::ReadText(file));
        if (fault == Fault::Status500) {
            res.status = 500;
            res.set_content("failing on purpose", "text/plain");
            return;
        }
        size_t announced = body->size() + (fault == Fault::Short ? 10 : 0);
        size_t sent = fault == Fault::Cut ? body->size() / 2 : body->size();
        res.set_content_provider(announced, "application/octet-stream",
                                 [body, sent](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset >= sent) return false;
                                     return sink.write(body->data() + offset, sent - offset);
                                 });
    }

    mutable std::mutex mutex_;
    fs::path root_;
    std::map<std::string, std::deque<Fault>> faults_;
    std::vector<std::string> requests_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace updatetest
