#include <string>
#include <thread>
#include <vector>

#include "NetFixture.h"
#include "engine/io/Device.h"
#include "host/net/Protocal.h"

namespace {

using host::ByteBuffer;
using host::NetGameMgr;

std::shared_ptr<ByteBuffer> Message(const std::string& text) {
    return std::make_shared<ByteBuffer>(std::vector<uint8_t>(text.begin(), text.end()));
}

class NetGameMgrTest : public nettest::NetFixture {};

TEST_F(NetGameMgrTest, EventsFromTwoThreadsArriveInTheOrderTheyWereQueued) {
    // Strict alternation, handed over between the threads, so the queue order is known.
    std::atomic<int> turn{0};
    auto producer = [&](int parity, char name) {
        for (int i = 0; i < 200; ++i) {
            while (turn.load() % 2 != parity) std::this_thread::yield();
            NetGameMgr::AddEvent(host::Protocal::Message, Message(name + std::to_string(i)));
            turn.fetch_add(1);
        }
    };
    std::thread a(producer, 0, 'a'), b(producer, 1, 'b');
    a.join();
    b.join();
    Step();
    ASSERT_EQ(Count(), 400) << "every queued event is delivered in one frame";
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(Body(i + 1), std::string(1, "ab"[i % 2]) + std::to_string(i / 2));
}

TEST_F(NetGameMgrTest, ConcurrentProducersKeepTheirOwnOrder) {
    auto producer = [](char name) {
        for (int i = 0; i < 2000; ++i)
            NetGameMgr::AddEvent(host::Protocal::Message, Message(name + std::to_string(i)));
    };
    std::thread a(producer, 'a'), b(producer, 'b');
    // Frames run while the producers do.
    while (Count() < 4000) Step();
    a.join();
    b.join();
    int next[2] = {0, 0};
    for (int i = 1; i <= 4000; ++i) {
        std::string body = Body(i);
        int who = body[0] - 'a';
        ASSERT_EQ(body.substr(1), std::to_string(next[who]++));
    }
}

TEST_F(NetGameMgrTest, ScriptsInjectEventsAndUnknownOrUnhandledOnesAreDropped) {
    Lua(R"(
        NetGameMgr.AddEvent(999)
        NetGameMgr.AddEvent(101)
        NetGameMgr.AddEvent(104, nil)
        NetGameMgr.AddEvent(104, ByteBuffer.New("abc"))
        NetGameMgr.AddEvent(105, ByteBuffer.New())
    )");
    EXPECT_EQ(Count(), 0) << "nothing is delivered before the frame";
    Step();
    EXPECT_EQ(Events(), "connected,message 0,message 3,connectfailed");

    Lua("network.ondisconnected = nil");
    NetGameMgr::AddEvent(host::Protocal::Disconnect, nullptr);
    NetGameMgr::AddEvent(host::Protocal::Exception, nullptr);
    Step();
    EXPECT_EQ(Last(), "exception") << "the unhandled 103 is consumed, not kept";
}

TEST_F(NetGameMgrTest, AFailingHandlerLosesItsEventAndTheRestFollowNextFrame) {
    Lua("function network.onconnected() error('handler broke') end");
    NetGameMgr::AddEvent(host::Protocal::Connect, nullptr);
    NetGameMgr::AddEvent(host::Protocal::Message, Message("after"));
    Step();
    EXPECT_EQ(Count(), 0);
    Step();
    EXPECT_EQ(Events(), "message 5");
}

TEST_F(NetGameMgrTest, DeviceQueriesFollowThePlatform) {
    std::string expected;
    for (const auto& nic : engine::Device::Interfaces())
        if (!(expected = nic.hardwareAddress).empty() || nic.description == "en0") break;
    EXPECT_EQ(NetGameMgr::GetMacAddress(), expected);
    EXPECT_EQ(net_->GetIP("127.0.0.1"), "127.0.0.1");
    EXPECT_THROW(net_->GetIP(""), std::runtime_error);

    TearDown();
    engine::Device::Overrides flight;
    flight.reachability = engine::NetworkReachability::NotReachable;
    Boot(flight);
    Lua("state = mgr:NetworkState()");
    EXPECT_EQ(Global("state"), "0");
}

}  // namespace

namespace {

TEST(NetBindings, ScriptsFindEveryOperationOfBothTypes) {
    const std::pair<const char*, std::vector<const char*>> types[] = {
        {"NetGameMgr",
         {"Initialize", "AddEvent", "Connect", "Disconnect", "SendMessage", "IsConnected", "GetIP",
          "NetworkState", "GetMacAddress"}},
        {"ByteBuffer",
         {"Close",       "WriteByte",   "WriteInt",   "WriteShort",  "WriteLong",  "WriteFloat",
          "WriteDouble", "WriteString", "WriteBytes", "WriteBuffer", "ReadByte",   "ReadInt",
          "ReadShort",   "ReadLong",    "ReadFloat",  "ReadDouble",  "ReadString", "ReadBytes",
          "ReadBuffer",  "ToBytes",     "Flush"}},
    };
    for (const auto& [type, names] : types) {
        const engine::TypeInfo* info = engine::TypeRegistry::Instance().Find(type);
        ASSERT_NE(info, nullptr) << type;
        for (const char* name : names)
            EXPECT_NE(info->FindMethod(name), nullptr) << type << "." << name;
    }
    EXPECT_FALSE(engine::TypeRegistry::Instance().Find("ByteBuffer")->constructors.empty());
}

class ScriptByteBuffer : public nettest::NetFixture {};

TEST_F(ScriptByteBuffer, ScriptsBuildAndTakeApartMessages) {
    Lua(R"(
        local w = ByteBuffer.New()
        w:WriteByte(7); w:WriteShort(65000); w:WriteInt(-5); w:WriteLong(1234567890123)
        w:WriteFloat(0.5); w:WriteDouble(-2.25); w:WriteString("héllo"); w:WriteBytes("\0\1")
        w:Flush()
        local r = ByteBuffer.New(w:ToBytes())
        decoded = table.concat({r:ReadByte(), r:ReadShort(), r:ReadInt(), r:ReadLong(),
                                r:ReadFloat(), r:ReadDouble(), r:ReadString(), #r:ReadBuffer()}, " ")
        pastEnd = select(2, pcall(r.ReadInt, r))
        local long = ByteBuffer.New()
        tooLong = select(2, pcall(long.WriteString, long, string.rep("é", 40000)))
    )");
    EXPECT_EQ(Global("decoded"), "7 65000 -5 1234567890123 0.5 -2.25 héllo 2");
    EXPECT_NE(Global("pastEnd").find("ByteBuffer.ReadInt: needs 4 bytes but 0 remain"),
              std::string::npos)
        << Global("pastEnd");
    EXPECT_NE(Global("tooLong").find("80000 bytes of UTF-8"), std::string::npos)
        << Global("tooLong");
}

}  // namespace
