#pragma once

namespace host {

// Notification and event names.
struct Notice {
    static constexpr const char* SPLASH = "Splash";
    static constexpr const char* PRELOAD = "Preload";
    static constexpr const char* STARTUP = "Startup";
    static constexpr const char* UPDATE_PROGRESS = "UpdateProgress";
    static constexpr const char* UPDATE_FINISH = "UpdateVersionFinish";
    static constexpr const char* EXTRACT_FILE = "ExtractFile";
    static constexpr const char* EXTRACT_UPDATE = "ExtractUpdate";
    static constexpr const char* EXTRACT_FINISH = "ExtractFinish";
    // A job that failed, with its message; it sends no "ExtractFinish".
    static constexpr const char* EXTRACT_FAILED = "ExtractFailed";
    static constexpr const char* EXTRACT_STREAM = "ExtractStream";
};

}  // namespace host
