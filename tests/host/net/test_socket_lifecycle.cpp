#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "NetFixture.h"
#include "support/LogCapture.h"

namespace {

using nettest::Frame;
using nettest::LoopbackPeer;
using nettest::Pattern;
using Bytes = std::vector<uint8_t>;

class SocketLifecycle : public nettest::NetFixture {};

TEST_F(SocketLifecycle, ARefusedConnectionFailsOnlyWhenTheConnectTimerRunsOut) {
    int port = LoopbackPeer().Port();  // closed again at once: nobody listens there
    float start = GameTime();
    net_->Connect("127.0.0.1", port);
    float failedAt = -1;
    ASSERT_TRUE(StepUntil(
        [&] {
            if (Count() == 0) return false;
            failedAt = GameTime();
            return true;
        },
        30000));
    EXPECT_EQ(Events(), "connectfailed") << "the refusal itself raises nothing";
    EXPECT_GE(failedAt - start, 10.0f);
    EXPECT_LE(failedAt - start, 11.1f);
    EXPECT_FALSE(net_->IsConnected());
}

// A session shorter than one frame: no tick ever sees the connection live, and still no
// failure may be reported for an attempt that succeeded, nor for one closed by the caller.
TEST_F(SocketLifecycle, AConnectionThatCameAndWentBetweenTwoTicksIsNoConnectFailure) {
    LoopbackPeer peer;
    net_->Connect("127.0.0.1", peer.Port());
    ASSERT_TRUE(peer.Accept());
    peer.Write(Frame({'p', 'i', 'n', 'g'}));
    peer.CloseClient();
    // The socket thread takes the connect, the message and the close before the next tick.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (float start = GameTime(); GameTime() - start < 12;) Step();
    EXPECT_EQ(Events(), "connected,message 4,disconnected");

    // The listener must be gone before the connect starts, or the socket thread may still
    // complete the handshake into its backlog.
    int refused = LoopbackPeer().Port();
    net_->Connect("127.0.0.1", refused);
    Lua("mgr:Disconnect()");
    for (float start = GameTime(); GameTime() - start < 12;) Step();
    EXPECT_EQ(Events(), "connected,message 4,disconnected");
}

TEST_F(SocketLifecycle, ALocalCloseIsAnExceptionAndAPeerCloseADisconnect) {
    LoopbackPeer peer;
    ConnectTo(peer);
    EXPECT_TRUE(net_->IsConnected());
    Lua("mgr:Disconnect()");
    EXPECT_FALSE(net_->IsConnected()) << "at once, before the socket thread notices";
    ASSERT_TRUE(StepUntilCount(2));
    EXPECT_EQ(Last(), "exception");
    EXPECT_TRUE(peer.SeesClose());

    ConnectTo(peer);
    peer.CloseClient();
    ASSERT_TRUE(StepUntilCount(4));
    EXPECT_EQ(Events(), "connected,exception,connected,disconnected");
    EXPECT_FALSE(net_->IsConnected());
}

TEST_F(SocketLifecycle, ConnectingAgainClosesThePreviousConnectionAsALocalClose) {
    LoopbackPeer first, second;
    ConnectTo(first);
    net_->Connect("127.0.0.1", second.Port());
    ASSERT_TRUE(second.Accept());
    EXPECT_TRUE(first.SeesClose()) << "the old socket is not left open";
    ASSERT_TRUE(StepUntilCount(3));
    EXPECT_EQ(Events(), "connected,exception,connected");
    second.Write(Frame({'o', 'k'}));
    ASSERT_TRUE(StepUntilCount(4));
    EXPECT_EQ(Body(1), "ok");
    EXPECT_TRUE(net_->IsConnected()) << "the old connection's end does not close the new one";
}

TEST_F(SocketLifecycle, SentBodiesAreFramedInCallOrderAndTheBufferIsClosed) {
    LoopbackPeer peer;
    ConnectTo(peer);
    Lua(R"(
        local b = ByteBuffer.New()
        b:WriteBuffer("hello")
        mgr:SendMessage(b)
        closedError = select(2, pcall(b.WriteInt, b, 1))
    )");
    EXPECT_EQ(peer.Read(7), (Bytes{0x00, 0x05, 'h', 'e', 'l', 'l', 'o'}));
    EXPECT_NE(Global("closedError").find("ByteBuffer.WriteInt: the buffer is closed"),
              std::string::npos);

    // Large bodies back to back: a frame's bytes never mix with the next one's.
    Lua(R"(
        for i = 1, 6 do
            local b = ByteBuffer.New()
            b:WriteBuffer(string.rep(string.char(i), 60000))
            mgr:SendMessage(b)
        end
    )");
    for (int i = 1; i <= 6; ++i) {
        Bytes frame = peer.Read(60002);
        ASSERT_EQ(frame.size(), 60002u);
        EXPECT_EQ(frame[0], 60000 >> 8);
        EXPECT_EQ(frame[1], 60000 & 0xFF);
        EXPECT_EQ(frame[2], i);
        EXPECT_EQ(frame.back(), i);
    }
}

TEST_F(SocketLifecycle, AnOversizedBodyIsRefusedAndASendWithoutConnectionIsLogged) {
    testsupport::LogCapture log;
    Lua(R"(
        local b = ByteBuffer.New()
        b:WriteBuffer(string.rep("x", 65536))
        ok, err = pcall(mgr.SendMessage, mgr, b)
        local fits = ByteBuffer.New()
        fits:WriteByte(1)
        mgr:SendMessage(fits)
        mgr:SendMessage(nil)
    )");
    EXPECT_EQ(Global("ok"), "false");
    EXPECT_NE(Global("err").find("65536 bytes"), std::string::npos) << Global("err");
    EXPECT_TRUE(log.Has("client.connected----->>false"));
}

}  // namespace
