#include "app/Serve.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/StaticServer.h"

namespace app {

namespace {

volatile std::sig_atomic_t stopRequested = 0;

int ParsePort(const std::string& text) {
    size_t used = 0;
    int port = -1;
    try {
        port = std::stoi(text, &used);
    } catch (const std::exception&) {
    }
    if (used != text.size() || port < 0 || port > 65535)
        throw std::invalid_argument("--port takes a number from 0 to 65535, not '" + text + "'");
    return port;
}

}  // namespace

int Serve(int argc, char** argv) {
    if (argc < 3 || std::string(argv[2]).starts_with("--"))
        throw std::invalid_argument("serve needs the folder: gamehost serve DIR");
    std::filesystem::path root = argv[2];
    std::string host = "127.0.0.1";
    int port = 0;
    for (int i = 3; i < argc; i += 2) {
        std::string option = argv[i];
        if (i + 1 >= argc) throw std::invalid_argument(option + " needs a value");
        if (option == "--host") {
            host = argv[i + 1];
        } else if (option == "--port") {
            port = ParsePort(argv[i + 1]);
        } else {
            throw std::invalid_argument("unknown option " + option);
        }
    }
    if (!std::filesystem::is_directory(root))
        throw std::runtime_error("cannot serve '" + root.string() + "': not a folder");
    // Before the address is printed: whoever reads it may stop the server at once.
    std::signal(SIGINT, [](int) { stopRequested = 1; });
    std::signal(SIGTERM, [](int) { stopRequested = 1; });
    StaticServer server(root);
    server.Start(host, port);
    std::cout << "serving " << root.string() << " at " << server.BaseUrl() << std::endl;
    while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}

}  // namespace app
