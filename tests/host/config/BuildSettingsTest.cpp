#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/io/Package.h"
#include "host/core/BuildSettings.h"
#include "host/core/GameConst.h"

namespace host {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

const char kLabel[] = "pkg/build-settings.json";

json Valid() {
    return {{"ConfigURI", "http://127.0.0.1:8080/ti_dro_and/"},
            {"PasswordKey", "abcdefghijklmnopqrstu12"},
            {"AnalyticsKey", "0123456789ABCDEF0123456789ABCDEF"},
            {"AesSalt", "00112233445566fF"}};
}

TEST(BuildSettingsTest, ParsesValuesAndDecodesSalt) {
    json doc = Valid();
    doc["CloudKey"] = "Key of 16 chars!";
    doc["AnalyticsURL"] = "http://127.0.0.1:9/events";
    doc["Unknown"] = 5;
    BuildSettings s = BuildSettings::Parse(doc.dump(), kLabel);
    EXPECT_EQ(s.ConfigURI, "http://127.0.0.1:8080/ti_dro_and/");
    EXPECT_EQ(s.PasswordKey, "abcdefghijklmnopqrstu12");
    EXPECT_EQ(s.AnalyticsKey, "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(s.AesSalt, (std::array<uint8_t, 8>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0xFF}));
    EXPECT_EQ(s.CloudKey, "Key of 16 chars!");
    EXPECT_EQ(s.CloudSecret, std::nullopt);
    EXPECT_EQ(s.AnalyticsURL, "http://127.0.0.1:9/events");
    EXPECT_EQ(s.UpdatePublicKey, std::nullopt);
    doc["UpdatePublicKey"] = std::string(64, 'a');
    EXPECT_EQ(BuildSettings::Parse(doc.dump(), kLabel).UpdatePublicKey, std::string(64, 'a'));
}

TEST(BuildSettingsTest, ApplySetsInitialValuesThatResetKeeps) {
    BuildSettings::Parse(Valid().dump(), kLabel).Apply();
    EXPECT_EQ(GameConst::ConfigURI, "http://127.0.0.1:8080/ti_dro_and/");
    EXPECT_EQ(GameConst::PasswordKey(), "abcdefghijklmnopqrstu12");
    ASSERT_NE(BuildSettings::Current(), nullptr);
    EXPECT_EQ(BuildSettings::Current()->AnalyticsKey, "0123456789ABCDEF0123456789ABCDEF");

    GameConst::ConfigURI = "http://from.settings.file/";
    GameConst::ResetForTests();
    EXPECT_EQ(GameConst::ConfigURI, "http://127.0.0.1:8080/ti_dro_and/");
}

TEST(BuildSettingsTest, LoadsFromPackageRoot) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("gh-build-settings-" + std::to_string(getpid()));
    fs::create_directories(root / "assets");
    std::ofstream(root / "build-settings.json") << Valid().dump();
    EXPECT_EQ(BuildSettings::Load(*engine::Package::Open(root)).PasswordKey,
              "abcdefghijklmnopqrstu12");

    std::ofstream(root / "build-settings.json") << "{\"ConfigURI\": 1}";
    EXPECT_THAT([&] { BuildSettings::Load(*engine::Package::Open(root)); },
                ::testing::ThrowsMessage<std::runtime_error>(
                    HasSubstr((root / "build-settings.json").string())));
    fs::remove_all(root);
}

TEST(BuildSettingsTest, RejectsWrongFormsNamingFileAndKeyButNotTheSecret) {
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    auto with = [](const char* key, json value) {
        json doc = Valid();
        doc[key] = std::move(value);
        return doc.dump();
    };
    auto without = [](const char* key) {
        json doc = Valid();
        doc.erase(key);
        return doc.dump();
    };
    const Case cases[] = {
        {"not_json", "{\"PasswordKey\": secretsecret}", "not valid JSON (at byte"},
        {"array", "[1, 2]", "must hold a JSON object"},
        {"missing_uri", without("ConfigURI"), "missing key \"ConfigURI\""},
        {"missing_password", without("PasswordKey"), "missing key \"PasswordKey\""},
        {"missing_analytics", without("AnalyticsKey"), "missing key \"AnalyticsKey\""},
        {"missing_salt", without("AesSalt"), "missing key \"AesSalt\""},
        {"uri_not_string", with("ConfigURI", 3), "\"ConfigURI\" must be a string"},
        {"uri_no_slash", with("ConfigURI", "http://h/ti"), "\"ConfigURI\" must be an absolute"},
        {"uri_no_scheme", with("ConfigURI", "h/ti/"), "\"ConfigURI\" must be an absolute"},
        {"uri_bad_scheme", with("ConfigURI", "ht tp://h/"), "\"ConfigURI\" must be an absolute"},
        {"password_short", with("PasswordKey", "secretsecretsecretsec1"), "(it has 22"},
        {"password_upper", with("PasswordKey", "Secretsecretsecretsec12"), "\"PasswordKey\""},
        {"password_symbol", with("PasswordKey", "secret-secretsecretsec1"), "\"PasswordKey\""},
        {"analytics_lower", with("AnalyticsKey", "0123456789abcdef0123456789abcdef"),
         "\"AnalyticsKey\" must be 32 upper-case"},
        {"analytics_long", with("AnalyticsKey", "0123456789ABCDEF0123456789ABCDEF0"), "(it has 33"},
        {"salt_not_hex", with("AesSalt", "001122334455667g"), "\"AesSalt\" must be 16"},
        {"salt_long", with("AesSalt", "00112233445566778"), "(it has 17"},
        {"cloud_not_string", with("CloudSecret", json::array()), "\"CloudSecret\" must be a"},
        {"cloud_key_short", with("CloudKey", "fifteen chars.."), "\"CloudKey\" must be 16"},
        {"cloud_key_unprintable", with("CloudKey", "sixteen chars..\t"), "another character"},
        {"cloud_secret_upper", with("CloudSecret", "0123456789ABCDEF0123456789abcdef"),
         "\"CloudSecret\" must be 32 lower-case"},
        {"analytics_url_scheme", with("AnalyticsURL", "ftp://h/e"), "\"AnalyticsURL\" must be"},
        {"update_key_upper", with("UpdatePublicKey", std::string(64, 'A')),
         "\"UpdatePublicKey\" must be 64 lower-case"},
    };
    for (const Case& c : cases) {
        std::string message;
        try {
            BuildSettings::Parse(c.text, kLabel);
            ADD_FAILURE() << c.name << " accepted";
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        EXPECT_THAT(message, AllOf(StartsWith(std::string(kLabel) + ": "), HasSubstr(c.message),
                                   Not(HasSubstr("secret"))))
            << c.name;
    }
}

}  // namespace
}  // namespace host
