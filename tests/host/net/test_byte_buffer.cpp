#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "host/net/ByteBuffer.h"
#include "host/net/FrameCodec.h"
#include "host/net/ReceiveBuffer.h"

namespace {

using host::ByteBuffer;
using Bytes = std::vector<uint8_t>;

TEST(ByteBuffer, EachWriteProducesItsWireBytes) {
    struct Case {
        const char* name;
        std::function<void(ByteBuffer&)> write;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {"byte", [](ByteBuffer& b) { b.WriteByte(0xAB); }, {0xAB}},
        {"short little-endian", [](ByteBuffer& b) { b.WriteShort(0x1234); }, {0x34, 0x12}},
        {"int 1", [](ByteBuffer& b) { b.WriteInt(1); }, {0x01, 0, 0, 0}},
        {"int -2", [](ByteBuffer& b) { b.WriteInt(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"long", [](ByteBuffer& b) { b.WriteLong(0x0102030405060708); }, {8, 7, 6, 5, 4, 3, 2, 1}},
        {"float big-endian", [](ByteBuffer& b) { b.WriteFloat(1.0f); }, {0x3F, 0x80, 0, 0}},
        {"double big-endian",
         [](ByteBuffer& b) { b.WriteDouble(-2.0); },
         {0xC0, 0, 0, 0, 0, 0, 0, 0}},
        {"empty string", [](ByteBuffer& b) { b.WriteString(""); }, {0, 0}},
        {"string with its little-endian count",
         [](ByteBuffer& b) { b.WriteString("h\xC3\xA9"); },
         {3, 0, 'h', 0xC3, 0xA9}},
        {"bytes and buffers carry no count",
         [](ByteBuffer& b) {
             b.WriteBytes({1, 0, 2});
             b.WriteBuffer(std::string("\0z", 2));
         },
         {1, 0, 2, 0, 'z'}},
    };
    for (const Case& c : cases) {
        ByteBuffer b;
        c.write(b);
        EXPECT_EQ(b.ToBytes(), c.bytes) << c.name;
    }
}

TEST(ByteBuffer, ReadsGiveBackWhatWasWritten) {
    ByteBuffer w;
    w.WriteByte(200);
    w.WriteShort(65535);
    w.WriteInt(std::numeric_limits<int32_t>::min());
    w.WriteLong(-1234567890123LL);
    w.WriteFloat(3.5f);
    w.WriteDouble(std::nan(""));
    w.WriteString(std::string(65535, 'q'));
    w.WriteString("tail");
    w.WriteBytes({9, 8});

    ByteBuffer r(w.ToBytes());
    EXPECT_EQ(r.ReadByte(), 200);
    EXPECT_EQ(r.ReadShort(), 65535) << "unsigned";
    EXPECT_EQ(r.ReadInt(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(r.ReadLong(), -1234567890123LL);
    EXPECT_EQ(r.ReadFloat(), 3.5f);
    EXPECT_TRUE(std::isnan(r.ReadDouble()));
    EXPECT_EQ(r.ReadString(), std::string(65535, 'q'));
    EXPECT_EQ(r.ReadString(), "tail");
    EXPECT_EQ(r.ReadBytes(), (Bytes{9, 8}));
    EXPECT_EQ(r.ReadBuffer(), "") << "nothing remains";
}

TEST(ByteBuffer, MisuseIsAnErrorNamingTheOperationAndLosesNothing) {
    ByteBuffer r(Bytes{1, 2, 5, 0, 'a', 'b'});
    EXPECT_THROW(
        {
            try {
                r.ReadLong();
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "ByteBuffer.ReadLong: needs 8 bytes but 6 remain");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_EQ(r.ReadShort(), 0x0201) << "a failed read consumes nothing";
    EXPECT_THROW(
        {
            try {
                r.ReadString();
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(),
                             "ByteBuffer.ReadString: the count says 5 bytes but 2 remain");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_EQ(r.ReadShort(), 5) << "nor does a string too short for its count";
    EXPECT_THROW(r.WriteInt(1), std::runtime_error) << "a received buffer is read-only";

    ByteBuffer w;
    EXPECT_THROW(w.ReadByte(), std::runtime_error) << "a buffer being written cannot be read";
    EXPECT_THROW(w.WriteString(std::string(65536, 'x')), std::runtime_error);
    EXPECT_EQ(w.ToBytes(), Bytes{}) << "an oversized string is refused whole, never truncated";
    w.Close();
    EXPECT_THROW(w.WriteByte(1), std::runtime_error);
    EXPECT_THROW(w.ToBytes(), std::runtime_error);
}

TEST(FrameCodec, FramesCarryABigEndianLengthAndRefuseWhatDoesNotFit) {
    EXPECT_EQ(host::FrameCodec::Encode(Bytes{1, 2, 3, 4, 5}), (Bytes{0, 5, 1, 2, 3, 4, 5}));
    EXPECT_EQ(host::FrameCodec::Encode(Bytes{}), (Bytes{0, 0}));
    Bytes largest(65535, 7);
    Bytes frame = host::FrameCodec::Encode(largest);
    EXPECT_EQ(frame.size(), 65537u);
    EXPECT_EQ(frame[0], 0xFF);
    EXPECT_EQ(frame[1], 0xFF);
    EXPECT_THROW(host::FrameCodec::Encode(Bytes(65536)), std::length_error);
}

TEST(ReceiveBuffer, KeepsOnlyThePartialFrameAcrossReadsAndBatches) {
    host::ReceiveBuffer mem;
    std::vector<Bytes> bodies;
    auto held = [&] { return Bytes(mem.Held().begin(), mem.Held().end()); };
    auto feed = [&](const Bytes& bytes) { mem.Write(bytes.data(), bytes.size()); };
    auto take = [&] {
        if (host::MessageBatch::Ptr batch = mem.Take())
            for (size_t i = 0; i < batch->Count(); ++i)
                bodies.emplace_back(batch->Body(i).begin(), batch->Body(i).end());
    };
    feed({0, 2, 'a', 'b', 0, 3, 'c'});
    EXPECT_EQ(mem.Ready(), 4u);
    take();
    EXPECT_EQ(bodies, (std::vector<Bytes>{{'a', 'b'}}));
    EXPECT_EQ(held(), (Bytes{0, 3, 'c'})) << "only the partial frame is held";
    EXPECT_EQ(mem.Take(), nullptr) << "nothing complete, nothing to hand over";
    feed({'d', 'e', 0});
    feed({0});
    EXPECT_EQ(mem.Ready(), 5u) << "an empty frame waits for a third byte";
    feed({0, 0});
    take();
    EXPECT_EQ(bodies, (std::vector<Bytes>{{'a', 'b'}, {'c', 'd', 'e'}, {}}))
        << "completed from the bytes held over, across reads taken together";
    EXPECT_EQ(held(), (Bytes{0, 0}));

    // A body longer than a batch's room grows it and still arrives whole.
    Bytes large(65535);
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 7);
    Bytes frame = host::FrameCodec::Encode(large);
    feed(Bytes(frame.begin(), frame.begin() + 3));
    for (size_t at = 3; at < frame.size(); at += 8192)
        feed(Bytes(frame.begin() + static_cast<ptrdiff_t>(at),
                   frame.begin() + static_cast<ptrdiff_t>(std::min(at + 8192, frame.size()))));
    feed({7});
    take();
    ASSERT_EQ(bodies.size(), 5u);
    EXPECT_EQ(bodies[3], Bytes{}) << "the empty frame held before is completed first";
    EXPECT_EQ(bodies[4], large);
    EXPECT_EQ(held(), (Bytes{7}));

    mem.Clear();
    EXPECT_TRUE(mem.Held().empty());
    EXPECT_EQ(mem.Take(), nullptr);
}

}  // namespace
