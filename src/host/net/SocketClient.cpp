#include "host/net/SocketClient.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <chrono>
#include <exception>
#include <utility>

#include "engine/core/Log.h"
#include "host/core/AppFacade.h"
#include "host/net/ByteBuffer.h"
#include "host/net/FrameCodec.h"
#include "host/net/NetGameMgr.h"
#include "host/net/Protocal.h"

namespace host {
namespace {

constexpr int kSocketTimeoutMs = 10000;
constexpr int kReadsPerWake = 16;
// A wake-up that took this much is part of a flood: the next bytes are only moments away.
constexpr size_t kFloodBytes = 4 * SocketClient::MAX_READ;
// How long an empty socket is polled during a flood before the thread goes back to sleep.
constexpr std::chrono::microseconds kFloodPoll{50};
// A batch goes to the main thread once it holds this much, so that a flood travels in pieces
// small enough to stay in a cache between the two threads.
constexpr size_t kBatchBytes = 32 * 1024;

// A moment's wait on the processor, a few hundred nanoseconds, without a system call.
void Relax() {
    for (int i = 0; i < 64; ++i) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
        asm volatile("yield");
#endif
    }
}

void SetTimeout(asio::ip::tcp::socket& socket, int option) {
    timeval tv{kSocketTimeoutMs / 1000, 0};
    ::setsockopt(socket.native_handle(), SOL_SOCKET, option, &tv, sizeof tv);
}

}  // namespace

SocketClient::SocketClient() : byteBuffer(MAX_READ) {
    work.emplace(asio::make_work_guard(io));
    ioThread = std::thread([this] { io.run(); });
}

SocketClient::~SocketClient() {
    OnRemove();
}

void SocketClient::OnRegister() {
    if (registered) return;
    registered = true;
    memStream.Clear();
    timerManager = AppFacade::Instance()->GetManager<TimerGameMgr>();
    if (!timerManager)
        engine::Log::Error("SocketClient: no TimerGameMgr, connects cannot time out");
    timerInfo = std::make_shared<TimerInfo>([this] { OnTimeOut(); });
}

void SocketClient::OnRemove() {
    Close();
    if (timerManager && timerInfo) timerManager->RemoveTimerEvent(timerInfo);
    timerManager = nullptr;
    timerInfo.reset();
    registered = false;
    if (ioThread.joinable()) {
        work.reset();
        io.stop();
        ioThread.join();
    }
}

SocketClient::ConnectionPtr SocketClient::CurrentClient() const {
    std::lock_guard lock(clientLock);
    return client;
}

bool SocketClient::IsCurrent(const Connection* conn) const {
    // Asked for every read: a flag of the connection's own, not the client lock.
    return conn->current.load(std::memory_order_acquire);
}

SocketClient::ConnectionPtr SocketClient::TakeClient() {
    std::lock_guard lock(clientLock);
    if (client) client->current = false;
    return std::exchange(client, nullptr);
}

bool SocketClient::IsConnected() const {
    std::lock_guard lock(clientLock);
    return client && client->connected;
}

void SocketClient::Close() {
    // A closed attempt has not failed; its timer must not say so later.
    if (timerManager && timerInfo) timerManager->RemoveTimerEvent(timerInfo);
    ConnectionPtr conn = TakeClient();
    if (!conn) return;
    conn->connected = false;
    asio::post(io, [this, conn] { OnClosed(conn); });
}

void SocketClient::Release(const Connection* conn) {
    std::lock_guard lock(clientLock);
    if (client.get() != conn) return;
    client->current = false;
    client = nullptr;
}

void SocketClient::OnClosed(const ConnectionPtr& conn) {
    if (conn->ended) return;
    // A connection that was reading ends as an exception. It is raised here rather than by
    // the cancelled read, so that it comes before anything a following connection raises.
    if (conn->reading) {
        OnDisconnected(conn, DisType::Exception);
        return;
    }
    std::error_code ignored;
    conn->socket.close(ignored);
}

