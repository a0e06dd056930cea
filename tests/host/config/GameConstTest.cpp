#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/io/Device.h"
#include "engine/io/Package.h"
#include "engine/io/Preferences.h"
#include "host/core/GameConfig.h"
#include "host/core/GameConst.h"

namespace host {
namespace {

class GameConstTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        GameConfig::Clear();
        GameConst::ResetForTests();
        engine::Preferences::DeleteAll();
    }
};

struct ApplyCase {
    const char* name;
    const char* config;
    int32_t gameChannel;
    bool logState;
    bool gameState;
    bool openAddAsset;
};

void PrintTo(const ApplyCase& c, std::ostream* os) {
    *os << c.name;
}

const ApplyCase kApplyCases[] = {
    {"empty_config_is_package_mode", "", 1, false, true, false},
    {"gamechannel_zero_becomes_one", "GAMECHANNEL@0\nGameVersion@1", 1, false, false, false},
    {"gamechannel_invalid_becomes_one", "GAMECHANNEL@x\nGameVersion@1", 1, false, false, false},
    {"gamechannel_kept", "GAMECHANNEL@3\nGameVersion@1", 3, false, false, false},
    {"gamechannel_negative_kept", "GAMECHANNEL@-2\nGameVersion@1", -2, false, false, false},
    {"logstate_one_on", "LogState@1\nGameVersion@1", 1, true, false, false},
    {"logstate_two_off", "LogState@2\nGameVersion@1", 1, false, false, false},
    {"gameversion_zero_package_mode", "GameVersion@0", 1, false, true, false},
    {"gameversion_invalid_package_mode", "GameVersion@yes", 1, false, true, false},
    {"addasset_one_on", "AddAsset@1\nGameVersion@1", 1, false, false, true},
    {"addasset_two_off", "AddAsset@2\nGameVersion@1", 1, false, false, false},
};

class ApplyConfigTest : public GameConstTest, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(ApplyConfigTest, SetsTheFourValues) {
    const ApplyCase& c = GetParam();
    // Start from the opposite of every expectation, so that a value left untouched shows.
    GameConst::GAMECHANNEL = c.gameChannel + 10;
    GameConst::LogState = !c.logState;
    GameConst::GameState = !c.gameState;
    GameConst::OpenAddAsset = !c.openAddAsset;
    GameConfig::Set(c.config);
    GameConst::ApplyConfig();
    EXPECT_EQ(GameConst::GAMECHANNEL, c.gameChannel);
    EXPECT_EQ(GameConst::LogState.load(), c.logState);
    EXPECT_EQ(GameConst::GameState, c.gameState);
    EXPECT_EQ(GameConst::OpenAddAsset, c.openAddAsset);
}

