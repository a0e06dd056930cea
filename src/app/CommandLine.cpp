#include "app/CommandLine.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/AnalyticsCommand.h"
#include "app/ContentPacker.h"
#include "app/Demo.h"
#include "app/DevCommand.h"
#include "app/GameServerCommand.h"
#include "app/HostSession.h"
#include "app/LuacheckConfig.h"
#include "app/NewGame.h"
#include "app/Presentation.h"
#include "app/Serve.h"
#include "app/StartupRun.h"
#include "app/TerminalProgress.h"
#include "app/Version.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/io/FileUtil.h"
#include "engine/lua/LuaAnnotations.h"
#include "host/core/AppFacade.h"
#include "host/util/UpdateSignature.h"

namespace app {
namespace {

// Each command's own usage, which `gamehost COMMAND --help` prints and a command-line error
// repeats; `gamehost --help` prints the first line of each.
struct CommandHelp {
    const char* name;
    const char* usage;
};

const CommandHelp kCommands[] = {
    {"run",
     R"(usage: gamehost run --package DIR [--data DIR] [--frames N | --seconds S] [--screen WxH]
               [--language NAME] [--reachability none|carrier|lan] [--device-id ID]
               [--print-tree] [--progress] [--screenshot FILE.png] [--window] [--input FILE]
               [--exit-after-startup S | --frames-after-startup N [--timeout S] [--uncapped]]
               [--audio null|sdl] [--audio-out FILE.wav]
Runs the host on a package (a folder, or a zip file). Headless with a fixed step when --frames
or --seconds is given, else in real time until interrupted.
  --data DIR               the device's persistent data folder (cache, preferences, logs)
  --screen WxH             the screen size in pixels (720x1280 unless told)
  --language NAME          the system language, e.g. English, ChineseSimplified
  --reachability KIND      the network the device reports
  --device-id ID           the device identifier the SDK bridge reports
  --print-tree             prints the scene tree at the end
  --progress               draws the loading screen's label and progress in the terminal
  --screenshot FILE.png    writes the last frame as a PNG
  --window                 shows the screen in a window; the mouse is the touch, Escape the back key
  --input FILE             replays an input session: "FRAME down|move|up X Y",
                           "FRAME scroll X Y NOTCHES" or "FRAME keydown|keyup KEY" a line
  --exit-after-startup S   runs in real time and ends S seconds after the start-up has finished
  --frames-after-startup N runs N fixed-step frames once the start-up has finished (an --input
                           session counts its frames from there)
  --timeout S              gives up after S seconds (exit code 3)
  --uncapped               drops the frame-rate limit
  --audio null|sdl         the sound card (sdl; the default with a display in real time) or the
                           null device, which keeps step with the engine clock
  --audio-out FILE.wav     also writes everything mixed to a WAV file
)"},
    {"dev", R"(usage: gamehost dev SRC [--watch] [--data DIR] [run options]
Packs the content tree SRC into a cache folder beside it (only what changed), serves it on a free
loopback port, points the package at it, starts a game server when SRC/dev.json asks for one,
checks the scripts with luacheck when it is installed, and runs the host. Ctrl-C stops all of it.
  --watch      on a change under SRC, repacks; changed scripts restart the script runtime in the
               running host, changed assets reach the next load; a script that does not compile
               is reported with its file and line and the running scripts stay
  --data DIR   the device's data folder (SRC's cache folder unless told)
Every option of `gamehost run` but --package is passed on to the host, e.g. --window.
)"},
    {"new", R"(usage: gamehost new DIR
Writes a minimal content tree that `gamehost dev DIR` runs at once: a start scene, a main.lua
that opens a screen, one bundle of assets, and a .luarc.json pointing the Lua language server at
the host's annotations (written into DIR/.annotations). DIR must not exist or be empty.
)"},
    {"pack", R"(usage: gamehost pack SRC --out DIR [--bytecode] [--sign KEYFILE]
Packs a content tree into a resource server tree (DIR/server) and a package (DIR/package).
  --bytecode      ships 64-bit scripts as bytecode instead of source
  --sign KEYFILE  signs the remote configuration and the version lists with the Ed25519 key
                  (from `gamehost keygen`) and names its public key in the package, whose host
                  then trusts nothing the server sends without a valid signature
)"},
    {"keygen", R"(usage: gamehost keygen KEYFILE
Writes a new Ed25519 private key to KEYFILE (readable by its owner only) for `pack --sign`, and
its public key, printed and written to KEYFILE.pub. An existing KEYFILE is never overwritten.
)"},
    {"serve", R"(usage: gamehost serve DIR [--host 127.0.0.1] [--port N]
Serves a folder over HTTP, ignoring the query, until interrupted. Port 0, the default, picks a
free one and prints it.
)"},
    {"annotations", R"(usage: gamehost annotations --out DIR
       gamehost annotations --luacheck FILE
       gamehost annotations --markdown DIR
Writes one annotation file per host type for the Lua language server (--out), a luacheck
configuration naming every global and class member the host offers (--luacheck), or an API
reference with one Markdown page per type and an index (--markdown).
)"},
    {"analytics", R"(usage: gamehost analytics --dump [--data DIR]
Prints the analytics events not yet delivered, oldest first.
)"},
    {"demo", R"(usage: gamehost demo [--window]
Packs examples/demo, serves it on a free loopback port and runs the host twice: first with
extraction, then against a server holding a changed bundle. With --window the second start
stays in a window until it is closed.
)"},
    {"gameserver", R"(usage: gamehost gameserver [--host 127.0.0.1] [--port N] [--seconds S]
Runs the development game server (port 9100 unless told; 0 takes a free one, named in the first
line of output). It echoes every frame and answers the commands ping, hello, time and bye.
)"},
};

const CommandHelp* FindCommand(const std::string& name) {
    for (const CommandHelp& c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

std::string Overview() {
    std::string out = "usage:\n";
    for (const CommandHelp& c : kCommands) {
        std::string usage = c.usage;
        // The synopsis: the lines up to the first that does not continue it.
        std::string synopsis;
        size_t pos = 0;
        while (pos < usage.size()) {
            size_t end = usage.find('\n', pos);
            std::string line = usage.substr(pos, end - pos);
            if (pos > 0 && line.rfind("       ", 0) != 0) break;
            line = line.substr(std::min<size_t>(7, line.size()));  // "usage: " or its indent
            synopsis += "  " + line + "\n";
            if (end == std::string::npos) break;
            pos = end + 1;
        }
        out += synopsis;
    }
    out +=
        "  gamehost --version\n"
        "`gamehost COMMAND --help` describes one command and its options.\n";
    return out;
}

// "--name value" pairs and bare "--flag"s after the command word.
class Arguments {
public:
    Arguments(int argc, char** argv, int first, const std::vector<std::string>& flags,
              const std::vector<std::string>* valued = nullptr)
        : Arguments(std::vector<std::string>(argv + std::min(first, argc), argv + argc), flags,
                    valued) {}
    // With `valued`, an option that is neither a flag nor one of them is refused by name.
    Arguments(const std::vector<std::string>& words, const std::vector<std::string>& flags,
              const std::vector<std::string>* valued = nullptr) {
        for (size_t i = 0; i < words.size(); ++i) {
            const std::string& a = words[i];
            if (a.rfind("--", 0) != 0) throw UsageError("unexpected argument '" + a + "'");
            std::string name = a.substr(2);
            bool isFlag = std::find(flags.begin(), flags.end(), name) != flags.end();
            if (!isFlag && valued &&
                std::find(valued->begin(), valued->end(), name) == valued->end())
                throw UsageError("unknown option " + a);
            if (isFlag) {
                values_[name] = "";
            } else {
                if (i + 1 >= words.size()) throw UsageError("--" + name + " needs a value");
                values_[name] = words[++i];
            }
        }
    }
    bool Has(const std::string& name) const { return values_.count(name) > 0; }
    std::string Take(const std::string& name) {
        auto it = values_.find(name);
        if (it == values_.end()) return {};
        std::string v = it->second;
        values_.erase(it);
        return v;
    }
    void ExpectNoneLeft() const {
        if (!values_.empty()) throw UsageError("unknown option --" + values_.begin()->first);
    }

private:
    std::map<std::string, std::string> values_;
};

int ParsePositive(const std::string& option, const std::string& text) {
    try {
        size_t used = 0;
        int v = std::stoi(text, &used);
        if (used == text.size() && v > 0) return v;
    } catch (const std::exception&) {
    }
    throw UsageError("--" + option + " takes a positive whole number, not '" + text + "'");
}

engine::NetworkReachability ParseReachability(const std::string& text) {
    if (text == "none") return engine::NetworkReachability::NotReachable;
    if (text == "carrier") return engine::NetworkReachability::ReachableViaCarrierDataNetwork;
    if (text == "lan") return engine::NetworkReachability::ReachableViaLocalAreaNetwork;
    throw UsageError("--reachability takes none, carrier or lan, not '" + text + "'");
}

volatile std::sig_atomic_t interrupted = 0;

double ParseSeconds(const std::string& option, const std::string& text) {
    double value = -1;
    try {
        size_t used = 0;
        value = std::stod(text, &used);
        if (used != text.size()) value = -1;
    } catch (const std::exception&) {
    }
    if (value < 0)
        throw UsageError("--" + option + " takes a number of seconds, not '" + text + "'");
    return value;
}

std::optional<StartupRun::Options> ParseStartupRun(Arguments& args) {
    bool uncapped = args.Has("uncapped");
    args.Take("uncapped");
    std::string timeout = args.Take("timeout");
    bool seconds = args.Has("exit-after-startup"), frames = args.Has("frames-after-startup");
    if (!seconds && !frames) {
        if (uncapped || !timeout.empty())
            throw UsageError(
                "--timeout and --uncapped go with --exit-after-startup or --frames-after-startup");
        return std::nullopt;
    }
    if (seconds && frames)
        throw UsageError("give --exit-after-startup or --frames-after-startup, not both");
    StartupRun::Options run;
    if (seconds)
        run.afterStartup = ParseSeconds("exit-after-startup", args.Take("exit-after-startup"));
    else
        run.framesAfterStartup =
            ParsePositive("frames-after-startup", args.Take("frames-after-startup"));
    if (!timeout.empty()) run.timeout = ParseSeconds("timeout", timeout);
    run.uncapped = uncapped;
    return run;
}

const std::vector<std::string> kRunFlags = {"print-tree", "progress", "uncapped", "window"};
const std::vector<std::string> kRunOptions = {
    "package",    "data",  "frames",           "seconds",
    "screen",     "language", "reachability",  "device-id",
    "screenshot", "input", "exit-after-startup", "frames-after-startup",
    "timeout",    "audio", "audio-out"};

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

int Run(Arguments args, const RunHooks& hooks = {}) {
    HostSession::Options options;
    if (!args.Has("package")) throw UsageError("run needs --package DIR");
    options.package = args.Take("package");
    if (args.Has("data")) options.data = args.Take("data");
    if (args.Has("screen")) {
        std::string s = args.Take("screen");
        size_t x = s.find('x');
        if (x == std::string::npos)
            throw UsageError("--screen takes WIDTHxHEIGHT, not '" + s + "'");
        options.device.screenWidth = ParsePositive("screen", s.substr(0, x));
        options.device.screenHeight = ParsePositive("screen", s.substr(x + 1));
    }
    if (args.Has("language")) {
        std::string l = args.Take("language");
        options.device.language = engine::ParseSystemLanguage(l);
        if (!options.device.language) throw UsageError("--language: unknown language '" + l + "'");
    }
    if (args.Has("reachability"))
        options.device.reachability = ParseReachability(args.Take("reachability"));
    if (args.Has("device-id")) options.device.deviceId = args.Take("device-id");
    std::string frames = args.Take("frames");
    std::string seconds = args.Take("seconds");
    std::string audio = args.Take("audio");
    if (!audio.empty() && audio != "null" && audio != "sdl")
        throw UsageError("--audio takes null or sdl, not '" + audio + "'");
    bool fixedStep = !frames.empty() || !seconds.empty() || args.Has("frames-after-startup");
    options.audio.device = !audio.empty()              ? audio
                           : fixedStep || !HasDisplay() ? "null"
                                                        : "sdl";
    if (args.Has("audio-out")) options.audio.capture = args.Take("audio-out");
    bool printTree = args.Has("print-tree");
    args.Take("print-tree");
    bool progress = args.Has("progress");
    args.Take("progress");
    std::optional<StartupRun::Options> startupRun = ParseStartupRun(args);
    Presentation::Options shown;
    if (args.Has("screenshot")) shown.screenshot = args.Take("screenshot");
    if (args.Has("input")) shown.input = args.Take("input");
    shown.window = args.Has("window");
    args.Take("window");
    shown.inputLater = startupRun.has_value();
    args.ExpectNoneLeft();
    if (!frames.empty() && !seconds.empty())
        throw UsageError("give --frames or --seconds, not both");

    int frameCount = frames.empty() ? 0 : ParsePositive("frames", frames);
    double secondCount = 0;
    if (!seconds.empty()) {
        try {
            secondCount = std::stod(seconds);
        } catch (const std::exception&) {
        }
        if (secondCount <= 0)
            throw UsageError("--seconds takes a positive number, not '" + seconds + "'");
    }

    HostSession session(options);
    if (progress)
        host::AppFacade::Instance()->RegisterMediator(std::make_shared<TerminalProgress>(stderr));
    session.Boot();
    engine::Engine& engine = session.GetEngine();
    Presentation presentation(engine, shown);
    if (hooks.booted) hooks.booted(session);
    if (startupRun) {
        startupRun->onStartup = [&presentation] { presentation.StartInput(); };
        startupRun->eachFrame = hooks.eachFrame;
        int status = StartupRun::Run(session, *startupRun);
        presentation.Finish();
        if (printTree) std::cout << session.DescribeTree() << std::flush;
        return status;
    }
    if (frameCount > 0) {
        engine.RunFixedFrames(frameCount);
    } else if (secondCount > 0) {
        engine.RunFixedSeconds(static_cast<float>(secondCount));
    } else {
        std::signal(SIGINT, [](int) { interrupted = 1; });
        std::signal(SIGTERM, [](int) { interrupted = 1; });
        engine.RunRealtime([&hooks] {
            if (hooks.eachFrame) hooks.eachFrame();
            return interrupted != 0;
        });
    }
    presentation.Finish();
    if (printTree) std::cout << session.DescribeTree() << std::flush;
    return 0;
}

int Pack(int argc, char** argv) {
    if (argc < 3 || std::string(argv[2]).rfind("--", 0) == 0)
        throw UsageError("pack needs the source tree: gamehost pack SRC --out DIR");
    static const std::vector<std::string> valued = {"out", "sign"};
    Arguments args(argc, argv, 3, {"bytecode"}, &valued);
    if (!args.Has("out")) throw UsageError("pack needs --out DIR");
    ContentPacker::Options options;
    options.source = argv[2];
    options.out = args.Take("out");
    options.bytecode = args.Has("bytecode");
    args.Take("bytecode");
    if (args.Has("sign")) options.signKey = args.Take("sign");
    args.ExpectNoneLeft();
    options.progress = [](const std::string& line) { std::cerr << line << "\n"; };
    ContentPacker(options).Run();
    return 0;
}

// The key pair of signed content: the private key for `pack --sign`, the public one (also
// written beside it as KEYFILE.pub) for a package's "UpdatePublicKey".
int Keygen(int argc, char** argv) {
    if (argc != 3 || std::string(argv[2]).rfind("--", 0) == 0)
        throw UsageError("keygen needs the key file: gamehost keygen KEYFILE");
    std::filesystem::path key = argv[2];
    if (std::filesystem::exists(key))
        throw std::runtime_error("'" + key.string() + "' exists; a key is never overwritten");
    std::string publicKey = host::UpdateSignature::Generate(key);
    engine::file::WriteAtomic(key.string() + ".pub", publicKey + "\n");
    std::cout << publicKey << "\n";
    return 0;
}

// For the script authors' language server; cheap enough to run on every build.
int Annotations(Arguments args) {
    if (args.Has("markdown")) {
        std::filesystem::path dir = args.Take("markdown");
        args.ExpectNoneLeft();
        size_t written = engine::lua::WriteReference(engine::TypeRegistry::Instance(), dir);
        std::cout << "wrote " << written << " reference pages to " << dir.string() << "\n";
        return 0;
    }
    if (args.Has("luacheck")) {
        std::filesystem::path file = args.Take("luacheck");
        args.ExpectNoneLeft();
        WriteLuacheckConfig(file);
        std::cout << "wrote the luacheck configuration " << file.string() << "\n";
        return 0;
    }
    if (!args.Has("out")) throw UsageError("annotations needs --out DIR, --luacheck FILE or --markdown DIR");
    std::filesystem::path out = args.Take("out");
    args.ExpectNoneLeft();
    size_t written = engine::lua::WriteAnnotations(engine::TypeRegistry::Instance(), out);
    std::cout << "wrote " << written << " annotation files to " << out.string() << "\n";
    return 0;
}

// These commands report a bad command line as std::invalid_argument.
template <typename F>
int WithUsageErrors(F&& run) {
    try {
        return run();
    } catch (const std::invalid_argument& e) {
        throw UsageError(e.what());
    }
}

bool AsksForHelp(int argc, char** argv) {
    for (int i = 2; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") return true;
    return false;
}

int Dispatch(const std::string& command, int argc, char** argv) {
    if (command == "run")
        return Run(
            Arguments(std::vector<std::string>(argv + 2, argv + argc), kRunFlags, &kRunOptions));
    if (command == "dev") return Dev(argc, argv);
    if (command == "new") return NewGame(argc, argv);
    if (command == "pack") return Pack(argc, argv);
    if (command == "keygen") return Keygen(argc, argv);
    static const std::vector<std::string> annotationOptions = {"out", "luacheck", "markdown"};
    if (command == "annotations")
        return Annotations(Arguments(argc, argv, 2, {}, &annotationOptions));
    if (command == "serve") return WithUsageErrors([&] { return Serve(argc, argv); });
    if (command == "demo") {
        static const std::vector<std::string> none;
        Arguments args(argc, argv, 2, {"window"}, &none);
        bool window = args.Has("window");
        args.Take("window");
        args.ExpectNoneLeft();
        return Demo(window);
    }
    if (command == "gameserver") return WithUsageErrors([&] { return RunGameServer(argc, argv); });
    if (command == "analytics")
        return WithUsageErrors([&] { return AnalyticsCommand(argc, argv, std::cout); });
    throw std::logic_error("no handler for the command " + command);
}

}  // namespace

int RunHostCommand(const std::vector<std::string>& options, const RunHooks& hooks) {
    return Run(Arguments(options, kRunFlags, &kRunOptions), hooks);
}

int RunCommandLine(int argc, char** argv) {
    std::string first = argc < 2 ? "" : argv[1];
    if (argc < 2) {
        std::fputs(Overview().c_str(), stderr);
        return 2;
    }
    if (first == "--help" || first == "-h" || first == "help") {
        const CommandHelp* about = argc > 2 ? FindCommand(argv[2]) : nullptr;
        std::fputs(about ? about->usage : Overview().c_str(), stdout);
        return 0;
    }
    if (first == "--version") {
        std::cout << VersionText();
        return 0;
    }
    const CommandHelp* command = FindCommand(first);
    if (!command) {
        std::cerr << "gamehost: unknown command '" << first << "'\n" << Overview();
        return 2;
    }
    if (AsksForHelp(argc, argv)) {
        std::fputs(command->usage, stdout);
        return 0;
    }
    try {
        return Dispatch(first, argc, argv);
    } catch (const UsageError& e) {
        std::cerr << "gamehost " << first << ": " << e.what() << "\n" << command->usage;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "gamehost " << first << ": " << e.what() << "\n";
        return 1;
    }
}

}  // namespace app
