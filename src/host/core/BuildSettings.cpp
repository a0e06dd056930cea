#include "host/core/BuildSettings.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/io/Package.h"
#include "host/core/GameConst.h"

namespace host {

namespace {

using nlohmann::json;

bool IsLowerAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
bool IsUpperHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}
bool IsLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}
bool IsPrintableAscii(char c) {
    return c >= 0x20 && c <= 0x7e;
}
bool IsHex(char c) {
    return IsUpperHex(c) || (c >= 'a' && c <= 'f');
}

int HexValue(char c) {
    if (c <= '9') return c - '0';
    return (c | 0x20) - 'a' + 10;
}

class Reader {
public:
    Reader(const json& root, const std::string& label) : root_(root), label_(label) {}

    [[noreturn]] void Fail(const std::string& message) const {
        throw std::runtime_error(label_ + ": " + message);
    }

    std::optional<std::string> Optional(const char* key) const {
        auto it = root_.find(key);
        if (it == root_.end()) return std::nullopt;
        if (!it->is_string()) Fail(std::string("key \"") + key + "\" must be a string");
        return it->get<std::string>();
    }

    std::string Required(const char* key) const {
        std::optional<std::string> value = Optional(key);
        if (!value) Fail(std::string("missing key \"") + key + "\"");
        return *value;
    }

    // Says only what is wrong with a secret, never what it holds.
    std::string Secret(const char* key, size_t length, bool (*allowed)(char),
                       const char* form) const {
        std::string value = Required(key);
        if (value.size() != length)
            Fail(std::string("key \"") + key + "\" must be " + form + " (it has " +
                 std::to_string(value.size()) + " characters)");
        if (!std::all_of(value.begin(), value.end(), allowed))
            Fail(std::string("key \"") + key + "\" must be " + form +
                 " (it has another character)");
        return value;
    }

    std::optional<std::string> OptionalSecret(const char* key, size_t length, bool (*allowed)(char),
                                              const char* form) const {
        if (!root_.contains(key)) return std::nullopt;
        return Secret(key, length, allowed, form);
    }

    std::optional<std::string> OptionalUrl(const char* key) const {
        std::optional<std::string> value = Optional(key);
        if (!value) return std::nullopt;
        bool web = value->rfind("http://", 0) == 0 || value->rfind("https://", 0) == 0;
        if (!web || value->size() <= value->find("://") + 3 ||
            value->find_first_of(" \t\r\n") != std::string::npos)
            Fail(std::string("key \"") + key + "\" must be an http:// or https:// URL, not \"" +
                 *value + "\"");
        return value;
    }

    std::string BaseUrl(const char* key) const {
        std::string value = Required(key);
        size_t scheme = value.find("://");
        bool schemeOk = scheme != std::string::npos && scheme > 0 &&
                        std::all_of(value.begin(), value.begin() + ptrdiff_t(scheme), [](char c) {
                            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                   (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
                        });
        bool tailOk = schemeOk && value.size() > scheme + 3 && value.back() == '/' &&
                      value.find_first_of(" \t\r\n") == std::string::npos;
        if (!tailOk)
            Fail(std::string("key \"") + key +
                 "\" must be an absolute URL ending with \"/\", not \"" + value + "\"");
        return value;
    }

private:
    const json& root_;
    const std::string& label_;
};

std::optional<BuildSettings>& Applied() {
    static std::optional<BuildSettings> settings;
    return settings;
}

}  // namespace

BuildSettings BuildSettings::Parse(std::string_view text, const std::string& label) {
    json root;
    try {
        root = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        // The library's own message quotes the bytes it last read, which may be a secret.
        throw std::runtime_error(label + ": not valid JSON (at byte " + std::to_string(e.byte) +
                                 ")");
    }
    Reader reader(root, label);
    if (!root.is_object()) reader.Fail("must hold a JSON object");

    BuildSettings settings;
    settings.ConfigURI = reader.BaseUrl("ConfigURI");
    settings.PasswordKey =
        reader.Secret("PasswordKey", 23, IsLowerAlnum, "23 lower-case letters and digits");
    settings.AnalyticsKey =
        reader.Secret("AnalyticsKey", 32, IsUpperHex, "32 upper-case hexadecimal digits");
    std::string salt = reader.Secret("AesSalt", 16, IsHex, "16 hexadecimal digits");
    for (size_t i = 0; i < settings.AesSalt.size(); ++i)
        settings.AesSalt[i] = uint8_t(HexValue(salt[2 * i]) << 4 | HexValue(salt[2 * i + 1]));
    settings.CloudKey =
        reader.OptionalSecret("CloudKey", 16, IsPrintableAscii, "16 printable ASCII characters");
    settings.CloudSecret =
        reader.OptionalSecret("CloudSecret", 32, IsLowerHex, "32 lower-case hexadecimal digits");
    settings.AnalyticsURL = reader.OptionalUrl("AnalyticsURL");
    settings.UpdatePublicKey = reader.OptionalSecret("UpdatePublicKey", 64, IsLowerHex,
                                                     "64 lower-case hexadecimal digits");
    return settings;
}

BuildSettings BuildSettings::Load(const engine::Package& package) {
    return Parse(package.ReadText(kFileName), (package.Path() / kFileName).string());
}

void BuildSettings::Apply() const {
    Applied() = *this;
    GameConst::ApplyBuildSettings(ConfigURI, PasswordKey);
}

const BuildSettings* BuildSettings::Current() {
    const std::optional<BuildSettings>& settings = Applied();
    return settings ? &*settings : nullptr;
}

}  // namespace host
