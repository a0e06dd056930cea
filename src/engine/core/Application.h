#pragma once

#include <functional>
#include <string>

#include "engine/core/TypeRegistry.h"

namespace engine {

// What scripts may learn and ask of the running application. The host fills in what only it
// knows (its version) at boot; the rest comes from the device and the engine.
class Application {
    GH_STATIC_TYPE_BODY(Application)

public:
    static std::string version;
    static bool runInBackground;
    // Opens a web page or another app by URL. Headless runs have no browser: the default
    // opener logs the URL; a window backend or a phone layer installs its own.
    using UrlOpener = std::function<void(const std::string& url)>;
    static void SetUrlOpener(UrlOpener opener);
    static void OpenURL(const std::string& url);
    // Ends the run after the current frame.
    static void Quit();

    static std::string Platform();
    static std::string Identifier();
    static std::string DataPath();
    static std::string PersistentDataPath();
    // 0 not reachable, 1 by carrier data, 2 by local network.
    static int InternetReachability();
    static int GetTargetFrameRate();
    static void SetTargetFrameRate(int rate);
};

// The screen as scripts see it: its size, density, the area not covered by notches, its
// orientation and how long it may stay lit without input.
class Screen {
    GH_STATIC_TYPE_BODY(Screen)

public:
    static int Width();
    static int Height();
    static float Dpi();
    static Rect SafeArea();
    // 1 portrait, 2 upside down, 3 landscape left, 4 landscape right, 5 automatic.
    static int orientation;
    static int GetSleepTimeout();
    static void SetSleepTimeout(int seconds);
};

}  // namespace engine
