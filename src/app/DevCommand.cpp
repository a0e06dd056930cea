#include "app/DevCommand.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/DevTree.h"
#include "app/HostSession.h"
#include "app/LuacheckConfig.h"
#include "app/TreeWatcher.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtil.h"
#include "host/core/AppFacade.h"
#include "host/core/GameConst.h"
#include "host/startup/MainGameMgr.h"
#include "host/ui/UIDebug.h"

namespace app {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

void Say(const std::string& line) {
    std::cerr << "gamehost dev: " << line << std::endl;
}

std::string Join(const std::vector<std::string>& names, size_t most = 4) {
    std::string out;
    for (size_t i = 0; i < names.size() && i < most; ++i) out += (i ? ", " : "") + names[i];
    if (names.size() > most) out += " and " + std::to_string(names.size() - most) + " more";
    return out;
}

// Bundles whose change the running scripts cannot pick up by loading again: the scripts
// themselves and the tables every load goes through.
bool NeedsRestart(const std::string& name) {
    return name.rfind("lua", 0) == 0 || name == "index.u3dres" || name == "assetconfig.u3dres";
}

// Everything `gamehost dev` keeps between the frames of the host it runs.
class DevTool {
public:
    DevTool(fs::path source, fs::path cache) : source_(std::move(source)), cache_(std::move(cache)) {}

    void Start() {
        settings_ = ReadDevSettings(source_);
        auto begin = Clock::now();
        ContentPacker::Report report = PackTree(source_, Out(), true);
        Say("packed " + source_.string() + " into " + Out().string() + ": " +
            std::to_string(report.bundles.size()) + " bundles, " +
            std::to_string(report.changed.size()) + " changed, in " +
            std::to_string(static_cast<int>(MillisecondsSince(begin))) + " ms");
        gameFolder_ = report.gameFolder;
        if (settings_.gameServerKey) {
            gameServerPort_ = services_.StartGameServer();
            Say("game server at 127.0.0.1:" + std::to_string(gameServerPort_) + " (" +
                *settings_.gameServerKey + " in the remote configuration)");
        }
        services_.Serve(Out() / "server");
        Point();
        Say("serving " + (Out() / "server").string() + " at " + services_.BaseUrl());
        Lint();
    }

    fs::path Package() const { return Out() / "package"; }

    void Attach(engine::Engine& engine) { engine_ = &engine; }

    void Watch() {
        watcher_ = std::make_unique<TreeWatcher>(source_);
        Say("watching " + source_.string() + " for changes");
    }

    // Between frames: gathers changes and acts once the tree has been quiet a moment, since
    // an editor's save is often several writes.
    void Poll() {
        if (watcher_) {
            for (const fs::path& p : watcher_->Poll()) {
                if (changes_.empty()) firstChange_ = Clock::now();
                lastChange_ = Clock::now();
                changes_.push_back(p);
            }
            if (!changes_.empty() && MillisecondsSince(lastChange_) >= kQuietMs) Reload();
        }
        if (restarting_) {
            auto* main = host::AppFacade::Instance()->GetManager<host::MainGameMgr>();
            // The start-up waits for frames between its steps; a reload need not wait for the
            // game's frame rate to take them (the start scene sets that rate again).
            if (engine_) engine_->targetFrameRate = kReloadFrameRate;
            if (main && main->StartupsSent() > startupsBefore_) {
                restarting_ = false;
                if (engine_) engine_->targetFrameRate = frameRateBefore_;
                Say("running again, " + std::to_string(static_cast<int>(MillisecondsSince(
                                            reloadStarted_))) +
                    " ms after the change");
            }
        }
    }

private:
    static constexpr double kQuietMs = 30;
    static constexpr int kReloadFrameRate = 1000;

    fs::path Out() const { return cache_ / "out"; }

    void Point() {
        if (settings_.gameServerKey)
            AnnounceInConfig(Out() / "server", *settings_.gameServerKey,
                             "127.0.0.1:" + std::to_string(gameServerPort_));
        PointAt(Package(), services_.BaseUrl());
    }

