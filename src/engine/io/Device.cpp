#include "engine/io/Device.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <openssl/evp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <utility>

#include "engine/core/Text.h"
#include "engine/io/FileUtil.h"

namespace engine {

namespace {

constexpr int kHeadlessWidth = 720;
constexpr int kHeadlessHeight = 1280;
constexpr float kDefaultDpi = 160.0f;
constexpr const char* kDefaultIdentifier = "com.kelv.db";

Device::Overrides& Current() {
    static Device::Overrides overrides;
    return overrides;
}

struct LanguageName {
    SystemLanguage language;
    const char* name;
    const char* code;  // ISO 639-1, or null when the language has no code of its own
};

constexpr std::array<LanguageName, 20> kLanguages{{
    {SystemLanguage::Unknown, "Unknown", nullptr},
    {SystemLanguage::Chinese, "Chinese", "zh"},
    {SystemLanguage::ChineseSimplified, "ChineseSimplified", nullptr},
    {SystemLanguage::ChineseTraditional, "ChineseTraditional", nullptr},
    {SystemLanguage::English, "English", "en"},
    {SystemLanguage::Japanese, "Japanese", "ja"},
    {SystemLanguage::Korean, "Korean", "ko"},
    {SystemLanguage::German, "German", "de"},
    {SystemLanguage::French, "French", "fr"},
    {SystemLanguage::Spanish, "Spanish", "es"},
    {SystemLanguage::Italian, "Italian", "it"},
    {SystemLanguage::Portuguese, "Portuguese", "pt"},
    {SystemLanguage::Russian, "Russian", "ru"},
    {SystemLanguage::Thai, "Thai", "th"},
    {SystemLanguage::Vietnamese, "Vietnamese", "vi"},
    {SystemLanguage::Indonesian, "Indonesian", "id"},
    {SystemLanguage::Arabic, "Arabic", "ar"},
    {SystemLanguage::Dutch, "Dutch", "nl"},
    {SystemLanguage::Polish, "Polish", "pl"},
    {SystemLanguage::Turkish, "Turkish", "tr"},
}};

// Chinese is split by script; a locale names either the script ("zh_Hant") or a region whose
// script is known ("zh_TW"). `subtags` is what follows "zh", lower case, split at '_' or '-'.
SystemLanguage ChineseVariant(const std::vector<std::string>& subtags) {
    auto names = [&](std::initializer_list<std::string_view> tags) {
        return std::any_of(subtags.begin(), subtags.end(), [&](const std::string& subtag) {
            return std::find(tags.begin(), tags.end(), subtag) != tags.end();
        });
    };
    if (names({"hant", "tw", "hk", "mo"})) return SystemLanguage::ChineseTraditional;
    if (names({"hans", "cn", "sg", "my"})) return SystemLanguage::ChineseSimplified;
    return SystemLanguage::Chinese;
}

std::vector<std::string> Subtags(const std::string& text) {
    std::vector<std::string> subtags;
    size_t start = 0;
    for (;;) {
        size_t end = text.find_first_of("_-", start);
        subtags.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return subtags;
        start = end + 1;
    }
}

std::optional<SystemLanguage> ParseLocale(std::string locale) {
    // "ll_CC.codeset@modifier": the codeset and modifier say nothing about the language.
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale == "C" || locale == "POSIX") return SystemLanguage::English;
    std::vector<std::string> subtags = Subtags(Lower(locale));
    const std::string& code = subtags.front();
    if (code == "zh") return ChineseVariant(subtags);
    // "in" is the withdrawn ISO code for Indonesian, which some phones still report.
    if (code == "in") return SystemLanguage::Indonesian;
    for (const auto& entry : kLanguages)
        if (entry.code && code == entry.code) return entry.language;
    return std::nullopt;
}

std::string Hex(const unsigned char* bytes, size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (size_t i = 0; i < size; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 0xF];
    }
    return hex;
}

std::string HardwareAddress(const sockaddr_ll& link) {
    size_t size = std::min<size_t>(link.sll_halen, sizeof link.sll_addr);
    // The kernel reports a run of zeros for devices without one, such as the loopback.
    bool allZero = std::all_of(link.sll_addr, link.sll_addr + size, [](auto b) { return b == 0; });
    return allZero ? std::string() : Hex(link.sll_addr, size);
}

std::string Address(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = {};
    const void* raw =
        address->sa_family == AF_INET
            ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(address)->sin_addr)
            : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
    return inet_ntop(address->sa_family, raw, text, sizeof text) ? text : "";
}

