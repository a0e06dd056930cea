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
    uploads_ = engine.Tasks().Start(UploadLoop(weak_from_this()), "analytics uploads");
}

std::shared_ptr<engine::WebRequest> AnalyticsClient::SendBatch(std::vector<int64_t>& ids) {
    std::vector<AnalyticsStore::Event> batch = store_.Oldest(options_.batchSize);
    if (batch.empty()) return nullptr;
    Json events = Json::array();
    for (const AnalyticsStore::Event& e : batch) {
        ids.push_back(e.id);
        Json data = Json::parse(e.data, nullptr, false);
        events.push_back(
            {{"id", e.uid}, {"time", e.time}, {"name", e.name}, {"data", std::move(data)}});
    }
    return engine::WebRequest::PostForm(
        options_.endpoint,
        {{"key", options_.appKey},
         {"channel", options_.channel},
         {"events", events.dump(-1, ' ', false, Json::error_handler_t::replace)}});
}

// Holds the client only between waits, so that dropping it ends the loop at its next step.
engine::Task AnalyticsClient::UploadLoop(std::weak_ptr<AnalyticsClient> weak) {
    double retry = 0;
    for (;;) {
        std::vector<int64_t> ids;
        std::shared_ptr<engine::WebRequest> request;
        uint64_t seen = 0;
        if (auto self = weak.lock()) {
            seen = self->recorded_;
            try {
                request = self->SendBatch(ids);
            } catch (const std::exception& e) {
                Util::LogError(std::string("analytics upload: ") + e.what());
                co_return;
            }
        } else {
            co_return;
        }
        if (!request) {
            // Named: a predicate with captures, as a temporary of the co_await expression, is
            // released twice by GCC 12 when the frame is destroyed while it waits.
            auto idle = engine::WaitUntil([weak, seen] {
                auto self = weak.lock();
                return !self || self->recorded_ != seen;
            });
            co_await idle;
            continue;
        }
        co_await request;
        auto self = weak.lock();
        if (!self) co_return;
        if (!request->IsError()) {
            self->store_.Remove(ids);
            retry = 0;
            continue;
        }
        const Options& o = self->options_;
        retry = retry == 0 ? o.firstRetrySeconds : std::min(retry * 2, o.maxRetrySeconds);
        char pause[32];
        std::snprintf(pause, sizeof pause, "%.3g", retry);
        Util::LogWarning(std::string("analytics upload failed, retrying in ") + pause +
                         " s: " + request->Error());
        self.reset();
        auto pauseOver = WaitRealSeconds(retry);
        co_await pauseOver;
    }
}

}  // namespace host
