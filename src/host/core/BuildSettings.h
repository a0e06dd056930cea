#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Package;
}

namespace host {

// The package's "build-settings.json", written by the pack step: the values that must not sit
// in source. Error messages name the file and the key but never echo a secret's value.
struct BuildSettings {
    static constexpr const char* kFileName = "build-settings.json";

    // The resource server's base URL: "scheme://...", ending with "/".
    std::string ConfigURI;
    // 23 lower-case letters and digits; handed to the scripts.
    std::string PasswordKey;
    // 32 upper-case hexadecimal digits; the analytics application key.
    std::string AnalyticsKey;
    // Written as 16 hexadecimal digits.
    std::array<uint8_t, 8> AesSalt{};
    // Optional in the file; absent stays absent. The cipher key of account requests is 16
    // printable ASCII characters, their signing secret 32 lower-case hexadecimal digits.
    std::optional<std::string> CloudKey;
    std::optional<std::string> CloudSecret;
    // Optional: where analytics events are uploaded; without it they are only stored.
    std::optional<std::string> AnalyticsURL;
    // Optional: the Ed25519 key (64 lower-case hexadecimal digits) whose signatures the remote
    // configuration and the version lists must carry; without it they are taken unsigned.
    std::optional<std::string> UpdatePublicKey;

    // Throws std::runtime_error starting with `label` for text that is not a JSON object, a
    // missing key or a value of the wrong form. Unknown keys are left for whoever adds them.
    static BuildSettings Parse(std::string_view json, const std::string& label);
    // Reads kFileName at the package root; a missing file throws as Package::ReadText does.
    static BuildSettings Load(const engine::Package& package);

    // Makes these the settings of the process: GameConst::ConfigURI and PasswordKey take their
    // values, and Current() returns a copy.
    void Apply() const;
    // The settings last applied; null before any.
    static const BuildSettings* Current();
};

}  // namespace host
