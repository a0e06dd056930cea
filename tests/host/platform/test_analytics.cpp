#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host/platform/AnalyticsClient.h"
#include "host/platform/CloudService.h"
#include "host/platform/PlatformTestSupport.h"
#include "host/platform/TDGameSdk.h"
#include "support/LogCapture.h"
#include "support/RunCommand.h"

namespace {

namespace fs = std::filesystem;
using host::AnalyticsClient;
using host::AnalyticsStore;
using host::TDGameSdk;
using Json = nlohmann::ordered_json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The analytics service: takes form batches at /events, refusing the first `failures` of them
// with 503, and keeps every event it accepted.
class EventService {
public:
    std::atomic<int> failures{0};

    EventService() {
        server_.Post("/events", [this](const httplib::Request& req, httplib::Response& res) {
            ++attempts;
            if (failures > 0) {
                --failures;
                res.status = 503;
                return;
            }
            std::lock_guard lock(mutex_);
            for (const auto& [name, value] : platformtest::FormFields(req.body)) {
                fields[name] = value;
                if (name == "events")
                    for (const Json& e : Json::parse(value)) events.push_back(e);
            }
            res.set_content("ok", "text/plain");
        });
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~EventService() {
        server_.stop();
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/events"; }
    size_t Count() {
        std::lock_guard lock(mutex_);
        return events.size();
    }
    std::vector<Json> Events() {
        std::lock_guard lock(mutex_);
        return events;
    }
    std::map<std::string, std::string> Fields() {
        std::lock_guard lock(mutex_);
        return fields;
    }

    std::atomic<int> attempts{0};

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::vector<Json> events;
    std::map<std::string, std::string> fields;
};

std::vector<std::string> Names(const std::vector<AnalyticsStore::Event>& events) {
    std::vector<std::string> names;
    for (const auto& e : events) names.push_back(e.name);
    return names;
}

class Analytics : public ::testing::Test {
protected:
    void TearDown() override { TDGameSdk::SetClient(nullptr); }

    AnalyticsClient::Options Options(const std::string& endpoint = "") {
        AnalyticsClient::Options o;
        o.store = host.data / AnalyticsStore::kFileName;
        o.endpoint = endpoint;
        o.appKey = "0123456789ABCDEF0123456789ABCDEF";
        o.channel = "dro_and";
        o.firstRetrySeconds = 0.02;
        o.maxRetrySeconds = 0.08;
        return o;
    }
    std::vector<AnalyticsStore::Event> Stored() {
        return TDGameSdk::Client()->Store().Oldest(1000);
    }
    Json StoredData(size_t i) { return Json::parse(Stored().at(i).data); }

    platformtest::Host host;
};

TEST(CustomEventParameters, ParsesNamesAndValues) {
    struct Case {
        const char* content;
        Json expected;
    };
    const Case cases[] = {
        {"gold,100|source,shop|broken", {{"gold", 100}, {"source", "shop"}}},
        {"", Json::object()},
        {"rate,3.5|big,99999999999", {{"rate", "3.5"}, {"big", "99999999999"}}},
        {"min,-2147483648|over,2147483648", {{"min", -2147483648LL}, {"over", "2147483648"}}},
        {"plus,+7|spaced, 7|hex,0x10", {{"plus", 7}, {"spaced", " 7"}, {"hex", "0x10"}}},
        {"extra,1,2,3|empty,", {{"extra", 1}, {"empty", ""}}},
        {"same,1|same,two", {{"same", "two"}}},
        {"|||", Json::object()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDGameSdk::ParseParameters(c.content), c.expected) << c.content;
}

TEST_F(Analytics, RecordsWhatTheScriptsReport) {
    TDGameSdk::SetClient(std::make_shared<AnalyticsClient>(Options()));
    TDGameSdk::SetLevel(3);  // no account yet
    TDGameSdk::SetAccount("p-1");
    TDGameSdk::SetLevel(4);
    TDGameSdk::ChargeRequest("O-1|gems_60|6.99|USD|60|card");
    TDGameSdk::ChargeRequest("O-2|gems_60|6.99|USD|60");  // five fields
    TDGameSdk::ChargeRequest("O-3|gems_60|lots|USD|60|card");
    TDGameSdk::CustomEvent("open_shop");
    TDGameSdk::CustomEvent("gift", "gold,100|source,shop");
    TDGameSdk::MissionFailed("m1", "boss");

    EXPECT_THAT(Names(Stored()), ElementsAre("account", "account", "charge.request", "custom",
                                             "custom", "mission.failed"));
    EXPECT_EQ(StoredData(1), (Json{{"account", "p-1"}, {"level", 4}}));
    EXPECT_EQ(StoredData(2), (Json{{"account", "p-1"},
                                   {"orderId", "O-1"},
                                   {"iapId", "gems_60"},
                                   {"currencyAmount", 6.99},
                                   {"currencyType", "USD"},
                                   {"virtualCurrencyAmount", 60.0},
                                   {"paymentType", "card"}}));
    EXPECT_EQ(StoredData(3)["parameters"], Json::object());
    EXPECT_EQ(StoredData(4)["parameters"], (Json{{"gold", 100}, {"source", "shop"}}));
}

TEST_F(Analytics, ScriptsReachTheFacade) {
    TDGameSdk::SetClient(std::make_shared<AnalyticsClient>(Options()));
    host::Util::LuaState()->DoString(R"(
        TDGameSdk.SetAccount("p-9")
        TDGameSdk.ItemPurchase("sword", 2, 15.5)
        TDGameSdk.CustomEvent("tap")
        TDGameSdk.CustomEvent("tap", "n,1")
    )",
                                     "t.lua");
    EXPECT_THAT(Names(Stored()), ElementsAre("account", "item.purchase", "custom", "custom"));
    EXPECT_EQ(StoredData(1),
              (Json{{"account", "p-9"}, {"item", "sword"}, {"number", 2}, {"price", 15.5}}));
}

TEST_F(Analytics, AKilledProcessLosesNoEventAndEachIsDeliveredOnce) {
    constexpr int kEvents = 25;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Nothing here may return to the test runner: the child ends by being killed.
        AnalyticsClient client(Options());
        for (int i = 0; i < kEvents; ++i) client.Record("custom", {{"n", i}});
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    EventService service;
    auto options = Options(service.Url());
    options.batchSize = 10;
    TDGameSdk::SetClient(std::make_shared<AnalyticsClient>(options));
    EXPECT_EQ(TDGameSdk::Client()->Store().Count(), kEvents);
    ASSERT_TRUE(host.StepUntil([&] { return TDGameSdk::Client()->Store().Count() == 0; }));
    for (int i = 0; i < 30; ++i) host.engine.Step(1.0f / 30);

    std::vector<Json> got = service.Events();
    ASSERT_EQ(got.size(), size_t(kEvents));
    std::set<std::string> ids;
    for (int i = 0; i < kEvents; ++i) {
        EXPECT_EQ(got[i]["data"]["n"], i);
        ids.insert(got[i]["id"].get<std::string>());
    }
    EXPECT_EQ(ids.size(), size_t(kEvents));
    EXPECT_EQ(service.attempts, 3);
    EXPECT_EQ(service.Fields()["channel"], "dro_and");
    EXPECT_EQ(service.Fields()["key"], options.appKey);
}

TEST_F(Analytics, FailedUploadsAreRetriedUntilTaken) {
    EventService service;
    service.failures = 3;
    testsupport::LogCapture log;
    TDGameSdk::SetClient(std::make_shared<AnalyticsClient>(Options(service.Url())));
    TDGameSdk::MissionBegin("m1");
    TDGameSdk::MissionCompleted("m1");
    ASSERT_TRUE(host.StepUntil([&] { return TDGameSdk::Client()->Store().Count() == 0; }));
    EXPECT_EQ(service.Count(), 2u);
    EXPECT_EQ(service.attempts, 4);
    EXPECT_EQ(log.Texts(engine::LogLevel::Warning).size(), 3u);

    // An idle uploader wakes for a new event.
    TDGameSdk::ItemUse("potion", 1);
    ASSERT_TRUE(host.StepUntil([&] { return service.Count() == 3; }));
    EXPECT_EQ(service.Events()[2]["name"], "item.use");
}

TEST_F(Analytics, AStoreThatIsNoDatabaseIsReportedAndLeftAlone) {
    fs::path file = host.data / AnalyticsStore::kFileName;
    std::ofstream(file, std::ios::binary) << std::string(4096, 'x');
    try {
        AnalyticsStore store(file);
        ADD_FAILURE() << "opened";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr(file.string()));
    }
    EXPECT_EQ(fs::file_size(file), 4096u);
}

TEST_F(Analytics, DumpListsStoredEvents) {
    {
        AnalyticsClient client(Options());
        client.Record("mission.begin", {{"mission", "m1"}});
        client.Record("custom", {{"event", "tap"}});
    }
    int status = 0;
    std::string out = testsupport::RunCommand(
        std::string(GH_GAMEHOST_EXE) + " analytics --dump --data " + host.data.string(), &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_THAT(out, HasSubstr("\tmission.begin\t{\"mission\":\"m1\"}\n"));
    EXPECT_THAT(out, HasSubstr("\tcustom\t{\"event\":\"tap\"}\n"));

    out = testsupport::RunCommand(
        std::string(GH_GAMEHOST_EXE) + " analytics --dump --data " + (host.data / "none").string(),
        &status);
    EXPECT_EQ(status, 1);
    EXPECT_THAT(out, HasSubstr("no analytics store at"));
}

}  // namespace
