/*
 * Builds HTTP requests, hands them to the HTTP client and lets the main thread read their progress
 * and outcome. Each factory fills a State completely and only then submits it, because the
 * transfer runs on another thread. The request and the client work on that same State, and its
 * done flag guards the body, the error and the response headers: until it is set, their getters
 * give empty results. Status and byte counts can be read while the transfer runs.
 */
#include "engine/io/WebRequest.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "engine/io/HttpClient.h"

namespace engine {

namespace {

using State = WebRequest::State;

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// application/x-www-form-urlencoded, as browsers write it: spaces become '+', every other byte
// outside the unreserved set becomes %XX.
std::string FormEncode(std::string_view text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string encoded;
    // The bytes are taken as unsigned so that the shift below gives an index from 0 to 15. Byte
    // 0xE9 becomes %E9, and "a b&c" comes out as a+b%26c.
    for (unsigned char c : text) {
        if (IsUnreserved(c)) {
            encoded += static_cast<char>(c);
        } else if (c == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += digits[c >> 4];
            encoded += digits[c & 0xF];
        }
    }
    return encoded;
}

std::string EncodeForm(const WebRequest::Form& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        // Even a field with an empty name and value adds '=', so the body is non-empty from the
        // second field on and no separator is lost. The fields {a, 1} and {b, x y} give a=1&b=x+y.
        if (!body.empty()) body += '&';
        body += FormEncode(name) + '=' + FormEncode(value);
    }
    return body;
}

bool IsTokenChar(unsigned char c) {
    return IsUnreserved(c) || std::string_view("!#$%&'*+^`|").find(static_cast<char>(c)) !=
                                  std::string_view::npos;
}

const std::vector<uint8_t>& NoData() {
    static const std::vector<uint8_t> empty;
    return empty;
}

}  // namespace

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url) {
    auto state = std::make_shared<State>(State::Kind::Get, url);
    HttpClient::Submit(state);
    // The constructor is private, which rules out make_shared here.
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(state)));
}

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url, const Headers& headers) {
    for (const auto& [name, value] : headers) CheckHeader(name, value);
    auto state = std::make_shared<State>(State::Kind::Get, url);
    state->headers = headers;
    HttpClient::Submit(state);
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(state)));
}

std::shared_ptr<WebRequest> WebRequest::PostForm(const std::string& url, const Form& fields,
                                                 const Headers& headers) {
    for (const auto& [name, value] : headers) CheckHeader(name, value);
    auto state = std::make_shared<State>(State::Kind::PostForm, url);
    state->body = EncodeForm(fields);
    state->headers = headers;
    HttpClient::Submit(state);
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(state)));
}

void WebRequest::CheckHeader(std::string_view name, std::string_view value) {
    if (name.empty()) throw std::invalid_argument("a header needs a name");
    for (unsigned char c : name)
        if (!IsTokenChar(c))
            throw std::invalid_argument("the header name '" + std::string(name) +
                                        "' may hold only letters, digits and !#$%&'*+-.^_`|~");
    // The length 3 is given because the literal holds a NUL, at which a plain string_view would
    // stop. The name has passed its own check by now, so the message can quote it without stray
    // control characters.
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        throw std::invalid_argument("the value of the header '" + std::string(name) +
                                    "' holds a line break or a NUL");
}

bool WebRequest::SameHeaderName(std::string_view a, std::string_view b) {
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a has. The casts keep tolower within its defined range for bytes above 127.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

const WebRequest::Headers& WebRequest::ResponseHeaders() const {
    static const Headers none;
    return IsDone() ? state_->responseHeaders : none;
}

std::optional<std::string> WebRequest::ResponseHeader(std::string_view name) const {
    std::optional<std::string> joined;
    for (const auto& [n, v] : ResponseHeaders()) {
        if (!SameHeaderName(n, name)) continue;
        // Tests whether a value is present, not whether it is empty: the values "" and then "b"
        // give ", b".
        joined = joined ? *joined + ", " + v : v;
    }
    return joined;
}

std::shared_ptr<WebRequest> WebRequest::GetFile(const std::string& url,
                                                const std::filesystem::path& destination,
                                                bool flushToDisk) {
    FileOptions options;
    options.flushToDisk = flushToDisk;
    return GetFile(url, destination, options);
}

std::shared_ptr<WebRequest> WebRequest::GetFile(const std::string& url,
                                                const std::filesystem::path& destination,
                                                const FileOptions& options) {
    auto state = std::make_shared<State>(State::Kind::GetFile, url);
    state->destination = destination;
    state->flushToDisk = options.flushToDisk;
    state->expected = options.expected;
    state->gate = options.gate;
    state->first = options.first;
    HttpClient::Submit(state);
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(state)));
}

std::shared_ptr<WebRequest> WebRequest::PostForm(const std::string& url, const Form& fields) {
    auto state = std::make_shared<State>(State::Kind::PostForm, url);
    state->body = EncodeForm(fields);
    HttpClient::Submit(state);
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(state)));
}

WebRequest::WebRequest(std::shared_ptr<State> state) : state_(std::move(state)) {}

// Nobody can read the answer any more, so the transfer is not worth finishing.
WebRequest::~WebRequest() {
    Abort();
}

const std::string& WebRequest::Url() const {
    return state_->url;
}

bool WebRequest::IsDone() const {
    // The acquire load keeps the reads of error, data and headers that follow it from moving ahead
    // of the flag, which is why those getters ask IsDone first.
    return state_->done.load(std::memory_order_acquire);
}

bool WebRequest::IsNetworkError() const {
    return IsDone() && state_->networkError;
}

bool WebRequest::IsHttpError() const {
    return IsDone() && state_->httpError;
}

std::string WebRequest::Error() const {
    return IsDone() ? state_->error : std::string();
}

long WebRequest::Status() const {
    return state_->status;
}

uint64_t WebRequest::BytesReceived() const {
    return state_->bytesReceived;
}

int64_t WebRequest::ContentLength() const {
    return state_->contentLength;
}

float WebRequest::Progress() const {
    if (IsDone()) return 1.0f;
    // Copied once, so the test and the division see the same length. With 50 of 200 bytes received
    // the result is 0.25; a length of 0 or -1 gives 0, which also avoids dividing by zero.
    int64_t length = state_->contentLength;
    if (length <= 0) return 0.0f;
    return std::min(1.0f, static_cast<float>(state_->bytesReceived) / static_cast<float>(length));
}

// The reference points into the shared state or at a static empty vector, so the caller must keep
// the request alive while using it.
const std::vector<uint8_t>& WebRequest::Data() const {
    return IsDone() ? state_->data : NoData();
}

std::string WebRequest::Text() const {
    const auto& data = Data();
    return std::string(data.begin(), data.end());
}

void WebRequest::Abort() {
    // exchange returns the earlier value, so a repeated call, such as the one from the destructor,
    // stops here. The flag is raised before Wake so that the client's thread can find it set once
    // woken.
    if (IsDone() || state_->abortRequested.exchange(true)) return;
    // A request with a gate may still be waiting there instead of transferring.
    if (state_->gate) HttpClient::Withdraw(state_);
    HttpClient::Wake();
}

}  // namespace engine
