#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "NetFixture.h"
#include "app/GameServer.h"

namespace {

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

int OpenDescriptors() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d)) ++n;
        ::closedir(d);
    }
    return n - 3;  // ".", ".." and the listing's own descriptor
}

// The development game server on its own thread, for as long as the test runs.
class InProcessServer {
public:
    InProcessServer() : server_(io_, "127.0.0.1", 0, [](const std::string&) {}) {
        thread_ = std::thread([this] { io_.run(); });
    }
    ~InProcessServer() {
        asio::post(io_, [this] { server_.Stop(); });
        io_.stop();
        thread_.join();
    }
    int Port() const { return server_.Port(); }

private:
    asio::io_context io_;
    app::GameServer server_;
    std::thread thread_;
};

class NetSoak : public nettest::NetFixture {};

// Ten minutes by default (SOAK_SECONDS overrides): connect, a burst of echoed messages of
// varied sizes checked byte for byte, then an end by either side, again and again.
TEST_F(NetSoak, DISABLED_TrafficWithReconnectsKeepsMemoryAndDescriptorsFlat) {
    const char* env = std::getenv("SOAK_SECONDS");
    double seconds = env ? std::atof(env) : 600;
    InProcessServer server;
    Lua(R"(
        soak = { sent = {}, got = 0, bad = 0 }
        function network.onmessage(b)
            soak.got = soak.got + 1
            if b ~= soak.sent[soak.got] then soak.bad = soak.bad + 1 end
        end
        function soak.burst(n, seed)
            soak.sent, soak.got, soak.bad = {}, 0, 0
            for i = 1, n do
                -- An empty last body would wait for a next byte that never comes.
                local len = (seed * i * 7919) % 3000
                if i == n and len == 0 then len = 1 end
                local s = string.rep(string.char(i % 256), len)
                soak.sent[i] = s
                local b = ByteBuffer.New()
                b:WriteBuffer(s)
                mgr:SendMessage(b)
            end
        end
        function soak.bye()
            local b = ByteBuffer.New()
            b:WriteString("bye")
            mgr:SendMessage(b)
        end
        function soak_got() return soak.got end
        function soak_bad() return soak.bad end
    )");
    auto cycle = [&](int i) {
        Clear();
        net_->Connect("127.0.0.1", server.Port());
        ASSERT_TRUE(StepUntilCount(1));
        ASSERT_EQ(Events(), "connected");
        host::Util::CallLuaFunction("soak.burst", 200, i + 1);
        ASSERT_TRUE(StepUntil([] { return host::Util::InvokeLuaFunction<int>("soak_got") >= 200; }))
            << "cycle " << i << ": " << host::Util::InvokeLuaFunction<int>("soak_got") << " echoes";
        ASSERT_EQ(host::Util::InvokeLuaFunction<int>("soak_bad"), 0) << "cycle " << i;
        if (i % 2)
            net_->Disconnect();
        else
            host::Util::CallLuaFunction("soak.bye");
        ASSERT_TRUE(StepUntil([&] {
            std::string last = Last();
            return last == "exception" || last == "disconnected";
        }));
    };
    for (int i = 0; i < 20 && !HasFatalFailure(); ++i)
        cycle(i);  // warm-up: allocator pools and caches settle
    long rssStart = ResidentKiB();
    int fdStart = OpenDescriptors();
    std::printf("soak start: resident %ld KiB, %d open descriptors\n", rssStart, fdStart);
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int cycles = 0;
    while (std::chrono::steady_clock::now() < end && !HasFatalFailure()) cycle(cycles++);
    long rssEnd = ResidentKiB();
    int fdEnd = OpenDescriptors();
    std::printf("soak end after %d cycles (%d messages): resident %ld KiB, %d open descriptors\n",
                cycles, cycles * 200, rssEnd, fdEnd);
    EXPECT_EQ(fdEnd, fdStart);
    EXPECT_LT(rssEnd - rssStart, 16 * 1024) << "resident memory grew";
}

}  // namespace
