#include "PbFixture.h"

namespace {

struct PbTest : moduletest::ProtocTest {
    PbTest() {
        Compile("descriptor", "game.proto legacy.proto");
        Run("assert(pb.load(descriptor))");
    }
};

constexpr const char* kPlayerText = R"(id: 7
name: "hero"
gold: -5000000000
exp: 18446744073709551615
dx: -3
dy: -4000000000
f32: 4000000000
f64: 9007199254740993
sf32: -7
sf64: -8
speed: 1.5
ratio: 0.25
online: true
token: "\000\001\377"
job: MAGE
scores: 1
scores: -2
scores: 300
items {
  id: 1
  count: 2
  name: "sword"
}
items {
  id: 2
}
attrs {
  key: "str"
  value: 10
}
bag {
  key: 5
  value {
    name: "potion"
  }
}
email: "a@b.c"
level: 0
tags: "x"
tags: ""
weapon {
}
deltas: -1
deltas: 2
)";

TEST_F(PbTest, EncodedMessagesReadBackWithProtocByteForByte) {
    Run(R"(
        bytes = pb.encode('game.Player', {
            id = 7, name = 'hero', gold = -5000000000, exp = '#18446744073709551615',
            dx = -3, dy = -4000000000, f32 = 4000000000, f64 = '#9007199254740993',
            sf32 = -7, sf64 = -8, speed = 1.5, ratio = 0.25, online = true,
            token = '\0\1\255', job = 'MAGE', scores = {1, -2, 300},
            items = {{id = 1, count = 2, name = 'sword'}, {id = 2}},
            attrs = {str = 10}, bag = {[5] = {name = 'potion'}}, email = 'a@b.c',
            level = 0, tags = {'x', ''}, weapon = {}, deltas = {-1, 2},
        })
    )");
    std::string bytes = GetString("bytes");
    EXPECT_EQ(Protoc("--decode=game.Player game.proto", bytes), kPlayerText);
    EXPECT_EQ(Protoc("--encode=game.Player game.proto", kPlayerText), bytes);
}

TEST_F(PbTest, ProtocEncodedMessagesDecodeToTheSameValues) {
    SetString("bytes", Protoc("--encode=game.Player game.proto", kPlayerText));
    Run(R"(
        pb.option('int64_as_string')
        local p = pb.decode('game.Player', bytes)
        assert(p.id == 7 and p.name == 'hero' and p.gold == '#-5000000000')
        assert(p.exp == '#18446744073709551615' and p.f64 == '#9007199254740993', p.exp)
        assert(p.dx == -3 and p.dy == '#-4000000000' and p.f32 == 4000000000)
        assert(p.sf32 == -7 and p.sf64 == -8 and p.speed == 1.5 and p.ratio == 0.25)
        assert(p.online == true and p.token == '\0\1\255' and p.job == 'MAGE')
        assert(table.concat(p.scores, ',') == '1,-2,300')
        assert(p.items[1].name == 'sword' and p.items[2].id == 2 and p.items[2].count == 0)
        assert(p.attrs.str == 10 and p.bag[5].name == 'potion')
        assert(p.email == 'a@b.c' and p.contact == 'email' and p.phone == nil)
        assert(p.level == 0 and p._level == nil and p.tags[2] == '' and p.weapon.id == 0)
        assert(p.deltas[1] == -1 and p.deltas[2] == 2)
        pb.option('int64_as_number')
        assert(pb.decode('game.Player', bytes).gold == -5000000000)
        pb.option('enum_as_value')
        assert(pb.decode('game.Player', bytes).job == 2)
    )");
}

