#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "host/core/GameMgr.h"
#include "host/net/ByteBuffer.h"
#include "host/net/SocketClient.h"

namespace host {

// The scripts' way to the game server, and the one crossing point of network events from the
// socket's io thread to the main thread: events queue under a lock from any thread, and every
// frame the manager hands them, in order, to the script functions "network.on…".
class NetGameMgr : public GameMgr {
    GH_TYPE_BODY(NetGameMgr)

public:
    void Initialize() override;

    // Any thread. Scripts may inject any code; unknown codes are dropped when delivered.
    static void AddEvent(int _event, std::shared_ptr<ByteBuffer> data);

    void Connect(const std::string& host, int port);
    void Disconnect();
    // Frames and sends the buffer's bytes, then closes it; no buffer, no send.
    void SendMessage(const std::shared_ptr<ByteBuffer>& buffer);
    bool IsConnected();
    std::string GetIP(const std::string& domain);
    // 0 no network, 1 carrier data, 2 local area network.
    int NetworkState();
    // The first hardware address the device lists (upper-case hex pairs, no separators), or
    // the one of "en0"; empty when no interface has one. Also the SDK bridge's device id.
    static std::string GetMacAddress();

    SocketClient& Socket();

protected:
    void Update() override;
    void OnDestroy() override;

private:
    using Event = std::pair<int32_t, std::shared_ptr<ByteBuffer>>;
    static void Deliver(const Event& e);

    static std::mutex m_lockObject;
    static std::deque<Event> mEvents;

    std::unique_ptr<SocketClient> socket;
};

}  // namespace host