void SocketClient::Connect(const std::string& host, int port) {
    Close();
    if (!registered) {
        engine::Log::Error("connect failed: the network manager is not initialised");
        OnConnectFailed();
        return;
    }
    std::error_code ec;
    asio::ip::tcp::resolver resolver(io);
    auto results = resolver.resolve(host, std::to_string(port), ec);
    if (ec) {
        engine::Log::Error("connect failed: " + ec.message() + " (" + host + ":" +
                           std::to_string(port) + ")");
        OnConnectFailed();
        return;
    }
    if (results.empty()) {
        engine::Log::Error("host invalid");
        return;
    }
    asio::ip::tcp::endpoint endpoint = results.begin()->endpoint();
    auto conn = std::make_shared<Connection>(io);
    try {
        ConfigureSocket(*conn, endpoint);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("connect failed: ") + e.what());
        OnConnectFailed();
        return;
    }
    {
        std::lock_guard lock(clientLock);
        conn->current = true;
        client = conn;
    }
    timerInfo->tick = 0;
    timerInfo->delete_ = false;
    connectMade_ = false;
    if (timerManager) timerManager->AddTimerEvent(timerInfo);
    asio::post(io, [this, conn, endpoint] {
        // On the read path's own thread: the previous connection's reads are over by now.
        memStream.Clear();
        conn->socket.async_connect(endpoint,
                                   [this, conn](const std::error_code& e) { OnConnect(conn, e); });
    });
}

void SocketClient::ConfigureSocket(Connection& conn, const asio::ip::tcp::endpoint& endpoint) {
    conn.socket.open(endpoint.protocol());
    SetTimeout(conn.socket, SO_SNDTIMEO);
    SetTimeout(conn.socket, SO_RCVTIMEO);
    conn.socket.set_option(asio::ip::tcp::no_delay(true));
    // Reads beyond the first of a wake-up must find the socket empty, not wait on it.
    conn.socket.non_blocking(true);
}

void SocketClient::OnConnect(const ConnectionPtr& conn, const std::error_code& ec) {
    // A failed attempt stays silent: the connect timer reports it when it expires.
    if (ec || !IsCurrent(conn.get())) return;
    connectMade_ = true;
    conn->connected = true;
    conn->reading = true;
    BeginRead(conn);
    NetGameMgr::AddEvent(Protocal::Connect, nullptr);
}

void SocketClient::BeginRead(const ConnectionPtr& conn) {
    conn->socket.async_read_some(
        asio::buffer(byteBuffer),
        [this, conn](const std::error_code& ec, size_t n) { OnRead(conn, ec, n); });
}

void SocketClient::OnRead(const ConnectionPtr& conn, const std::error_code& ec, size_t n) {
    if (conn->ended) return;
    try {
        if (!Consume(conn, ec, n)) return;
        // Bytes already waiting are taken at once, one MAX_READ at a time, before the next read
        // goes back to the reactor: still one read at a time into the one buffer, without a
        // reactor round trip for each. The bound keeps a flood from holding up writes and
        // closes queued behind it.
        size_t taken = n;
        std::chrono::steady_clock::time_point pollUntil{};
        for (int i = 0; i < kReadsPerWake;) {
            std::error_code more;
            size_t m = conn->socket.read_some(asio::buffer(byteBuffer), more);
            if (more == asio::error::would_block || more == asio::error::try_again) {
                // In a flood the socket runs dry only for moments. Sleeping then costs more
                // than the wait: the thread's processor may halt (on a virtual machine it
                // leaves to the host), and the sender must wake it again, which slows both.
                // So the socket is polled a little longer, with what is read handed over
                // first; a trickle of messages never polls.
                if (taken < kFloodBytes) break;
                auto now = std::chrono::steady_clock::now();
                if (pollUntil == std::chrono::steady_clock::time_point{}) {
                    HandOver();
                    pollUntil = now + kFloodPoll;
                } else if (now >= pollUntil) {
                    break;
                }
                Relax();
                continue;
            }
            if (!Consume(conn, more, m)) return;
            taken += m;
            ++i;
        }
        HandOver();
        BeginRead(conn);
    } catch (const std::exception&) {
        OnDisconnected(conn, DisType::Exception);
    }
}

