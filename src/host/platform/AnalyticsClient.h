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
class AnalyticsClient {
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
    struct Batch {
        std::vector<int64_t> ids;
        std::shared_ptr<engine::WebRequest> request;
        uint64_t seen = 0;
    };
    // A member: clang 14 cannot emit a free coroutine under the fuzz build's sanitizers.
    engine::Task UploadLoop();
    // Removes a delivered batch, or sets the pause before the next try and gives false.
    bool Settle(const Batch& batch, double& retry);
    // Starts the upload of the oldest batch, if any; false when the store cannot be read.
    bool SendBatch(std::vector<int64_t>& ids, std::shared_ptr<engine::WebRequest>& request);

    Options options_;
    AnalyticsStore store_;
    // Bumped by Record so that an idle upload loop wakes.
    uint64_t recorded_ = 0;
    engine::TaskHandle uploads_;
};

}  // namespace host
