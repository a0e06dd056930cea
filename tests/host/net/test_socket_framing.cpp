#include <string>
#include <vector>

#include "NetFixture.h"

namespace {

using nettest::Frame;
using nettest::LoopbackPeer;
using nettest::Pattern;
using Bytes = std::vector<uint8_t>;

Bytes Concat(const std::vector<Bytes>& parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<Bytes> Split(const Bytes& stream, const std::vector<size_t>& cuts) {
    std::vector<Bytes> out;
    size_t from = 0;
    for (size_t cut : cuts) {
        out.emplace_back(stream.begin() + from, stream.begin() + cut);
        from = cut;
    }
    out.emplace_back(stream.begin() + from, stream.end());
    return out;
}

std::vector<Bytes> OneByteEach(const Bytes& stream) {
    std::vector<Bytes> out;
    for (uint8_t b : stream) out.push_back({b});
    return out;
}

struct FramingCase {
    const char* name;
    std::vector<Bytes> bodies;
    std::vector<Bytes> pieces;  // how the peer writes the frames of `bodies`
};

std::vector<FramingCase> Cases() {
    Bytes small1 = {1, 2, 3, 4, 5}, small2 = {0xFF, 0, 0x7F};
    Bytes twoSmall = Concat({Frame(small1), Frame(small2)});
    Bytes big = Pattern(8193, 3), bigger = Pattern(40000, 9), biggest = Pattern(65535, 1);
    Bytes bigStream = Concat({Frame(big), Frame(bigger), Frame(biggest)});
    std::vector<Bytes> many;
    for (int i = 0; i < 300; ++i) many.push_back(Pattern(static_cast<size_t>(i % 37), i));
    std::vector<Bytes> manyFrames;
    for (const auto& b : many) manyFrames.push_back(Frame(b));
    Bytes header = Frame({'a', 'b', 'c', 'd'});
    return {
        {"one byte at a time", {small1, small2}, OneByteEach(twoSmall)},
        {"header split across reads", {{'a', 'b', 'c', 'd'}}, Split(header, {1})},
        {"bodies over one read, each split oddly",
         {big, bigger, biggest},
         Split(bigStream, {1, 8000, 8195, 8196, 30001, 48197, 48198, 60000})},
        {"largest bodies in one write", {big, bigger, biggest}, {bigStream}},
        {"many frames in one write", many, {Concat(manyFrames)}},
        {"empty bodies among others",
         {{}, {'x'}, {}, {}, {'y', 'z'}},
         {Concat({Frame({}), Frame({'x'}), Frame({}), Frame({}), Frame({'y', 'z'})})}},
    };
}

class SocketFraming : public nettest::NetFixture {};

TEST_F(SocketFraming, EveryBodyArrivesWholeAndInOrderWhateverTheSplits) {
    for (const FramingCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        LoopbackPeer peer;
        Clear();
        ConnectTo(peer);
        peer.WritePieces(c.pieces, c.pieces.size() > 100 ? 0 : 15);
        int want = 1 + static_cast<int>(c.bodies.size());
        ASSERT_TRUE(StepUntilCount(want)) << Events();
        for (size_t i = 0; i < c.bodies.size(); ++i) {
            std::string body = Body(static_cast<int>(i) + 1);
            ASSERT_EQ(Bytes(body.begin(), body.end()), c.bodies[i]) << "body " << i;
        }
        net_->Disconnect();
        ASSERT_TRUE(StepUntilCount(want + 1));
    }
}

TEST_F(SocketFraming, AnEmptyBodyWaitsForTheNextByteAfterItsHeader) {
    LoopbackPeer peer;
    ConnectTo(peer);
    peer.Write(Frame({}));
    for (int i = 0; i < 40; ++i) {
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(Events(), "connected") << "two unconsumed bytes are not yet a frame";
    peer.Write({0x00});
    ASSERT_TRUE(StepUntilCount(2));
    EXPECT_EQ(Events(), "connected,message 0");
    peer.Write({0x01, 'q'});
    ASSERT_TRUE(StepUntilCount(3));
    EXPECT_EQ(Body(2), "q");
}

TEST_F(SocketFraming, AReconnectNeverSeesBytesLeftFromTheConnectionBefore) {
    LoopbackPeer first;
    ConnectTo(first);
    // Half a frame, then the server goes away.
    first.Write({0x00, 0x10, 'h', 'a', 'l', 'f'});
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    first.CloseClient();
    ASSERT_TRUE(StepUntilCount(2));
    EXPECT_EQ(Events(), "connected,disconnected");

    LoopbackPeer second;
    ConnectTo(second);
    second.Write(Frame({'n', 'e', 'w'}));
    ASSERT_TRUE(StepUntilCount(4));
    EXPECT_EQ(Events(), "connected,disconnected,connected,message 3");
    EXPECT_EQ(Body(1), "new");
}

TEST_F(SocketFraming, AHandlerFailingAmongMessagesReadTogetherLosesOnlyItsOwn) {
    Lua(R"(
        local deliver = network.onmessage
        function network.onmessage(b)
            if b == "boom" then error("handler broke") end
            deliver(b)
        end
    )");
    LoopbackPeer peer;
    ConnectTo(peer);
    // One write, so the four frames are read and handed over together.
    peer.Write(Concat({Frame({'a'}), Frame({'b', 'o', 'o', 'm'}), Frame({'b', 'b'}),
                       Frame({'c', 'c', 'c'})}));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Step();
    EXPECT_EQ(Events(), "connected,message 1") << "the failure ends the frame's delivery";
    Step();
    EXPECT_EQ(Events(), "connected,message 1,message 2,message 3")
        << "the rest follow in order, and the failed one is not tried again";
}

}  // namespace

TEST_F(SocketFraming, AfterAFloodTheConnectionStillSendsReadsAndCloses) {
    LoopbackPeer peer;
    ConnectTo(peer);
    // Far more than one wake-up takes, so the socket client polls for the rest of the flood.
    std::vector<Bytes> bodies;
    Bytes flood;
    for (int i = 0; i < 300; ++i) {
        bodies.push_back(Pattern(1000 + static_cast<size_t>(i), static_cast<uint8_t>(i)));
        Bytes frame = Frame(bodies.back());
        flood.insert(flood.end(), frame.begin(), frame.end());
    }
    peer.Write(flood);
    ASSERT_TRUE(StepUntilCount(301));
    for (int i = 0; i < 300; ++i) {
        std::string body = Body(i + 1);
        ASSERT_EQ(Bytes(body.begin(), body.end()), bodies[static_cast<size_t>(i)]) << i;
    }
    // The server then falls silent: the client must be back to serving its other work.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Bytes hello = {'h', 'e', 'l', 'l', 'o'};
    net_->Socket().WriteMessage(hello);
    EXPECT_EQ(peer.Read(7), Frame(hello));
    peer.Write(Frame({'l', 'a', 't', 'e'}));
    ASSERT_TRUE(StepUntilCount(302));
    EXPECT_EQ(Body(301), "late");
    net_->Disconnect();
    ASSERT_TRUE(StepUntilCount(303));
    EXPECT_EQ(Last(), "exception");
}
