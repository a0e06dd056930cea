// The version check and the downloads of MainGameMgr.
#include <charconv>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/io/FileUtil.h"
#include "engine/io/Preferences.h"
#include "host/core/AppFacade.h"
#include "host/core/GameConst.h"
#include "host/resources/AssetGameMgr.h"
#include "host/startup/MainGameMgr.h"
#include "host/util/SafePath.h"
#include "host/util/Util.h"

namespace host {

namespace {

constexpr float kListRetrySeconds = 3;
constexpr float kFileRetrySeconds = 2;
constexpr const char* kAddStateKey = "DownAddAssetState";
constexpr uint64_t kMegabyte = 1048576;

bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

using engine::Split;

// The size field, white space after it allowed (a carriage return before the line feed).
bool ParseSize(const std::string& text, uint64_t& value) {
    size_t end = text.find_last_not_of(" \t\r\n\v\f");
    if (end == std::string::npos) return false;
    const char* last = text.data() + end + 1;
    auto [ptr, ec] = std::from_chars(text.data(), last, value);
    return ec == std::errc() && ptr == last;
}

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

struct MainGameMgr::VersionPass {
    VersionDict localGame, remoteGame, localData, remoteData;
    VersionSizes localGameSize, remoteGameSize, localDataSize, remoteDataSize;
    std::string remoteGameText, remoteDataText;
    std::vector<std::string> gameFiles, dataFiles;
    bool listsFetched = false;
    bool dataFailed = false;
    uint64_t total = 0;
    uint64_t downloaded = 0;
    uint64_t totalKB = 0;
};

void MainGameMgr::DecodeVersionFile(const std::string& content, VersionDict& dict,
                                    VersionSizes& size) {
    for (const std::string& line : Split(content, '\n')) {
        std::vector<std::string> pieces = Split(line, '|');
        if (pieces.size() < 2) continue;
        const std::string& name = pieces[0];
        if (std::string why = SafePath::Refusal(name); !why.empty()) {
            engine::Log::Error("refused version list entry '" + name + "': " + why);
            continue;
        }
        if (dict.Contains(name)) Util::Log("Same key name:" + name);
        dict.Set(name, pieces[1]);
        if (pieces.size() < 3) continue;
        uint64_t value = 0;
        if (ParseSize(pieces[2], value)) {
            size[name] = value;
        } else {
            engine::Log::Error("version list entry '" + name + "' has a size that is not a " +
                               "decimal number: '" + pieces[2] + "'");
        }
    }
}

bool MainGameMgr::FilterAssetBundle(const std::string& abname) {
    if (!abname.starts_with("lua") || abname == "luaconfig.u3dres") return false;
    return !abname.starts_with(GameConst::Is32Bit() ? "lua32" : "lua64");
}

bool MainGameMgr::IsAddAssetBundle(const std::string& abname) {
    return abname.find("addast") != std::string::npos;
}

bool MainGameMgr::IsCachedCurrent(const std::string& name, const std::string& remoteDigest,
                                  const VersionDict& local) const {
    std::string path = GameConst::CachePath() + name;
    if (!Exists(path)) return false;
    if (const std::string* digest = local.Find(name); digest && *digest == remoteDigest)
        return true;
    try {
        return Util::MD5File(path) == remoteDigest;
    } catch (const std::exception& e) {
        Util::LogError(e.what());
        return false;
    }
}

void MainGameMgr::CompareVersionFile(const VersionDict& local, const VersionDict& remote,
                                     std::vector<std::string>& files) {
    int addState = engine::Preferences::GetInt(kAddStateKey);
    auto* assets = facade->GetManager<AssetGameMgr>();
    for (const auto& [name, digest] : remote.Entries()) {
        if (FilterAssetBundle(name)) continue;
        if (GameConst::OpenAddAsset && addState != 2 && IsAddAssetBundle(name)) continue;
        if (assets) assets->AddAssetFlag(name);
        if (!IsCachedCurrent(name, digest, local)) files.push_back(name);
    }
}

void MainGameMgr::CompareDataVersionFile(const VersionDict& local, const VersionDict& remote,
                                         std::vector<std::string>& files) {
    for (const auto& [name, digest] : remote.Entries()) {
        if (FilterAssetBundle(name)) continue;
        if (!IsCachedCurrent(name, digest, local)) files.push_back(name);
    }
}

void MainGameMgr::CompareAddFile(const VersionDict& addassets, std::vector<std::string>& files) {
    if (!GameConst::OpenAddAsset) return;
    for (const auto& [name, digest] : addassets.Entries())
        if (!FilterAssetBundle(name) && IsAddAssetBundle(name) &&
            !Exists(GameConst::CachePath() + name))
            files.push_back(name);
}

engine::Task MainGameMgr::FetchLists(VersionPass& pass) {
    UpdateProgress("Check game version", 1);
    std::string cache = GameConst::CachePath();
    if (Exists(cache + GameConst::FileData)) {
        DecodeVersionFile(Util::GetFileText(cache + GameConst::FileData), pass.localGame,
                          pass.localGameSize);
    } else if (!Exists(cache)) {
        engine::file::CreateDirectories(cache);
    }
    std::string url = Util::NoCache(GameConst::ResourcsePath() + GameConst::FileData);
    Util::Log("check game version: " + url);
    auto request = engine::WebRequest::Get(url);
    co_await request;
    if (request->IsError()) {
        UpdateProgress("Failed to check game version:" + request->Error(), 0);
        Util::Log("Failed to load version file: " + url + "\n" + request->Error());
        co_return;
    }
    pass.remoteGameText = request->Text();
    DecodeVersionFile(pass.remoteGameText, pass.remoteGame, pass.remoteGameSize);
    CompareVersionFile(pass.localGame, pass.remoteGame, pass.gameFiles);
    UpdateProgress("Check config version", 1);

    if (Exists(cache + GameConst::FileDataTxt))
        DecodeVersionFile(Util::GetFileText(cache + GameConst::FileDataTxt), pass.localData,
                          pass.localDataSize);
    url = Util::NoCache(GameConst::DataResPath() + GameConst::FileDataTxt);
    Util::Log("check data version: " + url);
    request = engine::WebRequest::Get(url);
    co_await request;
    if (request->IsError()) {
        UpdateProgress("Failed to check config version:" + request->Error(), 0);
        Util::Log("Failed to load data version file: " + url + "\n" + request->Error());
        co_return;
    }
    pass.remoteDataText = request->Text();
    DecodeVersionFile(pass.remoteDataText, pass.remoteData, pass.remoteDataSize);
    CompareDataVersionFile(pass.localData, pass.remoteData, pass.dataFiles);
    pass.listsFetched = true;
}

engine::Task MainGameMgr::CheckVersion() {
    VersionPass pass;
    for (;;) {
        pass = VersionPass();
        co_await FetchLists(pass);
        if (pass.listsFetched) break;
        co_await engine::WaitForSeconds(kListRetrySeconds);
    }
    if (pass.gameFiles.empty() && pass.dataFiles.empty()) {
        UpdateVersionFinish();
        co_return;
    }
    for (const std::string& name : pass.gameFiles) {
        pass.total += pass.remoteGameSize[name];
        Util::Log("updatefiles1 Download abname:" + name);
    }
    for (const std::string& name : pass.dataFiles) {
        pass.total += pass.remoteDataSize[name];
        Util::Log("updatefiles2 Download abname:" + name);
    }
    Util::Log("Total Download Bytes: " + std::to_string(pass.total / 1024) + " KB...");
    pass.totalKB = pass.total / 1024;

    for (const std::string& name : pass.gameFiles) co_await DownloadGameFile(pass, name);
    engine::file::WriteAtomic(GameConst::CachePath() + GameConst::FileData, pass.remoteGameText);
    for (const std::string& name : pass.dataFiles) {
        co_await DownloadDataFile(pass, name);
        if (pass.dataFailed) co_return;
    }
    engine::file::WriteAtomic(GameConst::CachePath() + GameConst::FileDataTxt, pass.remoteDataText);
    UpdateVersionFinish();
}

namespace {

float Fraction(uint64_t bytes, uint64_t total) {
    return total > 0 ? static_cast<float>(bytes) / static_cast<float>(total) : 1.0f;
}

}  // namespace

std::string MainGameMgr::UpdateFileLabel(uint64_t bytes, uint64_t totalKB) {
    return "Update file: " + std::to_string(bytes / 1024) + "KB/" + std::to_string(totalKB) +
           "KB  ";
}

// Game and data files are not flushed one by one: a file that a power cut loses is found by
// its digest at the next repair, and a flush per file would make the update disk-bound.
engine::Task MainGameMgr::DownloadGameFile(VersionPass& pass, const std::string& name) {
    for (;;) {
        std::string url = Util::NoCache(GameConst::ResourcsePath() + name);
        Util::Log("Update file: " + url);
        auto request = engine::WebRequest::GetFile(url, GameConst::CachePath() + name, false);
        for (;;) {
            uint64_t bytes = pass.downloaded + request->BytesReceived();
            UpdateProgress(UpdateFileLabel(bytes, pass.totalKB), Fraction(bytes, pass.total));
            if (request->IsDone()) break;
            co_await engine::NextFrame();
        }
        if (!request->IsError()) {
            pass.downloaded += request->BytesReceived();
            co_return;
        }
        UpdateProgress("Failed to update: " + name, 0);
        Util::Log("Failed to load '" + url + "'.\n" + request->Error());
        request.reset();
        co_await engine::WaitForSeconds(kFileRetrySeconds);
    }
}

engine::Task MainGameMgr::DownloadDataFile(VersionPass& pass, const std::string& name) {
    std::string url = Util::NoCache(GameConst::DataResPath() + name);
    Util::Log("Update file: " + url);
    auto request = engine::WebRequest::GetFile(url, GameConst::CachePath() + name, false);
    for (;;) {
        UpdateProgress("Update config",
                       Fraction(pass.downloaded + request->BytesReceived(), pass.total));
        if (request->IsDone()) break;
        co_await engine::NextFrame();
    }
    if (request->IsError()) {
        UpdateProgress("Failed to update: " + name, 0);
        Util::Log("Failed to load '" + url + "', update stop.\n" + request->Error());
        pass.dataFailed = true;
        co_return;
    }
    pass.downloaded += request->BytesReceived();
}

void MainGameMgr::CheckGameAddAsset() {
    engine::Engine::Current()->Tasks().Start(StartAddAsset(), "StartAddAsset", this);
}

engine::Task MainGameMgr::StartAddAsset() {
    VersionDict list;
    VersionSizes sizes;
    for (;;) {
        std::string url = Util::NoCache(GameConst::ResourcsePath() + GameConst::AddFileData);
        Util::Log("check game addfiledata: " + url);
        auto request = engine::WebRequest::Get(url);
        co_await request;
        if (!request->IsError()) {
            DecodeVersionFile(request->Text(), list, sizes);
            break;
        }
        CallScript("gamemgr.addfilefailed");
        Util::Log("Failed to load addfile: " + url + "\n" + request->Error());
        request.reset();
        co_await engine::WaitForSeconds(kListRetrySeconds);
    }
    std::vector<std::string> files;
    CompareAddFile(list, files);
    uint64_t allBytes = 0;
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
    uint64_t downloaded = allBytes - needed;
    for (const std::string& name : files)
        co_await DownloadAddFile(name, downloaded, allBytes, totalMB);
    CallScript("gamemgr.addfilefinish", totalMB);
}

engine::Task MainGameMgr::DownloadAddFile(const std::string& name, uint64_t& downloaded,
                                          uint64_t allBytes, int totalMB) {
    for (;;) {
        std::string url = Util::NoCache(GameConst::ResourcsePath() + name);
        Util::Log("Update file: " + url);
        // No list records an add-on and none is digested again, so each goes to disk whole.
        auto request = engine::WebRequest::GetFile(url, GameConst::CachePath() + name);
        for (;;) {
            if (AddRequestState) {
                CallScript("gamemgr.addfileprogress",
                           Fraction(downloaded + request->BytesReceived(), allBytes), totalMB);
                if (request->IsDone()) break;
            }
            co_await engine::NextFrame();
        }
        if (!request->IsError()) {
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
