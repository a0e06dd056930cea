#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "host/core/GameMgr.h"
#include "host/net/ByteBuffer.h"
#include "host/net/NetEvent.h"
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
    // Several at once, in order, under one hold of the lock: what one socket read cuts out.
    // Leaves `events` empty.
    static void AddEvents(std::vector<NetEvent>& events);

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
    static void Deliver(const NetEvent& e);
    void DeliverTaken();

    static std::mutex m_lockObject;
    static std::vector<NetEvent> mEvents;

    std::unique_ptr<SocketClient> socket;
    // The events of the current delivery pass, taken out of the shared queue at once; main
    // thread only. Swapping the two keeps their capacity, so the queue stops allocating.
    std::vector<NetEvent> taken;
};

}  // namespace host
