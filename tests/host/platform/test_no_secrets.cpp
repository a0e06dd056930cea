#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "host/core/GameConst.h"
#include "host/platform/CloudService.h"
#include "host/platform/PlatformTestSupport.h"
#include "host/platform/TDGameSdk.h"
#include "host/platform/VANTOGAMESDK.h"
#include "host/util/Util.h"

namespace {

namespace fs = std::filesystem;
using host::Util;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Everything the host logs, debug lines included, kept in the log file as a device would.
class LogToFile {
public:
    LogToFile()
        : id_(engine::Log::AddThreadedListener([](engine::LogLevel level, const std::string& text) {
              Util::LogFile(std::string(engine::LogLevelName(level)) + " " + text);
          })) {}
    ~LogToFile() { engine::Log::RemoveListener(id_); }

private:
    int id_;
};

TEST(NoSecrets, RegistrationAndLoginLeaveNoPasswordOrSecretBehind) {
    platformtest::Host host;
    platformtest::CloudService service;
    platformtest::ApplyCloudSettings();
    host::GameConst::LogState = true;
    LogToFile logToFile;
    host::TDGameSdk::Init("0123456789ABCDEF0123456789ABCDEF", "dro_and");
    host::VANTOGAMESDK::GetInstance();

    const std::string password = "Pa55-w0rd-unique";
    Util::LuaState()->DoString(R"(
        local sdk = VANTOGAMESDK.GetInstance()
        local previous = sdkmgr.message
        function sdkmgr.message(key, payload)
            previous(key, payload)
            if key == "CLOUD_REG_SUCCEED" then
                sdk:CloudLogin(ticket, login, email, password, "gp")
            elseif key == "CLOUD_LOGIN_SUCCEED" then
                TDGameSdk.SetAccount(email)
                TDGameSdk.CustomEvent("login", "ok,1")
            end
        end
        function begin(registerUrl, ticketUrl, loginUrl, mail, pass)
            ticket, login, email, password = ticketUrl, loginUrl, mail, pass
            sdk:CloudRegister(registerUrl, email, password)
        end
    )",
                               "flow.lua");
    auto quoted = [](const std::string& s) { return "'" + s + "'"; };
    Util::LuaState()->DoString(
        "begin(" + quoted(service.Url("/register")) + ", " + quoted(service.Url("/ticket")) + ", " +
            quoted(service.Url("/login")) + ", 'player@mail.test', " + quoted(password) + ")",
        "begin.lua");
    std::vector<platformtest::Message> got = host.WaitForMessages(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].first, "CLOUD_REG_SUCCEED");
    EXPECT_EQ(got[1].first, "CLOUD_LOGIN_SUCCEED");
    EXPECT_NE(got[1].second.find(password), std::string::npos);  // the scripts do get it
    ASSERT_EQ(service.SeenAt("/login").size(), 1u);
    EXPECT_TRUE(service.SeenAt("/login")[0].signatureOk);
    host.engine.Step(1.0f / 30);

    std::string log = ReadAll(host.data / "log.txt");
    ASSERT_NE(log.find("Web Request Result: "), std::string::npos) << "the log was not kept";
    std::string store;
    for (const auto& entry : fs::directory_iterator(host.data))
        if (entry.path().filename().string().rfind(host::AnalyticsStore::kFileName, 0) == 0)
            store += ReadAll(entry.path());
    ASSERT_NE(store.find("player@mail.test"), std::string::npos) << "no events were stored";

    for (const std::string& secret :
         {password, Util::MD5(password), std::string(platformtest::kCloudSecret),
          std::string(platformtest::kCloudKey)}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " is in the log";
        EXPECT_EQ(store.find(secret), std::string::npos) << secret << " is in the store";
    }
    host::TDGameSdk::SetClient(nullptr);
}

}  // namespace
