#include "host/startup/ThreadGameMgr.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/io/FileUtil.h"
#include "engine/io/Package.h"
#include "host/core/GameConst.h"
#include "host/core/Notice.h"
#include "host/util/SafePath.h"
#include "host/util/Util.h"
#include "host/util/Zip.h"

namespace host {

GH_TYPE(ThreadGameMgr, "ThreadGameMgr") {
    t.Base<GameMgr>().Component();
    t.Method("AddEvent", static_cast<void (ThreadGameMgr::*)(std::shared_ptr<ThreadEvent>,
                                                             engine::ScriptFunctionRef)>(
                             &ThreadGameMgr::AddEvent));
}

namespace {

constexpr size_t kUnzipBufferSize = 2048;
constexpr const char* kPackageFolder = "assets/ResFiles/";

// Thrown through a job when the manager goes away, so the job ends between two files.
struct Abandoned {};

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsExtracted(const std::string& name) {
    return EndsWith(name, GameConst::RES_EXTENSION) || EndsWith(name, ".bytes") ||
           EndsWith(name, ".txt");
}

const std::string& TextParam(const engine::ValueList& params, size_t index, const char* what) {
    if (params.size() <= index || !params[index].IsString())
        throw std::invalid_argument(std::string("the job's parameter ") +
                                    std::to_string(index + 1) + " (" + what + ") is not a text");
    return params[index].AsString();
}

// The archive's bytes, as scripts (a string) or host code (a byte vector) give them.
std::span<const uint8_t> BytesParam(const engine::ValueList& params) {
    if (!params.empty() && params[0].IsString()) {
        const std::string& s = params[0].AsString();
        return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
    }
    if (!params.empty() && params[0].IsOpaque())
        if (const auto* bytes = std::any_cast<std::vector<uint8_t>>(&params[0].AsOpaque()))
            return *bytes;
    throw std::invalid_argument("the job's parameter 1 (the zip archive) is not bytes");
}

// The top-level files of the package's resource folder, in the package's order.
std::vector<std::string> PackagedFiles() {
    engine::Package* package = engine::Package::Current();
    if (!package) throw std::runtime_error("there is no application package to extract from");
    std::vector<std::string> names;
    for (const std::string& path : package->List(kPackageFolder)) {
        std::string name = path.substr(std::string(kPackageFolder).size());
        if (name.find('/') == std::string::npos) names.push_back(name);
    }
    return names;
}

// Streams one packaged file to `target`; the name appears only once the copy is whole, so an
// interrupted start never leaves a truncated file that looks extracted.
void CopyPackaged(const std::string& name, const std::string& target) {
    std::string source = GameConst::AssetsPath() + name;
    std::string part = target + ".part";
    if (source.find("://") == std::string::npos) {
        // A package folder: the kernel copies, as a file copy tool would.
        std::filesystem::copy_file(source, part, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::rename(part, target);
        return;
    }
    FILE* out = std::fopen(part.c_str(), "wb");
    if (!out) throw std::runtime_error(engine::file::ErrorText("cannot create", part, errno));
    try {
        engine::Package::StreamUrl(
            GameConst::AssetsPath() + name, [&](std::span<const uint8_t> chunk) {
                if (std::fwrite(chunk.data(), 1, chunk.size(), out) != chunk.size())
                    throw std::runtime_error(engine::file::ErrorText("cannot write", part, errno));
            });
    } catch (...) {
        std::fclose(out);
        std::remove(part.c_str());
        throw;
    }
    if (std::fclose(out) != 0)
        throw std::runtime_error(engine::file::ErrorText("cannot write", part, errno));
    std::filesystem::rename(part, target);
}

}  // namespace

std::recursive_mutex& ThreadGameMgr::m_lockObject() {
    static std::recursive_mutex lock;
    return lock;
}

std::deque<std::shared_ptr<ThreadEvent>>& ThreadGameMgr::events() {
    static std::deque<std::shared_ptr<ThreadEvent>> queue;
    return queue;
}

void ThreadGameMgr::Awake() {
    m_SyncEvent = [this](const NotiData& data) { OnSyncEvent(data); };
}

void ThreadGameMgr::Start() {
    if (!thread.joinable()) thread = std::thread([this] { OnThreadWork(); });
}

ThreadGameMgr::~ThreadGameMgr() {
    StopThread();
}

void ThreadGameMgr::OnDestroy() {
    StopThread();
}

void ThreadGameMgr::StopThread() {
    stopping_ = true;
    if (thread.joinable()) thread.join();
}

void ThreadGameMgr::AddEvent(std::shared_ptr<ThreadEvent> ev, Callback callback) {
    std::lock_guard lock(m_lockObject());
    func = std::move(callback);
    if (ev) events().push_back(std::move(ev));
}

void ThreadGameMgr::AddEvent(std::shared_ptr<ThreadEvent> ev, engine::ScriptFunctionRef script) {
    Callback relay;
    if (script)
        relay = [this, script](const NotiData& data) {
            std::lock_guard lock(scriptMutex_);
            scriptRecords_.emplace_back(script, data);
        };
    AddEvent(std::move(ev), std::move(relay));
}

void ThreadGameMgr::Update() {
    std::vector<std::pair<engine::ScriptFunctionRef, NotiData>> records;
    {
        std::lock_guard lock(scriptMutex_);
        records.swap(scriptRecords_);
    }
    for (auto& [script, data] : records) {
        if (!script->IsValid()) continue;
        engine::Value param;
        if (const auto* f = std::any_cast<float>(&data.evParam)) param = *f;
        engine::Value args[] = {engine::Value(data.evName), param};
        try {
            script->Call(args);
        } catch (const std::exception& e) {
            Util::LogError(e.what());
        }
    }
}

void ThreadGameMgr::OnThreadWork() {
    while (!stopping_) {
        {
            std::lock_guard lock(m_lockObject());
            if (!events().empty()) {
                std::shared_ptr<ThreadEvent> ev = events().front();
                events().pop_front();
                RunJob(*ev);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ThreadGameMgr::RunJob(const ThreadEvent& ev) {
    try {
        if (ev.Key == Notice::EXTRACT_FILE) {
            OnExtractFile(ev.evParams);
        } else if (ev.Key == Notice::EXTRACT_STREAM) {
            OnExtractStream(ev.evParams);
        }
    } catch (const Abandoned&) {
    } catch (const std::exception& e) {
        engine::Log::Error("extraction job '" + ev.Key + "' failed: " + e.what());
    }
}

void ThreadGameMgr::OnSyncEvent(const NotiData& data) {
    if (func) func(data);
}

void ThreadGameMgr::OnExtractUpdate(float progress) {
    if (stopping_) throw Abandoned{};
    m_SyncEvent(NotiData(Notice::EXTRACT_UPDATE, progress));
}

void ThreadGameMgr::OnExtractStream(const engine::ValueList& evParams) {
    const std::string& source = TextParam(evParams, 0, "the source");
    const std::string& destination = TextParam(evParams, 1, "the destination folder");
    Util::Log(".oldPath=============" + source);
    Util::Log(".newPath=============" + destination);
    std::vector<std::string> names = PackagedFiles();
    engine::file::CreateDirectories(destination);
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (IsExtracted(name)) {
            if (std::string why = SafePath::Refusal(name); !why.empty())
                throw std::runtime_error("refused packaged file '" + name + "': " + why);
            CopyPackaged(name, destination + name);
        }
        OnExtractUpdate(static_cast<float>(i + 1) / static_cast<float>(names.size()));
    }
    m_SyncEvent(NotiData(Notice::EXTRACT_FINISH, {}));
}

void ThreadGameMgr::OnExtractFile(const engine::ValueList& evParams) {
    std::span<const uint8_t> bytes = BytesParam(evParams);
    const std::string& destination = TextParam(evParams, 1, "the destination folder");
    Zip::UnZipDirectory(
        bytes, destination, [this](float p) { OnExtractUpdate(p); }, kUnzipBufferSize);
    m_SyncEvent(NotiData(Notice::EXTRACT_FINISH, {}));
}

}  // namespace host
