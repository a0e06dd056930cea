#include "engine/io/HttpClient.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <span>
#include <system_error>

#include "engine/io/FileUtil.h"
#include "engine/io/Package.h"

namespace engine {

namespace {

using State = WebRequest::State;

constexpr long kConnectTimeoutSeconds = 10;
// A transfer slower than one byte a second for half a minute is taken for dead.
constexpr long kLowSpeedBytesPerSecond = 1;
constexpr long kLowSpeedSeconds = 30;
constexpr long kMaxRedirects = 10;
constexpr int kIdlePollMs = 1000;
constexpr long kReceiveBuffer = 256 * 1024;

// The body of a GetFile request. It goes to "<destination>.part" and is renamed over the
// destination only once complete, so a failed download never leaves a file that looks whole
// and an older copy survives until the new one is on disk. When the caller knows what the file
// must be, the body is digested as it streams and a file of another size or digest never
// takes the name: a server that closes early without having announced a length, or serves
// the wrong bytes, cannot leave a file that the caller would then trust.
class DownloadFile {
public:
    DownloadFile(std::filesystem::path destination, bool flush,
                 const std::optional<WebRequest::Expected>& expected)
        : destination_(std::move(destination)),
          part_(destination_.string() + ".part"),
          flush_(flush),
          expected_(expected) {
        if (expected_) {
            md5_ = EVP_MD_CTX_new();
            EVP_DigestInit_ex(md5_, EVP_md5(), nullptr);
        }
    }
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;
    ~DownloadFile() {
        if (fd_ >= 0) ::close(fd_);
        if (created_) ::unlink(part_.c_str());
        EVP_MD_CTX_free(md5_);
    }

    bool Write(std::span<const uint8_t> bytes) {
        if (fd_ < 0 && !Create()) return false;
        if (md5_) EVP_DigestUpdate(md5_, bytes.data(), bytes.size());
        written_ += bytes.size();
        while (!bytes.empty()) {
            ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return Fail("cannot write");
            bytes = bytes.subspan(static_cast<size_t>(n));
        }
        return true;
    }

    bool Commit() {
        if (fd_ < 0 && !Create()) return false;
        if (!Matches()) return false;
        // Flushed before the rename: after a power cut the name must not point at lost data.
        if (flush_ && ::fsync(fd_) != 0) return Fail("cannot write");
        int closed = ::close(fd_);
        fd_ = -1;
        if (closed != 0) return Fail("cannot write");
        if (::rename(part_.c_str(), destination_.c_str()) != 0) return Fail("cannot replace");
        created_ = false;
        return true;
    }

    const std::string& Error() const { return error_; }

private:
    bool Matches() {
        if (!expected_) return true;
        if (written_ != expected_->size) {
            error_ = "'" + destination_.string() + "' arrived with " + std::to_string(written_) +
                     " bytes where " + std::to_string(expected_->size) + " were expected";
            return false;
        }
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(md5_, digest, &length);
        static const char hex[] = "0123456789abcdef";
        std::string text;
        for (unsigned int i = 0; i < length; ++i) {
            text += hex[digest[i] >> 4];
            text += hex[digest[i] & 0xF];
        }
        if (text != expected_->md5) {
            error_ = "'" + destination_.string() + "' arrived with the digest " + text + " where " +
                     expected_->md5 + " was expected";
            return false;
        }
        return true;
    }

    bool Create() {
        std::error_code ec;
        if (destination_.has_parent_path())
            std::filesystem::create_directories(destination_.parent_path(), ec);
        if (ec) {
            error_ = "cannot create the folder of '" + destination_.string() + "': " + ec.message();
            return false;
        }
        fd_ = ::open(part_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd_ < 0) return Fail("cannot create");
        created_ = true;
        return true;
    }

    bool Fail(std::string_view what) {
        error_ = file::ErrorText(what, destination_, errno);
        return false;
    }

