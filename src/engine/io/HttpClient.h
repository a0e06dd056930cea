#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/WebRequest.h"

typedef void CURLM;
typedef void CURL;

namespace engine {

// What the main thread and the client thread share about one request. The counters are read
// while the transfer runs; the outcome below `done` is written by the client thread before it
// releases `done` and read only after acquiring it.
struct WebRequest::State {
    enum class Kind { Get, GetFile, PostForm };

    State(Kind kind, std::string url) : kind(kind), url(std::move(url)) {}

    const Kind kind;
    const std::string url;
    std::filesystem::path destination;  // GetFile
    bool flushToDisk = true;            // GetFile
    std::optional<Expected> expected;   // GetFile
    std::shared_ptr<Gate> gate;         // GetFile
    bool first = false;                 // GetFile
    bool admitted = false;              // through its gate; client thread only
    std::string body;                   // PostForm, already encoded
    WebRequest::Headers headers;        // checked by WebRequest::CheckHeader

    std::atomic<bool> abortRequested{false};
    std::atomic<long> status{0};
    std::atomic<uint64_t> bytesReceived{0};
    std::atomic<int64_t> contentLength{-1};

    std::atomic<bool> done{false};
    bool networkError = false;
    bool httpError = false;
    std::string error;
    std::vector<uint8_t> data;
    WebRequest::Headers responseHeaders;
};

// The process-wide HTTP client: one libcurl multi loop on a thread of its own, started by the
// first request and stopped at exit (or by Shutdown). Package URLs ("jar:", "file://") are read
// on the same thread through the package reader, so they complete asynchronously like the rest.
class HttpClient {
public:
    static void Submit(std::shared_ptr<WebRequest::State> request);
    // Makes the loop notice abort requests now rather than at its next timeout.
    static void Wake();
    // Ends every unfinished request as aborted and joins the thread. A later Submit starts a
    // new loop.
    static void Shutdown();
    // Takes an aborted request from its gate's queue, so a closed gate that nobody retries
    // does not keep it for ever.
    static void Withdraw(const std::shared_ptr<WebRequest::State>& request);

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    ~HttpClient();

private:
    struct Transfer;

    HttpClient();
    void Enqueue(std::shared_ptr<WebRequest::State> request);
    void Run();
    void Start(std::shared_ptr<WebRequest::State> request);
    void StartTransfer(std::shared_ptr<WebRequest::State> request);
    void DropAborted();
    void CollectFinished();
    void Remove(CURL* easy);
    // Every end of a request goes through here, so its place at the gate is given back.
    void Done(const std::shared_ptr<WebRequest::State>& request);
    // With the gate's lock held: the requests it now lets through, marked admitted.
    static std::vector<std::shared_ptr<WebRequest::State>> Admit(WebRequest::Gate& gate);

    CURLM* multi_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<WebRequest::State>> incoming_;
    bool stopping_ = false;
    // Touched by the client thread only.
    std::map<CURL*, std::unique_ptr<Transfer>> active_;
    std::thread thread_;
};

}  // namespace engine