// protoc writes a proto3 -0.0 (its bits are not zero) and keeps 64-bit values past 2^63;
// by default those decode to their signed form, which encodes back to the same bytes.
TEST_F(PbTest, NegativeZeroAndValuesPastTwoToThe63AgreeWithProtoc) {
    constexpr const char* kText = "exp: 9223372036854775808\nf64: 18446744073709551615\n"
                                  "speed: -0\nratio: -0\n";
    Run(R"(
        bytes = pb.encode('game.Player', {exp = '#9223372036854775808',
                                          f64 = '#18446744073709551615', speed = -1 / math.huge, ratio = -1 / math.huge})
    )");
    std::string bytes = GetString("bytes");
    EXPECT_EQ(Protoc("--decode=game.Player game.proto", bytes), kText);
    SetString("theirs", Protoc("--encode=game.Player game.proto", kText));
    EXPECT_EQ(GetString("theirs"), bytes);
    Run(R"(
        local p = pb.decode('game.Player', theirs)
        assert(p.exp == -2^63 and p.f64 == -1, tostring(p.exp))
        assert(1 / p.ratio < 0 and 1 / p.speed < 0)
        assert(pb.encode('game.Player', p) == theirs)
        pb.option('int64_as_string')
        p = pb.decode('game.Player', theirs)
        assert(p.exp == '#9223372036854775808' and p.f64 == '#18446744073709551615', p.exp)
        assert(pb.encode('game.Player', p) == theirs)
        pb.option('int64_as_number')
        -- +0.0 stays off the wire.
        assert(pb.encode('game.Player', {speed = 0, ratio = 0}) == '')
    )");
}

TEST_F(PbTest, Proto2KeepsPresenceDefaultsAndPackingAsDeclared) {
    Run(R"(
        local bytes = pb.encode('legacy.Config', {version = 0, limit = -10, plain = {1, 2},
                                                  packed = {3, 4}, note = 'ext', mode = 'SLOW'})
        -- proto2 sends a default when it is set; "plain" stays one tag per value.
        assert(hex(bytes) == '0800' .. '18f6ffffffffffffffff01' .. '2800' .. '30013002' ..
               '3a020304' .. 'a20603657874', hex(bytes))
        local c = pb.decode('legacy.Config', bytes)
        assert(c.version == 0 and c.mode == 'SLOW' and c.note == 'ext' and c.title == nil)
        -- Declared defaults are what the defaults table holds; undeclared ones are absent.
        local d = pb.defaults('legacy.Config')
        assert(d.title == 'untitled' and d.limit == -10 and d.enabled == true)
        assert(d.mode == 'FAST' and d.scale == 1.5 and d.unset == nil)
        pb.option('use_default_values')
        local e = pb.decode('legacy.Config', '\8\1')
        assert(e.version == 1 and e.title == 'untitled' and e.enabled == true)
        pb.option('use_default_metatable')
        local m = pb.decode('legacy.Config', '\8\1')
        assert(rawget(m, 'title') == nil and m.title == 'untitled')
        pb.option('auto_default_values')
        -- proto3 leaves zero values off the wire and fills them in on decode.
        assert(pb.encode('game.Item', {id = 0, count = 0, name = ''}) == '')
        local item = pb.decode('game.Item', '')
        assert(item.id == 0 and item.name == '' and item.count == 0)
        pb.option('no_default_values')
        assert(next(pb.decode('game.Item', '')) == nil)
        pb.option('decode_default_array')
        assert(type(pb.decode('game.Player', '').scores) == 'table')
    )");
}

TEST_F(PbTest, AnswersQuestionsAboutLoadedTypes) {
    Run(R"(
        assert(select('#', pb.type('game.Player')) == 3)
        local name, base, kind = pb.type('game.Player')
        assert(name == '.game.Player' and base == 'Player' and kind == 'message')
        assert(select(3, pb.type('.game.Job')) == 'enum')
        assert(select(3, pb.type('game.Player.AttrsEntry')) == 'map')
        assert(pb.type('game.Nobody') == nil)
        local seen = {}
        for n, b, k in pb.types() do seen[n] = k end
        assert(seen['.game.Item'] == 'message' and seen['.legacy.Config.Mode'] == 'enum')
        local fname, number, ftype, default, label = pb.field('game.Player', 'scores')
        assert(fname == 'scores' and number == 16 and ftype == 'int32' and label == 'packed')
        assert(select(3, pb.field('game.Player', 17)) == '.game.Item')
        assert(select(5, pb.field('game.Player', 'deltas')) == 'repeated')
        assert(select(4, pb.field('legacy.Config', 'title')) == 'untitled')
        assert(select(6, pb.field('game.Player', 'phone')) == 'contact')
        local count = 0
        for n in pb.fields('game.Item') do count = count + 1 end
        assert(count == 3)
        assert(pb.enum('game.Job', 'MAGE') == 2 and pb.enum('game.Job', 1) == 'WARRIOR')
        assert(pb.enum('game.Job', 'NOPE') == nil)
        assert(pb.tohex('\1\171') == '01 AB' and pb.fromhex('01 ab') == '\1\171')
        pb.clear('game.Item')
        assert(pb.type('game.Item') == nil and pb.type('game.Player'))
        -- Fields of a cleared type are left out, as unknown ones.
        assert(pb.encode('game.Player', {items = {{id = 1}}, id = 2}) == '\8\2')
        pb.clear()
        assert(pb.type('game.Player') == nil)
    )");
}

