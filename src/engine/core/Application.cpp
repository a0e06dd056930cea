/*
 * Registers three static script types for the application, the screen and the clock, and
 * implements their accessors as thin forwards. Frame rate, sleep timeout, quitting and the timing
 * fields go to the current engine through Running(), while screen size, density, identifier,
 * storage path and reachability are asked of Device on each call. The version, the background flag
 * and the orientation are plain static fields and need no engine.
 */
#include "engine/core/Application.h"

#include <chrono>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/Device.h"
#include "engine/io/Package.h"

namespace engine {
namespace {

Application::UrlOpener& Opener() {
    // Built at the first call, so it is ready even when a static initializer elsewhere installs an
    // opener before this file's own statics exist.
    static Application::UrlOpener opener = [](const std::string& url) {
        Log::Info("open URL: " + url);
    };
    return opener;
}

Engine& Running() {
    // Looked up on each call, because the current engine changes as engines come and go. Callers
    // get a std::logic_error instead of a null pointer.
    Engine* engine = Engine::Current();
    if (!engine) throw std::logic_error("no engine is running");
    return *engine;
}

// The time since the process started, unaffected by the time scale and by pauses.
float RealtimeSinceStartup() {
    // Set by the first call and kept from then on; a steady clock does not jump when the system
    // time is changed.
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
}
// Makes that first call during static initialization, so the count begins near process start and
// not when a script first reads it.
[[maybe_unused]] const float kStartClock = RealtimeSinceStartup();

// The engine's clock for scripts; the timing fields live on the running engine.
class ScriptTime {
    GH_STATIC_TYPE_BODY(ScriptTime)
};

}  // namespace

std::string Application::version;
bool Application::runInBackground = false;
int Screen::orientation = 1;

GH_TYPE(Application, "Application") {
    t.Namespace("engine").Static();
    t.StaticField("version", &Application::version);
    t.StaticField("runInBackground", &Application::runInBackground);
    t.StaticComputed<std::string>("platform", &Application::Platform);
    t.StaticComputed<std::string>("identifier", &Application::Identifier);
    t.StaticComputed<std::string>("dataPath", &Application::DataPath);
    t.StaticComputed<std::string>("persistentDataPath", &Application::PersistentDataPath);
    t.StaticComputed<int>("internetReachability", &Application::InternetReachability);
    t.StaticComputed<int>("targetFrameRate", &Application::GetTargetFrameRate,
                          &Application::SetTargetFrameRate);
    // Asks for the engine directly instead of through Running(), so with no engine a script reads
    // false and gets no exception.
    t.StaticComputed<bool>("isPlaying", [] { return Engine::Current() != nullptr; });
    t.StaticMethod("Quit", &Application::Quit);
    t.StaticMethod("OpenURL", &Application::OpenURL);
    t.Params({"url"});
}

GH_TYPE(Screen, "Screen") {
    t.Namespace("engine").Static();
    t.StaticComputed<int>("width", &Screen::Width);
    t.StaticComputed<int>("height", &Screen::Height);
    t.StaticComputed<float>("dpi", &Screen::Dpi);
    t.StaticComputed<Rect>("safeArea", &Screen::SafeArea);
    t.StaticField("orientation", &Screen::orientation);
    t.StaticComputed<int>("sleepTimeout", &Screen::GetSleepTimeout, &Screen::SetSleepTimeout);
}

GH_TYPE(ScriptTime, "Time") {
    t.Namespace("engine").Static();
    t.StaticComputed<float>("deltaTime", [] { return Running().deltaTime; });
    t.StaticComputed<float>("unscaledDeltaTime", [] { return Running().unscaledDeltaTime; });
    t.StaticComputed<float>("time", [] { return Running().time; });
    t.StaticComputed<float>("unscaledTime", [] { return Running().unscaledTime; });
    t.StaticComputed<int>("frameCount", [] { return Running().frameCount; });
    t.StaticComputed<float>("realtimeSinceStartup", &RealtimeSinceStartup);
    t.StaticComputed<float>(
        "timeScale", [] { return Running().timeScale; },
        [](float scale) {
            // Written as a negated test so that NaN, which fails every comparison, is refused too;
            // scale < 0 would let it through. A scale of 0 is allowed and freezes deltaTime while
            // unscaledDeltaTime goes on.
            if (!(scale >= 0)) throw std::invalid_argument("a time scale is 0 or more");
            Running().timeScale = scale;
        });
    t.StaticComputed<float>(
        "fixedDeltaTime", [] { return Running().fixedDeltaTime; },
        [](float step) {
            // 0 is refused along with negatives and NaN: Engine::Step runs no FixedUpdate unless
            // the step is above 0.
            if (!(step > 0)) throw std::invalid_argument("a fixed step is more than 0");
            Running().fixedDeltaTime = step;
        });
    t.StaticComputed<float>(
        "maximumDeltaTime", [] { return Running().maximumDeltaTime; },
        [](float most) {
            // This is the upper bound of the clamp in Engine::Step, which must not fall below its
            // lower bound of 0. With 0.1, a frame that took 0.5 seconds advances the unscaled
            // clock by 0.1.
            if (!(most > 0)) throw std::invalid_argument("a maximum step is more than 0");
            Running().maximumDeltaTime = most;
        });
}

void Application::SetUrlOpener(UrlOpener opener) {
    // One opener serves the whole process. It has to be callable: an empty function would make the
    // next OpenURL throw std::bad_function_call.
    Opener() = std::move(opener);
}

void Application::OpenURL(const std::string& url) {
    if (url.empty()) throw std::invalid_argument("an empty URL");
    Opener()(url);
}

void Application::Quit() {
    Running().Quit();
}

std::string Application::Platform() {
    return "Linux";
}

std::string Application::Identifier() {
    return Device::Identifier();
}

std::string Application::DataPath() {
    Package* package = Package::Current();
    // An empty string stands for no current package, so reading the path does not throw.
    return package ? package->Path().string() : std::string();
}

std::string Application::PersistentDataPath() {
    return Device::PersistentDataPath();
}

int Application::InternetReachability() {
    // The device's state is passed on as a number, so the 0, 1 and 2 that scripts compare with
    // rest on how Device numbers its states.
    return static_cast<int>(Device::Reachability());
}

int Application::GetTargetFrameRate() {
    return Running().targetFrameRate;
}

void Application::SetTargetFrameRate(int rate) {
    Running().targetFrameRate = rate;
}

int Screen::Width() {
    return Device::ScreenWidth();
}

int Screen::Height() {
    return Device::ScreenHeight();
}

float Screen::Dpi() {
    return Device::Dpi();
}

// Desktop windows and headless runs have no notch: the whole screen is safe.
Rect Screen::SafeArea() {
    // Built from the two getters, so it agrees with them: a 1280 by 720 screen gives {0, 0, 1280,
    // 720}.
    return {0, 0, static_cast<float>(Width()), static_cast<float>(Height())};
}

int Screen::GetSleepTimeout() {
    return Running().sleepTimeout;
}

void Screen::SetSleepTimeout(int seconds) {
    Running().sleepTimeout = seconds;
}

}  // namespace engine
