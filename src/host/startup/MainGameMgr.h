#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "engine/io/WebRequest.h"
#include "host/core/GameMgr.h"
#include "host/platform/VANTOGAMESDK.h"
#include "host/startup/PreloadViewData.h"
#include "host/startup/VersionDict.h"

namespace host {

// Drives the host from a bare start until the game's resources are ready in the device cache:
// settings, remote configuration, extraction of the packaged resources, version check and
// download, then "Startup". Also restarts and repairs the game, and fetches add-on bundles
// when the scripts ask. Everything runs as frame tasks on the main thread.
class MainGameMgr : public GameMgr {
    GH_TYPE_BODY(MainGameMgr)

public:
    // Sets the loading screen's model (progress capped at 1) and sends "UpdateProgress".
    void UpdateProgress(const std::string& label, float progress);
    // The flow's last step: "Update complete" at 1, then "Startup".
    void UpdateVersionFinish();
    // Restarts the game from the first scene without leaving the application.
    void ExitGame();
    // Forgets the cached version lists, so the restart digests every cached file.
    void RepairGame();
    // Starts one more add-on download under the task name "StartAddAsset".
    void CheckGameAddAsset();

    // --- version lists -------------------------------------------------------------------
    // "name|md5|size" lines. A name that could reach outside the cache is left out with a
    // logged error; a repeated name logs "Same key name:" and its later line wins.
    static void DecodeVersionFile(const std::string& content, VersionDict& dict,
                                  VersionSizes& size);
    // A script bundle of the other processor width (or of neither).
    static bool FilterAssetBundle(const std::string& abname);
    static bool IsAddAssetBundle(const std::string& abname);
    // The game files to fetch: each remote entry that survives the filters and whose cached
    // copy is missing or differs (in size, given the remote sizes, or else in digest). Flags
    // every surviving name in the asset bundle manager.
    void CompareVersionFile(const VersionDict& local, const VersionDict& remote,
                            std::vector<std::string>& files,
                            const VersionSizes* remoteSize = nullptr);
    void CompareDataVersionFile(const VersionDict& local, const VersionDict& remote,
                                std::vector<std::string>& files,
                                const VersionSizes* remoteSize = nullptr);
    // How many update files transfer at once: the remote configuration's "DownloadSlots".
    static int DownloadSlots();
    void CompareAddFile(const VersionDict& addassets, std::vector<std::string>& files);

    // "Update file: 1464KB/2929KB  ": what has arrived of the total, both in whole KB.
    static std::string UpdateFileLabel(uint64_t bytes, uint64_t totalKB);

    // How many times this manager has sent "Startup" and every manager initialised; tools
    // wait on it.
    int StartupsSent() const { return startupsSent_; }
    // Why the last "Startup" failed (a manager's Initialize threw); empty when none has.
    const std::string& StartupFailure() const { return startupFailure_; }

    std::shared_ptr<PreloadViewData> ViewData;
    bool AddRequestState = true;
    // Fetched at creation so the bridge exists, and can take the native layer's messages,
    // before any script asks for it.
    engine::Ref<VANTOGAMESDK> gamesdk;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Task LoadSetting();
    engine::Task LoadConfig();
    engine::Task ExtractStream();
    engine::Task RestartGame();
    engine::Task CheckVersion();
    engine::Task StartAddAsset();
    void OnSceneLoaded(int index);

    // A text the resource server hands out (the configuration, a version list): the caller
    // sets `url`, the base plus a fresh query; `error` is empty once `text` may be trusted.
    struct TextFetch {
        std::string url;
        std::string text;
        std::string error;
    };
    // When the build names an update key, the text counts as fetched only with a valid
    // signature from beside it; a missing or bad one fails the fetch like a network error.
    engine::Task FetchText(const std::string& base, TextFetch& fetch);

    // One pass of the version check; false when a list could not be fetched.
    struct VersionPass;
    engine::Task FetchLists(VersionPass& pass);
    // The game files, or the data files, of the pass.
    engine::Task DownloadFiles(VersionPass& pass, bool data);
    engine::Task DownloadAddFile(const std::string& name, engine::WebRequest::Expected expected,
                                 uint64_t& downloaded, uint64_t allBytes, int totalMB);
    // The names of `entries` whose cached copy is missing or differs, in their order.
    std::vector<std::string> StaleCachedFiles(const std::vector<const VersionDict::Entry*>& entries,
                                              const VersionDict& local,
                                              const VersionSizes* remoteSize) const;
    void ShowLoading(bool flag);
    void ShowNewLoadingScreen();

    int startupsSent_ = 0;
    std::string startupFailure_;
    int sceneLoadedHandler_ = 0;
};

}  // namespace host
