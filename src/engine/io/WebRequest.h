#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/AsyncOperation.h"

namespace engine {

// One HTTP transfer. Transfers run on the HTTP client's own thread; the main thread polls the
// request (or a frame task awaits it). "jar:file://<zip>!/<entry>" and "file://" URLs are read
// through the package reader, so the same code reads packaged files on every platform.
class WebRequest : public AsyncOperation {
public:
    using Form = std::vector<std::pair<std::string, std::string>>;
    // Header lines as name and value, in the order they are sent or were received.
    using Headers = std::vector<std::pair<std::string, std::string>>;
    struct State;
    // What a downloaded file must be to take its name: its size and the MD5 digest of its
    // bytes (32 lower-case hexadecimal digits). Anything else is a network error.
    struct Expected {
        uint64_t size = 0;
        std::string md5;
    };

    // The body is kept in memory (text or bytes).
    static std::shared_ptr<WebRequest> Get(const std::string& url);
    // The body streams to `destination`, never held whole in memory, and takes that name only
    // once complete. With `flushToDisk` it is also on disk by then, which survives a power cut
    // but costs a disk write per file; without, it survives the process being killed.
    static std::shared_ptr<WebRequest> GetFile(const std::string& url,
                                               const std::filesystem::path& destination,
                                               bool flushToDisk = true);

    // Requests that share a gate transfer at most `limit` at a time, in the order they were
    // made, and the next one starts on the client's thread the moment one ends rather than
    // when the main thread next looks. A failed transfer closes the gate until its retry
    // (`first`) comes, which goes ahead of the rest and opens it again: the files keep their
    // order, and with a limit of 1 the transfers are strictly one after another.
    class Gate {
    public:
        explicit Gate(int limit) : limit_(limit < 1 ? 1 : limit) {}

    private:
        friend class HttpClient;
        std::mutex mutex_;
        const int limit_;
        int running_ = 0;
        bool closed_ = false;
        std::deque<std::shared_ptr<State>> waiting_;
    };

    struct FileOptions {
        bool flushToDisk = true;
        std::optional<Expected> expected;
        std::shared_ptr<Gate> gate;
        // A retry: taken before every request waiting at the gate, which it opens again.
        bool first = false;
    };
    static std::shared_ptr<WebRequest> GetFile(const std::string& url,
                                               const std::filesystem::path& destination,
                                               const FileOptions& options);
    // application/x-www-form-urlencoded POST.
    static std::shared_ptr<WebRequest> PostForm(const std::string& url, const Form& fields);

    // The same requests with headers of the caller's own, sent on every hop of a redirect.
    // A header given here replaces the client's own header of that name. Throws
    // std::invalid_argument (see CheckHeader) before anything is sent.
    static std::shared_ptr<WebRequest> Get(const std::string& url, const Headers& headers);
    static std::shared_ptr<WebRequest> PostForm(const std::string& url, const Form& fields,
                                                const Headers& headers);
    // A name must be an HTTP token and a value must hold no CR, LF or NUL: either would let
    // text from elsewhere end the header and write headers, or a body, of its own. Throws
    // std::invalid_argument naming the header at fault.
    static void CheckHeader(std::string_view name, std::string_view value);
    // Header names match in any case.
    static bool SameHeaderName(std::string_view a, std::string_view b);

    ~WebRequest() override;

    const std::string& Url() const;
    bool IsDone() const override;
    // A transport failure: no connection, a cut transfer, a file that cannot be written.
    bool IsNetworkError() const;
    // The server answered with a status of 400 or above.
    bool IsHttpError() const;
    bool IsError() const { return IsNetworkError() || IsHttpError(); }
    // Readable text of what went wrong, naming the URL without its query (which may carry
    // what is not for a log); empty on success.
    std::string Error() const;
    long Status() const;
    uint64_t BytesReceived() const;
    // Content length announced by the server, or -1 when unknown.
    int64_t ContentLength() const;
    // 0..1 while the length is known, else 0 until done.
    float Progress() const;

    // Valid once done; empty for GetFile.
    const std::vector<uint8_t>& Data() const;
    std::string Text() const;

    // The headers of the final response (after redirects), valid once done; none for files
    // read from the package.
    const Headers& ResponseHeaders() const;
    // A response header by name, in any case; repeated headers are joined with ", ", as
    // HTTP allows. Nothing when absent or not done.
    std::optional<std::string> ResponseHeader(std::string_view name) const;

    // Stops the transfer; the request then reports a network error "aborted".
    void Abort();

private:
    explicit WebRequest(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

}  // namespace engine
