#include "host/platform/AnalyticsClient.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/io/WebRequest.h"
#include "host/util/Util.h"

namespace host {
namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

// Back-off counts real time: a paused or slowed game must not hold back its events.
engine::detail::WaitAwaiter WaitRealSeconds(double seconds) {
    Clock::time_point due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<double>(seconds));
    return engine::WaitUntil([due] { return Clock::now() >= due; });
}

}  // namespace

AnalyticsClient::AnalyticsClient(Options options)
    : options_(std::move(options)), store_(options_.store) {}

AnalyticsClient::~AnalyticsClient() {
    uploads_.Stop();
}

void AnalyticsClient::Record(const std::string& name, const Json& data) {
    try {
        store_.Add(name, data.dump(-1, ' ', false, Json::error_handler_t::replace));
        ++recorded_;
    } catch (const std::exception& e) {
        Util::LogError(std::string("analytics event ") + name + " not recorded: " + e.what());
    }
}

void AnalyticsClient::StartUploads(engine::Engine& engine) {
    if (options_.endpoint.empty() || uploads_.IsRunning()) return;
    uploads_ = engine.Tasks().Start(UploadLoop(), "analytics uploads");
}

bool AnalyticsClient::SendBatch(std::vector<int64_t>& ids,
                                std::shared_ptr<engine::WebRequest>& request) {
    std::vector<AnalyticsStore::Event> batch;
    try {
        batch = store_.Oldest(options_.batchSize);
    } catch (const std::exception& e) {
        Util::LogError(std::string("analytics uploads stop: ") + e.what());
        return false;
    }
    if (batch.empty()) return true;
    Json events = Json::array();
    for (const AnalyticsStore::Event& e : batch) {
        ids.push_back(e.id);
        Json data = Json::parse(e.data, nullptr, false);
        events.push_back(
            {{"id", e.uid}, {"time", e.time}, {"name", e.name}, {"data", std::move(data)}});
    }
    request = engine::WebRequest::PostForm(
        options_.endpoint,
        {{"key", options_.appKey},
         {"channel", options_.channel},
         {"events", events.dump(-1, ' ', false, Json::error_handler_t::replace)}});
    return true;
}

bool AnalyticsClient::Settle(const Batch& batch, double& retry) {
    if (!batch.request->IsError()) {
        store_.Remove(batch.ids);
        retry = 0;
        return true;
    }
    retry = retry == 0 ? options_.firstRetrySeconds : std::min(retry * 2, options_.maxRetrySeconds);
    char pause[32];
    std::snprintf(pause, sizeof pause, "%.3g", retry);
    Util::LogWarning(std::string("analytics upload failed, retrying in ") + pause +
                     " s: " + batch.request->Error());
    return false;
}

// The destructor stops this task, so the client is alive at every resumption. The steps
// between the waits live in plain functions: the coroutine stays small.
engine::Task AnalyticsClient::UploadLoop() {
    double retry = 0;
    for (;;) {
        Batch batch;
        batch.seen = recorded_;
        if (!SendBatch(batch.ids, batch.request)) co_return;
        if (!batch.request) {
            // Named: a predicate as a temporary of the co_await expression is released twice
            // by GCC 12 when the frame is destroyed while it waits.
            auto idle = engine::WaitUntil([this, seen = batch.seen] { return recorded_ != seen; });
            co_await idle;
            continue;
        }
        co_await batch.request;
        if (!Settle(batch, retry)) {
            auto pauseOver = WaitRealSeconds(retry);
            co_await pauseOver;
        }
    }
}

}  // namespace host
