/*
 * Exercises the Tea cipher from outside: known answers, fill, partial blocks, key handling and
 * error texts. Test data starts as 32-bit words, becomes bytes in LeBytes, and a Tea keyed by
 * Keyed enciphers it. Results are compared with stored words or deciphered back to the input.
 * Failures that carry a message go through ErrorOf, so that the exact text can be compared.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/util/Tea.h"

namespace {

using host::Tea;

// Published vectors are written as 32-bit words; this system lays words out little-endian.
std::vector<uint8_t> LeBytes(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> out;
    for (uint32_t w : words) {
        // The low byte goes first: 0x01020304 becomes 04 03 02 01.
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(w >> shift));
    }
    return out;
}

Tea Keyed(const std::vector<uint8_t>& key) {
    Tea tea;
    tea.SetKey(key);
    return tea;
}

// Catches only std::invalid_argument, so an exception outside that type, such as
// std::out_of_range, escapes and fails the test. When nothing is thrown, the placeholder text
// makes the comparison fail visibly.
template <class Fn>
std::string ErrorOf(Fn&& fn) {
    try {
        fn();
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "(no error)";
}

struct TeaVector {
    std::array<uint32_t, 4> key;
    std::array<uint32_t, 2> plain;
    std::array<uint32_t, 2> cipher;
};

// Wheeler and Needham's cipher as published (word notation).
const TeaVector kVectors[] = {
    {{0, 0, 0, 0}, {0, 0}, {0x41EA3A0A, 0x94BAA940}},
    {{0, 0, 0, 0}, {0x01020304, 0x05060708}, {0x6A2F9CF3, 0xFCCF3C55}},
    {{0x01234567, 0x12345678, 0x23456789, 0x3456789A}, {0, 0}, {0x34E943B0, 0x900F5DCB}},
    {{0x01234567, 0x12345678, 0x23456789, 0x3456789A},
     {0x01020304, 0x05060708},
     {0x773DC179, 0x878A81C0}},
};

TEST(Tea, PublishedVectorsWithLittleEndianWords) {
    for (const TeaVector& v : kVectors) {
        // LeBytes takes an initializer list, so the key array is unpacked into four words first.
        const auto [k0, k1, k2, k3] = v.key;
        Tea tea = Keyed(LeBytes({k0, k1, k2, k3}));
        const std::vector<uint8_t> plain = LeBytes({v.plain[0], v.plain[1]});

        const std::vector<uint8_t> out = tea.Encode(plain, 0, 8);
        // Eight bytes of input give 16: the data block and a whole block of fill. The check must
        // stop the test here, since the next one reads the first eight bytes.
        ASSERT_EQ(out.size(), 16u);
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 8),
                  LeBytes({v.cipher[0], v.cipher[1]}))
            << std::hex << v.cipher[0];
        EXPECT_EQ(tea.Decode(out, 0, 16), plain);
    }
}

TEST(Tea, AlignedInputGetsAWholeBlockOfEights) {
    Tea tea = Keyed(LeBytes({1, 2, 3, 4}));
    const std::vector<uint8_t> eights(8, 8);
    const std::vector<uint8_t> fillBlock = tea.Encode(eights, 0, 8);
    const std::vector<uint8_t> out = tea.Encode(LeBytes({0xDEADBEEF, 0x01234567}), 0, 8);
    // Blocks are enciphered independently, so the fill block equals eight 8s enciphered alone.
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 8, out.end()),
              std::vector<uint8_t>(fillBlock.begin(), fillBlock.begin() + 8));
}

TEST(Tea, FillLengthAndRoundTripForEverySize) {
    Tea tea = Keyed(LeBytes({0x11111111, 0x22222222, 0x33333333, 0x44444444}));
    std::vector<uint8_t> source(40);
    // The factor 37 is odd, so all 40 byte values differ and a slice taken from a wrong offset
    // can't match by chance.
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 37 + 1);

    // Sizes 1 to 17 reach both sides of the block edges at 8 and 16. The furthest read ends at 3 +
    // 17 = 20, inside the 40 bytes.
    for (int size = 1; size <= 17; ++size) {
        const int offset = 3;
        const std::vector<uint8_t> slice(source.begin() + offset, source.begin() + offset + size);
        const std::vector<uint8_t> out = tea.Encode(source, offset, size);
        // Size 5 gives 5 + 3 = 8, while size 8 gives 8 + 8 = 16, so at least one fill byte is
        // present.
        EXPECT_EQ(out.size(), static_cast<std::size_t>(size + (8 - size % 8))) << size;
        EXPECT_EQ(out, tea.Encode(slice, 0, size)) << "offset ignored at size " << size;
        EXPECT_EQ(tea.Decode(out, 0, static_cast<int>(out.size())), slice) << size;
    }
}

TEST(Tea, DecodeChecksOnlyTheLastByteAsFill) {
    Tea tea = Keyed(LeBytes({5, 6, 7, 8}));
    // The first block of an aligned encoding deciphers to the data itself, whatever its last
    // byte, which makes it a fixture for every fill value.
    auto firstBlockEndingIn = [&](uint8_t last) {
        const std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7, last};
        std::vector<uint8_t> out = tea.Encode(data, 0, 8);
        // Cutting off the fill block makes the chosen byte the last one deciphered, so Decode
        // takes it as the fill length.
        out.resize(8);
        return out;
    };

    // Fill lengths run from 1 to 8, so 0 and 9 are the nearest values refused on either side.
    EXPECT_EQ(ErrorOf([&] { tea.Decode(firstBlockEndingIn(0), 0, 8); }),
              "TEA PKCS7 padding error.");
    EXPECT_EQ(ErrorOf([&] { tea.Decode(firstBlockEndingIn(9), 0, 8); }),
              "TEA PKCS7 padding error.");
    // A fill of 8 removes the whole block; the empty result is not an error.
    EXPECT_EQ(tea.Decode(firstBlockEndingIn(8), 0, 8), std::vector<uint8_t>{});
    // Fill 3 over bytes 5, 6, 7: their values are not checked.
    EXPECT_EQ(tea.Decode(firstBlockEndingIn(3), 0, 8), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
}

TEST(Tea, DecodeLeavesATrailingPartialBlockAsItIs) {
    Tea tea = Keyed(LeBytes({9, 9, 9, 9}));
    std::vector<uint8_t> in = tea.Encode(std::vector<uint8_t>{10, 20, 30, 40, 50, 60, 70}, 0, 7);
    ASSERT_EQ(in.size(), 8u);
    // Eleven bytes are one block and a tail of three. The last byte, 2, removes itself and 0xBB,
    // leaving 11 - 2 = 9 bytes.
    in.insert(in.end(), {0xAA, 0xBB, 0x02});
    // The block deciphers to the data and its fill byte 1; the raw tail ends in fill 2.
    EXPECT_EQ(tea.Decode(in, 0, 11), (std::vector<uint8_t>{10, 20, 30, 40, 50, 60, 70, 1, 0xAA}));
}

TEST(Tea, KeyMustBeSixteenBytes) {
    Tea tea;
    EXPECT_FALSE(tea.HasKey());
    // The message ends with the refused length, as in "TEA key must be 16 bytes.15".
    for (std::size_t length : {0u, 15u, 17u}) {
        EXPECT_EQ(ErrorOf([&] { tea.SetKey(std::vector<uint8_t>(length)); }),
                  "TEA key must be 16 bytes." + std::to_string(length));
    }
    // A refused key leaves the object without one.
    EXPECT_FALSE(tea.GetKey().has_value());

    const std::vector<uint8_t> key = LeBytes({1, 2, 3, 4});
    tea.SetKey(key);
    ASSERT_TRUE(tea.GetKey().has_value());
    EXPECT_EQ(std::vector<uint8_t>(tea.GetKey()->begin(), tea.GetKey()->end()), key);
}

TEST(Tea, ArgumentErrorsInTheirOrder) {
    const std::vector<uint8_t> data(8, 1);
    Tea unkeyed;
    // Without a key the key message wins even over an empty size.
    EXPECT_EQ(ErrorOf([&] { unkeyed.Encode(data, 0, 0); }),
              "TEA key is null. Set 16 bytes key before encode.");
    EXPECT_EQ(ErrorOf([&] { unkeyed.Decode(data, 0, 0); }),
              "TEA key is null. Set 16 bytes key before decode.");

    Tea tea = Keyed(LeBytes({1, 2, 3, 4}));
    for (int size : {0, -1}) {
        EXPECT_EQ(ErrorOf([&] { tea.Encode(data, 0, size); }), "TEA can't encode an empty buffer.");
        EXPECT_EQ(ErrorOf([&] { tea.Decode(data, 0, size); }), "TEA can't decode an empty buffer.");
    }
    // Offset 4 plus size 5 ends at 9, one past the data. Range errors have their own type, which
    // ErrorOf would not catch.
    EXPECT_THROW(tea.Encode(data, 4, 5), std::out_of_range);
    EXPECT_THROW(tea.Decode(data, -1, 8), std::out_of_range);
}

}  // namespace
