// The version check and the downloads of MainGameMgr.
#include <algorithm>
#include <charconv>
#include <deque>
#include <filesystem>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/io/FileUtil.h"
#include "engine/io/Preferences.h"
#include "host/core/AppFacade.h"
#include "host/core/GameConfig.h"
#include "host/core/GameConst.h"
#include "host/resources/AssetGameMgr.h"
#include "host/startup/MainGameMgr.h"
#include "host/startup/UpdateRules.h"
#include "host/util/SafePath.h"
#include "host/util/Util.h"

namespace host {

using update::Exists;
using update::Fraction;
using update::kFileRetrySeconds;
using update::kListRetrySeconds;

namespace {

constexpr const char* kAddStateKey = "DownAddAssetState";
// The remote configuration's say in how many files transfer at once.
constexpr const char* kSlotsKey = "DownloadSlots";
constexpr int kDefaultSlots = 8;
constexpr int kMaxSlots = 64;

using engine::Split;

// The size field, white space after it allowed (a carriage return before the line feed).
bool ParseSize(const std::string& text, uint64_t& value) {
    size_t end = text.find_last_not_of(" \t\r\n\v\f");
    if (end == std::string::npos) return false;
    const char* last = text.data() + end + 1;
    auto [ptr, ec] = std::from_chars(text.data(), last, value);
    return ec == std::errc() && ptr == last;
}

}  // namespace

struct MainGameMgr::VersionPass {
    VersionDict localGame, remoteGame, localData, remoteData;
    VersionSizes localGameSize, remoteGameSize, localDataSize, remoteDataSize;
    std::string localGameText, localDataText, remoteGameText, remoteDataText;
    std::vector<std::string> gameFiles, dataFiles;
    bool listsFetched = false;
    bool dataFailed = false;
    uint64_t total = 0;
    uint64_t downloaded = 0;
    uint64_t totalKB = 0;
};

void MainGameMgr::DecodeVersionFile(const std::string& content, VersionDict& dict,
                                    VersionSizes& size) {
    // Sizes are summed into totals later; a list whose sizes overflow that sum lies about them.
    uint64_t total = 0;
    for (const auto& [name, bytes] : size) total += bytes;
    for (const std::string& line : Split(content, '\n')) {
        std::vector<std::string> pieces = Split(line, '|');
        if (pieces.size() < 2) continue;
        const std::string& name = pieces[0];
        uint64_t value = 0;
        uint64_t before = size.contains(name) ? size.at(name) : 0;
        auto refusal = [&]() -> std::string {
            if (std::string why = SafePath::Refusal(name); !why.empty()) return why;
            // Every file is checked against its size as it arrives, so a line without one
            // lists a file that could never be accepted.
            if (pieces.size() < 3) return "the line has no size";
            if (!ParseSize(pieces[2], value))
                return "the size is not a decimal number: '" + SafePath::Printable(pieces[2]) + "'";
            if (value > UINT64_MAX - (total - before))
                return "the size makes the list's total overflow";
            return {};
        };
        std::string why = refusal();
        if (!why.empty()) {
            engine::Log::Error("refused version list entry '" + SafePath::Printable(name) +
                               "': " + why);
            continue;
        }
        if (dict.Contains(name)) Util::Log("Same key name:" + name);
        dict.Set(name, pieces[1]);
        size[name] = value;
        total = total - before + value;
    }
}

bool MainGameMgr::FilterAssetBundle(const std::string& abname) {
    if (!abname.starts_with("lua") || abname == "luaconfig.u3dres") return false;
    return !abname.starts_with(GameConst::Is32Bit() ? "lua32" : "lua64");
}

bool MainGameMgr::IsAddAssetBundle(const std::string& abname) {
    return abname.find("addast") != std::string::npos;
}

std::vector<std::string> MainGameMgr::StaleCachedFiles(
    const std::vector<const VersionDict::Entry*>& entries, const VersionDict& local,
    const VersionSizes* remoteSize) const {
    // What one stat and the local list can decide; the rest needs the file's digest.
    std::vector<bool> current(entries.size(), false);
    std::vector<size_t> digestOf;
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& [name, remoteDigest] = *entries[i];
        std::error_code ec;
        uint64_t onDisk = std::filesystem::file_size(GameConst::CachePath() + name, ec);
        if (ec) continue;
        // One stat catches a file cut short or grown since it was written, which the local
        // list would otherwise vouch for until a repair.
        if (remoteSize) {
            auto it = remoteSize->find(name);
            if (it != remoteSize->end() && it->second != onDisk) continue;
        }
        if (const std::string* digest = local.Find(name); digest && *digest == remoteDigest) {
            current[i] = true;
            continue;
        }
        digestOf.push_back(i);
    }
    std::vector<std::string> paths;
    for (size_t i : digestOf) paths.push_back(GameConst::CachePath() + entries[i]->first);
    std::vector<Util::FileDigest> digests = Util::MD5Files(paths);
    for (size_t k = 0; k < digestOf.size(); ++k) {
        if (!digests[k].error.empty()) Util::LogError(digests[k].error);
        current[digestOf[k]] =
            digests[k].error.empty() && digests[k].md5 == entries[digestOf[k]]->second;
    }
    std::vector<std::string> files;
    for (size_t i = 0; i < entries.size(); ++i)
        if (!current[i]) files.push_back(entries[i]->first);
    return files;
}

