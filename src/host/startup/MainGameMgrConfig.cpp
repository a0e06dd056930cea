// The settings file and the remote configuration: the first stages of the start.
#include <vector>

#include "engine/core/Engine.h"
#include "engine/io/FileUtil.h"
#include "host/core/AppFacade.h"
#include "host/core/GameConfig.h"
#include "host/core/GameConst.h"
#include "host/core/GameSetting.h"
#include "host/startup/MainGameMgr.h"
#include "host/startup/PreloadMediator.h"
#include "host/ui/PreloadView.h"
#include "host/util/Util.h"

namespace host {

namespace {

// Seconds between two attempts at the remote configuration.
constexpr float kConfigRetrySeconds = 3;

}  // namespace

// Each failure here ends the start with a logged error and no retry, since LoadConfig is awaited
// only after the settings have been applied.
engine::Task MainGameMgr::LoadSetting() {
    std::string path = GameConst::GameSettingPath();
    Util::Log("Load GameSetting: \n" + path);
    std::vector<uint8_t> bytes;
    // A path with a scheme cannot be opened as a plain file, so it is read through a web request;
    // both branches leave the same raw bytes for the parser.
    if (path.find("://") != std::string::npos) {
        auto request = engine::WebRequest::Get(path);
        co_await request;
        if (request->IsError()) {
            // Logging is not on yet, and a start that stops here must still say why.
            Util::LogError("Failed to Load Setting Xml: " + path + "\n" + request->Error());
            co_return;
        }
        bytes = request->Data();
    } else {
        try {
            bytes = engine::file::ReadAll(path);
        } catch (const std::exception& e) {
            Util::LogError("Failed to Load gameconfig Xml: " + path + "\n" + e.what());
            co_return;
        }
    }
    Util::Log("Read gameconfig File...");
    try {
        GameSetting::Parse(bytes, path).Apply();
    } catch (const std::exception& e) {
        // An invalid settings file has no recovery; say so even before logging is on.
        Util::LogError(e.what());
        co_return;
    }
    co_await LoadConfig();
}

// Entered from LoadSetting on a first start and from RestartGame on a restart, so it must not rely
// on anything only the first start has done. It retries until the configuration arrives.
engine::Task MainGameMgr::LoadConfig() {
    for (;;) {
        std::string base = GameConst::ConfigPath();
        TextFetch fetch{Util::NoCache(base), {}, {}};
        Util::Log("Load Config File: " + fetch.url);
        UpdateProgress("Loading config file", 0);
        co_await FetchText(base, fetch);
        if (fetch.error.empty()) {
            UpdateProgress("Loading config file", 1);
            Util::Log("Load config finish\n" + fetch.text);
            // The text has to be stored before ApplyConfig runs after the loop.
            GameConfig::Set(fetch.text);
            break;
        }
        Util::Log("Failed to Load Config File: " + fetch.url + "\n" + fetch.error);
        co_await engine::WaitForSeconds(kConfigRetrySeconds);
    }
    GameConst::ApplyConfig();
    // With GameState set, both extraction and the version check are skipped and the start goes
    // straight to its last step. Otherwise ExtractStream leads on to CheckVersion, which calls
    // UpdateVersionFinish itself.
    if (GameConst::GameState) {
        ShowLoading(false);
        UpdateVersionFinish();
        co_return;
    }
    ShowLoading(true);
    co_await ExtractStream();
}

void MainGameMgr::ShowLoading(bool flag) {
    auto mediator = facade->RetrieveMediatorAs<PreloadMediator>(PreloadMediator::NAME);
    // Without a registered mediator or a view the call does nothing, so the start also works with
    // no loading screen.
    if (PreloadView* view = mediator ? mediator->View() : nullptr) view->Loading(flag);
}

}  // namespace host
