#pragma once

#include <asio.hpp>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Object.h"
#include "host/net/DisType.h"
#include "host/net/FrameCodec.h"
#include "host/net/NetEvent.h"
#include "host/net/ReceiveBuffer.h"
#include "host/resources/TimerGameMgr.h"
#include "host/resources/TimerInfo.h"

namespace host {

class ByteBuffer;

// The one TCP connection to the game server. Every outcome becomes an event in the network
// manager's queue; nothing here calls a script.
//
// Threads: the caller's (main) thread resolves names and decides; every socket operation
// runs on the client's own io thread, which therefore is the only one touching a socket, the
// receive buffer and the write queue. A closed or replaced connection's late completions
// recognise themselves as stale and never touch the current one.
class SocketClient {
public:
    static constexpr size_t MAX_READ = 8192;
    static constexpr int CONNECT_TIMEOUT = 10;

    SocketClient();
    ~SocketClient();
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    // Safe to call again: a registered client stays as it is.
    void OnRegister();
    void OnRemove();

    // Closes any previous connection first, so its socket never lingers unreferenced.
    void Connect(const std::string& host, int port);
    void SendConnect(const std::string& host, int port) { Connect(host, port); }
    void Close();
    bool IsConnected() const;
    // Throws std::length_error for a body over 65535 bytes.
    void WriteMessage(std::span<const uint8_t> message);
    void SessionSend(std::span<const uint8_t> message) { WriteMessage(message); }
    void SendMessage(ByteBuffer* buffer);
    // Throws std::runtime_error naming the domain when it does not resolve.
    std::string GetIP(const std::string& domain);

    // The connect-timeout timer's callback, on the main thread.
    void OnTimeOut();

private:
    struct Connection {
        explicit Connection(asio::io_context& io) : socket(io) {}
        asio::ip::tcp::socket socket;
        std::atomic<bool> connected{false};
        // It is the client's connection; changed only under the client lock.
        std::atomic<bool> current{false};
        // The rest belongs to the io thread. `ended` makes the end of a connection raise
        // exactly one event, whichever of its close and its read completion comes first.
        bool reading = false;
        bool ended = false;
        // Frames wait here so that only one write is in flight: overlapping composed writes
        // could interleave the pieces of two large frames.
        std::deque<std::vector<uint8_t>> writes;
    };
    using ConnectionPtr = std::shared_ptr<Connection>;

    ConnectionPtr CurrentClient() const;
    bool IsCurrent(const Connection* conn) const;
    ConnectionPtr TakeClient();
    void Release(const Connection* conn);
    void ConfigureSocket(Connection& conn, const asio::ip::tcp::endpoint& endpoint);

    void OnConnect(const ConnectionPtr& conn, const std::error_code& ec);
    void BeginRead(const ConnectionPtr& conn);
    void OnRead(const ConnectionPtr& conn, const std::error_code& ec, size_t n);
    // False once the connection has ended.
    bool Consume(const ConnectionPtr& conn, const std::error_code& ec, size_t n);
    // The read put n bytes into byteBuffer.
    void OnReceive(size_t n);
    void OnReceivedMessages(MessageBatch::Ptr batch);
    void HandOver();
    void OnClosed(const ConnectionPtr& conn);
    void OnDisconnected(const ConnectionPtr& conn, DisType dis);
    void OnConnectFailed();
    void WriteNext(const ConnectionPtr& conn);
    void OnWrite(const ConnectionPtr& conn, const std::error_code& ec);

    asio::io_context io;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::thread ioThread;

    mutable std::mutex clientLock;
    ConnectionPtr client;
    // Io thread only, like everything of the read path. Every read lands in the one byteBuffer,
    // which thus stays in this thread's cache.
    ReceiveBuffer memStream;
    // The messages of one wake-up, queued together under one hold of the manager's lock.
    std::vector<NetEvent> received;
    std::vector<uint8_t> byteBuffer;
    engine::Ref<TimerGameMgr> timerManager;
    std::shared_ptr<TimerInfo> timerInfo;
    // The current attempt connected, even if it has ended since; set by the io thread.
    std::atomic<bool> connectMade_{false};
    bool registered = false;
};

}  // namespace host
