/*
 * Checks what Device reports about the host, both with overrides in place and when it reads the
 * real machine. Overrides are shared static state, so the fixture clears them after each test, and
 * EnvGuard does the same for environment variables. Language names and locale strings are tested
 * apart from Device, through the parser itself. Tests that read the real machine assert just what
 * holds on different Linux hosts, such as formats and the loopback interface.
 */
#include "engine/io/Device.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>

#include "engine/io/IoTestFiles.h"

namespace {

using namespace engine;

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
public:
    void Set(const std::string& name, const std::optional<std::string>& value) {
        // Only the first Set of a name saves the old value. A later Set of the same name would
        // otherwise save the test's own value, and the destructor would put that back.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            // An unset variable is kept as nullopt, apart from one set to an empty string, so that
            // the destructor can unset it again. The text is copied because setenv may invalidate
            // the pointer from getenv.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    ~EnvGuard() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

bool IsHex(const std::string& text, std::string_view digits) {
    // The empty check is needed because find_first_not_of also returns npos for empty text. The
    // caller's digit set decides which letter case is accepted.
    return !text.empty() && text.find_first_not_of(digits) == std::string::npos;
}

class DeviceTest : public ::testing::Test {
protected:
    void TearDown() override { Device::Configure({}); }
};

TEST_F(DeviceTest, HeadlessDefaults) {
    EXPECT_EQ(Device::ScreenWidth(), 720);
    EXPECT_EQ(Device::ScreenHeight(), 1280);
    EXPECT_EQ(Device::Dpi(), 160.0f);
    EXPECT_EQ(Device::Identifier(), "com.kelv.db");
}

TEST_F(DeviceTest, OverridesReplaceWhatTheMachineSays) {
    iotest::TempDir dir;
    Device::Overrides overrides;
    overrides.screenWidth = 1080;
    overrides.screenHeight = 1920;
    overrides.dpi = 440.0f;
    overrides.language = SystemLanguage::Korean;
    overrides.reachability = NetworkReachability::ReachableViaCarrierDataNetwork;
    overrides.deviceId = "device-1";
    overrides.dataPath = (dir / "data/deep").string();
    overrides.identifier = "com.example.game";
    Device::Configure(overrides);

    EXPECT_EQ(Device::ScreenWidth(), 1080);
    EXPECT_EQ(Device::ScreenHeight(), 1920);
    EXPECT_EQ(Device::Dpi(), 440.0f);
    EXPECT_EQ(Device::Language(), SystemLanguage::Korean);
    EXPECT_EQ(Device::Reachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(Device::DeviceUniqueIdentifier(), "device-1");
    EXPECT_EQ(Device::Identifier(), "com.example.game");
    EXPECT_EQ(Device::PersistentDataPath(), (dir / "data/deep").string());
    // Neither data nor deep existed in the fresh temporary folder, so the parent has been created
    // as well.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "data/deep"));
    EXPECT_EQ(Device::CurrentOverrides().deviceId, "device-1");
}

TEST(SystemLanguage, ParsesNamesAndLocales) {
    struct Case {
        const char* text;
        // The value nullopt means the text was not recognised. That differs from
        // SystemLanguage::Unknown, which the text "Unknown" parses to.
        std::optional<SystemLanguage> language;
    };
    for (const Case& c : std::vector<Case>{
             {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
             {"zh_SG", SystemLanguage::ChineseSimplified},
             {"zh-Hans", SystemLanguage::ChineseSimplified},
             {"zh_TW.Big5", SystemLanguage::ChineseTraditional},
             {"zh-HK", SystemLanguage::ChineseTraditional},
             {"zh_Hant_MO", SystemLanguage::ChineseTraditional},
             {"zh", SystemLanguage::Chinese},
             {"en-US", SystemLanguage::English},
             {"en_GB.UTF-8", SystemLanguage::English},
             {"ja_JP.eucJP", SystemLanguage::Japanese},
             {"de_DE@euro", SystemLanguage::German},
             {"pt_BR", SystemLanguage::Portuguese},
             {"in_ID", SystemLanguage::Indonesian},
             {"C", SystemLanguage::English},
             {"POSIX", SystemLanguage::English},
             {"C.UTF-8", SystemLanguage::English},
             {"ChineseTraditional", SystemLanguage::ChineseTraditional},
             {"english", SystemLanguage::English},
             {"Unknown", SystemLanguage::Unknown},
             {"xx_YY", std::nullopt},
             {"Klingon", std::nullopt},
             {"", std::nullopt},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseSystemLanguage(c.text), c.language);
    }
}

TEST(SystemLanguage, EveryNameParsesBackToItsLanguage) {
    // Relies on the enumerators running from 0 without gaps up to Turkish; a language placed after
    // Turkish would not be covered until this bound is moved.
    for (int i = 0; i <= static_cast<int>(SystemLanguage::Turkish); ++i) {
        auto language = static_cast<SystemLanguage>(i);
        SCOPED_TRACE(SystemLanguageName(language));
        EXPECT_EQ(ParseSystemLanguage(SystemLanguageName(language)), language);
    }
}

TEST_F(DeviceTest, LanguageFollowsTheLocaleEnvironmentInItsOrder) {
    struct Case {
        std::optional<std::string> all, messages, lang;
        SystemLanguage expected;
    };
    for (const Case& c : std::vector<Case>{
             {std::nullopt, std::nullopt, "ja_JP.UTF-8", SystemLanguage::Japanese},
             {std::nullopt, "fr_FR.UTF-8", "ja_JP.UTF-8", SystemLanguage::French},
             {"zh_TW.UTF-8", "fr_FR.UTF-8", "ja_JP.UTF-8", SystemLanguage::ChineseTraditional},
             {"", "", "zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
             {std::nullopt, std::nullopt, "C", SystemLanguage::English},
             {std::nullopt, std::nullopt, std::nullopt, SystemLanguage::English},
             {std::nullopt, std::nullopt, "fi_FI.UTF-8", SystemLanguage::Unknown},
         }) {
        // Made anew in each pass, so every case starts from the real environment. All three
        // variables are set or unset each time, since an LC_ALL left over from the shell would
        // outrank the other two.
        EnvGuard env;
        env.Set("LC_ALL", c.all);
        env.Set("LC_MESSAGES", c.messages);
        env.Set("LANG", c.lang);
        SCOPED_TRACE(c.all.value_or("-") + " " + c.messages.value_or("-") + " " +
                     c.lang.value_or("-"));
        // Empty variables count as unset, so two empty ones let LANG decide. With nothing set the
        // answer is English, but a locale that is set and not recognised, like fi_FI, gives
        // Unknown.
        EXPECT_EQ(Device::Language(), c.expected);
    }
}

TEST_F(DeviceTest, InterfacesComeFromTheMachine) {
    auto interfaces = Device::Interfaces();
    auto lo = std::find_if(interfaces.begin(), interfaces.end(),
                           [](const auto& info) { return info.name == "lo"; });
    // The iterator is dereferenced right below, so a missing "lo" has to end the test here.
    ASSERT_NE(lo, interfaces.end());
    EXPECT_TRUE(lo->loopback);
    EXPECT_TRUE(lo->up);
    EXPECT_EQ(lo->description, "lo");
    EXPECT_EQ(lo->hardwareAddress, "");
    EXPECT_THAT(lo->addresses, ::testing::Contains("127.0.0.1"));

    bool someNonLoopbackUpWithAddress = false;
    for (const auto& info : interfaces) {
        SCOPED_TRACE(info.name);
        EXPECT_EQ(info.description, info.name);
        if (!info.hardwareAddress.empty()) {
            // Two uppercase digits stand for each byte, with no separators: a six-byte address
            // gives 12 characters. Interfaces without a hardware address, such as "lo", report an
            // empty string and are passed over.
            EXPECT_TRUE(IsHex(info.hardwareAddress, "0123456789ABCDEF") &&
                        info.hardwareAddress.size() % 2 == 0)
                << info.hardwareAddress;
        }
        if (info.up && !info.loopback && !info.addresses.empty())
            someNonLoopbackUpWithAddress = true;
    }
    // Checked in one direction: a reported local network needs an interface that is up, is not
    // loopback and has an address. A host without a network passes, and so does one whose
    // interface is up but gives no connection.
    if (Device::Reachability() == NetworkReachability::ReachableViaLocalAreaNetwork) {
        EXPECT_TRUE(someNonLoopbackUpWithAddress);
    }
}

TEST_F(DeviceTest, DeviceIdentifierIsAStableDigestThatHidesTheMachineId) {
    std::string id = Device::DeviceUniqueIdentifier();
    // Forty lowercase hex digits are 160 bits, a length that does not depend on the host.
    EXPECT_TRUE(IsHex(id, "0123456789abcdef") && id.size() == 40) << id;
    EXPECT_EQ(Device::DeviceUniqueIdentifier(), id);
    std::ifstream machine("/etc/machine-id");
    std::string raw;
    std::getline(machine, raw);
    // The text stays empty if the file is missing or blank. The check is skipped then, because
    // every string contains the empty one and the test would fail for no reason.
    if (!raw.empty()) {
        EXPECT_THAT(id, ::testing::Not(::testing::HasSubstr(raw)));
    }
}

TEST_F(DeviceTest, DataPathFollowsTheXdgDataHomeAndIsCreated) {
    iotest::TempDir dir;
    // Declared after the folder and so destroyed before it: the variables have their old values
    // back by the time the folder is deleted.
    EnvGuard env;
    env.Set("XDG_DATA_HOME", (dir / "xdg").string());
    EXPECT_EQ(Device::PersistentDataPath(), (dir / "xdg/gamehost").string());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "xdg/gamehost"));

    // Unset, or relative (which the standard says to ignore): the home folder's default.
    for (std::optional<std::string> xdg :
         {std::optional<std::string>(), std::optional<std::string>("rel")}) {
        env.Set("XDG_DATA_HOME", xdg);
        // HOME points into the temporary folder, so the default path is created there and the real
        // home is left alone. The second pass finds the folder already present and must accept it.
        env.Set("HOME", (dir / "home").string());
        EXPECT_EQ(Device::PersistentDataPath(), (dir / "home/.local/share/gamehost").string());
        EXPECT_TRUE(std::filesystem::is_directory(dir / "home/.local/share/gamehost"));
    }
}

}  // namespace