TEST_F(PbTest, BadValuesSchemasAndBytesRaiseErrorsAndKeepWhatWasLoaded) {
    Run(R"(
        fails("type 'game.Nobody' does not exists", pb.encode, 'game.Nobody', {})
        fails("number expected for field 'id', got boolean", pb.encode, 'game.Player', {id = true})
        fails("number expected for field 'id', got string", pb.encode, 'game.Player', {id = 'abc'})
        fails("integer format error: '12x'", pb.encode, 'game.Player', {gold = '12x'})
        fails("can not encode unknown enum 'ROGUE' at field 'job'", pb.encode, 'game.Player', {job = 'ROGUE'})
        fails("number/string expected at field 'job', got boolean", pb.encode, 'game.Player', {job = true})
        fails("table expected at field 'scores', got number", pb.encode, 'game.Player', {scores = 1})
        fails("string expected for field 'name', got table", pb.encode, 'game.Player', {name = {}})
        local loop = {value = 1}
        loop.next = loop
        fails('nested too deep', pb.encode, 'game.Node', loop)
        local nested = '\16\1'
        for i = 1, 150 do nested = '\10' .. require('pb.buffer').pack('v', #nested) .. nested end
        fails('nested too deep', pb.decode, 'game.Node', nested)

        fails("type mismatch for field 'id' at offset 2, varint expected for type int32, got bytes",
              pb.decode, 'game.Player', '\10\1x')
        fails("type mismatch for repeated field 'attrs' at offset 3, bytes expected for type message, got varint",
              pb.decode, 'game.Player', '\144\1\1')
        fails('invalid varint value at offset 2', pb.decode, 'game.Player', '\8\255')
        fails('invalid bytes length: 0 %(at offset 2%)', pb.decode, 'game.Player', '\18\255')
        fails('unfinished bytes %(len 10 at offset 3%)', pb.decode, 'game.Player', '\18\10')
        fails('bad field tag', pb.decode, 'game.Player', '\0\1')
        local bytes = pb.encode('game.Player', {name = 'hero', gold = -5, items = {{id = 1}},
                                               attrs = {a = 1}, scores = {1, 2}, token = 'xyz'})
        for n = 0, #bytes - 1 do
            local ok, err = pcall(pb.decode, 'game.Player', bytes:sub(1, n))
            assert(ok or tostring(err):find('invalid') or tostring(err):find('unfinished'), tostring(err))
        end
        for i = 1, #bytes do
            local bad = bytes:sub(1, i - 1) .. string.char((bytes:byte(i) + 0x55) % 256) .. bytes:sub(i + 1)
            pcall(pb.decode, 'game.Player', bad)
        end

        -- A broken descriptor set loads nothing and leaves the loaded types alone.
        local ok, pos = pb.load(descriptor:sub(1, 200))
        assert(ok == false and pos > 1 and pos <= 200, tostring(pos))
        assert(pb.type('game.Player'))
        assert(pb.load('\10\3\10\1') == false)
        assert(pb.decode('game.Item', pb.encode('game.Item', {id = 3})).id == 3)
    )");
}

// What a .proto compiler written in Lua does: describe a file as a FileDescriptorSet table,
// encode it with the descriptor schema itself, and load the result.
TEST_F(PbTest, ASchemaEncodedInLuaLoadsLikeOneFromProtoc) {
    int status = 0;
    std::string out = testsupport::RunCommand(
        "protoc -I /usr/include --descriptor_set_out=" + (dir / "descriptor.pb").string() +
            " google/protobuf/descriptor.proto",
        &status);
    ASSERT_EQ(status, 0) << out;
    SetString("meta", ReadAll(dir / "descriptor.pb"));
    Run(R"(
        assert(pb.load(meta))
        local set = pb.encode('google.protobuf.FileDescriptorSet', {file = {{
            name = 'made.proto', package = 'made', syntax = 'proto3',
            message_type = {{name = 'Hello', field = {
                {name = 'id', number = 1, label = 'LABEL_OPTIONAL', type = 'TYPE_INT32'},
                {name = 'tags', number = 2, label = 'LABEL_REPEATED', type = 'TYPE_STRING'},
                {name = 'kind', number = 3, label = 'LABEL_OPTIONAL', type = 'TYPE_ENUM',
                 type_name = '.made.Kind'},
                {name = 'ids', number = 4, label = 'LABEL_REPEATED', type = 'TYPE_INT32',
                 options = {packed = false}},
            }}},
            enum_type = {{name = 'Kind', value = {{name = 'K0', number = 0}, {name = 'K1', number = 1}}}},
        }}})
        assert(pb.load(set))
        local bytes = pb.encode('made.Hello', {id = 5, tags = {'a'}, kind = 'K1', ids = {1, 2}})
        assert(hex(bytes) == '0805' .. '120161' .. '1801' .. '20012002', hex(bytes))
        local t = pb.decode('made.Hello', bytes)
        assert(t.id == 5 and t.tags[1] == 'a' and t.kind == 'K1' and t.ids[2] == 2)
        local back = pb.decode('google.protobuf.FileDescriptorSet', set)
        assert(back.file[1].message_type[1].field[3].type == 'TYPE_ENUM')
    )");
}

TEST_F(PbTest, LowLevelModulesPackAndReadTheWireFormat) {
    Run(R"(
        local buffer, slice, conv = require 'pb.buffer', require 'pb.slice', require 'pb.conv'
        local b = buffer.new()
        b:pack('v i j s b f F x y', 300, -1, -2, 'hi', true, 1.5, 0.25, 7, -7)
        b:pack('((v)c)', 1, 'raw')
        assert(#b == b:len())
        local bytes = b:result()
        assert(bytes:sub(1, 2) == '\172\2')
        local s = slice.new(bytes)
        local v, i, j, str, flag, f, d, x, y = s:unpack('v i j s b f F x y')
        assert(v == 300 and i == -1 and j == -2 and str == 'hi' and flag == true)
        assert(f == 1.5 and d == 0.25 and x == 7 and y == -7)
        s:enter()
        assert(s:level() == 2)
        s:enter()
        assert(s:unpack('v') == 1 and s:unpack('v') == nil)
        s:leave()
        assert(s:unpack('c', 3) == 'raw')
        s:leave()
        assert(s:unpack('@') == #bytes + 1)
        assert(select(2, slice.new('\1\2\3'):unpack('v*v', 3)) == 3)
        fails("invalid bytes value at offset 1", slice.new('\5ab').unpack, slice.new('\5ab'), 's')
        fails("invalid formater: 'Q'", buffer.pack, buffer.new(), 'Q', 1)
        fails("unmatch '%(' in format", buffer.new().pack, buffer.new(), '(v', 1)
        assert(buffer.pack('v', 1) == '\1' and slice.unpack('\1\2', 'vv') == 1)
        assert(tostring(buffer('a', 'b')):find('pb.Buffer') and buffer('a', 'b'):result() == 'ab')
        assert(conv.encode_sint32(-1) == 1 and conv.decode_sint32(3) == -2)
        assert(conv.encode_sint64(-3) == 5 and conv.decode_sint64(5) == -3)
        assert(conv.decode_int32(4294967295) == -1 and conv.encode_uint32(-1) == 4294967295)
        assert(conv.decode_float(conv.encode_float(1.5)) == 1.5)
        assert(conv.decode_double(conv.encode_double(-2.25)) == -2.25)
    )");
}

}  // namespace
