#include "app/GameServerCommand.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include "app/GameServer.h"

namespace app {
namespace {

constexpr int kDefaultPort = 9100;

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = kDefaultPort;
    double seconds = 0;
};

double Number(const std::string& option, const std::string& text, double low, double high) {
    try {
        size_t used = 0;
        double v = std::stod(text, &used);
        if (used == text.size() && v >= low && v <= high) return v;
    } catch (const std::exception&) {
    }
    throw std::invalid_argument("--" + option + " takes a number from " +
                                std::to_string(static_cast<long>(low)) + " to " +
                                std::to_string(static_cast<long>(high)) + ", not '" + text + "'");
}

ServerOptions Parse(int argc, char** argv) {
    ServerOptions o;
    for (int i = 2; i < argc; i += 2) {
        std::string name = argv[i];
        if (i + 1 >= argc) throw std::invalid_argument(name + " needs a value");
        std::string value = argv[i + 1];
        if (name == "--host")
            o.host = value;
        else if (name == "--port")
            o.port = static_cast<int>(Number("port", value, 0, 65535));
        else if (name == "--seconds")
            o.seconds = Number("seconds", value, 0, 1e9);
        else
            throw std::invalid_argument("unknown option " + name);
    }
    return o;
}

}  // namespace

int RunGameServer(int argc, char** argv) {
    ServerOptions o = Parse(argc, argv);  // std::invalid_argument for a bad command line
    asio::io_context io;
    auto log = [](const std::string& line) { std::cerr << line << "\n"; };
    std::unique_ptr<GameServer> listening;
    try {
        listening = std::make_unique<GameServer>(io, o.host, static_cast<uint16_t>(o.port), log);
    } catch (const std::system_error& e) {
        throw std::runtime_error("gameserver cannot listen on " + o.host + ":" +
                                 std::to_string(o.port) + ": " + e.what());
    }
    GameServer& server = *listening;
    std::cout << "gameserver listening on " << o.host << ":" << server.Port() << std::endl;

    asio::signal_set signals(io, SIGINT, SIGTERM);
    asio::steady_timer deadline(io);
    auto stop = [&] {
        server.Stop();
        signals.cancel();
        deadline.cancel();
        io.stop();
    };
    signals.async_wait([&](std::error_code ec, int) {
        if (!ec) stop();
    });
    if (o.seconds > 0) {
        deadline.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(o.seconds)));
        deadline.async_wait([&](std::error_code ec) {
            if (!ec) stop();
        });
    }
    io.run();
    return 0;
}

}  // namespace app
