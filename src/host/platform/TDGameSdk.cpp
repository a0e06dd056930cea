#include "host/platform/TDGameSdk.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Text.h"
#include "engine/io/Device.h"
#include "host/core/BuildSettings.h"
#include "host/util/Util.h"

namespace host {

GH_TYPE(TDGameSdk, "TDGameSdk") {
    t.Static().Creatable();
    t.StaticMethod("Init", &TDGameSdk::Init);
    t.StaticMethod("SetAccount", &TDGameSdk::SetAccount);
    t.StaticMethod("SetGameServer", &TDGameSdk::SetGameServer);
    t.StaticMethod("SetAccountName", &TDGameSdk::SetAccountName);
    t.StaticMethod("SetAge", &TDGameSdk::SetAge);
    t.StaticMethod("SetGender", &TDGameSdk::SetGender);
    t.StaticMethod("SetLevel", &TDGameSdk::SetLevel);
    t.StaticMethod("ChargeRequest", &TDGameSdk::ChargeRequest);
    t.StaticMethod("ChargeSuccess", &TDGameSdk::ChargeSuccess);
    t.StaticMethod("GetReward", &TDGameSdk::GetReward);
    t.StaticMethod("ItemPurchase", &TDGameSdk::ItemPurchase);
    t.StaticMethod("ItemUse", &TDGameSdk::ItemUse);
    t.StaticMethod("MissionBegin", &TDGameSdk::MissionBegin);
    t.StaticMethod("MissionCompleted", &TDGameSdk::MissionCompleted);
    t.StaticMethod("MissionFailed", &TDGameSdk::MissionFailed);
    t.StaticMethod("CustomEvent", static_cast<void (*)(const std::string&, const std::string&)>(
                                      &TDGameSdk::CustomEvent));
    t.StaticMethod("CustomEvent",
                   static_cast<void (*)(const std::string&)>(&TDGameSdk::CustomEvent));
}

std::optional<std::string> TDGameSdk::account;

namespace {

using Json = nlohmann::ordered_json;

struct State {
    std::shared_ptr<AnalyticsClient> client;
    bool started = false;
    std::string channel;
};
State& S() {
    static State s;
    return s;
}

using engine::Split;

std::optional<int32_t> DecimalInt(const std::string& text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+') return std::nullopt;
    int32_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::optional<double> DecimalNumber(const std::string& text) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

void Record(const std::string& name, Json data) {
    AnalyticsClient* client = S().client.get();
    if (!client) return;
    if (TDGameSdk::account) {
        Json withAccount = {{"account", *TDGameSdk::account}};
        withAccount.update(data);
        data = std::move(withAccount);
    }
    client->Record(name, data);
}

void RecordAccount(const char* field, Json value) {
    if (!TDGameSdk::account) return;
    Record("account", {{field, std::move(value)}});
}

}  // namespace

void TDGameSdk::Init(const std::string& id, const std::string& channel) {
    // The application key is a build secret: it is held, never logged or stored.
    if (id.empty()) Util::LogWarning("analytics started without an application key");
    State& s = S();
    s.started = true;
    s.channel = channel;
    s.client.reset();
    account.reset();
    const BuildSettings* settings = BuildSettings::Current();
    AnalyticsClient::Options options;
    options.store =
        std::filesystem::path(engine::Device::PersistentDataPath()) / AnalyticsStore::kFileName;
    options.endpoint = settings && settings->AnalyticsURL ? *settings->AnalyticsURL : "";
    options.appKey = id;
    options.channel = channel;
    try {
        SetClient(std::make_shared<AnalyticsClient>(options));
    } catch (const std::exception& e) {
        Util::LogError(std::string("analytics: ") + e.what());
        return;
    }
    Record("session", {{"channel", channel}});
}

bool TDGameSdk::IsStarted() {
    return S().started;
}
const std::string& TDGameSdk::Channel() {
    return S().channel;
}

AnalyticsClient* TDGameSdk::Client() {
    return S().client.get();
}

void TDGameSdk::SetClient(std::shared_ptr<AnalyticsClient> client) {
    S().client = std::move(client);
    if (S().client)
        if (engine::Engine* engine = engine::Engine::Current()) S().client->StartUploads(*engine);
}

void TDGameSdk::SetAccount(const std::string& playerid) {
    account = playerid;
    Record("account", Json::object());
}

void TDGameSdk::SetGameServer(const std::string& servername) {
    RecordAccount("gameServer", servername);
}
void TDGameSdk::SetAccountName(const std::string& playername) {
    RecordAccount("name", playername);
}
void TDGameSdk::SetAge(int32_t age) {
    RecordAccount("age", age);
}
void TDGameSdk::SetGender(int32_t gender) {
    RecordAccount("gender", gender);
}
void TDGameSdk::SetLevel(int32_t level) {
    RecordAccount("level", level);
}

void TDGameSdk::ChargeRequest(const std::string& param) {
    std::vector<std::string> f = Split(param, '|');
    std::optional<double> paid = f.size() >= 6 ? DecimalNumber(f[2]) : std::nullopt;
    std::optional<double> bought = f.size() >= 6 ? DecimalNumber(f[4]) : std::nullopt;
    if (!paid || !bought) {
        Util::LogWarning("TDGameSdk.ChargeRequest: \"" + param +
                         "\" is not order|product|amount|currency|virtual amount|payment");
        return;
    }
    Record("charge.request", {{"orderId", f[0]},
                              {"iapId", f[1]},
                              {"currencyAmount", *paid},
                              {"currencyType", f[3]},
                              {"virtualCurrencyAmount", *bought},
                              {"paymentType", f[5]}});
}

void TDGameSdk::ChargeSuccess(const std::string& orderid) {
    Record("charge.success", {{"orderId", orderid}});
}
void TDGameSdk::GetReward(double num, const std::string& reason) {
    Record("reward", {{"amount", num}, {"reason", reason}});
}
void TDGameSdk::ItemPurchase(const std::string& name, int32_t number, double diamond) {
    Record("item.purchase", {{"item", name}, {"number", number}, {"price", diamond}});
}
void TDGameSdk::ItemUse(const std::string& name, int32_t number) {
    Record("item.use", {{"item", name}, {"number", number}});
}
void TDGameSdk::MissionBegin(const std::string& missionId) {
    Record("mission.begin", {{"mission", missionId}});
}
void TDGameSdk::MissionCompleted(const std::string& missionId) {
    Record("mission.completed", {{"mission", missionId}});
}
void TDGameSdk::MissionFailed(const std::string& missionId, const std::string& failedCause) {
    Record("mission.failed", {{"mission", missionId}, {"cause", failedCause}});
}

void TDGameSdk::CustomEvent(const std::string& eventid, const std::string& content) {
    Record("custom", {{"event", eventid}, {"parameters", ParseParameters(content)}});
}
void TDGameSdk::CustomEvent(const std::string& eventid) {
    Record("custom", {{"event", eventid}, {"parameters", Json::object()}});
}

Json TDGameSdk::ParseParameters(const std::string& content) {
    Json parameters = Json::object();
    for (const std::string& entry : Split(content, '|')) {
        std::vector<std::string> parts = Split(entry, ',');
        if (parts.size() < 2) continue;
        if (std::optional<int32_t> number = DecimalInt(parts[1]))
            parameters[parts[0]] = *number;
        else
            parameters[parts[0]] = parts[1];
    }
    return parameters;
}

}  // namespace host
