#include "app/CommandLine.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ContentPacker.h"
#include "app/HostSession.h"
#include "app/Presentation.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/lua/LuaAnnotations.h"

namespace app {
namespace {

const char* kUsage = R"(usage:
  gamehost run --package DIR [--data DIR] [--frames N | --seconds S] [--screen WxH]
               [--language NAME] [--reachability none|carrier|lan] [--device-id ID]
               [--print-tree] [--screenshot FILE.png] [--window] [--input FILE]
  gamehost pack SRC --out DIR [--bytecode]
  gamehost annotations --out DIR
  gamehost demo
Runs headless with a fixed step when --frames or --seconds is given, else in real time until
interrupted.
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
    options.startFromPackage = true;
    Presentation::Options shown;
    if (args.Has("screenshot")) shown.screenshot = args.Take("screenshot");
    if (args.Has("input")) shown.input = args.Take("input");
    shown.window = args.Has("window");
    args.Take("window");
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
    session.Boot();
    engine::Engine& engine = session.GetEngine();
    Presentation presentation(engine, shown);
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
    if (!args.Has("out")) throw UsageError("annotations needs --out DIR");
    std::filesystem::path out = args.Take("out");
    args.ExpectNoneLeft();
    size_t written = engine::lua::WriteAnnotations(engine::TypeRegistry::Instance(), out);
    std::cout << "wrote " << written << " annotation files to " << out.string() << "\n";
    return 0;
}

int Demo() {
    namespace fs = std::filesystem;
    fs::path source = fs::path(GH_EXAMPLES_DIR) / "demo";
    fs::path work = fs::temp_directory_path() / "gamehost-demo";
    std::cerr << "gamehost demo: packing " << source.string() << "\n";
    ContentPacker::Options pack;
    pack.source = source;
    pack.out = work / "packed";
    pack.progress = [](const std::string& line) { std::cerr << line << "\n"; };
    ContentPacker(pack).Run();
    std::cerr << "gamehost demo: booting the packed package headless for 3 seconds\n";
    HostSession::Options options;
    options.package = work / "packed" / "package";
    options.data = work / "data";
    options.startFromPackage = true;
    fs::remove_all(*options.data);
    HostSession session(options);
    session.Boot();
    session.GetEngine().RunFixedSeconds(3);
    std::cout << session.DescribeTree() << std::flush;
    return 0;
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "help") {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    std::string command = argv[1];
    try {
        if (command == "run") return Run(Arguments(argc, argv, 2, {"print-tree", "window"}));
        if (command == "pack") return Pack(argc, argv);
        if (command == "annotations") return Annotations(Arguments(argc, argv, 2, {}));
        if (command == "demo") return Demo();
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