void MainGameMgr::CompareVersionFile(const VersionDict& local, const VersionDict& remote,
                                     std::vector<std::string>& files,
                                     const VersionSizes* remoteSize) {
    int addState = engine::Preferences::GetInt(kAddStateKey);
    auto* assets = facade->GetManager<AssetGameMgr>();
    std::vector<const VersionDict::Entry*> candidates;
    for (const auto& entry : remote.Entries()) {
        const std::string& name = entry.first;
        if (FilterAssetBundle(name)) continue;
        if (GameConst::OpenAddAsset && addState != 2 && IsAddAssetBundle(name)) continue;
        if (assets) assets->AddAssetFlag(name);
        candidates.push_back(&entry);
    }
    for (std::string& name : StaleCachedFiles(candidates, local, remoteSize))
        files.push_back(std::move(name));
}

void MainGameMgr::CompareDataVersionFile(const VersionDict& local, const VersionDict& remote,
                                         std::vector<std::string>& files,
                                         const VersionSizes* remoteSize) {
    std::vector<const VersionDict::Entry*> candidates;
    for (const auto& entry : remote.Entries())
        if (!FilterAssetBundle(entry.first)) candidates.push_back(&entry);
    for (std::string& name : StaleCachedFiles(candidates, local, remoteSize))
        files.push_back(std::move(name));
}

engine::Task MainGameMgr::FetchLists(VersionPass& pass) {
    UpdateProgress("Check game version", 1);
    std::string cache = GameConst::CachePath();
    if (Exists(cache + GameConst::FileData)) {
        pass.localGameText = Util::GetFileText(cache + GameConst::FileData);
        DecodeVersionFile(pass.localGameText, pass.localGame, pass.localGameSize);
    } else if (!Exists(cache)) {
        engine::file::CreateDirectories(cache);
    }
    std::string base = GameConst::ResourcsePath() + GameConst::FileData;
    TextFetch game{Util::NoCache(base), {}, {}};
    Util::Log("check game version: " + game.url);
    co_await FetchText(base, game);
    if (!game.error.empty()) {
        UpdateProgress("Failed to check game version:" + game.error, 0);
        Util::Log("Failed to load version file: " + game.url + "\n" + game.error);
        co_return;
    }
    pass.remoteGameText = std::move(game.text);
    DecodeVersionFile(pass.remoteGameText, pass.remoteGame, pass.remoteGameSize);
    CompareVersionFile(pass.localGame, pass.remoteGame, pass.gameFiles, &pass.remoteGameSize);
    UpdateProgress("Check config version", 1);

    if (Exists(cache + GameConst::FileDataTxt)) {
        pass.localDataText = Util::GetFileText(cache + GameConst::FileDataTxt);
        DecodeVersionFile(pass.localDataText, pass.localData, pass.localDataSize);
    }
    base = GameConst::DataResPath() + GameConst::FileDataTxt;
    TextFetch data{Util::NoCache(base), {}, {}};
    Util::Log("check data version: " + data.url);
    co_await FetchText(base, data);
    if (!data.error.empty()) {
        UpdateProgress("Failed to check config version:" + data.error, 0);
        Util::Log("Failed to load data version file: " + data.url + "\n" + data.error);
        co_return;
    }
    pass.remoteDataText = std::move(data.text);
    DecodeVersionFile(pass.remoteDataText, pass.remoteData, pass.remoteDataSize);
    CompareDataVersionFile(pass.localData, pass.remoteData, pass.dataFiles, &pass.remoteDataSize);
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
        // Every cached file was found current, by the lists or by its digest. A repair that
        // found nothing to fetch must still write the lists back, or every later start would
        // digest the whole cache again; an unchanged list is not written at all.
        std::string cache = GameConst::CachePath();
        if (pass.localGameText != pass.remoteGameText)
            engine::file::WriteAtomic(cache + GameConst::FileData, pass.remoteGameText);
        if (pass.localDataText != pass.remoteDataText)
            engine::file::WriteAtomic(cache + GameConst::FileDataTxt, pass.remoteDataText);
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

    co_await DownloadFiles(pass, false);
    engine::file::WriteAtomic(GameConst::CachePath() + GameConst::FileData, pass.remoteGameText);
    co_await DownloadFiles(pass, true);
    if (pass.dataFailed) co_return;
    engine::file::WriteAtomic(GameConst::CachePath() + GameConst::FileDataTxt, pass.remoteDataText);
    UpdateVersionFinish();
}

