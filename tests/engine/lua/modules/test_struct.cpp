/*
 * Runs Lua scripts against the struct module: tables of formats with their exact packed bytes,
 * reads from a given position, error messages, and integers wider than eight bytes. Packed results
 * are unpacked again with the same format, so both directions must agree on byte order, padding
 * and the position after the last value.
 */
#include "ModuleTest.h"

namespace {

using StructTest = moduletest::ModuleTest;

// "!" caps the alignment: with !4 an i4 after one byte gets three bytes of padding, with !2 it
// gets one.
TEST_F(StructTest, PacksEachOptionAsTheFormatSays) {
    // struct.unpack returns the next position, counted from 1, after the values, so the last
    // result must be #packed + 1. Values are not compared for formats such as c3, which cuts
    // 'abcdef' to 'abc', and 'B c0', where the count 3 is used up and only 'xyz' returns.
    Run(R"(
        local cases = {
            {'<i4', {-2}, 'feffffff'},
            {'>i4', {-2}, 'fffffffe'},
            {'>H', {0x1234}, '1234'},
            {'<h', {-1}, 'ffff'},
            {'<I3', {0x010203}, '030201'},
            {'bB', {-1, 255}, 'ffff'},
            {'<l', {-1}, 'ffffffffffffffff'},
            {'<!4 b i4', {1, 2}, '0100000002000000'},
            {'<!2 b i4', {1, 2}, '010002000000'},
            {'<!4 b c2 h', {1, 'ab', 0}, '016162000000'},
            {'<!4 bx i2', {1, 7}, '01000700'},
            {'>d', {1.5}, '3ff8000000000000'},
            {'<f', {-2}, '000000c0'},
            {'s', {'ab'}, '616200'},
            {'c3', {'abcdef'}, '616263'},
            {'B c0', {3, 'xyz'}, '0378797a'},
        }
        for _, c in ipairs(cases) do
            local fmt, values, want = c[1], c[2], c[3]
            local packed = struct.pack(fmt, unpack(values))
            assert(hex(packed) == want, fmt .. ' packed as ' .. hex(packed))
            local got = {struct.unpack(fmt, packed)}
            assert(got[#got] == #packed + 1, fmt .. ' ended at ' .. tostring(got[#got]))
            if fmt ~= 'c3' and fmt ~= 'B c0' and fmt ~= '<!4 b c2 h' then
                for i, v in ipairs(values) do
                    assert(got[i] == v, fmt .. ' value ' .. i .. ' came back as ' .. tostring(got[i]))
                end
            end
        end
    )");
}

TEST_F(StructTest, UnpacksFromAPositionAndReadsSizedStrings) {
    // In the packed data the first number takes bytes 1 and 2 and 'hi' with its zero takes 3 to 5,
    // so the second number starts at 6 and ends before 8. The size 16 is 1 byte, 3 of padding, 4
    // for i4 and 8 for d, whose alignment is capped at 4.
    Run(R"(
        local data = struct.pack('<i2 s i2', 5, 'hi', 9)
        local a, s, b, next = struct.unpack('<i2 s i2', data)
        assert(a == 5 and s == 'hi' and b == 9 and next == #data + 1)
        local v, pos = struct.unpack('<i2', data, 6)
        assert(v == 9 and pos == 8, tostring(v))
        -- "c0" takes its length from the value before it, which it consumes.
        local str, after = struct.unpack('<B c0', '\4abcdX')
        assert(str == 'abcd' and after == 6)
        assert(struct.size('<!4 b i4 d') == 16)
        assert(struct.size('>i2 c5') == 7)
    )");
}

TEST_F(StructTest, BadFormatsAndShortDataRaiseErrors) {
    // Reading i2 at position 4 of 'abcd' leaves one byte, and \200 promises 200 characters where
    // two follow.
    Run(R"(
        fails("invalid format option 'q'", struct.pack, 'q', 1)
        fails('not a power of 2', struct.pack, '!3 i4', 1)
        fails('out of the range', struct.pack, 'i33', 1)
        fails('out of the range', struct.pack, 'i0', 1)
        fails('string too short', struct.pack, 'c4', 'ab')
        fails('string contains zeros', struct.pack, 's', 'a\0b')
        fails('number expected', struct.pack, 'i4', 'x')
        fails('data string too short', struct.unpack, '<i4', 'abc')
        fails('data string too short', struct.unpack, '<i2', 'abcd', 4)
        fails('unfinished string', struct.unpack, 's', 'abc')
        fails("needs a previous size", struct.unpack, 'c0', 'abc')
        fails('data string too short', struct.unpack, 'B c0', '\200ab')
        fails('no fixed size', struct.size, 'i4 s')
        fails('offset must be 1', struct.unpack, 'b', 'a', 0)
        fails('count too large', struct.pack, 'c99999999999', 'a')
    )");
}

// Integers wider than 8 bytes carry the 64-bit value and sign-extend (or zero-fill) the rest.
TEST_F(StructTest, WideIntegersUpToThirtyTwoBytes) {
    // 2^40 sets byte 5, counted from 0, and the upper 24 bytes stay zero. The size 24 is one byte,
    // seven of padding and sixteen for i16.
    Run(R"(
        local cases = {
            {'<i16', -2, 'fe' .. string.rep('ff', 15)},
            {'>i12', -3, string.rep('ff', 11) .. 'fd'},
            {'>I10', 0x0102, string.rep('00', 8) .. '0102'},
            {'<I32', 2^40, '0000000000010000' .. string.rep('00', 24)},
            {'<i9', 5, '05' .. string.rep('00', 8)},
        }
        for _, c in ipairs(cases) do
            local packed = struct.pack(c[1], c[2])
            assert(hex(packed) == c[3], c[1] .. ' packed as ' .. hex(packed))
            local v, after = struct.unpack(c[1], packed)
            assert(v == c[2] and after == #packed + 1, c[1] .. ' came back as ' .. tostring(v))
        end
        assert(struct.size('i32') == 32 and struct.size('<!8 b i16') == 24)
    )");
}

}  // namespace