    void Lint() {
        if (!fs::is_directory(source_ / "lua")) return;
        fs::path config = cache_ / "luacheckrc";
        WriteLuacheckConfig(config);
        int status = 0;
        std::optional<std::string> report = RunLuacheck(config, source_ / "lua", &status);
        if (!report) {
            Say("luacheck is not installed; the scripts are not checked");
        } else if (status == 0) {
            Say("luacheck: no findings");
        } else {
            std::cerr << *report << std::flush;
            Say("luacheck has findings (above); the game runs anyway");
        }
    }

    bool ScriptsChanged() const {
        for (const fs::path& p : changes_) {
            auto rel = p.lexically_relative(source_);
            if (!rel.empty() && *rel.begin() == "lua") return true;
        }
        return false;
    }

    void Reload() {
        reloadStarted_ = firstChange_;
        bool scripts = ScriptsChanged();
        changes_.clear();
        ContentPacker::Report report;
        try {
            report = PackTree(source_, Out(), true);
        } catch (const std::exception& e) {
            // On the screen through the debug overlay as well as in the terminal; the old
            // scripts stay, since nothing was written.
            host::UIDebug::CreateInstance();
            host::UIDebug::Log(std::string("Err:gamehost dev: ") + e.what());
            Say(std::string("error: ") + e.what());
            Say("the running scripts stay until the error is fixed");
            return;
        }
        Point();
        if (report.changed.empty()) return;
        bool restart = scripts;
        for (const std::string& name : report.changed) restart = restart || NeedsRestart(name);
        if (restart) {
            auto* main = host::AppFacade::Instance()->GetManager<host::MainGameMgr>();
            if (!main) return;
            Say("repacked " + Join(report.changed) + "; restarting the scripts");
            startupsBefore_ = main->StartupsSent();
            if (engine_) frameRateBefore_ = engine_->targetFrameRate;
            restarting_ = true;
            main->ExitGame();
            return;
        }
        // Assets: the next load of a bundle opens the cached copy, so refresh it there.
        fs::path cache = host::GameConst::CachePath();
        for (const std::string& name : report.changed)
            if (fs::exists(cache / name))
                engine::file::WriteAtomic(cache / name, engine::file::ReadAll(gameFolder_ / name));
        Say("repacked " + Join(report.changed) + "; the next load sees it");
    }

    fs::path source_;
    fs::path cache_;
    fs::path gameFolder_;
    DevSettings settings_;
    DevServices services_;
    uint16_t gameServerPort_ = 0;
    std::unique_ptr<TreeWatcher> watcher_;
    std::vector<fs::path> changes_;
    Clock::time_point firstChange_, lastChange_, reloadStarted_;
    bool restarting_ = false;
    engine::Engine* engine_ = nullptr;
    int frameRateBefore_ = 60;
    int startupsBefore_ = 0;
};

}  // namespace

int Dev(int argc, char** argv) {
    if (argc < 3 || std::string(argv[2]).rfind("--", 0) == 0)
        throw UsageError("dev needs the content tree: gamehost dev SRC");
    fs::path source = fs::absolute(argv[2]).lexically_normal();
    if (source.filename().empty()) source = source.parent_path();
    if (!fs::is_directory(source))
        throw std::runtime_error("content tree '" + source.string() + "' is not a folder");
    // The cache sits beside the tree, not in it, so that watching the tree never sees it.
    fs::path cache = source.parent_path() / ("." + source.filename().string() + ".gamehost");

    bool watch = false;
    std::optional<std::string> data;
    std::vector<std::string> options;
    for (int i = 3; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--watch") {
            watch = true;
        } else if (a == "--data") {
            if (i + 1 >= argc) throw UsageError("--data needs a value");
            data = argv[++i];
        } else if (a == "--package") {
            throw UsageError("--package is not an option: dev runs the package it packs from SRC");
        } else {
            options.push_back(a);
        }
    }

    DevTool tool(source, cache);
    tool.Start();
    if (watch) tool.Watch();
    std::vector<std::string> run = {"--package", tool.Package().string(), "--data",
                                    data ? *data : (cache / "data").string()};
    run.insert(run.end(), options.begin(), options.end());
    RunHooks hooks;
    hooks.booted = [&tool](HostSession& session) { tool.Attach(session.GetEngine()); };
    hooks.eachFrame = [&tool] { tool.Poll(); };
    return RunHostCommand(run, hooks);
}

}  // namespace app
