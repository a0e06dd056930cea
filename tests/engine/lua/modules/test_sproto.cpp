/*
 * Runs Lua scripts against the sproto.core module and checks both the exact bytes it writes and
 * the values it reads back. The fixture first runs one shared script that builds a schema by hand,
 * loads it with newproto and leaves the schema, its types and a few helpers as Lua globals; the
 * test scripts start from those. The checks are asserts inside the scripts, so the C++ side holds
 * none of its own. They go from single records through packing, protocol lookup and bad input to
 * whole request and response exchanges.
 */
#include "ModuleTest.h"

namespace {

// Writes schema records in the wire format by hand (a field list of {tag, value}: a small
// integer or boolean goes inline, a string into the data part), so that the schema reaching
// the module is built independently of its own encoder.
constexpr const char* kSchema = R"(
    core = require 'sproto.core'
    local function u16(n) return string.char(n % 256, math.floor(n / 256) % 256) end
    local function u32(n)
        return string.char(n % 256, math.floor(n / 256) % 256, math.floor(n / 65536) % 256,
                           math.floor(n / 16777216) % 256)
    end
    function record(fields)
        local header, data, last = {}, {}, -1
        for _, f in ipairs(fields) do
            local tag, v = f[1], f[2]
            if tag > last + 1 then header[#header + 1] = u16((tag - last - 1) * 2 - 1) end
            if type(v) == 'number' then header[#header + 1] = u16((v + 1) * 2)
            elseif type(v) == 'boolean' then header[#header + 1] = u16(v and 4 or 2)
            else header[#header + 1] = u16(0); data[#data + 1] = u32(#v) .. v end
            last = tag
        end
        return u16(#header) .. table.concat(header) .. table.concat(data)
    end
    function list(records)
        local out = {}
        for i, r in ipairs(records) do out[i] = u32(#r) .. r end
        return table.concat(out)
    end
    -- name, tag, built-in kind (0 integer, 1 boolean, 2 string, 3 double) or a type index
    local function field(name, tag, kind, opts)
        opts = opts or {}
        local f = {{0, name}}
        if opts.type then f[#f + 1] = {2, opts.type}
        else f[#f + 1] = {1, kind}; if opts.extra then f[#f + 1] = {2, opts.extra} end end
        f[#f + 1] = {3, tag}
        if opts.array then f[#f + 1] = {4, true} end
        if opts.key then f[#f + 1] = {5, opts.key} end
        if opts.map then f[#f + 1] = {6, true} end
        return record(f)
    end
    local function rtype(name, fields) return record({{0, name}, {1, list(fields)}}) end
    -- Types by name: Book 0, Data 1, Pair 2, Person 3.
    local types = {
        rtype('Book', {
            field('people', 0, nil, {type = 3, array = true, key = 0}),
            field('counts', 1, nil, {type = 2, array = true, map = true}),
        }),
        rtype('Data', {
            field('numbers', 0, 0, {array = true}),
            field('bools', 1, 1, {array = true}),
            field('number', 2, 0),
            field('bignumber', 3, 0),
            field('double', 4, 3),
            field('doubles', 5, 3, {array = true}),
            field('fpn', 6, 0, {extra = 2}),
        }),
        rtype('Pair', {field('key', 0, 2), field('value', 1, 0)}),
        rtype('Person', {
            field('name', 0, 2),
            field('age', 1, 0),
            field('marital', 2, 1),
            field('children', 3, nil, {type = 3, array = true}),
            field('avatar', 5, 2, {extra = 1}),
        }),
    }
    local protocols = {
        record({{0, 'foo'}, {1, 1}, {2, 3}, {3, 1}}),
        record({{0, 'bar'}, {1, 2}, {2, 2}, {4, true}}),
    }
    schema = record({{0, list(types)}, {1, list(protocols)}})
    sp = core.newproto(schema)
    Person = core.querytype(sp, 'Person')
    Data = core.querytype(sp, 'Data')
    Book = core.querytype(sp, 'Book')
    function same(a, b)
        if type(a) ~= 'table' or type(b) ~= 'table' then return a == b end
        for k, v in pairs(a) do if not same(v, b[k]) then return false end end
        for k in pairs(b) do if a[k] == nil then return false end end
        return true
    end
)";

// The globals core, record, list, schema, sp, Person, Data, Book and same are what the test
// scripts rely on; u16, u32, field, rtype, types and protocols are local to the schema script and
// out of their reach. GoogleTest builds a new fixture object for each test, so the schema script
// runs again before each test body.
struct SprotoTest : moduletest::ModuleTest {
    // In record, an even header word carries a value, an odd one a gap in the tags, and zero says
    // that the string is in the data part. field('number', 2, 0) passes tags 0, 1 and 3: after a
    // count of 4 come 0 for the name, (0 + 1) * 2 = 2 for the kind, (3 - 1 - 1) * 2 - 1 = 1 for
    // the missing tag 2, and (2 + 1) * 2 = 6 for the field's tag. Fields must be passed in rising
    // tag order, and the types list must keep its order, since types are referred to by position.
    SprotoTest() { Run(kSchema); }
};

// An integer array opens with one byte for the element width: five small numbers take 1 + 5 * 4 =
// 21 (0x15) bytes, three values above 2^32 take 1 + 3 * 8 = 25 (0x19). Age 13 goes inline as (13 +
// 1) * 2 = 28 (0x1c), but 100000 does not fit a 16-bit header word and takes four bytes in the
// data part, and -10000000000 takes eight.
TEST_F(SprotoTest, DocumentedExamplesGiveTheDocumentedBytes) {
    // The expected text passes through unhex and hex so that its grouping spaces drop out of the
    // comparison. For fpn, 0b00 is 6 * 2 - 1 = 11, which skips tags 0 to 5, and 6e01 is (182 + 1)
    // * 2 = 366. The values after it are compared with ==, without a tolerance, so scaling by 100
    // and back must give the same double, also for a negative value and for one too large to go
    // inline.
    Run(R"(
        local cases = {
            {Person, {name = 'Alice', age = 13, marital = false},
             '0300 0000 1c00 0200 05000000 416c696365'},
            {Person, {name = 'Bob', age = 40, children = {{name = 'Alice', age = 13}, {name = 'Carol', age = 5}}},
             '0400 0000 5200 0100 0000 03000000 426f62 26000000' ..
             '0f000000 0200 0000 1c00 05000000 416c696365' ..
             '0f000000 0200 0000 0c00 05000000 4361726f6c'},
            {Data, {numbers = {1, 2, 3, 4, 5}},
             '0100 0000 15000000 04 01000000 02000000 03000000 04000000 05000000'},
            {Data, {numbers = {2^32 + 1, 2^32 + 2, 2^32 + 3}},
             '0100 0000 19000000 08 0100000001000000 0200000001000000 0300000001000000'},
            {Data, {bools = {false, true, false}}, '0200 0100 0000 03000000 000100'},
            {Data, {number = 100000, bignumber = -10000000000},
             '0300 0300 0000 0000 04000000 a0860100 08000000 001cf4abfdffffff'},
            {Data, {double = 0.01171875, doubles = {0.01171875, 23, 4}},
             '0300 0700 0000 0000 08000000 000000000000883f 19000000 08' ..
             '000000000000883f 0000000000003740 0000000000001040'},
        }
        for i, c in ipairs(cases) do
            local bytes = core.encode(c[1], c[2])
            assert(hex(bytes) == hex(unhex(c[3])), 'example ' .. i .. ': ' .. hex(bytes))
            local back, used = core.decode(c[1], bytes)
            assert(same(back, c[2]), 'example ' .. i .. ' did not round-trip')
            assert(used == #bytes)
        end
        -- integer(2) travels as the value times 100: 1.82 is 182, held inline.
        assert(hex(core.encode(Data, {fpn = 1.82})) == '0200' .. '0b00' .. '6e01')
        for _, v in ipairs({1.82, -1.82, 0.07, 123456.78}) do
            local back = core.decode(Data, core.encode(Data, {fpn = v}))
            assert(back.fpn == v, tostring(back.fpn))
        end
    )");
}

// Packing takes eight bytes at a time and writes a mask byte, with bit i set when byte i is not
// zero, then the non-zero bytes. In the first group bytes 0, 4 and 6 are set: 1 + 16 + 64 = 0x51,
// then 08 03 02. In the second it is bytes 0, 4 and 5: 1 + 16 + 32 = 0x31.
TEST_F(SprotoTest, ZeroPackingMatchesTheDocumentedBytes) {
    // Groups without zeros are stored whole after ff and the number of groups less one. Thirty
    // bytes of 0x8a need four groups, so two zeros are added and the prefix is ff 03; unpacking
    // returns 32 bytes, as the original length is not stored. In the failing streams \255\3
    // promises 32 bytes and three follow, and mask 7 promises three bytes and one follows.
    Run(R"(
        local plain = unhex('08 00 00 00 03 00 02 00 19 00 00 00 aa 01 00 00')
        assert(hex(core.pack(plain)) == '51080302' .. '3119aa01')
        assert(core.unpack(core.pack(plain)) == plain)
        local full = string.rep('\138', 30)
        local packed = core.pack(full)
        assert(hex(packed) == 'ff03' .. string.rep('8a', 30) .. '0000', hex(packed))
        assert(core.unpack(packed) == full .. '\0\0')
        -- A packed record decodes once unpacked: the padding after it is not read.
        local msg = {name = 'Alice', age = 13, marital = false, avatar = '\0\1\2'}
        local t = core.decode(Person, core.unpack(core.pack(core.encode(Person, msg))))
        assert(same(t, msg))
        fails('Invalid unpack stream', core.unpack, '\255\3abc')
        fails('Invalid unpack stream', core.unpack, '\7a')
    )");
}

// core.protocol takes a name or a tag and returns the other one first, then the request and
// response types. 'foo' is tag 1 with types 3 and 1, Person and Data. 'bar' is tag 2 with type 2,
// Pair, and has the boolean at tag 4 of its record where 'foo' has a response type at tag 3.
TEST_F(SprotoTest, QueriesProtocolsTypesAndDefaults) {
    // The null type is a userdata and so counts as true in a Lua condition, unlike the nil a
    // failed lookup gives. The schema behind the kept type has no other reference in the script.
    // Two collections run because Lua frees an object with a finalizer only in a cycle after the
    // one that finalizes it.
    Run(R"(
        local tag, req, resp = core.protocol(sp, 'foo')
        assert(tag == 1 and req == Person and resp == Data)
        local name, req2, resp2 = core.protocol(sp, 2)
        assert(name == 'bar' and req2 == core.querytype(sp, 'Pair'))
        -- "response nil": a null type that encodes as nothing and decodes to nothing.
        assert(type(resp2) == 'userdata' and core.encode(resp2, {}) == '')
        assert(core.decode(resp2, '') == nil and core.default(resp2) == nil)
        assert(core.protocol(sp, 'missing') == nil and core.protocol(sp, 9) == nil)
        assert(core.querytype(sp, 'Nobody') == nil)
        local d = core.default(Person)
        assert(d.name == '' and d.age == 0 and d.marital == false and d.avatar == '')
        assert(type(d.children) == 'table' and d.children.__array == 'Person')
        assert(core.default(Data).numbers.__array == 'integer')
        -- A record decodes into a table given to it, keeping what it already held.
        local into = {kept = true}
        local t, used = core.decode(Person, core.encode(Person, {age = 3}), into)
        assert(t == into and t.kept and t.age == 3)
        -- Schemas can be shared between states through a slot.
        core.saveproto(sp, 3)
        local shared = core.loadproto(3)
        local SharedPerson = core.querytype(shared, 'Person')
        assert(core.querytype(shared, 'Person') == SharedPerson)
        assert(core.decode(SharedPerson, core.encode(Person, {age = 9})).age == 9)
        -- A type keeps its schema alive after the script dropped the schema itself.
        local kept = core.querytype(core.newproto(schema), 'Data')
        collectgarbage()
        collectgarbage()
        assert(core.decode(kept, core.encode(kept, {number = 5})).number == 5)
    )");
}

// How a client frames a request: a header record and the request record, packed together;
// the receiver splits them by the size the header decode reports.
TEST_F(SprotoTest, AHeaderAndABodyShareOnePackedMessage) {
    // Each of the two records takes 2 bytes of count, 4 of header words, 4 of string length and 3
    // of text, 13 in all. Decoding the header therefore reports size 13 and the body starts at
    // plain:sub(14), as Lua strings count from 1. The 26 bytes unpack to 32, so the body decode
    // also has to ignore six zeros at the end.
    Run(R"(
        local tag, Req = core.protocol(sp, 'foo')
        local Header = core.querytype(sp, 'Pair')
        local wire = core.pack(core.encode(Header, {key = 'foo', value = 77}) ..
                               core.encode(Req, {name = 'Ann', age = 31}))
        local plain = core.unpack(wire)
        local header, size = core.decode(Header, plain)
        assert(header.key == 'foo' and header.value == 77)
        local body = core.decode(Req, plain:sub(size + 1))
        assert(body.name == 'Ann' and body.age == 31)
    )");
}

// people has key 0, the tag of Person's name, so its records come back in a table indexed by name
// instead of by position. counts is a map over Pair: each entry travels as a record with key and
// value, and returns as a plain key and number.
TEST_F(SprotoTest, KeyedArraysAndMapsRoundTrip) {
    // The empty arrays must come back as empty tables rather than be left out: next raises an
    // error when it is given nil.
    Run(R"(
        local book = {
            people = {alice = {name = 'alice', age = 30}, bob = {name = 'bob', age = 1}},
            counts = {apples = 3, pears = 70000},
        }
        local back = core.decode(Book, core.encode(Book, book))
        assert(same(back, book))
        local empty = core.decode(Data, core.encode(Data, {numbers = {}, bools = {}}))
        assert(next(empty.numbers) == nil and next(empty.bools) == nil)
    )");
}

// The expected messages are Lua patterns, hence the % before dots, brackets and parentheses. They
// pin the path to the bad value as well: the field name, the index from 1 for an array element, or
// the tag in parentheses where the whole array has the wrong type.
TEST_F(SprotoTest, BadValuesAndBadBytesRaiseErrors) {
    // The second bad schema is well formed but has one type, index 0, whose field refers to type
    // 7. Cutting the record must give a result or a 'decode error' and nothing else. A changed
    // byte may still form a valid record, so that loop accepts either outcome and asks only that
    // the call return. In the last input the array's width byte is 3, where the valid examples
    // have 4 or 8.
    Run(R"(
        fails('%.age is not an integer %(Type is string%)', core.encode, Person, {age = 'old'})
        fails('%.%*children%(3%) should be a table or userdata %(Is a number%)', core.encode,
              Person, {children = 1})
        fails('%.bools%[2%] is not a boolean %(Type is number%)', core.encode, Data,
              {bools = {true, 1}})
        fails('%.children%[1%] is not a table', core.encode, Person, {children = {'x'}})
        local loop = {name = 'x'}
        loop.children = {loop}
        fails('too deep', core.encode, Person, loop)
        fails('invalid sproto schema', core.newproto, 'junk')
        fails('invalid sproto schema', core.newproto, record({{0, list({record({{0, 'T'},
            {1, list({record({{0, 'f'}, {2, 7}, {3, 0}})})}})})}}))
        -- Every cut of a valid record, and every flipped byte, is either decoded or refused.
        local bytes = core.encode(Person, {name = 'Bob', age = 40000, children = {{name = 'A'}}})
        for n = 0, #bytes - 1 do
            local ok, err = pcall(core.decode, Person, bytes:sub(1, n))
            assert(ok or tostring(err):find('decode error'), tostring(err))
        end
        for i = 1, #bytes do
            local bad = bytes:sub(1, i - 1) .. string.char((bytes:byte(i) + 0x55) % 256) .. bytes:sub(i + 1)
            pcall(core.decode, Person, bad)
        end
        fails('decode error', core.decode, Data, unhex('0100 0000 03000000 03 0102'))
    )");
}

// What the RPC helpers game scripts run on do with the core: a header record before the
// body, one packed message, and a response closure that encodes through the protocol's
// response type even when that type is the null one.
TEST_F(SprotoTest, RequestsAndResponsesFlowThroughTheHelperPattern) {
    // The response closure keeps the decoded head, so the session number sent in value returns
    // with the answer; the answer's header has no key. For 'bar' the response type is true in the
    // condition, so encode does run and adds an empty string. That answer is a 6-byte header
    // unpacked to 8 bytes, and the null type must decode the two left-over zeros to nil.
    Run(R"(
        local Header = core.querytype(sp, 'Pair')
        local function request(name, args, session)
            local tag, req, resp = core.protocol(sp, name)
            local head = core.encode(Header, {key = name, value = session})
            return core.pack(head .. (args and core.encode(req, args) or '')), resp
        end
        local function dispatch(wire)
            local plain = core.unpack(wire)
            local head, size = core.decode(Header, plain)
            local tag, req, resp = core.protocol(sp, head.key)
            local body = req and core.decode(req, plain:sub(size + 1))
            return head.key, body, function(args)
                local back = core.encode(Header, {value = head.value})
                if resp then back = back .. core.encode(resp, args) end
                return core.pack(back)
            end
        end
        local name, body, respond = dispatch(request('foo', {name = 'Ann', age = 7}, 1))
        assert(name == 'foo' and body.name == 'Ann' and body.age == 7)
        local answer = core.unpack(respond({number = 3}))
        local head, size = core.decode(Header, answer)
        local _, _, Resp = core.protocol(sp, 'foo')
        assert(head.value == 1 and core.decode(Resp, answer:sub(size + 1)).number == 3)
        -- 'bar' answers with no body.
        local _, _, confirm = dispatch(request('bar', {key = 'k'}, 2))
        local plain = core.unpack(confirm({}))
        local h, used = core.decode(Header, plain)
        assert(h.value == 2 and core.decode(select(3, core.protocol(sp, 'bar')), plain:sub(used + 1)) == nil)
    )");
}

// The proxies are empty tables, so a raw walk over them would encode nothing. Keyed arrays and
// maps have to be listed through __pairs, while the table with just __index shows that a plain
// array can also be read by position.
TEST_F(SprotoTest, ProxiesNumericStringsAndDumpsEncodeAsTheCoreDoes) {
    // The string '0.5' for fpn takes both steps, conversion to a number and scaling by 100, before
    // it returns as 0.5. For dumpproto the test asks no more than that the call finish without an
    // error.
    Run(R"(
        -- A read-only proxy that lists its contents through __pairs.
        local function proxy(t)
            return setmetatable({}, {__index = t, __pairs = function() return next, t, nil end})
        end
        local book = {
            people = proxy({alice = {name = 'alice', age = 30}}),
            counts = proxy({apples = 3, pears = 70000}),
        }
        local back = core.decode(Book, core.encode(Book, book))
        assert(back.people.alice.age == 30 and back.counts.pears == 70000)
        local data = core.decode(Data, core.encode(Data, {numbers = proxy({4, 5, 6})}))
        assert(table.concat(data.numbers, ',') == '4,5,6')
        local indexed = setmetatable({}, {__index = {7, 8}})
        assert(table.concat(core.decode(Data, core.encode(Data, {numbers = indexed})).numbers, ',') == '7,8')
        -- Numeric strings count as integers.
        local n = core.decode(Data, core.encode(Data, {number = '42', numbers = {'1', 2}, fpn = '0.5'}))
        assert(n.number == 42 and n.numbers[1] == 1 and n.fpn == 0.5)
        core.dumpproto(sp)
    )");
}

}  // namespace
