#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

// A game server stand-in on 127.0.0.1 with a free port: accepts connections and writes
// exactly the byte splits a test chooses. Every wait is bounded.
class LoopbackPeer {
public:
    LoopbackPeer() {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listen_, 8) != 0)
            throw std::runtime_error("loopback peer: cannot listen");
        socklen_t len = sizeof addr;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~LoopbackPeer() {
        CloseClient();
        if (listen_ >= 0) ::close(listen_);
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    int Port() const { return port_; }

    // A port nobody listens on: the peer's own, once it stops listening.
    int StopListening() {
        ::close(listen_);
        listen_ = -1;
        return port_;
    }

    bool Accept(int timeoutMs = 5000) {
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) != 1) return false;
        CloseClient();
        client_ = ::accept(listen_, nullptr, nullptr);
        int one = 1;
        ::setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return client_ >= 0;
    }

    // Each piece is its own write, with a pause after it so that the client most likely
    // reads it on its own.
    void WritePieces(const std::vector<std::vector<uint8_t>>& pieces, int pauseMs = 15) {
        for (const auto& piece : pieces) {
            Write(piece);
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        }
    }
    void Write(const std::vector<uint8_t>& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::send(client_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) throw std::runtime_error("loopback peer: send failed");
            done += static_cast<size_t>(n);
        }
    }

    // Up to `count` bytes, waiting at most `timeoutMs` in all; fewer when the client closes.
    std::vector<uint8_t> Read(size_t count, int timeoutMs = 5000) {
        std::vector<uint8_t> out;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (out.size() < count) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{client_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) != 1) break;
            uint8_t buf[65536];
            ssize_t n = ::recv(client_, buf, std::min(sizeof buf, count - out.size()), 0);
            if (n <= 0) break;
            out.insert(out.end(), buf, buf + n);
        }
        return out;
    }
    // Whether the client closed its end within the time.
    bool SeesClose(int timeoutMs = 5000) {
        pollfd p{client_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) != 1) return false;
        uint8_t b;
        return ::recv(client_, &b, 1, 0) <= 0;
    }

    void CloseClient() {
        if (client_ >= 0) ::close(client_);
        client_ = -1;
    }

private:
    int listen_ = -1;
    int client_ = -1;
    int port_ = 0;
};

inline std::vector<uint8_t> Frame(const std::vector<uint8_t>& body) {
    std::vector<uint8_t> f = {static_cast<uint8_t>(body.size() >> 8),
                              static_cast<uint8_t>(body.size() & 0xFF)};
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

inline std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return v;
}

}  // namespace nettest