INSTANTIATE_TEST_SUITE_P(Cases, ApplyConfigTest, ::testing::ValuesIn(kApplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ChannelCase {
    const char* name;
    const char* channel;  // the "CHANNEL" value, nullptr for absent
    std::optional<int> channelId;
    const char* expected;
};

void PrintTo(const ChannelCase& c, std::ostream* os) {
    *os << c.name;
}

const ChannelCase kChannelCases[] = {
    {"no_channel_key_uses_gamechannel", nullptr, 5, "res3/"},
    {"channel_one_ignores_preference", "1", 5, "res3/"},
    {"channel_two_uses_preference", "2", 5, "res5/"},
    {"channel_two_without_preference", "2", std::nullopt, "res3/"},
    {"preference_without_folder", "2", 9, ""},
};

class GameResNameTest : public GameConstTest, public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(GameResNameTest, PicksFolderOfChannel) {
    const ChannelCase& c = GetParam();
    GameConfig::Set("GAMERESOURCES3@res3/\nGAMERESOURCES5@res5/\nGAMECHANNEL@3");
    if (c.channel) GameConfig::Add("CHANNEL", std::string(c.channel));
    if (c.channelId) engine::Preferences::SetInt("CHANNELID", *c.channelId);
    GameConst::ApplyConfig();
    EXPECT_EQ(GameConst::GameResName(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, GameResNameTest, ::testing::ValuesIn(kChannelCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameConstTest, RemotePathsConcatenateWithoutSeparators) {
    GameConst::ConfigURI = "http://h/base";
    GameConst::AppVersion = "2.0";
    GameConfig::Set("GAMECHANNEL@3\nGAMERESOURCES3@F");
    GameConst::ApplyConfig();
    EXPECT_EQ(GameConst::ConfigPath(), "http://h/base2.0/config.txt");
    EXPECT_EQ(GameConst::ResourcsePath(), "http://h/baseFandroid/");
    EXPECT_EQ(GameConst::DataResPath(), "http://h/baseFdata/");

    // Derived on every read: a later change shows at once, and a missing folder drops out.
    GameConst::OS = "linux";
    GameConfig::Set("GAMECHANNEL@4");
    GameConst::ApplyConfig();
    EXPECT_EQ(GameConst::ResourcsePath(), "http://h/baselinux/");
    EXPECT_EQ(GameConst::DataResPath(), "http://h/basedata/");
}

TEST_F(GameConstTest, LocalPathsFollowPackageAndDataFolder) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("gh-config-" + std::to_string(getpid()));
    fs::create_directories(root / "package" / "assets");
    fs::create_directories(root / "data");
    engine::Device::Overrides overrides;
    overrides.dataPath = (root / "data").string();
    engine::Device::Configure(overrides);

    engine::Package::SetCurrent(nullptr);
    EXPECT_EQ(GameConst::StreamPath(), "/");
    EXPECT_EQ(GameConst::GameSettingPath(), "/GameSetting.xml");

    engine::Package::SetCurrent(engine::Package::Open(root / "package"));
    const std::string assets = engine::Package::Current()->AssetDirectory();
    EXPECT_EQ(GameConst::StreamPath(), assets + "/");
    EXPECT_EQ(GameConst::AssetsPath(), assets + "/ResFiles/");
    EXPECT_EQ(GameConst::GameSettingPath(), assets + "/GameSetting.xml");
    EXPECT_EQ(GameConst::SetupPath(), assets + "/Setup/");
    EXPECT_EQ(GameConst::ZipResPath(), assets + "/ResFiles/zipRes.zip");
    const std::string data = engine::Device::PersistentDataPath();
    EXPECT_EQ(GameConst::CachePath(), data + "/cache/");
    EXPECT_EQ(GameConst::DataPath(), data + "/data/");

    engine::Package::SetCurrent(nullptr);
    fs::remove_all(root);
}

TEST_F(GameConstTest, ResetRestoresEveryInitialValue) {
    GameConst::OS = GameConst::AppChannel = GameConst::AppVersion = GameConst::APPGameID =
        GameConst::Identifier = GameConst::ConfigURI = GameConst::GameMapData =
            GameConst::RES_EXTENSION = "changed";
    GameConst::OpenAddAsset = GameConst::GameState = GameConst::LogState = true;
    GameConst::IsLanguages = false;
    GameConst::Versioncode = GameConst::GAMECHANNEL = 7;

    GameConst::ResetForTests();
    EXPECT_EQ(GameConst::OS, "android");
    EXPECT_EQ(GameConst::AppChannel, "qa_dro_pemo");
    EXPECT_EQ(GameConst::AppVersion, "1.0");
    EXPECT_EQ(GameConst::APPGameID, "com.kelv.db");
    EXPECT_EQ(GameConst::Identifier, "com.kelv.db");
    EXPECT_EQ(GameConst::GameMapData, "astgamedata.txt");
    EXPECT_EQ(GameConst::RES_EXTENSION, ".u3dres");
    EXPECT_FALSE(GameConst::OpenAddAsset);
    EXPECT_FALSE(GameConst::GameState);
    EXPECT_FALSE(GameConst::LogState);
    EXPECT_TRUE(GameConst::IsLanguages);
    EXPECT_EQ(GameConst::Versioncode, 1);
    EXPECT_EQ(GameConst::GAMECHANNEL, 1);
}

}  // namespace
}  // namespace host
