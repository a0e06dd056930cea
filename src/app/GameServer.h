#pragma once

#include <asio.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace app {

// A small game server for development and the demo, speaking the client's framing: every
// frame is echoed, except a body that is exactly one buffer string naming a command:
//   "ping"  -> "pong"
//   "hello" -> "welcome N", N counting connections since the start
//   "time"  -> the server's clock in milliseconds since the epoch, as text
//   "bye"   -> "bye", then the server closes the connection
class GameServer {
public:
    using LogFn = std::function<void(const std::string&)>;

    // Throws std::system_error when the address cannot be bound.
    GameServer(asio::io_context& io, const std::string& host, uint16_t port, LogFn log);
    uint16_t Port() const { return acceptor_.local_endpoint().port(); }
    void Stop();

    // The reply to one body, and whether the connection ends after it.
    struct Reply {
        std::vector<uint8_t> body;
        bool close = false;
    };
    Reply Answer(const std::vector<uint8_t>& body);

private:
    class Session;
    void Accept();

    asio::ip::tcp::acceptor acceptor_;
    LogFn log_;
    int connections_ = 0;
};

}  // namespace app
