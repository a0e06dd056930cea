#pragma once

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/io/Device.h"
#include "engine/io/Package.h"
#include "engine/lua/LuaClient.h"
#include "host/core/GameConst.h"
#include "host/util/Util.h"

namespace platformtest {

namespace fs = std::filesystem;

// A script runtime without main.lua: the tests put their own "sdkmgr.message" in it.
class ScriptClient : public engine::lua::LuaClient {
protected:
    void LoadLuaFiles() override {}
};

using Message = std::pair<std::string, std::string>;

// An engine with a script runtime whose "sdkmgr.message" keeps every (key, payload) it gets,
// and a data folder of the test's own.
class Host {
public:
    Host() {
        data = fs::temp_directory_path() /
               ("gh-platform-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data);
        fs::create_directories(data);
        engine::Device::Overrides overrides;
        overrides.dataPath = data.string();
        engine::Device::Configure(overrides);
        // The streaming-assets folder is the package's.
        engine::Package::SetCurrent(engine::Package::Open(fs::path(GH_FIXTURES) / "package"));
        host::GameConst::ResetForTests();
        engine::Node::Create("scripts")->AddComponent<ScriptClient>();
        host::Util::LuaState()->DoString(R"(
            received = {}
            sdkmgr = {}
            function sdkmgr.message(key, payload)
                received[#received + 1] = { key, payload }
            end
            function received_count() return #received end
            function received_key(i) return received[i][1] end
            function received_payload(i) return received[i][2] end
        )",
                                         "sdkmgr.lua");
    }
    ~Host() {
        engine::Device::Configure({});
        engine::Package::SetCurrent(nullptr);
        std::error_code ec;
        fs::remove_all(data, ec);
    }

    std::vector<Message> Messages() const {
        using host::Util;
        std::vector<Message> out;
        int n = Util::InvokeLuaFunction<int>("received_count");
        for (int i = 1; i <= n; ++i)
            out.emplace_back(Util::InvokeLuaFunction<std::string>("received_key", i),
                             Util::InvokeLuaFunction<std::string>("received_payload", i));
        return out;
    }

    void ClearMessages() { host::Util::LuaState()->DoString("received = {}", "clear.lua"); }

    // Steps frames until `count` messages have arrived or five seconds have passed.
    std::vector<Message> WaitForMessages(size_t count) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (Messages().size() < count && std::chrono::steady_clock::now() < deadline) {
            engine.Step(1.0f / 30);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return Messages();
    }

    template <class Predicate>
    bool StepUntil(Predicate done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            engine.Step(1.0f / 30);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    fs::path data;
    engine::Engine engine;
};

}  // namespace platformtest
