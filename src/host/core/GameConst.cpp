#include "host/core/GameConst.h"

#include "engine/io/Device.h"
#include "engine/io/Package.h"
#include "engine/io/Preferences.h"
#include "host/core/GameConfig.h"

namespace host {

namespace {

// One list of initial values, so that ResetForTests cannot drift from the definitions below.
namespace initial {
constexpr const char* OS = "android";
constexpr const char* AppChannel = "qa_dro_pemo";
constexpr bool OpenAddAsset = false;
constexpr const char* AppVersion = "1.0";
constexpr const char* APPGameID = "com.kelv.db";
constexpr const char* Identifier = "com.kelv.db";
constexpr int32_t Versioncode = 1;
constexpr int32_t GAMECHANNEL = 1;
constexpr bool IsLanguages = true;
constexpr bool GameState = false;
constexpr bool LogState = false;
constexpr const char* GameMapData = "astgamedata.txt";
constexpr const char* RES_EXTENSION = ".u3dres";
}  // namespace initial

}  // namespace

std::string GameConst::OS = initial::OS;
std::string GameConst::AppChannel = initial::AppChannel;
bool GameConst::OpenAddAsset = initial::OpenAddAsset;
std::string GameConst::AppVersion = initial::AppVersion;
std::string GameConst::APPGameID = initial::APPGameID;
std::string GameConst::Identifier = initial::Identifier;
std::string GameConst::ConfigURI;
int32_t GameConst::Versioncode = initial::Versioncode;
int32_t GameConst::GAMECHANNEL = initial::GAMECHANNEL;
bool GameConst::IsLanguages = initial::IsLanguages;
bool GameConst::GameState = initial::GameState;
std::atomic<bool> GameConst::LogState{initial::LogState};
std::string GameConst::GameMapData = initial::GameMapData;
std::string GameConst::RES_EXTENSION = initial::RES_EXTENSION;
std::string GameConst::buildConfigURI_;
std::string GameConst::passwordKey_;

const std::string& GameConst::PasswordKey() {
    return passwordKey_;
}

std::string GameConst::AssetDirectory() {
    const engine::Package* package = engine::Package::Current();
    return package ? package->AssetDirectory() : std::string();
}

std::string GameConst::CachePath() {
    return engine::Device::PersistentDataPath() + "/cache/";
}
std::string GameConst::DataPath() {
    return engine::Device::PersistentDataPath() + "/data/";
}
std::string GameConst::StreamPath() {
    return AssetDirectory() + "/";
}
std::string GameConst::AssetsPath() {
    return AssetDirectory() + "/ResFiles/";
}
std::string GameConst::GameSettingPath() {
    return AssetDirectory() + "/GameSetting.xml";
}
std::string GameConst::SetupPath() {
    return AssetDirectory() + "/Setup/";
}
std::string GameConst::ZipResPath() {
    return AssetDirectory() + "/ResFiles/zipRes.zip";
}
std::string GameConst::ConfigPath() {
    return ConfigURI + AppVersion + "/config.txt";
}
std::string GameConst::ResourcsePath() {
    return ConfigURI + GameResName() + OS + "/";
}
std::string GameConst::DataResPath() {
    return ConfigURI + GameResName() + "data/";
}

std::string GameConst::GameResName() {
    int32_t channel = GAMECHANNEL;
    if (GameConfig::GetInt("CHANNEL") > 1 && engine::Preferences::HasKey("CHANNELID"))
        channel = engine::Preferences::GetInt("CHANNELID");
    return GameConfig::Get("GAMERESOURCES" + std::to_string(channel));
}

void GameConst::ApplyConfig() {
    GAMECHANNEL = GameConfig::GetInt("GAMECHANNEL");
    if (GAMECHANNEL == 0) GAMECHANNEL = 1;
    LogState = GameConfig::GetInt("LogState") == 1;
    // A configuration without "GameVersion" reads as 0 and so selects package mode.
    GameState = GameConfig::GetInt("GameVersion") == 0;
    OpenAddAsset = GameConfig::GetInt("AddAsset") == 1;
}

void GameConst::ApplyBuildSettings(const std::string& configURI, const std::string& passwordKey) {
    buildConfigURI_ = configURI;
    ConfigURI = configURI;
    passwordKey_ = passwordKey;
}

void GameConst::ResetForTests() {
    OS = initial::OS;
    AppChannel = initial::AppChannel;
    OpenAddAsset = initial::OpenAddAsset;
    AppVersion = initial::AppVersion;
    APPGameID = initial::APPGameID;
    Identifier = initial::Identifier;
    ConfigURI = buildConfigURI_;
    Versioncode = initial::Versioncode;
    GAMECHANNEL = initial::GAMECHANNEL;
    IsLanguages = initial::IsLanguages;
    GameState = initial::GameState;
    LogState = initial::LogState;
    GameMapData = initial::GameMapData;
    RES_EXTENSION = initial::RES_EXTENSION;
}

// Scripts read the derived paths through the functions, so that a changed data folder or
// package shows on the next read.
GH_TYPE(GameConst, "GameConst") {
    t.Static().Creatable();
    t.StaticMethod("GameResName", &GameConst::GameResName);
    t.StaticField("OS", &GameConst::OS);
    t.StaticField("AppChannel", &GameConst::AppChannel);
    t.StaticField("OpenAddAsset", &GameConst::OpenAddAsset);
    t.StaticField("AppVersion", &GameConst::AppVersion);
    t.StaticField("APPGameID", &GameConst::APPGameID);
    t.StaticField("Identifier", &GameConst::Identifier);
    t.StaticField("ConfigURI", &GameConst::ConfigURI);
    t.StaticField("Versioncode", &GameConst::Versioncode);
    t.StaticField("GAMECHANNEL", &GameConst::GAMECHANNEL);
    t.StaticField("IsLanguages", &GameConst::IsLanguages);
    t.StaticField("GameState", &GameConst::GameState);
    t.StaticComputed<bool>(
        "LogState", [] { return GameConst::LogState.load(); },
        [](bool on) { GameConst::LogState = on; });
    t.StaticComputed<std::string>("FileData", [] { return std::string(GameConst::FileData); });
    t.StaticComputed<std::string>("FileDataTxt",
                                  [] { return std::string(GameConst::FileDataTxt); });
    t.StaticComputed<std::string>("AddFileData",
                                  [] { return std::string(GameConst::AddFileData); });
    t.StaticComputed<std::string>("BaseData", [] { return std::string(GameConst::BaseData); });
    t.StaticComputed<std::string>("BaseDataTxt",
                                  [] { return std::string(GameConst::BaseDataTxt); });
    t.StaticProperty("PasswordKey", &GameConst::PasswordKey);
    t.StaticField("GameMapData", &GameConst::GameMapData);
    t.StaticField("RES_EXTENSION", &GameConst::RES_EXTENSION);
    t.StaticProperty("Is32Bit", &GameConst::Is32Bit);
    t.StaticProperty("CachePath", &GameConst::CachePath);
    t.StaticProperty("DataPath", &GameConst::DataPath);
    t.StaticProperty("StreamPath", &GameConst::StreamPath);
    t.StaticProperty("AssetsPath", &GameConst::AssetsPath);
    t.StaticProperty("GameSettingPath", &GameConst::GameSettingPath);
    t.StaticProperty("SetupPath", &GameConst::SetupPath);
    t.StaticProperty("ZipResPath", &GameConst::ZipResPath);
    t.StaticProperty("ConfigPath", &GameConst::ConfigPath);
    t.StaticProperty("ResourcsePath", &GameConst::ResourcsePath);
    t.StaticProperty("DataResPath", &GameConst::DataResPath);
}

}  // namespace host
