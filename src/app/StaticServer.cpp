#include "app/StaticServer.h"

#include <httplib.h>

#include <chrono>
#include <fstream>
#include <stdexcept>

#include "host/util/SafePath.h"

namespace app {

namespace {

constexpr size_t kChunkSize = 256 * 1024;

std::string ContentType(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    if (ext == ".txt" || ext == ".lua" || ext == ".bytes") return "text/plain";
    if (ext == ".json") return "application/json";
    return "application/octet-stream";
}

void Stream(const std::filesystem::path& path, uint64_t size, httplib::Response& res) {
    auto in = std::make_shared<std::ifstream>(path, std::ios::binary);
    res.set_content_provider(
        size, ContentType(path), [in](size_t offset, size_t length, httplib::DataSink& sink) {
            std::vector<char> buffer(std::min(length, kChunkSize));
            in->seekg(static_cast<std::streamoff>(offset));
            in->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            std::streamsize got = in->gcount();
            if (got <= 0) return false;
            return sink.write(buffer.data(), static_cast<size_t>(got));
        });
}

}  // namespace

StaticServer::StaticServer(std::filesystem::path root) : root_(std::move(root)) {}

StaticServer::~StaticServer() {
    Stop();
}

void StaticServer::SetRoot(std::filesystem::path root) {
    std::lock_guard lock(mutex_);
    root_ = std::move(root);
}

std::filesystem::path StaticServer::Root() const {
    std::lock_guard lock(mutex_);
    return root_;
}

void StaticServer::Start(const std::string& host, int port) {
    server_ = std::make_unique<httplib::Server>();
    // Headers and body leave in separate writes; without this the body waits for the client's
    // delayed acknowledgement, some 40 ms a response on a kept-alive connection.
    server_->set_tcp_nodelay(true);
    // A client fetching hundreds of files would otherwise reconnect every few of them, and a
    // burst of connects overflows the short listen queue: each dropped one costs a second's
    // retransmission.
    server_->set_keep_alive_max_count(1000);
    server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        if (auto delay = delay_.load(); delay.count() > 0) std::this_thread::sleep_for(delay);
        std::string relative = req.path.substr(req.path.starts_with("/") ? 1 : 0);
        std::error_code ec;
        std::filesystem::path path = Root() / relative;
        if (!relative.empty() && !host::SafePath::IsSafeRelative(relative)) {
            res.status = 403;
            return;
        }
        if (relative.empty() || !std::filesystem::is_regular_file(path, ec)) {
            res.status = 404;
            res.set_content("not found: " + req.path + "\n", "text/plain");
            return;
        }
        uint64_t size = std::filesystem::file_size(path, ec);
        if (ec) {
            res.status = 500;
            return;
        }
        Stream(path, size, res);
    });
    host_ = host;
    port_ = port == 0 ? server_->bind_to_any_port(host)
                      : (server_->bind_to_port(host, port) ? port : -1);
    if (port_ < 0)
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop before the loop runs would be lost.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void StaticServer::Stop() {
    if (!server_) return;
    server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

std::string StaticServer::BaseUrl() const {
    return "http://" + host_ + ":" + std::to_string(port_) + "/";
}

}  // namespace app
