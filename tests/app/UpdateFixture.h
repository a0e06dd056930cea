#pragma once

#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/ContentPacker.h"
#include "app/DevTree.h"
#include "engine/io/FileUtil.h"
#include "host/util/Util.h"

extern "C" char** environ;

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

// With a key, the tree is signed and the package names the public key.
inline PackedGame Pack(const fs::path& source, const fs::path& out, const fs::path& signKey = {}) {
    app::ContentPacker::Options options;
    options.source = source;
    options.out = out;
    options.signKey = signKey;
    app::ContentPacker(options).Run();
    return PackedGame{out / "server", out / "package"};
}

inline void PointAt(const fs::path& package, const std::string& baseUrl) {
    app::PointAt(package, baseUrl);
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
    // Cut: half the announced body, then a hang-up. Short: a length 10 bytes too long.
    // NoLengthCut: no length announced, half the body, then a proper end. WrongBytes: the
    // right size with other bytes. Tamper: a version list with one more entry, "evil.u3dres".
    enum class Fault { Status500, Cut, Short, NoLengthCut, WrongBytes, Tamper };

    explicit FaultServer(fs::path root) : root_(std::move(root)) {
        // Takes over a port whose closed connections still linger.
        server_.set_socket_options([](int sock) {
            int yes = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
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
    // Every answer waits this long first, as a distant server's would.
    void SetDelay(std::chrono::milliseconds delay) { delay_ = delay; }
    // The most requests the server was answering at once.
    int MaxInFlight() const { return maxInFlight_; }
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
        int now = ++inFlight_;
        for (int seen = maxInFlight_; now > seen && !maxInFlight_.compare_exchange_weak(seen, now);) {
        }
        std::this_thread::sleep_for(delay_.load());
        HandleNow(req, res);
        --inFlight_;
    }
    void HandleNow(const httplib::Request& req, httplib::Response& res) {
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
        if (fault == Fault::NoLengthCut) {
            size_t half = body->size() / 2;
            res.set_chunked_content_provider(
                "application/octet-stream", [body, half](size_t, httplib::DataSink& sink) {
                    sink.write(body->data(), half);
                    sink.done();
                    return true;
                });
            return;
        }
        if (fault == Fault::Tamper) *body += "\nevil.u3dres|" + std::string(32, '0') + "|4\n";
        if (fault == Fault::WrongBytes)
            for (char& c : *body) c = static_cast<char>(c ^ 0x5a);
        size_t announced = body->size() + (fault == Fault::Short ? 10 : 0);
        size_t sent = fault == Fault::Cut ? body->size() / 2 : body->size();
        res.set_content_provider(announced, "application/octet-stream",
                                 [body, sent](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset >= sent) return false;
                                     return sink.write(body->data() + offset, sent - offset);
                                 });
    }

    mutable std::mutex mutex_;
    std::atomic<std::chrono::milliseconds> delay_{std::chrono::milliseconds(0)};
    std::atomic<int> inFlight_{0};
    std::atomic<int> maxInFlight_{0};
    fs::path root_;
    std::map<std::string, std::deque<Fault>> faults_;
    std::vector<std::string> requests_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

// A child process with its standard output (and error) on a pipe.
class Child {
public:
    explicit Child(const std::vector<std::string>& args) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> copy = args;
        std::vector<char*> argv;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~Child() {
        Kill(SIGKILL);
        Wait();
        if (out_ >= 0) ::close(out_);
    }
    // One line of output, without its line feed; empty at the end.
    std::string ReadLine() {
        std::string line;
        char c;
        while (::read(out_, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }
    std::string ReadAll() {
        std::string all;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(out_, buf, sizeof buf)) > 0) all.append(buf, static_cast<size_t>(n));
        return all;
    }
    void Kill(int signal) {
        if (pid_ > 0 && !waited_) ::kill(pid_, signal);
    }
    // The exit code, or 128 + the signal that ended it.
    int Wait() {
        if (pid_ <= 0 || waited_) return status_;
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        waited_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool waited_ = false;
    int status_ = -1;
};

// A port where nothing answers: connections are taken and closed at once, each request line
// noted with its time. It keeps the port for a real server to take over.
class DeadPort {
public:
    DeadPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Accept(); });
    }
    ~DeadPort() { Close(); }
    int Port() const { return port_; }
    void Close() {
        if (fd_ < 0) return;
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
        fd_ = -1;
    }
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void Accept() {
        for (;;) {
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            char buf[2048];
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            std::string head(buf, n > 0 ? static_cast<size_t>(n) : 0);
            ::close(c);
            std::lock_guard lock(mutex_);
            requests_.emplace_back(std::chrono::steady_clock::now(),
                                   head.substr(0, head.find('\r')));
        }
    }
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> requests_;
};

}  // namespace updatetest
