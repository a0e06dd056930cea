#include "host/net/NetGameMgr.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/io/Device.h"
#include "host/net/Protocal.h"
#include "host/util/Util.h"

namespace host {
namespace {

// How far ahead of the message being delivered its successors' bytes are fetched.
constexpr size_t kPrefetch = 2048;

}  // namespace

GH_TYPE(NetGameMgr, "NetGameMgr") {
    t.Base<GameMgr>().Component();
    t.Method("Initialize", &NetGameMgr::Initialize);
    t.StaticMethod("AddEvent", &NetGameMgr::AddEvent);
    t.StaticFunction<void(int)>("AddEvent", [](int code) { NetGameMgr::AddEvent(code, nullptr); });
    t.Method("Connect", &NetGameMgr::Connect);
    t.Method("Disconnect", &NetGameMgr::Disconnect);
    t.Method("SendMessage", &NetGameMgr::SendMessage);
    t.Method("IsConnected", &NetGameMgr::IsConnected);
    t.Method("GetIP", &NetGameMgr::GetIP);
    t.Method("NetworkState", &NetGameMgr::NetworkState);
    t.StaticMethod("GetMacAddress", &NetGameMgr::GetMacAddress);
}

std::mutex NetGameMgr::m_lockObject;
std::vector<NetEvent> NetGameMgr::mEvents;

SocketClient& NetGameMgr::Socket() {
    if (!socket) socket = std::make_unique<SocketClient>();
    return *socket;
}

void NetGameMgr::Initialize() {
    GameMgr::Initialize();
    Socket().OnRegister();
}

void NetGameMgr::AddEvent(int _event, std::shared_ptr<ByteBuffer> data) {
    std::lock_guard lock(m_lockObject);
    mEvents.push_back(NetEvent{_event, std::move(data), nullptr});
}

void NetGameMgr::AddEvents(std::vector<NetEvent>& events) {
    {
        std::lock_guard lock(m_lockObject);
        mEvents.insert(mEvents.end(), std::make_move_iterator(events.begin()),
                       std::make_move_iterator(events.end()));
    }
    events.clear();
}

void NetGameMgr::Update() {
    // The queue is taken whole, so the io thread and this loop do not trade the lock for
    // every message; events that arrive meanwhile are delivered in this same frame. The lock
    // is never held while a script runs.
    for (;;) {
        {
            std::lock_guard lock(m_lockObject);
            if (mEvents.empty()) return;
            taken.swap(mEvents);
        }
        DeliverTaken();
    }
}

void NetGameMgr::DeliverTaken() {
    size_t i = 0;
    try {
        for (; i < taken.size(); ++i) {
            NetEvent& e = taken[i];
            if (!e.batch) {
                Deliver(e);
                continue;
            }
            MessageBatch& batch = *e.batch;
            // The bodies were written on the io thread's core. Asking for the next ones while
            // the script handles this one hides the wait for them, which otherwise falls on
            // the runtime's first look at each string.
            const uint8_t* ahead = batch.bytes.data();
            const uint8_t* last = batch.bytes.data() + batch.Ends();
            while (batch.delivered < batch.Count()) {
                // Counted before the call: a message whose handler fails is not delivered again.
                std::span<const uint8_t> body = batch.Body(batch.delivered++);
                const uint8_t* want = std::min(last, body.data() + body.size() + kPrefetch);
                ahead = std::max(ahead, body.data());
                for (; ahead < want; ahead += 64) __builtin_prefetch(ahead);
                Util::CallLuaFunction("network.onmessage", body);
            }
            // Back to the socket at once, while its bytes are still in a cache.
            e.batch.reset();
        }
    } catch (...) {
        // The failing event is lost; the rest, with what its batch still holds, go back ahead
        // of anything newer.
        size_t rest = taken[i].batch && taken[i].batch->delivered < taken[i].batch->Count()
                           ? i
                           : i + 1;
        std::lock_guard lock(m_lockObject);
        mEvents.insert(mEvents.begin(), std::make_move_iterator(taken.begin() + rest),
                       std::make_move_iterator(taken.end()));
        taken.clear();
        throw;
    }
    taken.clear();
}

void NetGameMgr::Deliver(const NetEvent& e) {
    switch (e.code) {
        case Protocal::Message:
            if (e.data)
                Util::CallLuaFunction("network.onmessage", e.data->ReadRemaining());
            else
                Util::CallLuaFunction("network.onmessage", std::string());
            break;
        case Protocal::Connect:
            Util::CallLuaFunction("network.onconnected");
            break;
        case Protocal::ConnectFailed:
            Util::CallLuaFunction("network.onconnectfailed");
            break;
        case Protocal::Disconnect:
            Util::CallLuaFunction("network.ondisconnected");
            break;
        case Protocal::Exception:
            Util::CallLuaFunction("network.onexception");
            break;
        default:
            break;
    }
}

void NetGameMgr::OnDestroy() {
    if (socket) socket->OnRemove();
    {
        // The queue outlives the manager; what this one leaves undelivered must not reach
        // the scripts of a later one.
        std::lock_guard lock(m_lockObject);
        mEvents.clear();
    }
    taken.clear();
    engine::Log::Info("NetGameMgr was destroy");
}

void NetGameMgr::Connect(const std::string& host, int port) {
    Socket().SendConnect(host, port);
}

void NetGameMgr::Disconnect() {
    Socket().Close();
}

void NetGameMgr::SendMessage(const std::shared_ptr<ByteBuffer>& buffer) {
    Socket().SendMessage(buffer.get());
}

bool NetGameMgr::IsConnected() {
    return Socket().IsConnected();
}

std::string NetGameMgr::GetIP(const std::string& domain) {
    return Socket().GetIP(domain);
}

int NetGameMgr::NetworkState() {
    return static_cast<int>(engine::Device::Reachability());
}

std::string NetGameMgr::GetMacAddress() {
    std::string result;
    for (const engine::NetworkInterfaceInfo& nic : engine::Device::Interfaces()) {
        engine::Log::Info(nic.description);
        result = nic.hardwareAddress;
        if (nic.description == "en0" || !result.empty()) break;
    }
    return result;
}

}  // namespace host
