#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/TypeRegistry.h"
#include "host/platform/AnalyticsClient.h"

namespace host {

// Static front of the analytics client. The boot starts it once; afterwards the scripts
// report the player's account, top-ups, rewards, items, missions and custom events.
class TDGameSdk {
    GH_STATIC_TYPE_BODY(TDGameSdk)

public:
    // Opens the store under the data folder and, when the build settings name an endpoint,
    // starts uploading on the running engine. A second call starts afresh.
    static void Init(const std::string& id, const std::string& channel);
    static bool IsStarted();
    static const std::string& Channel();
    // The client in use, or null; tests and tools may install their own.
    static AnalyticsClient* Client();
    static void SetClient(std::shared_ptr<AnalyticsClient> client);

    // The account's setters do nothing until SetAccount.
    static void SetAccount(const std::string& playerid);
    static void SetGameServer(const std::string& servername);
    static void SetAccountName(const std::string& playername);
    static void SetAge(int32_t age);
    static void SetGender(int32_t gender);
    static void SetLevel(int32_t level);

    // Six fields separated by '|': order id, store product id, amount paid, currency type,
    // virtual currency bought, payment type. A text without them records nothing.
    static void ChargeRequest(const std::string& param);
    static void ChargeSuccess(const std::string& orderid);
    static void GetReward(double num, const std::string& reason);
    static void ItemPurchase(const std::string& name, int32_t number, double diamond);
    static void ItemUse(const std::string& name, int32_t number);
    static void MissionBegin(const std::string& missionId);
    static void MissionCompleted(const std::string& missionId);
    static void MissionFailed(const std::string& missionId, const std::string& failedCause);
    // `content` is "name,value|name,value…"; values that are 32-bit decimal integers are sent
    // as numbers, the rest as texts.
    static void CustomEvent(const std::string& eventid, const std::string& content);
    static void CustomEvent(const std::string& eventid);

    // The parameter map of a custom event. A name given twice keeps its last value.
    static nlohmann::ordered_json ParseParameters(const std::string& content);

    // The player id set by the last SetAccount.
    static std::optional<std::string> account;
};

}  // namespace host