std::string MainGameMgr::UpdateFileLabel(uint64_t bytes, uint64_t totalKB) {
    return "Update file: " + std::to_string(bytes / 1024) + "KB/" + std::to_string(totalKB) +
           "KB  ";
}

int MainGameMgr::DownloadSlots() {
    std::optional<int32_t> slots = GameConfig::ParseInt(GameConfig::TryGet(kSlotsKey));
    return std::clamp(slots.value_or(kDefaultSlots), 1, kMaxSlots);
}

// Game and data files are not flushed one by one: a file that a power cut loses is found by
// its digest at the next repair, and a flush per file would make the update disk-bound.
engine::Task MainGameMgr::DownloadFiles(VersionPass& pass, bool data) {
    const std::vector<std::string>& files = data ? pass.dataFiles : pass.gameFiles;
    if (files.empty()) co_return;
    const VersionDict& remote = data ? pass.remoteData : pass.remoteGame;
    const VersionSizes& sizes = data ? pass.remoteDataSize : pass.remoteGameSize;
    const std::string base = data ? GameConst::DataResPath() : GameConst::ResourcsePath();
    const int slots = DownloadSlots();
    auto gate = std::make_shared<engine::WebRequest::Gate>(slots);
    // Requests are made ahead of the gate, so that it starts the next file the moment one ends
    // instead of a frame later; enough of them that small files answered faster than a frame
    // lasts do not leave slots idle until the next one. With one slot there is nothing ahead,
    // and files go one after another exactly as the list has them.
    const size_t ahead = slots > 1 ? 4 * static_cast<size_t>(slots) : 1;
    struct Fetch {
        size_t index;
        std::string url;
        std::shared_ptr<engine::WebRequest> request;
    };
    auto start = [&](size_t index, bool retry) {
        const std::string& name = files[index];
        Fetch fetch{index, Util::NoCache(base + name), nullptr};
        Util::Log("Update file: " + fetch.url);
        engine::WebRequest::FileOptions options;
        options.flushToDisk = false;
        options.expected = engine::WebRequest::Expected{sizes.at(name), *remote.Find(name)};
        options.gate = gate;
        options.first = retry;
        fetch.request =
            engine::WebRequest::GetFile(fetch.url, GameConst::CachePath() + name, options);
        return fetch;
    };
    std::deque<Fetch> window;
    size_t next = 0;
    for (;;) {
        // Completions are taken in list order, as many as have come since the last frame.
        while (!window.empty() && window.front().request->IsDone()) {
            Fetch& head = window.front();
            if (!head.request->IsError()) {
                pass.downloaded += head.request->BytesReceived();
                window.pop_front();
                continue;
            }
            const std::string& name = files[head.index];
            UpdateProgress("Failed to update: " + name, 0);
            if (data) {
                Util::Log("Failed to load '" + head.url + "', update stop.\n" +
                          head.request->Error());
                pass.dataFailed = true;
                co_return;
            }
            Util::Log("Failed to load '" + head.url + "'.\n" + head.request->Error());
            head.request.reset();
            co_await engine::WaitForSeconds(kFileRetrySeconds);
            window.front() = start(window.front().index, true);
        }
        while (window.size() < ahead && next < files.size()) window.push_back(start(next++, false));
        uint64_t bytes = pass.downloaded;
        for (const Fetch& fetch : window) bytes += fetch.request->BytesReceived();
        if (data) {
            UpdateProgress("Update config", Fraction(bytes, pass.total));
        } else {
            UpdateProgress(UpdateFileLabel(bytes, pass.totalKB), Fraction(bytes, pass.total));
        }
        if (window.empty()) co_return;
        co_await engine::NextFrame();
    }
}

}  // namespace host
