// Add-on bundles, fetched while the game runs when the scripts ask for them.
#include "engine/core/Engine.h"
#include "host/core/GameConst.h"
#include "host/startup/MainGameMgr.h"
#include "host/startup/UpdateRules.h"
#include "host/util/Util.h"

namespace host {

using update::Exists;
using update::Fraction;
using update::kFileRetrySeconds;
using update::kListRetrySeconds;

namespace {

// Dividing by this truncates, so a list of 5767168 bytes reaches the scripts as 5.
constexpr uint64_t kMegabyte = 1048576;

// Script callbacks of the add-on download must not stop it when a script fails.
template <class... A>
void CallScript(const std::string& name, const A&... args) {
    try {
        Util::CallLuaFunction(name, args...);
    } catch (const std::exception& e) {
        Util::LogError(e.what());
    }
}

}  // namespace

// Presence on disk is the whole test: an add-on already in the cache is skipped whatever its
// digest, which is why the digest goes unused here. With OpenAddAsset off nothing is appended, and
// StartAddAsset then reports completion at once.
void MainGameMgr::CompareAddFile(const VersionDict& addassets, std::vector<std::string>& files) {
    if (!GameConst::OpenAddAsset) return;
    for (const auto& [name, digest] : addassets.Entries())
        if (!FilterAssetBundle(name) && IsAddAssetBundle(name) &&
            !Exists(GameConst::CachePath() + name))
            files.push_back(name);
}

// ExitGame stops the download by this task name, so the two strings must stay equal.
void MainGameMgr::CheckGameAddAsset() {
    engine::Engine::Current()->Tasks().Start(StartAddAsset(), "StartAddAsset", this);
}

engine::Task MainGameMgr::StartAddAsset() {
    VersionDict list;
    VersionSizes sizes;
    // The list is asked for until it arrives; each failure is told to the scripts without a file
    // name, unlike the failure of a single add-on.
    for (;;) {
        std::string base = GameConst::ResourcsePath() + GameConst::AddFileData;
        TextFetch fetch{Util::NoCache(base), {}, {}};
        Util::Log("check game addfiledata: " + fetch.url);
        co_await FetchText(base, fetch);
        if (fetch.error.empty()) {
            DecodeVersionFile(fetch.text, list, sizes);
            break;
        }
        CallScript("gamemgr.addfilefailed");
        Util::Log("Failed to load addfile: " + fetch.url + "\n" + fetch.error);
        co_await engine::WaitForSeconds(kListRetrySeconds);
    }
    std::vector<std::string> files;
    CompareAddFile(list, files);
    uint64_t allBytes = 0;
    // The sum runs over the whole list, files already cached included. It cannot wrap, because
    // DecodeVersionFile refuses an entry that would overflow the total.
    for (const auto& [name, digest] : list.Entries()) allBytes += sizes[name];
    int totalMB = static_cast<int>(allBytes / kMegabyte);
    if (files.empty()) {
        CallScript("gamemgr.addfilefinish", totalMB);
        co_return;
    }
    uint64_t needed = 0;
    for (const std::string& name : files) needed += sizes[name];
    Util::Log("Total Download Bytes: " + std::to_string(needed / 1024) + " KB...");
    Util::Log("Total Download allBytes: " + std::to_string(allBytes / 1024) + " KB...");
    // Bytes that need no fetching count as done, so progress resumes where an earlier session
    // stopped: with 10485760 listed and 4194304 needed, it starts from 6291456.
    uint64_t downloaded = allBytes - needed;
    for (const std::string& name : files) {
        // Named, not a temporary of the co_await: this compiler destroys those twice.
        engine::WebRequest::Expected expected{sizes[name], *list.Find(name)};
        // One file at a time; the callee adds to downloaded, which lives in this frame and carries
        // the running total to the next file.
        co_await DownloadAddFile(name, expected, downloaded, allBytes, totalMB);
    }
    CallScript("gamemgr.addfilefinish", totalMB);
}

// Retries the same file until it succeeds, so the caller needs no error path.
engine::Task MainGameMgr::DownloadAddFile(const std::string& name,
                                          engine::WebRequest::Expected expected,
                                          uint64_t& downloaded, uint64_t allBytes, int totalMB) {
    for (;;) {
        std::string url = Util::NoCache(GameConst::ResourcsePath() + name);
        Util::Log("Update file: " + url);
        // No list records an add-on and none is digested again, so each goes to disk whole.
        engine::WebRequest::FileOptions options;
        options.expected = expected;
        auto request = engine::WebRequest::GetFile(url, GameConst::CachePath() + name, options);
        for (;;) {
            // While AddRequestState is off, neither progress nor completion is looked at, and the
            // task idles frame by frame until it is switched on again.
            if (AddRequestState) {
                CallScript("gamemgr.addfileprogress",
                           Fraction(downloaded + request->BytesReceived(), allBytes), totalMB);
                if (request->IsDone()) break;
            }
            co_await engine::NextFrame();
        }
        if (!request->IsError()) {
            // Only a finished file is counted. The partial bytes of a failed attempt are dropped,
            // so reported progress falls back when a retry begins.
            downloaded += request->BytesReceived();
            co_return;
        }
        CallScript("gamemgr.addfilefailed", name);
        Util::Log("Failed to load addfile" + url + "'.\n" + request->Error());
        request.reset();
        co_await engine::WaitForSeconds(kFileRetrySeconds);
    }
}

}  // namespace host
