/*
 * Runs the HTTP client against a real server that each fixture test starts on the loopback
 * interface, and against jar and file URLs read from disk. Requests proceed in the background, so
 * the tests poll them under a time limit and then check status, body, error text and the files
 * left behind. Two gates let a test hold a response at a known point, and the server logs the
 * paths it answered. TearDown opens both gates before stopping the server, because a handler still
 * waiting on one would delay the stop.
 */
#include "engine/io/WebRequest.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/io/FileUtil.h"
#include "engine/io/HttpClient.h"
#include "engine/io/IoTestFiles.h"
#include "engine/io/Package.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace engine;
using namespace std::chrono_literals;

// Bounds each WaitFor and Gate::Wait. A wait ends as soon as its condition holds, so a generous
// value costs time mainly when something is broken.
constexpr auto kPatience = 10s;

// Checks the condition before the deadline, so one that already holds returns at once. The
// condition runs on the calling thread and may do work of its own: the frame test steps the engine
// in it. The steady clock keeps changes of the system time from shortening or stretching the
// limit.
bool WaitFor(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Done covers failure as well as success, so callers go on to check the error state.
bool WaitDone(const std::shared_ptr<WebRequest>& request) {
    return WaitFor([&] { return request->IsDone(); });
}

// A one-way latch between the test and a server handler. Handlers wait with a bound, so a
// failing test still ends.
class Gate {
public:
    void Open() {
        // Setting the flag under the mutex keeps a waiter from missing the notification between
        // its check of the flag and its sleep.
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool Wait() {
        std::unique_lock lock(mutex_);
        // The predicate handles spurious wakeups and a gate opened before the wait began. The
        // result is false if time ran out.
        return changed_.wait_for(lock, kPatience, [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// A port nobody listens on: bound once to learn a free number, then closed.
int ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0, which asks the system to pick a free one. getsockname then reads
    // back the number chosen.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    // The socket address holds the port in network byte order.
    return ntohs(address.sin_port);
}

class WebRequestTest : public ::testing::Test {
protected:
    // Upper limit for one write of /big, and the exact size of each write of /endless.
    static constexpr size_t kChunk = 64 * 1024;

    // The routes and the logger are registered before the server starts to listen, so no request
    // can arrive before its handler is there.
    void SetUp() override {
        server_.Get("/text",
                    [](const auto&, auto& res) { res.set_content("hello", "text/plain"); });
        server_.Get("/bytes", [this](const auto&, auto& res) {
            res.set_content(binary_, "application/octet-stream");
        });
        server_.Get(R"(/echo/(\w+))", [](const auto& req, auto& res) {
            // matches[0] is the whole path and matches[1] the part in parentheses.
            res.set_content(req.matches[1].str(), "text/plain");
        });
        server_.Get(R"(/status/(\d+))", [](const auto& req, auto& res) {
            res.status = std::stoi(req.matches[1].str());
            // The body goes out with error statuses too, so a test can check that the client keeps
            // it.
            res.set_content("error page", "text/plain");
        });
        server_.Get("/redirect", [](const auto&, auto& res) { res.set_redirect("/text"); });
        server_.Post("/form", [](const auto& req, auto& res) {
            std::string echo = req.get_header_value("Content-Type") + "\n";
            // params is sorted by name, so the echo comes back in alphabetical order and not in
            // the order posted.
            for (const auto& [name, value] : req.params) echo += name + "=" + value + "\n";
            res.set_content(echo, "text/plain");
        });
        // Sends the first half, then waits for the test to have seen the transfer in progress.
        server_.Get("/big", [this](const auto&, auto& res) {
            res.set_content_provider(big_.size(), "application/octet-stream",
                                     [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                         // Called again with a growing offset until all is sent.
                                         // big_ has 3145851 bytes, so half is 1572925, and the
                                         // first part goes out as 24 chunks of 65536 bytes and one
                                         // of 61. Clipping at half means that no byte beyond it
                                         // leaves before the gate is opened.
                                         size_t half = big_.size() / 2;
                                         // Once open, the gate lets all later chunks pass without
                                         // delay. A timeout is not treated as an error: the rest
                                         // is then sent anyway.
                                         if (offset >= half) halfway_.Wait();
                                         size_t end = offset < half ? half : big_.size();
                                         size_t n = std::min({length, kChunk, end - offset});
                                         return sink.write(big_.data() + offset, n);
                                     });
        });
        // Promises more than it sends, then hangs up.
        server_.Get("/cut", [](const auto&, auto& res) {
            res.set_content_provider(100000, "application/octet-stream",
                                     [](size_t, size_t, httplib::DataSink& sink) {
                                         sink.write(std::string(1000, 'x').data(), 1000);
                                         // Returning false ends the connection after 1000 of the
                                         // 100000 announced bytes, which the client must see as a
                                         // broken transfer.
                                         return false;
                                     });
        });
        // Sends a little, then nothing until released.
        server_.Get("/stall", [this](const auto&, auto& res) {
            res.set_content_provider(100000, "application/octet-stream",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         // Waits, then yields false whatever the outcome, so the
                                         // response is never completed.
                                         if (offset > 0) return release_.Wait() && false;
                                         return sink.write(std::string(1000, 's').data(), 1000);
                                     });
        });
        // Streams until the client goes away, and says so.
        server_.Get("/endless", [this](const auto&, auto& res) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [this](size_t offset, httplib::DataSink& sink) {
                                                 // An upper limit of 64 MiB, so the handler ends even
                                                 // if the client never leaves. Ending this way does
                                                 // not set clientLeft_, and the test waiting for it
                                                 // fails.
                                                 if (offset > 64 * 1024 * 1024) return false;
                                                 if (!sink.write(big_.data(), kChunk)) {
                                                     clientLeft_ = true;
                                                     return false;
                                                 }
                                                 return true;
                                             });
        });

        // The client keeps connections for reuse; a server that waited them out would make
        // every test last its keep-alive timeout.
        server_.set_keep_alive_max_count(1);
        server_.set_logger([this](const httplib::Request& req, const httplib::Response&) {
            // The logger runs on the server's threads while the test reads the list on its own.
            std::lock_guard lock(seenMutex_);
            seen_.push_back(req.path);
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        // listen_after_bind blocks until the server is stopped, so it needs its own thread.
        listener_ = std::thread([this] { server_.listen_after_bind(); });
        // Makes sure the server is running before a test sends requests or TearDown calls stop.
        ASSERT_TRUE(WaitFor([&] { return server_.is_running(); }));
    }

    void TearDown() override {
        halfway_.Open();
        release_.Open();
        server_.stop();
        // If SetUp failed at the port check, no thread was started, and joining would throw.
        if (listener_.joinable()) listener_.join();
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    iotest::TempDir dir_;
    // The explicit length of 8 is needed because the first byte is a NUL, which would otherwise
    // end the string at once.
    const std::string binary_ = std::string("\0\x01\xff\0tail", 8);
    // The extra 123 bytes keep the size from being a multiple of kChunk, so short last chunks are
    // covered too.
    const std::string big_ = iotest::Pattern(3 * 1024 * 1024 + 123, 7);
    // halfway_ holds back the second half of /big, and release_ keeps /stall silent.
    Gate halfway_, release_;
    // Set on a server thread and read by the test's thread, hence atomic.
    std::atomic<bool> clientLeft_{false};
    std::mutex seenMutex_;
    std::vector<std::string> seen_;  // paths, in the order their answers went out
    // Declared after the strings, gates and log that its handlers use, so it is destroyed before
    // them.
    httplib::Server server_;
    int port_ = 0;
    std::thread listener_;
};

TEST_F(WebRequestTest, GetsTextAndBytes) {
    // Both requests are started before either is awaited, so they may overlap.
    auto text = WebRequest::Get(Url("/text"));
    auto bytes = WebRequest::Get(Url("/bytes"));
    ASSERT_TRUE(WaitDone(text));
    ASSERT_TRUE(WaitDone(bytes));

    EXPECT_FALSE(text->IsError());
    EXPECT_EQ(text->Error(), "");
    EXPECT_EQ(text->Status(), 200);
    EXPECT_EQ(text->Text(), "hello");
    EXPECT_EQ(text->BytesReceived(), 5u);
    EXPECT_EQ(text->ContentLength(), 5);
    EXPECT_EQ(text->Progress(), 1.0f);
    EXPECT_EQ(text->Url(), Url("/text"));

    EXPECT_FALSE(bytes->IsError());
    EXPECT_EQ(bytes->Data(), Bytes(binary_));
}

TEST_F(WebRequestTest, ManyRequestsAtOnceEachGetTheirOwnAnswer) {
    std::vector<std::shared_ptr<WebRequest>> requests;
    // All 24 are started before the first wait, and each asks for a different text, so answers
    // handed to the wrong request would show.
    for (int i = 0; i < 24; ++i)
        requests.push_back(WebRequest::Get(Url("/echo/n" + std::to_string(i))));
    for (int i = 0; i < 24; ++i) {
        ASSERT_TRUE(WaitDone(requests[i]));
        EXPECT_EQ(requests[i]->Text(), "n" + std::to_string(i));
    }
}

TEST_F(WebRequestTest, FollowsRedirects) {
    auto request = WebRequest::Get(Url("/redirect"));
    ASSERT_TRUE(WaitDone(request));
    EXPECT_FALSE(request->IsError()) << request->Error();
    // The status is that of the final answer, not of the redirect.
    EXPECT_EQ(request->Status(), 200);
    EXPECT_EQ(request->Text(), "hello");
}

TEST_F(WebRequestTest, GetFileStreamsALargeBodyToDiskWhileReportingProgress) {
    // Neither folder exists beforehand, so the download has to create them.
    auto destination = dir_ / "downloads/deep/big.bin";
    auto request = WebRequest::GetFile(Url("/big"), destination);

    // With halfway_ still closed the transfer cannot finish, so the checks that follow see it in
    // progress however fast the client is.
    ASSERT_TRUE(WaitFor([&] { return request->BytesReceived() > 0; }));
    EXPECT_FALSE(request->IsDone());
    EXPECT_LE(request->BytesReceived(), big_.size() / 2);
    // The full length is known from the response header while at most half of the body has
    // arrived.
    EXPECT_EQ(request->ContentLength(), static_cast<int64_t>(big_.size()));
    EXPECT_GT(request->Progress(), 0.0f);
    EXPECT_LT(request->Progress(), 1.0f);
    // A download to a file does not keep its body in memory, neither now nor after completion.
    EXPECT_TRUE(request->Data().empty());
    halfway_.Open();

    ASSERT_TRUE(WaitDone(request));
    EXPECT_FALSE(request->IsError()) << request->Error();
    EXPECT_EQ(request->BytesReceived(), big_.size());
    EXPECT_TRUE(request->Data().empty());
    EXPECT_EQ(file::ReadAll(destination), Bytes(big_));
    std::vector<std::filesystem::path> left(
        std::filesystem::directory_iterator(destination.parent_path()), {});
    // The destination is the only file in its folder, so no temporary file stays behind.
    EXPECT_EQ(left, std::vector{destination});
}

TEST_F(WebRequestTest, PostsAnEncodedForm) {
    auto request = WebRequest::PostForm(
        Url("/form"),
        {{"name", "Zhang San & co"}, {"sym", "a+b=c/d?e%f#g;h"}, {"utf8", "中文"}, {"empty", ""}});
    ASSERT_TRUE(WaitDone(request));
    EXPECT_FALSE(request->IsError()) << request->Error();
    EXPECT_EQ(request->Text(),
              "application/x-www-form-urlencoded\n"
              "empty=\n"
              "name=Zhang San & co\n"
              "sym=a+b=c/d?e%f#g;h\n"
              "utf8=中文\n");
}

TEST_F(WebRequestTest, HeadersThatWouldBreakTheRequestAreRefusedBeforeItStarts) {
    // The line break in the first value would add a second header to the request, and the space in
    // the second name is not allowed in a header name. Both must throw from the call itself, with
    // no request object to wait for.
    for (const WebRequest::Headers& bad :
         {WebRequest::Headers{{"X-A", "1\r\nX-B: 2"}}, WebRequest::Headers{{"X A", "1"}}}) {
        EXPECT_THROW(WebRequest::Get(Url("/text"), bad), std::invalid_argument);
        EXPECT_THROW(WebRequest::PostForm(Url("/form"), {}, bad), std::invalid_argument);
    }
    // A valid request made last gives the log something to wait for. Had a refused one gone out as
    // well, the list would hold more than this single path.
    auto fine = WebRequest::Get(Url("/text"), {{"X-A", "1"}});
    ASSERT_TRUE(WaitDone(fine));
    // The server logs a request once its answer is out, which may be after the client has it.
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(seenMutex_);
        return !seen_.empty();
    }));
    // Taken only after WaitFor has returned, because its condition locks the same mutex, which is
    // not recursive.
    std::lock_guard lock(seenMutex_);
    EXPECT_EQ(seen_, std::vector<std::string>{"/text"}) << "only the good request went out";
}

TEST_F(WebRequestTest, ErrorStatusesAreHttpErrorsWithTheirStatusLine) {
    struct Case {
        int status;
        const char* line;
    };
    for (const Case& c : std::vector<Case>{{404, "HTTP/1.1 404 Not Found"},
                                           {500, "HTTP/1.1 500 Internal Server Error"}}) {
        SCOPED_TRACE(c.status);
        std::string url = Url("/status/" + std::to_string(c.status));
        auto request = WebRequest::Get(url);
        ASSERT_TRUE(WaitDone(request));
        // The server did answer, so this is an HTTP error and not a network error, and the body of
        // the error page stays readable.
        EXPECT_TRUE(request->IsHttpError());
        EXPECT_FALSE(request->IsNetworkError());
        EXPECT_EQ(request->Status(), c.status);
        EXPECT_THAT(request->Error(), HasSubstr(c.line));
        EXPECT_THAT(request->Error(), HasSubstr(url));
        EXPECT_EQ(request->Text(), "error page");
    }
}

TEST_F(WebRequestTest, GetFileOfAnErrorStatusKeepsTheOldFile) {
    auto destination = dir_ / "kept.txt";
    iotest::WriteFile(destination, "old");
    auto request = WebRequest::GetFile(Url("/status/404"), destination);
    ASSERT_TRUE(WaitDone(request));
    EXPECT_TRUE(request->IsHttpError());
    EXPECT_EQ(file::ReadText(destination), "old");
    // The body is collected under the destination's name plus ".part", which must not outlive a
    // failed download.
    EXPECT_FALSE(std::filesystem::exists(destination.string() + ".part"));
}

TEST_F(WebRequestTest, TransportFailuresAreNetworkErrorsNamingTheUrl) {
    std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x";
    struct Case {
        std::string url;
        const char* message;
    };
    // The first URL fails before any response, the second after part of the body has arrived. Both
    // count as network errors, in memory and to a file, and neither leaves a file behind.
    for (const Case& c :
         std::vector<Case>{{refused, "Cannot connect to destination host"}, {Url("/cut"), ""}}) {
        SCOPED_TRACE(c.url);
        auto request = WebRequest::Get(c.url);
        auto download = WebRequest::GetFile(c.url, dir_ / "cut.bin");
        for (const auto& r : {request, download}) {
            ASSERT_TRUE(WaitDone(r));
            EXPECT_TRUE(r->IsNetworkError());
            EXPECT_FALSE(r->IsHttpError());
            EXPECT_THAT(r->Error(), HasSubstr(c.message));
            EXPECT_THAT(r->Error(), HasSubstr(c.url));
        }
        EXPECT_FALSE(std::filesystem::exists(dir_ / "cut.bin"));
        EXPECT_FALSE(std::filesystem::exists(dir_ / "cut.bin.part"));
    }
}

TEST_F(WebRequestTest, AFileTakesItsNameOnlyWhenItIsWhatTheCallerExpects) {
    const std::string helloMd5 = "5d41402abc4b2a76b9719d911017c592";
    struct Case {
        WebRequest::Expected expected;
        std::string error;  // empty: accepted
    } cases[] = {
        {{5, helloMd5}, ""},
        {{4, helloMd5}, "arrived with 5 bytes where 4 were expected"},
        {{5, std::string(32, '0')}, "arrived with the digest " + helloMd5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        auto destination = dir_ / "checked.txt";
        // Written anew in each round, because the accepted case replaces the content with "hello".
        iotest::WriteFile(destination, "old");
        WebRequest::FileOptions options;
        options.expected = c.expected;
        auto request = WebRequest::GetFile(Url("/text"), destination, options);
        ASSERT_TRUE(WaitDone(request));
        // A mismatch is reported as a network error even though the server answered with success.
        EXPECT_EQ(request->IsNetworkError(), !c.error.empty());
        EXPECT_THAT(request->Error(), HasSubstr(c.error));
        EXPECT_EQ(file::ReadText(destination), c.error.empty() ? "hello" : "old");
        EXPECT_FALSE(std::filesystem::exists(destination.string() + ".part"));
    }
}

TEST_F(WebRequestTest, AnErrorNamesTheUrlWithoutItsQuery) {
    auto request = WebRequest::Get(Url("/status/500?account=secret"));
    ASSERT_TRUE(WaitDone(request));
    EXPECT_THAT(request->Error(), HasSubstr(Url("/status/500")));
    // Error texts may end up in logs, so the query with its values has to stay out of them.
    EXPECT_THAT(request->Error(), Not(HasSubstr("secret")));
}

// One slot: the transfers go one after another in the order made; a failure holds back the
// rest until its retry, which goes first.
TEST_F(WebRequestTest, AGateKeepsTransfersInOrderAndAFailureWaitsForItsRetry) {
    // A queue with one slot, shared by the transfers through their options; it is not the latch
    // class defined above.
    auto gate = std::make_shared<WebRequest::Gate>(1);
    int made = 0;
    auto fetch = [&](const std::string& path, bool first = false) {
        WebRequest::FileOptions options;
        options.gate = gate;
        options.first = first;
        // The counter gives each transfer its own destination, from g0 to g3.
        return WebRequest::GetFile(Url(path), dir_ / ("g" + std::to_string(made++)), options);
    };
    auto failing = fetch("/status/500");
    std::vector<std::shared_ptr<WebRequest>> rest = {fetch("/echo/a"), fetch("/echo/b")};
    // The failure must be known before the retry is made. From then on the two waiting transfers
    // stay held back.
    ASSERT_TRUE(WaitDone(failing));
    EXPECT_TRUE(failing->IsHttpError());
    // Made last but marked as first, so it goes ahead of /echo/a and /echo/b. Without the flag it
    // would have to queue behind them.
    auto retry = fetch("/echo/retry", true);
    for (const auto& r : rest) ASSERT_TRUE(WaitDone(r));
    ASSERT_TRUE(WaitDone(retry));
    std::lock_guard lock(seenMutex_);
    EXPECT_EQ(seen_,
              (std::vector<std::string>{"/status/500", "/echo/retry", "/echo/a", "/echo/b"}));
}

TEST_F(WebRequestTest, AFileThatCannotBeWrittenIsANetworkErrorNamingIt) {
    iotest::WriteFile(dir_ / "plain", "a file, not a folder");
    // "plain" is a file, so no folder of that name can be created to hold out.txt.
    auto destination = dir_ / "plain/out.txt";
    auto request = WebRequest::GetFile(Url("/text"), destination);
    ASSERT_TRUE(WaitDone(request));
    EXPECT_TRUE(request->IsNetworkError());
    EXPECT_THAT(request->Error(), HasSubstr(destination.string()));
}

TEST_F(WebRequestTest, AbortEndsARunningTransfer) {
    auto destination = dir_ / "stalled.bin";
    auto request = WebRequest::GetFile(Url("/stall"), destination);
    // Waits for the first bytes, so that the abort meets a transfer under way and not one still to
    // be started.
    ASSERT_TRUE(WaitFor([&] { return request->BytesReceived() > 0; }));
    request->Abort();
    ASSERT_TRUE(WaitDone(request));
    EXPECT_TRUE(request->IsNetworkError());
    EXPECT_THAT(request->Error(), HasSubstr("aborted"));
    EXPECT_FALSE(std::filesystem::exists(destination));
    EXPECT_FALSE(std::filesystem::exists(destination.string() + ".part"));
}

TEST_F(WebRequestTest, DroppingARequestStopsItsTransfer) {
    auto request = WebRequest::Get(Url("/endless"));
    ASSERT_TRUE(WaitFor([&] { return request->BytesReceived() > 0; }));
    // Drops the test's only reference. The client must not keep the request alive itself, or the
    // transfer would run on.
    request.reset();
    // Seen from the server's side: its next write fails once the client has closed the connection.
    EXPECT_TRUE(WaitFor([&] { return clientLeft_.load(); }));
}

TEST_F(WebRequestTest, ShutdownAbortsWhatRunsAndTheClientStartsAgainAfterwards) {
    auto request = WebRequest::Get(Url("/stall"));
    ASSERT_TRUE(WaitFor([&] { return request->BytesReceived() > 0; }));
    HttpClient::Shutdown();
    // Checked without waiting: Shutdown may return only after the running requests have ended.
    EXPECT_TRUE(request->IsDone());
    EXPECT_TRUE(request->IsNetworkError());

    // No call is needed to start the client again; the next request does it.
    auto again = WebRequest::Get(Url("/text"));
    ASSERT_TRUE(WaitDone(again));
    EXPECT_EQ(again->Text(), "hello");
}

TEST(WebRequestPackage, ReadsJarAndFileUrlsThroughThePackage) {
    iotest::TempDir dir;
    std::string big = iotest::Pattern(2 * 1024 * 1024, 3);
    iotest::WriteZip(dir / "app.zip", {{"assets/a.txt", "packaged"}, {"assets/big.bin", big}});
    iotest::WriteFile(dir / "loose.txt", "loose");
    auto package = Package::Open(dir / "app.zip");
    std::string assets = package->AssetDirectory();

    auto jar = WebRequest::Get(assets + "/a.txt");
    auto loose = WebRequest::Get("file://" + (dir / "loose.txt").string());
    auto copy = WebRequest::GetFile(assets + "/big.bin", dir / "cache/big.bin");
    // Requests for packaged and loose files report status 200 on success, so callers can treat
    // them like web requests.
    for (const auto& r : {jar, loose, copy}) {
        ASSERT_TRUE(WaitDone(r));
        EXPECT_FALSE(r->IsError()) << r->Error();
        EXPECT_EQ(r->Status(), 200);
    }
    EXPECT_EQ(jar->Text(), "packaged");
    EXPECT_EQ(loose->Text(), "loose");
    EXPECT_EQ(copy->BytesReceived(), big.size());
    EXPECT_EQ(file::ReadAll(dir / "cache/big.bin"), Bytes(big));
}

TEST(WebRequestPackage, AMissingPackagedFileIsANetworkErrorNamingTheUrl) {
    iotest::TempDir dir;
    iotest::WriteZip(dir / "app.zip", {{"assets/a.txt", "packaged"}});
    // The pointer returned by Open lasts only for this statement, so the requests have to work
    // from the URL alone.
    std::string url = Package::Open(dir / "app.zip")->AssetDirectory() + "/missing.txt";
    auto request = WebRequest::Get(url);
    auto download = WebRequest::GetFile(url, dir / "out.txt");
    for (const auto& r : {request, download}) {
        ASSERT_TRUE(WaitDone(r));
        EXPECT_TRUE(r->IsNetworkError());
        EXPECT_THAT(r->Error(), HasSubstr(url));
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
}

}  // namespace

namespace engine {
namespace {

// A frame task waits on the request without blocking the frame: frames keep running while the
// body is still on its way, and the task goes on in the first frame after completion.
TEST_F(WebRequestTest, FrameTaskAwaitsTheRequestWhileFramesRun) {
    Engine engine;
    std::string body;
    int framesWhileWaiting = 0;
    bool done = false;
    // The captures of a coroutine lambda live in the closure object and not in the coroutine, so
    // fetch has to stay in scope until the task has ended.
    auto fetch = [&]() -> Task {
        auto request = WebRequest::Get(Url("/big"));
        co_await request;
        body = request->Text();
        done = true;
    };
    engine.Tasks().Start(fetch(), "fetch");
    // These frames must return although the response is stuck at its half; a co_await that blocked
    // the thread would stop the loop here.
    for (int i = 0; i < 3; ++i) {
        engine.Step(0.01f);
        ++framesWhileWaiting;
    }
    EXPECT_FALSE(done) << "the server holds back the second half";
    halfway_.Open();
    ASSERT_TRUE(::WaitFor([&] {
        // The task goes on only inside a frame, so the condition has to run frames itself while it
        // waits for the rest of the body.
        engine.Step(0.01f);
        return done;
    }));
    EXPECT_EQ(framesWhileWaiting, 3);
    EXPECT_EQ(body, big_);
}

}  // namespace
}  // namespace engine
