#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "LoopbackPeer.h"
#include "app/HostSession.h"
#include "engine/core/Engine.h"
#include "host/core/AppFacade.h"
#include "host/core/GameConst.h"
#include "host/net/NetGameMgr.h"
#include "host/script/LuaGameMgr.h"
#include "host/util/Util.h"

namespace nettest {

// A booted host with its real script runtime and network manager. The scripts' network
// handlers note every event in order, so a test reads what a game script would have seen.
class NetFixture : public ::testing::Test {
protected:
    void SetUp() override { Boot({}); }
    void TearDown() override {
        session_.reset();
        engine::mvc::Facade::ResetInstance();
        host::GameConst::ResetForTests();
        std::filesystem::remove_all(data_);
    }

    void Boot(const engine::Device::Overrides& device) {
        engine::mvc::Facade::ResetInstance();
        host::GameConst::ResetForTests();
        data_ = std::filesystem::temp_directory_path() /
                ("gh-net-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(data_);
        app::HostSession::Options options;
        options.package = std::filesystem::path(GH_FIXTURES) / "package";
        options.data = data_;
        options.device = device;
        session_ = std::make_unique<app::HostSession>(options);
        session_->Boot();
        Step();
        Step();
        net_ = host::AppFacade::Instance()->GetManager<host::NetGameMgr>();
        ASSERT_NE(net_, nullptr);
        net_->Initialize();
        Lua(R"(
            network = {}
            local log, bodies = {}, {}
            local function note(s) log[#log + 1] = s end
            function network.onconnected() note("connected") end
            function network.onconnectfailed() note("connectfailed") end
            function network.ondisconnected() note("disconnected") end
            function network.onexception() note("exception") end
            function network.onmessage(b) note("message " .. #b); bodies[#bodies + 1] = b end
            function __events() return table.concat(log, ",") end
            function __count() return #log end
            function __body(i) return bodies[i] end
            function __clear() log, bodies = {}, {} end
            function __get(name) return tostring(_G[name]) end
            mgr = MgrUtil.GetNetGameMgr()
        )");
    }

    void Lua(const std::string& chunk) {
        host::AppFacade::Instance()->GetManager<host::LuaGameMgr>()->GetState()->DoString(
            chunk, "test.lua");
    }
    std::string Events() { return host::Util::InvokeLuaFunction<std::string>("__events"); }
    int Count() { return host::Util::InvokeLuaFunction<int>("__count"); }
    std::string Body(int i) { return host::Util::InvokeLuaFunction<std::string>("__body", i); }
    std::string Global(const std::string& name) {
        return host::Util::InvokeLuaFunction<std::string>("__get", name);
    }
    void Clear() { host::Util::CallLuaFunction("__clear"); }

    void Step() { session_->GetEngine().Step(1.0f / 30); }
    float GameTime() { return session_->GetEngine().time; }
    // Steps frames, a millisecond of real time apart, until `done` holds; at most 5 s.
    bool StepUntil(const std::function<bool()>& done, int realMs = 5000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
        while (std::chrono::steady_clock::now() < deadline) {
            Step();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    bool StepUntilCount(int n) {
        return StepUntil([&] { return Count() >= n; });
    }
    // The newest event the scripts saw.
    std::string Last() {
        std::string e = Events();
        return e.substr(e.rfind(',') == std::string::npos ? 0 : e.rfind(',') + 1);
    }
    // Connects the manager to the peer and waits for both ends.
    void ConnectTo(LoopbackPeer& peer) {
        int before = Count();
        net_->Connect("127.0.0.1", peer.Port());
        ASSERT_TRUE(peer.Accept());
        ASSERT_TRUE(StepUntilCount(before + 1));
        ASSERT_EQ(Last(), "connected");
    }

    std::filesystem::path data_;
    std::unique_ptr<app::HostSession> session_;
    host::NetGameMgr* net_ = nullptr;
};

}  // namespace nettest
