// Messages per second from a loopback peer into a script's "network.onmessage": through the
// socket client's io thread, the manager's locked queue and the per-frame delivery, against a
// baseline in the same run that reads the same stream with Asio on the main thread, cuts the
// frames itself and calls the same script function by name at once.
#include <asio.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "BenchGoal.h"
#include "CacheGroup.h"
#include "app/HostSession.h"
#include "engine/core/Engine.h"
#include "engine/lua/LuaFunction.h"
#include "host/core/AppFacade.h"
#include "host/core/GameConst.h"
#include "host/net/NetGameMgr.h"
#include "host/script/LuaGameMgr.h"
#include "host/util/Util.h"

namespace {

using Clock = std::chrono::steady_clock;
// Both sides swing between two speeds with where the machine runs them, round by round; the best
// of this many rounds finds each side's fast one with hardly a miss.
constexpr int kRounds = 21;

std::vector<uint8_t> Stream(size_t bodySize, int count) {
    std::vector<uint8_t> frame = {static_cast<uint8_t>(bodySize >> 8),
                                  static_cast<uint8_t>(bodySize & 0xFF)};
    for (size_t i = 0; i < bodySize; ++i) frame.push_back(static_cast<uint8_t>(i));
    std::vector<uint8_t> out;
    out.reserve(frame.size() * count);
    for (int i = 0; i < count; ++i) out.insert(out.end(), frame.begin(), frame.end());
    return out;
}

// Accepts one connection on a free loopback port and writes the whole stream to it.
class Peer {
public:
    explicit Peer(const std::vector<uint8_t>& stream)
        : acceptor_(io_, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        thread_ = std::thread([this, &stream] {
            asio::ip::tcp::socket s = acceptor_.accept();
            s.set_option(asio::ip::tcp::no_delay(true));
            asio::write(s, asio::buffer(stream));
            // Held open until the reader has everything, so no close races the data.
            uint8_t b;
            std::error_code ec;
            s.read_some(asio::buffer(&b, 1), ec);
        });
    }
    ~Peer() { thread_.join(); }
    uint16_t Port() const { return acceptor_.local_endpoint().port(); }

private:
    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_;
    std::thread thread_;
};

int Received() {
    return host::Util::InvokeLuaFunction<int>("received");
}

double ThroughManager(engine::Engine& engine, host::NetGameMgr& net,
                      const std::vector<uint8_t>& stream, int count) {
    host::Util::CallLuaFunction("reset");
    Peer peer(stream);
    auto start = Clock::now();
    net.Connect("127.0.0.1", peer.Port());
    while (!net.IsConnected()) std::this_thread::yield();
    // Each frame advances the clock by the time that really passed, as on a device. A fixed
    // step at this frame rate would run the game's clock hundreds of times faster than real
    // time, and everything timed by it with it: the boot's version check against the fixture's
    // unreachable server, for one, would retry a hundred times a second, each a connect and a
    // log line, on the main and the download threads, which the baseline never pays.
    auto last = Clock::now();
    while (Received() < count) {
        auto now = Clock::now();
        engine.Step(std::chrono::duration<float>(now - last).count());
        last = now;
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    net.Disconnect();
    engine.Step(1.0f / 60);
    return count / seconds;
}

double Baseline(engine::lua::LuaState& lua, const std::vector<uint8_t>& stream, int count) {
    host::Util::CallLuaFunction("reset");
    Peer peer(stream);
    asio::io_context io;
    auto start = Clock::now();
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::make_address("127.0.0.1"), peer.Port()});
    socket.set_option(asio::ip::tcp::no_delay(true));
    std::vector<uint8_t> pending;
    std::vector<uint8_t> buf(8192);
    int delivered = 0;
    while (delivered < count) {
        size_t n = socket.read_some(asio::buffer(buf));
        pending.insert(pending.end(), buf.begin(), buf.begin() + static_cast<ptrdiff_t>(n));
        size_t at = 0;
        while (pending.size() - at > 2) {
            size_t len = static_cast<size_t>(pending[at] << 8 | pending[at + 1]);
            if (pending.size() - at - 2 < len) break;
            engine::lua::CallByName(lua, "network.onmessage",
                                    std::span<const uint8_t>(pending.data() + at + 2, len));
            at += 2 + len;
            ++delivered;
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<ptrdiff_t>(at));
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (Received() != count) throw std::runtime_error("baseline delivered a wrong count");
    return count / seconds;
}

// Both contenders of a round run on the same processors, which share a cache (see CacheGroup.h):
// the peer's thread and the baseline's, or the peer's, the socket's and the main thread, so
// neither side's figure depends on whether the machine happened to split its threads across
// caches. Three processors at least, one for each thread of the manager's side. Found again
// every round, as a virtual machine's host moves its processors. GH_BENCH_ANY_CPU=1 leaves the
// placement to the system, to compare.
std::vector<int> PlaceRound(const std::vector<int>& all) {
    if (std::getenv("GH_BENCH_ANY_CPU")) return all;
    std::vector<int> group = bench::SharedCacheGroup(all, 3);
    bench::RunProcessOn(group);
    return group;
}

// `goal`: the least share of the baseline's rate the manager must reach.
void Compare(engine::Engine& engine, host::NetGameMgr& net, engine::lua::LuaState& lua,
             size_t bodySize, int count, double goal) {
    std::vector<uint8_t> stream = Stream(bodySize, count);
    double best = 0, bestBase = 0;
    const std::vector<int> all = bench::AllowedCpus();
    size_t fewest = all.size(), most = 0;
    // Interleaved rounds, best of each: what the machine's other load costs falls on both.
    for (int round = 0; round < kRounds; ++round) {
        size_t placed = PlaceRound(all).size();
        fewest = std::min(fewest, placed);
        most = std::max(most, placed);
        double base = Baseline(lua, stream, count);
        double ours = ThroughManager(engine, net, stream, count);
        if (std::getenv("GH_BENCH_VERBOSE"))
            std::printf("  round %d, %zu processors: manager %.2f M msg/s, baseline %.2f M msg/s\n",
                        round, placed, ours / 1e6, base / 1e6);
        bestBase = std::max(bestBase, base);
        best = std::max(best, ours);
    }
    bench::RunProcessOn(all);
    if (std::getenv("GH_BENCH_ANY_CPU"))
        std::printf("%zu-byte bodies: threads placed by the system\n", bodySize);
    else
        std::printf("%zu-byte bodies: each round on %zu to %zu of %zu processors sharing a cache\n",
                    bodySize, fewest, most, all.size());
    bench::ReportGoal(std::to_string(bodySize) +
                          "-byte bodies into network.onmessage vs Asio read + call (rate)",
                      bench::Figure(best, "msg/s"), bench::Figure(bestBase, "msg/s"),
                      best / bestBase, bench::Wants::AtLeast, goal);
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    fs::path data = fs::temp_directory_path() / ("gh-bench-net-" + std::to_string(::getpid()));
    app::HostSession::Options options;
    options.package = fs::path(GH_SOURCE_DIR) / "tests/fixtures/package";
    options.data = data;
    int status = 0;
    try {
        app::HostSession session(options);
        session.Boot();
        engine::Engine& engine = session.GetEngine();
        engine.Step(1.0f / 60);
        engine.Step(1.0f / 60);
        auto* net = host::AppFacade::Instance()->GetManager<host::NetGameMgr>();
        auto* lua = host::AppFacade::Instance()->GetManager<host::LuaGameMgr>()->GetState();
        net->Initialize();
        lua->DoString(R"(
            network = {}
            local n, bytes = 0, 0
            function network.onmessage(b) n = n + 1; bytes = bytes + #b end
            function received() return n end
            function reset() n, bytes = 0, 0 end
        )",
                      "bench.lua");
        Compare(engine, *net, *lua, 16, 1000000, 0.9);
        Compare(engine, *net, *lua, 1024, 200000, 0.8);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "network benchmark failed: %s\n", e.what());
        status = 1;
    }
    fs::remove_all(data);
    return status;
}