// fe80:: addresses appear on any interface with a cable in, network or not.
bool IsRoutable(const sockaddr* address) {
    if (address->sa_family == AF_INET) return true;
    if (address->sa_family != AF_INET6) return false;
    return !IN6_IS_ADDR_LINKLOCAL(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
}

template <typename Visit>
void ForEachIfaddr(Visit visit) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return;
    std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(list, freeifaddrs);
    for (ifaddrs* it = list; it; it = it->ifa_next)
        if (it->ifa_name) visit(*it);
}

std::string FirstLine(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    return line;
}

std::string Sha1Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha1(), nullptr);
    return Lower(Hex(digest, size));
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return ".";
}

}  // namespace

const char* SystemLanguageName(SystemLanguage language) {
    for (const auto& entry : kLanguages)
        if (entry.language == language) return entry.name;
    return "Unknown";
}

std::optional<SystemLanguage> ParseSystemLanguage(const std::string& text) {
    std::string lower = Lower(text);
    for (const auto& entry : kLanguages)
        if (lower == Lower(entry.name)) return entry.language;
    return ParseLocale(text);
}

void Device::Configure(const Overrides& overrides) {
    Current() = overrides;
}

const Device::Overrides& Device::CurrentOverrides() {
    return Current();
}

int Device::ScreenWidth() {
    return Current().screenWidth.value_or(kHeadlessWidth);
}

int Device::ScreenHeight() {
    return Current().screenHeight.value_or(kHeadlessHeight);
}

float Device::Dpi() {
    return Current().dpi.value_or(kDefaultDpi);
}

SystemLanguage Device::Language() {
    if (Current().language) return *Current().language;
    // The order in which the C library itself picks the language of messages.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return ParseLocale(value).value_or(SystemLanguage::Unknown);
    }
    return SystemLanguage::English;
}

NetworkReachability Device::Reachability() {
    if (Current().reachability) return *Current().reachability;
    bool reachable = false;
    ForEachIfaddr([&](const ifaddrs& entry) {
        bool up = entry.ifa_flags & IFF_UP;
        bool loopback = entry.ifa_flags & IFF_LOOPBACK;
        if (up && !loopback && entry.ifa_addr && IsRoutable(entry.ifa_addr)) reachable = true;
    });
    return reachable ? NetworkReachability::ReachableViaLocalAreaNetwork
                     : NetworkReachability::NotReachable;
}

std::vector<NetworkInterfaceInfo> Device::Interfaces() {
    std::vector<NetworkInterfaceInfo> interfaces;
    ForEachIfaddr([&](const ifaddrs& entry) {
        auto it = std::find_if(interfaces.begin(), interfaces.end(),
                               [&](const auto& info) { return info.name == entry.ifa_name; });
        if (it == interfaces.end()) {
            it = interfaces.emplace(interfaces.end());
            it->name = it->description = entry.ifa_name;
            it->up = entry.ifa_flags & IFF_UP;
            it->loopback = entry.ifa_flags & IFF_LOOPBACK;
        }
        const sockaddr* address = entry.ifa_addr;
        if (!address) return;
        if (address->sa_family == AF_PACKET)
            it->hardwareAddress = HardwareAddress(*reinterpret_cast<const sockaddr_ll*>(address));
        else if (address->sa_family == AF_INET || address->sa_family == AF_INET6)
            it->addresses.push_back(Address(address));
    });
    return interfaces;
}

std::string Device::DeviceUniqueIdentifier() {
    if (Current().deviceId) return *Current().deviceId;
    // The machine id is hashed with our name rather than handed out as it is, as its manual
    // asks of applications; the digest is as stable as the id.
    for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::string id = FirstLine(file);
        if (!id.empty()) return Sha1Hex("gamehost:" + id);
    }
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return Sha1Hex(std::string("gamehost:") + host);
}

std::string Device::PersistentDataPath() {
    std::filesystem::path path;
    if (Current().dataPath) {
        path = *Current().dataPath;
    } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        // A relative XDG_DATA_HOME is invalid and is to be ignored.
        path = std::filesystem::path(xdg) / "gamehost";
    } else {
        path = std::filesystem::path(HomeFolder()) / ".local" / "share" / "gamehost";
    }
    file::CreateDirectories(path);
    return path.string();
}

std::string Device::Identifier() {
    return Current().identifier.value_or(kDefaultIdentifier);
}

}  // namespace engine