bool SocketClient::Consume(const ConnectionPtr& conn, const std::error_code& ec, size_t n) {
    if (!IsCurrent(conn.get()) || (ec && ec != asio::error::eof)) {
        OnDisconnected(conn, DisType::Exception);
        return false;
    }
    if (ec == asio::error::eof || n < 1) {
        OnDisconnected(conn, DisType::Disconnect);
        return false;
    }
    OnReceive(n);
    return true;
}

void SocketClient::OnReceive(size_t n) {
    memStream.Write(byteBuffer.data(), n);
    if (memStream.Ready() >= kBatchBytes) OnReceivedMessages(memStream.Take());
}

void SocketClient::OnReceivedMessages(MessageBatch::Ptr batch) {
    if (batch) received.push_back(NetEvent{Protocal::Message, nullptr, std::move(batch)});
}

void SocketClient::HandOver() {
    OnReceivedMessages(memStream.Take());
    if (!received.empty()) NetGameMgr::AddEvents(received);
}

void SocketClient::OnDisconnected(const ConnectionPtr& conn, DisType dis) {
    if (conn->ended) return;
    // Messages read before the end come first.
    HandOver();
    conn->ended = true;
    conn->connected = false;
    // Only this connection is released: a stale completion must not take down the
    // connection that replaced it.
    Release(conn.get());
    std::error_code ignored;
    conn->socket.close(ignored);
    int code = dis == DisType::Exception ? Protocal::Exception : Protocal::Disconnect;
    auto data = std::make_shared<ByteBuffer>();
    data->WriteShort(code);
    NetGameMgr::AddEvent(code, std::move(data));
}

void SocketClient::OnTimeOut() {
    // A connection that came and went between two ticks was made all the same.
    if (connectMade_ || IsConnected()) {
        if (timerManager) timerManager->RemoveTimerEvent(timerInfo);
        return;
    }
    if (timerInfo->tick >= CONNECT_TIMEOUT) {
        engine::Log::Error("connect failed: TIMEOUT!");
        OnConnectFailed();
    }
}

void SocketClient::OnConnectFailed() {
    Close();
    if (timerManager && timerInfo) timerManager->RemoveTimerEvent(timerInfo);
    NetGameMgr::AddEvent(Protocal::ConnectFailed, nullptr);
}

void SocketClient::WriteMessage(std::span<const uint8_t> message) {
    std::vector<uint8_t> frame = FrameCodec::Encode(message);
    ConnectionPtr conn = CurrentClient();
    if (!conn || !conn->connected) {
        engine::Log::Error("client.connected----->>false");
        return;
    }
    asio::post(io, [this, conn, frame = std::move(frame)]() mutable {
        conn->writes.push_back(std::move(frame));
        if (conn->writes.size() == 1) WriteNext(conn);
    });
}

void SocketClient::SendMessage(ByteBuffer* buffer) {
    if (!buffer) return;
    WriteMessage(buffer->ToBytes());
    buffer->Close();
}

void SocketClient::WriteNext(const ConnectionPtr& conn) {
    asio::async_write(conn->socket, asio::buffer(conn->writes.front()),
                      [this, conn](const std::error_code& ec, size_t) { OnWrite(conn, ec); });
}

void SocketClient::OnWrite(const ConnectionPtr& conn, const std::error_code& ec) {
    if (ec) {
        // The read side reports the broken connection; what is still queued is lost with it.
        engine::Log::Error("OnWrite--->>>" + ec.message());
        conn->writes.clear();
        return;
    }
    conn->writes.pop_front();
    if (!conn->writes.empty()) WriteNext(conn);
}

std::string SocketClient::GetIP(const std::string& domain) {
    std::error_code ec;
    asio::ip::tcp::resolver resolver(io);
    auto results = resolver.resolve(domain, "", ec);
    if (ec || results.empty())
        throw std::runtime_error("GetIP: cannot resolve '" + domain +
                                 "': " + (ec ? ec.message() : "no address"));
    return results.begin()->endpoint().address().to_string();
}

}  // namespace host