    std::filesystem::path destination_;
    std::filesystem::path part_;
    bool flush_;
    std::optional<WebRequest::Expected> expected_;
    EVP_MD_CTX* md5_ = nullptr;
    uint64_t written_ = 0;
    int fd_ = -1;
    bool created_ = false;
    std::string error_;
};

void Finish(State& state) {
    state.done.store(true, std::memory_order_release);
}

std::string NamingUrl(const std::string& message, const State& state) {
    return message + " (" + state.url.substr(0, state.url.find('?')) + ")";
}

void SetNetworkError(State& state, const std::string& message) {
    state.networkError = true;
    state.error = message;
}

void FinishAborted(State& state) {
    SetNetworkError(state, NamingUrl("aborted", state));
    Finish(state);
}

bool IsPackageUrl(const std::string& url) {
    return Package::IsJarUrl(url) || url.starts_with("file://");
}

struct WriteFailed {};

void CopyFromPackage(State& state) {
    DownloadFile file(state.destination, state.flushToDisk, state.expected);
    try {
        Package::StreamUrl(state.url, [&](std::span<const uint8_t> chunk) {
            if (!file.Write(chunk)) throw WriteFailed{};
            state.bytesReceived += chunk.size();
        });
        if (!file.Commit()) throw WriteFailed{};
    } catch (const WriteFailed&) {
        SetNetworkError(state, NamingUrl(file.Error(), state));
    }
}

// The outcome only; the client marks the request done.
void ServeFromPackage(State& state) {
    try {
        if (state.kind == State::Kind::GetFile) {
            CopyFromPackage(state);
        } else {
            state.data = Package::ReadUrl(state.url);
            state.bytesReceived = state.data.size();
        }
    } catch (const std::exception& e) {
        SetNetworkError(state, e.what());
    }
    if (!state.networkError) {
        // Answered as a server would, so callers treat packaged and downloaded files alike.
        state.status = 200;
        state.contentLength = static_cast<int64_t>(state.bytesReceived.load());
    }
}

const char* ReasonPhrase(long status) {
    switch (status) {
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 410:
            return "Gone";
        case 413:
            return "Payload Too Large";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            return "";
    }
}

// "HTTP/1.1 404 Not Found" as the server sent it; HTTP/2 has no reason phrase, so one is
// supplied for the common codes.
std::string StatusText(long status, const std::string& statusLine) {
    std::string text = statusLine.empty() ? "HTTP " + std::to_string(status) : statusLine;
    bool hasReason = std::count(text.begin(), text.end(), ' ') >= 2;
    if (!hasReason && *ReasonPhrase(status)) text += std::string(" ") + ReasonPhrase(status);
    return text;
}

std::string TransportError(CURLcode code, const char* detail) {
    switch (code) {
        case CURLE_COULDNT_CONNECT:
            return "Cannot connect to destination host";
        case CURLE_COULDNT_RESOLVE_HOST:
            return "Cannot resolve destination host";
        default:
            return *detail ? detail : curl_easy_strerror(code);
    }
}

struct ClientSlot {
    std::mutex mutex;
    std::unique_ptr<HttpClient> client;
};

// Never destroyed: requests may be dropped (and so aborted) during static destruction, after
// the client itself has stopped.
ClientSlot& Slot() {
    static ClientSlot* slot = new ClientSlot();
    return *slot;
}

struct StopAtExit {
    ~StopAtExit() { HttpClient::Shutdown(); }
} stopAtExit;

}  // namespace

struct HttpClient::Transfer {
    std::shared_ptr<State> state;
    CURL* easy = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::string statusLine;
    bool bodyStarted = false;
    std::unique_ptr<DownloadFile> file;
    std::string writeError;

    curl_slist* headers = nullptr;

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }

    static std::string_view Trimmed(std::string_view text) {
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
            text.remove_suffix(1);
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
            text.remove_prefix(1);
        return text;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto& transfer = *static_cast<Transfer*>(user);
        std::string_view line(data, size * count);
        auto& received = transfer.state->responseHeaders;
        // Every response has its own status line (redirects, "100 Continue"); the last one is
        // the answer, and only its headers are kept.
        if (line.starts_with("HTTP/")) {
            transfer.statusLine = Trimmed(line);
            received.clear();
        } else if ((line.starts_with(' ') || line.starts_with('\t')) && !received.empty()) {
            // A folded line continues the header before it.
            received.back().second += ' ';
            received.back().second += Trimmed(line);
        } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
            received.emplace_back(Trimmed(line.substr(0, colon)), Trimmed(line.substr(colon + 1)));
        }
        return size * count;
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto& transfer = *static_cast<Transfer*>(user);
        State& state = *transfer.state;
        if (!transfer.bodyStarted) transfer.BeginBody();
        std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data), size * count);
        if (state.kind != State::Kind::GetFile) {
            state.data.insert(state.data.end(), bytes.begin(), bytes.end());
        } else if (transfer.file && !transfer.file->Write(bytes)) {
            transfer.writeError = transfer.file->Error();
            return 0;
        }
        state.bytesReceived += bytes.size();
        return bytes.size();
    }

    // The headers of the final response are in once its body begins.
    void BeginBody() {
        bodyStarted = true;
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        state->status = status;
        curl_off_t length = -1;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        state->contentLength = length;
        // An error page is not the file that was asked for.
        if (state->kind == State::Kind::GetFile && status < 400)
            file = std::make_unique<DownloadFile>(state->destination, state->flushToDisk,
                                                  state->expected);
    }

    // Records the outcome; the caller releases `done` once the transfer, and with it any
    // partial file, is gone.
    void Complete(CURLcode result) {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        state->status = status;
        curl_off_t length = -1;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length >= 0) state->contentLength = length;

        if (result != CURLE_OK) {
            std::string message =
                writeError.empty() ? TransportError(result, errorBuffer) : writeError;
            return SetNetworkError(*state, NamingUrl(message, *state));
        }
        if (status >= 400) {
            state->httpError = true;
            state->error = NamingUrl(StatusText(status, statusLine), *state);
            return;
        }
        if (state->kind == State::Kind::GetFile) {
            if (!file)
                file = std::make_unique<DownloadFile>(state->destination, state->flushToDisk,
                                                      state->expected);
            if (!file->Commit()) SetNetworkError(*state, NamingUrl(file->Error(), *state));
        }
    }
};

void HttpClient::Submit(std::shared_ptr<State> request) {
    ClientSlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    if (!slot.client) slot.client.reset(new HttpClient());
    slot.client->Enqueue(std::move(request));
}

void HttpClient::Wake() {
    ClientSlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    if (slot.client) curl_multi_wakeup(slot.client->multi_);
}

void HttpClient::Shutdown() {
    std::unique_ptr<HttpClient> client;
    {
        ClientSlot& slot = Slot();
        std::lock_guard lock(slot.mutex);
        client = std::move(slot.client);
    }
}

