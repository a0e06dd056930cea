#include "host/startup/ThreadGameMgr.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <stdexcept>
#include <system_error>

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
// interrupted start never leaves a truncated file that looks extracted, and a failed copy
// (a full disk) leaves no part behind.
void CopyPackaged(const std::string& name, const std::string& target) {
    std::string source = GameConst::AssetsPath() + name;
    if (source.find("://") == std::string::npos) {
        // A package folder: the kernel copies, as a file copy tool would.
        std::string part = target + ".part";
        std::error_code ec;
        std::filesystem::copy_file(source, part, std::filesystem::copy_options::overwrite_existing,
                                   ec);
        if (!ec) std::filesystem::rename(part, target, ec);
        if (ec) {
            std::error_code ignored;
            std::filesystem::remove(part, ignored);
            throw std::runtime_error("cannot copy '" + source + "' to '" + target +
                                     "': " + ec.message());
        }
        return;
    }
    engine::file::PartFile out(target);
    engine::Package::StreamUrl(source, [&](std::span<const uint8_t> chunk) { out.Write(chunk); });
    out.Commit();
}

// A packaged folder is copied by a few threads at once: one thread waits on each file's
// system call in turn, while the page cache and the disk could serve several. The files of a
// zip package stream through its one reader, so they go one by one. Each file still appears
// whole or not at all; `Wait` hands out the outcomes in the package's order, so progress and
// the first failure are told exactly as a single copier would tell them.
class Copies {
public:
    Copies(const std::vector<std::string>& names, const std::string& destination)
        : names_(names),
          destination_(destination),
          failures_(names.size()),
          done_(names.size(), false) {
        bool folder = GameConst::AssetsPath().find("://") == std::string::npos;
        unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        size_t copiers = folder ? std::min<size_t>({kMaxCopiers, cores, names.size()}) : 1;
        // A system short of threads copies with those it could start.
        try {
            for (size_t i = 0; i < copiers; ++i) threads_.emplace_back([this] { Copy(); });
        } catch (const std::system_error&) {
            if (threads_.empty()) throw;
        }
    }
    ~Copies() {
        stop_ = true;
        for (std::thread& t : threads_) t.join();
    }

    // Blocks until names[index] is copied (or skipped); throws the copy's failure.
    void Wait(size_t index) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return done_[index]; });
        if (!failures_[index].empty()) throw std::runtime_error(failures_[index]);
    }

private:
    static constexpr size_t kMaxCopiers = 4;

    // Once a copy fails, the files still unclaimed are only marked done: the failure, earlier
    // in the order, is what Wait reports first.
    void Copy() {
        for (size_t i = next_++; i < names_.size(); i = next_++) {
            std::string failure;
            try {
                if (!stop_ && IsExtracted(names_[i]))
                    CopyPackaged(names_[i], destination_ + names_[i]);
            } catch (const std::exception& e) {
                failure = e.what();
                stop_ = true;
            }
            std::lock_guard lock(mutex_);
            failures_[i] = std::move(failure);
            done_[i] = true;
            changed_.notify_all();
        }
    }

    const std::vector<std::string>& names_;
    const std::string& destination_;
    std::vector<std::string> failures_;
    std::vector<bool> done_;
    std::atomic<size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::thread> threads_;
};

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
        if (const auto* text = std::any_cast<std::string>(&data.evParam)) param = *text;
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
        std::string message = "extraction job '" + ev.Key + "' failed: " + e.what();
        engine::Log::Error(message);
        // Without it a waiting caller could only wait for ever.
        m_SyncEvent(NotiData(Notice::EXTRACT_FAILED, message));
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
    for (const std::string& name : names) {
        if (!IsExtracted(name)) continue;
        if (std::string why = SafePath::Refusal(name); !why.empty())
            throw std::runtime_error("refused packaged file '" + SafePath::Printable(name) +
                                     "': " + why);
    }
    engine::file::CreateDirectories(destination);
    Copies copies(names, destination);
    for (size_t i = 0; i < names.size(); ++i) {
        copies.Wait(i);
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
