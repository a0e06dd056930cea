#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>

#include "NetFixture.h"
#include "support/LogCapture.h"

extern char** environ;

namespace {

// `gamehost gameserver` on a free loopback port, ended when the test is done (and by its own
// time limit should the test die first).
class ServerProcess {
public:
    ServerProcess() {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string exe = GH_GAMEHOST_EXE;
        const char* argv[] = {exe.c_str(), "gameserver", "--host", "127.0.0.1", "--port",
                              "0",         "--seconds",  "60",     nullptr};
        int rc = ::posix_spawn(&pid_, exe.c_str(), &actions, nullptr,
                               const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (rc != 0) throw std::runtime_error("cannot start " + exe);
        std::string line;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        size_t colon = line.rfind(':');
        if (line.rfind("gameserver listening on ", 0) != 0 || colon == std::string::npos)
            throw std::runtime_error("unexpected first line from the game server: " + line);
        port_ = std::stoi(line.substr(colon + 1));
    }
    ~ServerProcess() {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    int Port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class GameServerTest : public nettest::NetFixture {};

TEST_F(GameServerTest, AnswersItsCommandsAndEchoesEverythingElse) {
    ServerProcess server;
    net_->Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(StepUntilCount(1));
    Lua(R"(
        local function send(fill)
            local b = ByteBuffer.New()
            fill(b)
            mgr:SendMessage(b)
        end
        send(function(b) b:WriteString("hello") end)
        send(function(b) b:WriteString("ping") end)
        send(function(b) b:WriteInt(7); b:WriteFloat(1.5) end)
        send(function(b) end)
        send(function(b) b:WriteString("bye") end)
    )");
    ASSERT_TRUE(StepUntilCount(7)) << Events();
    EXPECT_EQ(Events(),
              "connected,message 11,message 6,message 8,message 0,message 5,disconnected");
    Lua(R"(
        local r = ByteBuffer.New(__body(1)); hello = r:ReadString()
        r = ByteBuffer.New(__body(2)); pong = r:ReadString()
        r = ByteBuffer.New(__body(3)); echoed = r:ReadInt() + r:ReadFloat()
    )");
    EXPECT_EQ(Global("hello"), "welcome 1");
    EXPECT_EQ(Global("pong"), "pong");
    EXPECT_EQ(Global("echoed"), "8.5");
}

TEST_F(GameServerTest, TheDemoModuleMakesItsRoundTrip) {
    ServerProcess server;
    testsupport::LogCapture log;
    std::string module =
        ReadFile(std::string(GH_SOURCE_DIR) + "/examples/demo/lua/demo/network.lua");
    ASSERT_FALSE(module.empty());
    Lua("package.preload['demo.network'] = function(...)\n" + module + "\nend");
    Lua("require('demo.network').run('127.0.0.1', " + std::to_string(server.Port()) +
        ", function() demo_done = true end)");
    ASSERT_TRUE(StepUntil([&] { return Global("demo_done") == "true"; }));
    std::string port = std::to_string(server.Port());
    for (const char* line : {"connecting to 127.0.0.1:", "connected to 127.0.0.1:"})
        EXPECT_TRUE(log.Has(std::string("network demo: ") + line + port)) << line;
    EXPECT_TRUE(log.Has("network demo: sent ping"));
    EXPECT_TRUE(log.Has("network demo: the server replied pong"));
    EXPECT_TRUE(log.Has("network demo: disconnected"));
}

}  // namespace