HttpClient::HttpClient() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    thread_ = std::thread([this] { Run(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    curl_multi_wakeup(multi_);
    thread_.join();
    curl_multi_cleanup(multi_);
    curl_global_cleanup();
}

void HttpClient::Withdraw(const std::shared_ptr<State>& request) {
    WebRequest::Gate& gate = *request->gate;
    {
        std::lock_guard lock(gate.mutex_);
        auto it = std::find(gate.waiting_.begin(), gate.waiting_.end(), request);
        if (it == gate.waiting_.end()) return;
        gate.waiting_.erase(it);
    }
    FinishAborted(*request);
}

std::vector<std::shared_ptr<State>> HttpClient::Admit(WebRequest::Gate& gate) {
    std::vector<std::shared_ptr<State>> admitted;
    while (!gate.closed_ && gate.running_ < gate.limit_ && !gate.waiting_.empty()) {
        admitted.push_back(std::move(gate.waiting_.front()));
        gate.waiting_.pop_front();
        admitted.back()->admitted = true;
        ++gate.running_;
    }
    return admitted;
}

void HttpClient::Done(const std::shared_ptr<State>& request) {
    std::shared_ptr<WebRequest::Gate> gate = request->admitted ? request->gate : nullptr;
    bool failed = (request->networkError || request->httpError) && !request->abortRequested;
    Finish(*request);
    if (!gate) return;
    std::vector<std::shared_ptr<State>> next;
    {
        std::lock_guard lock(gate->mutex_);
        --gate->running_;
        if (failed) gate->closed_ = true;
        next = Admit(*gate);
    }
    if (next.empty()) return;
    {
        std::lock_guard lock(mutex_);
        for (auto& r : next) incoming_.push_back(std::move(r));
    }
    curl_multi_wakeup(multi_);
}

void HttpClient::Enqueue(std::shared_ptr<State> request) {
    {
        std::lock_guard lock(mutex_);
        incoming_.push_back(std::move(request));
    }
    curl_multi_wakeup(multi_);
}

void HttpClient::Run() {
    for (;;) {
        std::vector<std::shared_ptr<State>> incoming;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            incoming.swap(incoming_);
        }
        for (auto& request : incoming) Start(std::move(request));
        DropAborted();
        int running = 0;
        curl_multi_perform(multi_, &running);
        CollectFinished();
        curl_multi_poll(multi_, nullptr, 0, kIdlePollMs, nullptr);
    }
    while (!active_.empty()) {
        std::shared_ptr<State> state = active_.begin()->second->state;
        Remove(active_.begin()->first);
        FinishAborted(*state);
    }
    std::lock_guard lock(mutex_);
    for (auto& request : incoming_) FinishAborted(*request);
    incoming_.clear();
}

void HttpClient::Start(std::shared_ptr<State> request) {
    if (request->abortRequested) {
        SetNetworkError(*request, NamingUrl("aborted", *request));
        return Done(request);
    }
    if (request->gate && !request->admitted) {
        WebRequest::Gate& gate = *request->gate;
        std::vector<std::shared_ptr<State>> admitted;
        {
            std::lock_guard lock(gate.mutex_);
            if (request->first) {
                gate.closed_ = false;
                gate.waiting_.push_front(std::move(request));
            } else {
                gate.waiting_.push_back(std::move(request));
            }
            admitted = Admit(gate);
        }
        for (auto& next : admitted) Start(std::move(next));
        return;
    }
    if (IsPackageUrl(request->url)) {
        ServeFromPackage(*request);
        return Done(request);
    }
    StartTransfer(std::move(request));
}

void HttpClient::StartTransfer(std::shared_ptr<State> request) {
    auto transfer = std::make_unique<Transfer>();
    transfer->state = std::move(request);
    CURL* easy = transfer->easy = curl_easy_init();
    State& state = *transfer->state;
    curl_easy_setopt(easy, CURLOPT_URL, state.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytesPerSecond);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    // Larger pieces mean fewer writes and digest calls per file on the client's one thread.
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBuffer);
    for (const auto& [name, value] : state.headers) {
        // "Name:" alone would drop the client's own header instead of sending an empty one.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        transfer->headers = curl_slist_append(transfer->headers, line.c_str());
    }
    if (transfer->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    if (state.kind == State::Kind::PostForm) {
        // The body lives in the request state, which outlives the transfer.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, state.body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(state.body.size()));
    }
    if (CURLMcode code = curl_multi_add_handle(multi_, easy); code != CURLM_OK) {
        SetNetworkError(state, NamingUrl(curl_multi_strerror(code), state));
        return Done(transfer->state);
    }
    active_.emplace(easy, std::move(transfer));
}

void HttpClient::DropAborted() {
    for (auto it = active_.begin(); it != active_.end();) {
        auto next = std::next(it);
        if (it->second->state->abortRequested) {
            std::shared_ptr<State> state = it->second->state;
            Remove(it->first);
            SetNetworkError(*state, NamingUrl("aborted", *state));
            Done(state);
        }
        it = next;
    }
}

void HttpClient::CollectFinished() {
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        auto it = active_.find(message->easy_handle);
        if (it == active_.end()) continue;
        it->second->Complete(message->data.result);
        std::shared_ptr<State> state = it->second->state;
        Remove(it->first);
        Done(state);
    }
}

void HttpClient::Remove(CURL* easy) {
    curl_multi_remove_handle(multi_, easy);
    active_.erase(easy);
}

}  // namespace engine
