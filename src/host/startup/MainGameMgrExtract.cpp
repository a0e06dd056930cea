// Copying the packaged resources into the device cache on a first start or a new version.
#include <any>
#include <atomic>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/io/Preferences.h"
#include "host/core/AppFacade.h"
#include "host/core/GameConst.h"
#include "host/core/Notice.h"
#include "host/startup/MainGameMgr.h"
#include "host/startup/ThreadEvent.h"
#include "host/startup/ThreadGameMgr.h"
#include "host/util/Util.h"

namespace host {

namespace {

constexpr const char* kVersionKey = "Version";

// What the extraction worker reports, read by the main thread at the end of each frame. The
// callback stays in the worker's slot after the job, so it owns this through a shared_ptr.
struct ExtractionState {
    std::atomic<float> progress{0};
    std::atomic<bool> finished{false};
    std::atomic<bool> failed{false};
    std::string failure;  // written before `failed` is set, read after
};

}  // namespace

engine::Task MainGameMgr::ExtractStream() {
    if (engine::Preferences::GetString(kVersionKey) != GameConst::AppVersion) {
        UpdateProgress("Extracting files", 0);
        auto ev = std::make_shared<ThreadEvent>(Notice::EXTRACT_STREAM);
        ev->evParams = {engine::Value(std::string()), engine::Value(GameConst::CachePath())};
        auto state = std::make_shared<ExtractionState>();
        auto* worker = facade->GetManager<ThreadGameMgr>();
        if (!worker) {
            Util::LogError("cannot extract the packaged resources: there is no ThreadGameMgr");
            co_return;
        }
        worker->AddEvent(ev, [state](const NotiData& data) {
            if (data.evName == Notice::EXTRACT_UPDATE) {
                state->progress.store(std::any_cast<float>(data.evParam));
            } else if (data.evName == Notice::EXTRACT_FINISH) {
                state->finished.store(true);
            } else if (data.evName == Notice::EXTRACT_FAILED) {
                state->failure = std::any_cast<std::string>(data.evParam);
                state->failed.store(true);
            }
        });
        while (!state->finished.load()) {
            if (state->failed.load()) {
                // "Version" stays unwritten, so the next start extracts again.
                UpdateProgress("Failed to extract files: " + state->failure, 0);
                co_return;
            }
            UpdateProgress("Extracting files", state->progress.load());
            co_await engine::EndOfFrame();
        }
        engine::Preferences::SetString(kVersionKey, GameConst::AppVersion);
        Util::Log("Extract zip file finish.");
        UpdateProgress("Extract finish", 1);
    }
    co_await CheckVersion();
}

}  // namespace host
