#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/core/TypeRegistry.h"

namespace host {

struct BuildSettings;

// Process-wide constants and settable values of the host, and the paths and URLs derived from
// them. The startup flow sets the values in this order: Identifier (boot); AppChannel,
// AppVersion, ConfigURI, APPGameID, Versioncode (GameSetting.xml); GAMECHANNEL, LogState,
// GameState, OpenAddAsset (ApplyConfig, again after every restart). Scripts may change any
// settable value at any time.
//
// Everything is used from the main thread, except that the extraction worker reads
// RES_EXTENSION and CachePath() while nobody changes them, and logging reads LogState from any
// thread. The values are plain statics defined in GameConst.cpp: do not read them from another
// static initializer.
class GameConst {
    GH_STATIC_TYPE_BODY(GameConst)

public:
    // --- settable values -----------------------------------------------------------------
    static std::string OS;
    static std::string AppChannel;
    static bool OpenAddAsset;
    static std::string AppVersion;
    static std::string APPGameID;
    static std::string Identifier;
    // Base of every remote URL, ending with "/". Starts as the build setting.
    static std::string ConfigURI;
    static int32_t Versioncode;
    static int32_t GAMECHANNEL;
    static bool IsLanguages;
    // Package mode: run from the resources inside the package, with no extraction or update.
    static bool GameState;
    // Atomic because the log operation reads it on whatever thread logs.
    static std::atomic<bool> LogState;
    static std::string GameMapData;
    static std::string RES_EXTENSION;

    // --- constants -----------------------------------------------------------------------
    static constexpr bool BundleMode = true;
    static constexpr int32_t TimerInterval = 1;
    static constexpr int32_t GameFrameRate = 30;
    static constexpr const char* FileData = "filever.txt";
    static constexpr const char* FileDataTxt = "configver.txt";
    static constexpr const char* AddFileData = "addfilever.txt";
    static constexpr const char* BaseData = "filebank.txt";
    static constexpr const char* BaseDataTxt = "configbank.txt";
    // The key string handed to the scripts. It comes from the package's build settings only,
    // so it can be read here but not set.
    static const std::string& PasswordKey();

    // --- derived, computed on every read by plain concatenation -----------------------------
    // Before a package is current its asset directory counts as the empty string.
    static std::string CachePath();
    static std::string DataPath();
    static std::string StreamPath();
    static std::string AssetsPath();
    static std::string GameSettingPath();
    static std::string SetupPath();
    static std::string ZipResPath();
    static std::string ConfigPath();
    static std::string ResourcsePath();
    static std::string DataResPath();
    static constexpr bool Is32Bit() { return sizeof(void*) == 4; }

    // The remote resource folder name of the current resource channel, "" when the
    // configuration names none.
    static std::string GameResName();

    // Sets GAMECHANNEL, LogState, GameState and OpenAddAsset from GameConfig, in that order.
    static void ApplyConfig();

    // Restores every settable value to its initial value; ConfigURI returns to the build
    // setting last applied (empty before any). For tests only.
    static void ResetForTests();

private:
    friend struct BuildSettings;
    static void ApplyBuildSettings(const std::string& configURI, const std::string& passwordKey);

    static std::string AssetDirectory();
    static std::string buildConfigURI_;
    static std::string passwordKey_;
};

}  // namespace host
