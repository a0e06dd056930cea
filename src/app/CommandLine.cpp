#include "app/CommandLine.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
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
#include "app/GameServerCommand.h"
#include "app/HostSession.h"
#include "app/Presentation.h"
#include "app/Serve.h"
#include "app/StartupRun.h"
#include "app/TerminalProgress.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/lua/LuaAnnotations.h"
#include "host/core/AppFacade.h"

namespace app {
namespace {

const char* kUsage = R"(usage:
  gamehost run --package DIR [--data DIR] [--frames N | --seconds S] [--screen WxH]
               [--language NAME] [--reachability none|carrier|lan] [--device-id ID]
               [--print-tree] [--progress] [--screenshot FILE.png] [--window] [--input FILE]
               [--exit-after-startup S | --frames-after-startup N [--timeout S] [--uncapped]]
  gamehost pack SRC --out DIR [--bytecode]
  gamehost serve DIR [--host 127.0.0.1] [--port N]
  gamehost annotations --out DIR | --markdown DIR
  gamehost analytics --dump [--data DIR]
  gamehost demo [--window]
  gamehost gameserver [--host 127.0.0.1] [--port N] [--seconds S]
Runs headless with a fixed step when --frames or --seconds is given, else in real time until
interrupted.
With --exit-after-startup the host runs in real time and ends S seconds after its start-up
has finished; --frames-after-startup runs N frames at the fixed step once it has finished (an
--input session counts its frames from there); --timeout gives up (exit code 3), --uncapped
drops the frame-rate limit.
)";

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "--name value" pairs and bare "--flag"s after the command word.
class Arguments {
public:
    Arguments(int argc, char** argv, int first, const std::vector<std::string>& flags) {
        for (int i = first; i < argc; ++i) {
            std::string a = argv[i];
            if (a.rfind("--", 0) != 0) throw UsageError("unexpected argument '" + a + "'");
            std::string name = a.substr(2);
            bool isFlag = std::find(flags.begin(), flags.end(), name) != flags.end();
            if (isFlag) {
                values_[name] = "";
            } else {
                if (i + 1 >= argc) throw UsageError("--" + name + " needs a value");
                values_[name] = argv[++i];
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

int Run(Arguments args) {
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
    if (startupRun) {
        startupRun->onStartup = [&presentation] { presentation.StartInput(); };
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
        engine.RunRealtime([] { return interrupted != 0; });
    }
    presentation.Finish();
    if (printTree) std::cout << session.DescribeTree() << std::flush;
    return 0;
}

int Pack(int argc, char** argv) {
    if (argc < 3 || std::string(argv[2]).rfind("--", 0) == 0)
        throw UsageError("pack needs the source tree: gamehost pack SRC --out DIR");
    Arguments args(argc, argv, 3, {"bytecode"});
    if (!args.Has("out")) throw UsageError("pack needs --out DIR");
    ContentPacker::Options options;
    options.source = argv[2];
    options.out = args.Take("out");
    options.bytecode = args.Has("bytecode");
    args.Take("bytecode");
    args.ExpectNoneLeft();
    options.progress = [](const std::string& line) { std::cerr << line << "\n"; };
    ContentPacker(options).Run();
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
    if (!args.Has("out")) throw UsageError("annotations needs --out DIR or --markdown DIR");
    std::filesystem::path out = args.Take("out");
    args.ExpectNoneLeft();
    size_t written = engine::lua::WriteAnnotations(engine::TypeRegistry::Instance(), out);
    std::cout << "wrote " << written << " annotation files to " << out.string() << "\n";
    return 0;
}

// Serve reports a bad command line as std::invalid_argument.
int ServeCommand(int argc, char** argv) {
    try {
        return Serve(argc, argv);
    } catch (const std::invalid_argument& e) {
        throw UsageError(e.what());
    }
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "help") {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    std::string command = argv[1];
    try {
        if (command == "run")
            return Run(Arguments(argc, argv, 2, {"print-tree", "progress", "uncapped", "window"}));
        if (command == "pack") return Pack(argc, argv);
        if (command == "annotations") return Annotations(Arguments(argc, argv, 2, {}));
        if (command == "serve") return ServeCommand(argc, argv);
        if (command == "demo") return Demo(Arguments(argc, argv, 2, {"window"}).Has("window"));
        if (command == "gameserver") return RunGameServer(argc, argv);
        if (command == "analytics") return AnalyticsCommand(argc, argv, std::cout);
        throw UsageError("unknown command '" + command + "'");
    } catch (const UsageError& e) {
        std::cerr << "gamehost: " << e.what() << "\n" << kUsage;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "gamehost: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace app
