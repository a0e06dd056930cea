#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class SystemLanguage {
    Unknown,
    Chinese,
    ChineseSimplified,
    ChineseTraditional,
    English,
    Japanese,
    Korean,
    German,
    French,
    Spanish,
    Italian,
    Portuguese,
    Russian,
    Thai,
    Vietnamese,
    Indonesian,
    Arabic,
    Dutch,
    Polish,
    Turkish
};
const char* SystemLanguageName(SystemLanguage language);
// Accepts the enumerator name ("ChineseSimplified") or a locale ("zh_CN.UTF-8", "en-US").
std::optional<SystemLanguage> ParseSystemLanguage(const std::string& text);

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2
};

struct NetworkInterfaceInfo {
    std::string name;
    std::string description;
    // Hardware address as upper-case hex pairs without separators; empty when none.
    std::string hardwareAddress;
    std::vector<std::string> addresses;
    bool up = false;
    bool loopback = false;
};

// What the host may ask of the device. Each value comes from the real machine unless the
// command line overrides it.
class Device {
public:
    struct Overrides {
        std::optional<int> screenWidth;
        std::optional<int> screenHeight;
        std::optional<float> dpi;
        std::optional<SystemLanguage> language;
        std::optional<NetworkReachability> reachability;
        std::optional<std::string> deviceId;
        std::optional<std::string> dataPath;
        std::optional<std::string> identifier;
    };
    static void Configure(const Overrides& overrides);
    static const Overrides& CurrentOverrides();

    static int ScreenWidth();
    static int ScreenHeight();
    static float Dpi();
    static SystemLanguage Language();
    static NetworkReachability Reachability();
    static std::vector<NetworkInterfaceInfo> Interfaces();
    static std::string DeviceUniqueIdentifier();
    // The persistent data folder, created on first use.
    static std::string PersistentDataPath();
    // The application identifier of the installed package.
    static std::string Identifier();
};

}  // namespace engine
