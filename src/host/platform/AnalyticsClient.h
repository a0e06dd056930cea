#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Task.h"
#include "engine/core/TaskScheduler.h"
#include "engine/io/WebRequest.h"
#include "host/platform/AnalyticsStore.h"

namespace engine {
class Engine;
}

namespace host {

// Our analytics client: records events in its store and, when it has an endpoint, uploads
// them in batches as a form POST ("key", "channel", "events": a JSON array of {"id", "time",
// "name", "data"}). A batch leaves the store only when the service answers with a status
// below 400; a failed upload is retried after a pause that doubles up to a ceiling. Each event
// carries its own random id, so a batch sent again after a crash between delivery and removal
// can be recognised. The application key is sent with each batch and never stored.
class AnalyticsClient : public std::enable_shared_from_this<AnalyticsClient> {
public:
    struct Options {
        std::filesystem::path store;
        std::string endpoint;  // empty: store only
        std::string appKey;
        std::string channel;
        size_t batchSize = 50;
        double firstRetrySeconds = 1;
        double maxRetrySeconds = 60;
    };

    // Throws std::runtime_error naming the store file when it cannot be opened.
    explicit AnalyticsClient(Options options);
    ~AnalyticsClient();

    const Options& GetOptions() const { return options_; }
    AnalyticsStore& Store() { return store_; }

    // Durable when it returns. A failing store is logged; the event is then lost.
    void Record(const std::string& name, const nlohmann::ordered_json& data);
    // Starts uploading on the engine's frame tasks (nothing without an endpoint). The uploads
    // stop when this client or the engine goes away.
    void StartUploads(engine::Engine& engine);

private:
    static engine::Task UploadLoop(std::weak_ptr<AnalyticsClient> weak);
    std::shared_ptr<engine::WebRequest> SendBatch(std::vector<int64_t>& ids);

    Options options_;
    AnalyticsStore store_;
    // Bumped by Record so that an idle upload loop wakes.
    uint64_t recorded_ = 0;
    engine::TaskHandle uploads_;
};

}  // namespace host
