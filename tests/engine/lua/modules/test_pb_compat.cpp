#include "PbFixture.h"

namespace {

// The behaviour game scripts and their helpers count on beyond plain encode and decode.
struct PbCompatTest : moduletest::ProtocTest {
    PbCompatTest() {
        Compile("compat", "compat3.proto compat2.proto");
        Compile("late", "late.proto");
        Compile("late_ext", "late_ext.proto");
        Compile("late_user", "late_user.proto");
        Run(R"(
            assert(pb.load(compat))
            buffer, slice, conv = require 'pb.buffer', require 'pb.slice', require 'pb.conv'
            function same(a, b)
                if type(a) ~= 'table' or type(b) ~= 'table' then return a == b end
                for k, v in pairs(a) do if not same(v, b[k]) then return false end end
                for k in pairs(b) do if a[k] == nil then return false end end
                return true
            end
            function show(v)
                if type(v) ~= 'table' then return tostring(v) end
                local keys = {}
                for k in pairs(v) do keys[#keys + 1] = tostring(k) end
                table.sort(keys)
                local out = {}
                for _, k in ipairs(keys) do out[#out + 1] = k .. '=' .. show(v[k] == nil and v[tonumber(k)] or v[k]) end
                return '{' .. table.concat(out, ',') .. '}'
            end
        )");
    }
};

TEST_F(PbCompatTest, ClearingAFieldKeepsTheRestOfItsType) {
    Run(R"(
        local bytes = pb.encode('compat.Phone', {name = 'a', number = 5, kind = 'WORK'})
        pb.clear('compat.Phone', 'kind')
        assert(pb.type('compat.Phone') and pb.field('compat.Phone', 'kind') == nil)
        assert(pb.field('compat.Phone', 'name') == 'name')
        local p = pb.decode('compat.Phone', bytes)
        assert(p.name == 'a' and p.number == 5 and p.kind == nil)
        assert(pb.encode('compat.Phone', {name = 'a', number = 5, kind = 'WORK'}) == bytes:sub(1, 5))
        pb.clear('compat.Phone', 'nothing')
        pb.clear('compat.Nobody', 'name')
    )");
}

// A message type that was never loaded travels as an empty message; one that was cleared
// is left out, as an unknown field would be.
TEST_F(PbCompatTest, FieldsOfMissingMessageTypes) {
    Run(R"(
        assert(pb.load(late_user))
        local t = {dep = {id = 1, name = 'foo'}, other = 2}
        local bytes = pb.encode('late.User', t)
        assert(hex(bytes) == '0a00' .. '1002', hex(bytes))
        assert(same(pb.decode('late.User', bytes), {dep = {}, other = 2}))
        assert(pb.load(late))
        local full = pb.encode('late.User', t)
        assert(same(pb.decode('late.User', full), t))
        pb.clear('late.Dep')
        assert(pb.encode('late.User', t) == '\16\2')
        assert(same(pb.decode('late.User', full), {other = 2}))
    )");
}

TEST_F(PbCompatTest, Proto3ListsAndMapsDecodeAsEmptyTables) {
    Run(R"(
        local p = pb.decode('compat.Person', '')
        assert(same(p, {name = '', age = 0, contacts = {}, book = {}, friends = {}}), show(p))
        for _ in ipairs(p.contacts) do error('not empty') end
        -- Messages inside get the same treatment.
        local q = pb.decode('compat.Person', pb.encode('compat.Person', {friends = {{name = 'f'}}, contacts = {{}}}))
        assert(same(q.friends[1], {name = 'f', friends = {}}) and q.contacts[1].kind == 'KIND_NONE', show(q))
        pb.option('use_default_metatable')
        local m = pb.decode('compat.Person', '')
        assert(rawget(m, 'name') == nil and m.name == '' and same(rawget(m, 'contacts'), {}))
        assert(getmetatable(m) == pb.defaults('compat.Person'))
        pb.option('no_default_values')
        assert(next(pb.decode('compat.Person', '')) == nil)
        pb.option('decode_default_array')
        assert(same(pb.decode('compat.Person', ''), {contacts = {}, book = {}, friends = {}}))
        pb.option('no_decode_default_array')
        pb.option('auto_default_values')
        -- Absent messages stay absent unless asked for; a type that holds itself stops.
        assert(pb.decode('compat.Nest2', '').nest == nil)
        pb.option('decode_default_message')
        assert(same(pb.decode('compat.Nest2', ''), {nest = {nest = {}}}))
        local loop = pb.decode('compat.Loop', '')
        assert(loop.value == 0 and (loop.next == nil or loop.next.next == nil))
        pb.option('no_decode_default_message')
    )");
}

TEST_F(PbCompatTest, MessageLevelPackAndUnpackTakeFieldsInNumberOrder) {
    Run(R"(
        local contacts = {{name = 'alice', number = 12312341234}, {name = 'bob', number = 4}}
        local book = {m1 = {name = 'x', number = 1}}
        local friends = {{name = 'f1', friends = {{name = 'f2'}}}}
        local bytes = pb.pack('compat.Person', 'ilse', 18, contacts, book, friends)
        local whole = {name = 'ilse', age = 18, contacts = contacts, book = book, friends = friends}
        assert(same(pb.decode('compat.Person', bytes), pb.decode('compat.Person', pb.encode('compat.Person', whole))))
        local name, age, c, b, f = pb.unpack('compat.Person', bytes)
        assert(name == 'ilse' and age == 18 and c[2].name == 'bob' and c[2].kind == 'KIND_NONE')
        assert(b.m1.name == 'x' and f[1].friends[1].name == 'f2')
        -- Missing values: the field's default, or an empty message of its type.
        local n2, a2, c2, b2, f2 = pb.unpack('compat.Person', pb.pack('compat.Person'))
        assert(n2 == '' and a2 == 0 and same(c2, {name = '', number = 0, kind = 'KIND_NONE'}), show(c2))
        assert(same(b2, {key = ''}) and same(f2, {name = '', friends = {}}), show(b2))
        local n3, a3 = pb.unpack('compat.Person', pb.pack('compat.Person', nil, 7))
        assert(n3 == '' and a3 == 7)
        -- Into a buffer, and back from a slice.
        local buf = buffer.new()
        assert(pb.pack('compat.Person', buf, nil, 9) == buf)
        assert(select(2, pb.unpack('compat.Person', slice.new(buf:result()))) == 9)
        fails('bad argument #2 to .- %(string expected for field .name., got table%)',
              pb.pack, 'compat.Person', {})
        pb.option('no_default_values')
        assert(select('#', pb.unpack('compat.Person', '')) == 5 and pb.unpack('compat.Person', '') == nil)
        pb.option('auto_default_values')
    )");
}

TEST_F(PbCompatTest, LowLevelModulesAtModuleLevel) {
    Run(R"(
        assert(buffer.pack('vvv', 1, 2, 3) == '\1\2\3')
        assert(buffer.tohex(buffer.pack('d', 4294967295)) == 'FF FF FF FF')
        assert(buffer.pack('t', 'foo') == '\3foo')
        assert(buffer.result('abcdef', 2, 3) == 'bc')
        assert(table.concat({slice.unpack('\1\2\3', 'vvv')}, ',') == '1,2,3')
        assert(slice.unpack('\3foo', 't') == 'foo')
        assert(pb.fromhex('01 23 456789ABCDEF') == '\1\35\69\103\137\171\205\239')
        assert(pb.result('abcdef', -2) == 'ef' and pb.tohex(buffer('\1\2')) == '01 02')
        -- '#' puts the length of what follows an offset in front of it.
        local b = buffer.new()
        fails('encode bytes fail', b.pack, b, '#', 10)
        local at = #b
        pb.encode('compat.Phone', {number = 1}, b)
        assert(b:pack('#', at):tohex() == '02 10 01', b:tohex())
        local s = slice.new('\3\1\2\3')
        assert(same({s:level(-1)}, {1, 1, 4}))
        s:enter()
        assert(same({s:level(-1)}, {2, 2, 4}) and same({s:level(1)}, {5, 1, 4}) and s:level(3) == nil)
        fails('level %(3%) exceed max level 2', s.leave, s, 3)
        fails("invalid varint value at offset 1", slice.unpack, '\255\255\255', 'v')
        fails("invalid bytes value at offset 1", slice.unpack, '\3\1\2', 's')
        fails("invalid fixed32 value at offset 1", slice.unpack, '\1\2\3', 'd')
        fails("invalid sub string at offset 1", slice.unpack, '\3\1\2', 'c', 5)
        fails("bytes wireformat expected at offset 1", slice.new('\1').enter, slice.new('\1'))
        fails("invalid formater: '!'", buffer.pack, '!')
        fails("unmatch '%(' in format", buffer.pack, '(')
        fails("unexpected '%)' in format", buffer.pack, ')')
    )");
}

TEST_F(PbCompatTest, StatesSwapAndLoadFromFiles) {
    WriteAll(dir / "late.pb", GetString("late"));
    SetString("path", (dir / "late.pb").string());
    SetString("copy", (dir / "copy.bin").string());
    Run(R"(
        local old = pb.state(nil)
        assert(old and old.setdefault and pb.type('compat.Person') == nil)
        assert(pb.loadfile(path) and pb.type('late.Dep'))
        local ok, err = pb.loadfile(path .. '.missing')
        assert(not ok and err:find('missing', 1, true), tostring(err))
        local mine = pb.state(old)
        assert(pb.type('compat.Person') and pb.type('late.Dep') == nil)
        pb.state(mine)
        assert(pb.type('late.Dep'))
        pb.state(old)
        -- pb.io reads and writes bytes as they are.
        local io = require 'pb.io'
        assert(io.dump(copy, 'a\0', 'b'))
        assert(io.read(copy) == 'a\0b')
        local none, why = io.read(copy .. '.missing')
        assert(none == nil and why)
    )");
}

TEST_F(PbCompatTest, HooksSeeDecodedAndEncodedValues) {
    Run(R"(
        local seen = {}
        assert(pb.hook('compat.Phone') == nil)
        fails('function expected, got boolean', pb.hook, 'compat.Phone', true)
        fails('type not found', pb.hook, 'compat.Nobody')
        pb.hook('compat.Kind', function(v) seen[#seen + 1] = 'kind:' .. v; return {kind = v} end)
        local h = function(t) seen[#seen + 1] = 'phone:' .. t.name; t.hooked = true end
        assert(pb.hook('compat.Phone', h) == nil and pb.hook('compat.Phone') == h)
        pb.hook('compat.Person', function(t) seen[#seen + 1] = 'person'; return {wrapped = t} end)
        local bytes = pb.encode('compat.Person', {contacts = {{name = 'a', kind = 'HOME'}}})
        -- Hooks run only once enabled.
        assert(pb.decode('compat.Person', bytes).contacts[1].hooked == nil and #seen == 0)
        pb.option('enable_hooks')
        local p = pb.decode('compat.Person', bytes)
        assert(table.concat(seen, ' ') == 'kind:HOME phone:a person', table.concat(seen, ' '))
        assert(p.wrapped.contacts[1].hooked and p.wrapped.contacts[1].kind.kind == 'HOME')
        pb.option('disable_hooks')
        -- Encode hooks turn a script's value into the one to encode.
        pb.encode_hook('compat.Phone', function(s)
            local name, kind = s:match('(%w+)|(%w+)')
            return {name = name, kind = kind}
        end)
        pb.encode_hook('compat.Kind', function(v) return v:upper() end)
        pb.option('enable_enchooks')
        local back = pb.decode('compat.Person', pb.encode('compat.Person', {contacts = {'bob|work'}}))
        assert(back.contacts[1].name == 'bob' and back.contacts[1].kind == 'WORK')
        -- A hook may not free the types being walked.
        pb.encode_hook('compat.Phone', function(t) pb.clear() end)
        fails('types cannot change while a hook runs', pb.encode, 'compat.Person', {contacts = {{}}})
        assert(pb.type('compat.Phone'))
        pcall(pb.encode, 'compat.Person', {name = {}})
        assert(pb.load(late), 'an error inside an encode leaves types changeable')
        pb.option('disable_enchooks')
        assert(pb.encode_hook('compat.Kind', nil))
        pb.option('encode_order')
        pb.option('no_encode_order')
    )");
}

TEST_F(PbCompatTest, TypeInformationAnswersAsScriptsExpect) {
    Run(R"(
        local letters = {F = 'double', f = 'float', I = 'int64', U = 'uint64', i = 'int32',
            X = 'fixed64', x = 'fixed32', b = 'bool', t = 'string', g = 'group', S = 'message',
            s = 'bytes', u = 'uint32', v = 'enum', y = 'sfixed32', Y = 'sfixed64', j = 'sint32',
            J = 'sint64'}
        for letter, name in pairs(letters) do
            assert(pb.typefmt(letter) == name, letter .. ' gave ' .. tostring(pb.typefmt(letter)))
            if name ~= 'bytes' then assert(pb.typefmt(name) == letter, name) end
        end
        local wires = {varint = 'v', ['64bit'] = 'q', bytes = 's', gstart = '!', gend = '!',
                       ['32bit'] = 'd', whatever = '!'}
        for name, letter in pairs(wires) do assert(pb.typefmt(name) == letter, name) end
        assert(pb.typefmt('.compat.Phone') == 'message')
        -- The types iterator is stateless: it answers the type after the one named.
        local first = pb.types()()
        local second = pb.types()(nil, first)
        assert(first and second and second ~= first and pb.types()(nil, 'not-exists') == nil)
        local values = {}
        for name, number in pb.fields('compat.Kind') do values[name] = number end
        assert(same(values, {KIND_NONE = 0, HOME = 1, WORK = 2}))
        -- Aliases: a number decodes to its last name.
        local a = pb.decode('compat2.Alias', pb.encode('compat2.Alias', {levels = {'ZERO', 'FIRST', 'TWO', 23, 'ONE'}}))
        assert(table.concat(a.levels, ',') == 'ZERO,FIRST,TWO,23,FIRST', table.concat(a.levels, ','))
        -- An extension loaded before the type it extends joins that type once it is loaded.
        assert(pb.load(late_ext))
        assert(pb.load(late))
        local d = {id = 1, note = 'n'}
        assert(same(pb.decode('late.Dep', pb.encode('late.Dep', d)), d))
        assert(pb.field('late.Dep', 'note') == 'note')
    )");
}

TEST_F(PbCompatTest, SixtyFourBitValuesAndMapKeys) {
    Run(R"(
        -- Values past 2^63 decode to their signed form and encode back to the same bytes.
        local bytes = pb.encode('compat.Wide', {u = '#18446744073709551615', f = '#9223372036854775808'})
        local w = pb.decode('compat.Wide', bytes)
        assert(w.u == -1 and w.f == -2^63, tostring(w.u))
        assert(pb.encode('compat.Wide', w) == bytes)
        pb.option('int64_as_string')
        assert(pb.decode('compat.Wide', bytes).u == '#18446744073709551615')
        assert(conv.encode_int32(-1) == '#18446744073709551615')
        assert(conv.decode_sint64(conv.encode_sint64('#1311768467294899695')) == '#1311768467294899695')
        assert(slice.unpack('\255\255\255\255\255\255\255\127', 'q') == '#9223372036854775807')
        pb.option('int64_as_hexstring')
        assert(conv.decode_sint64(conv.encode_sint64('#0x1234567890ABCDEF')) == '#0x1234567890ABCDEF')
        pb.option('int64_as_number')
        assert(conv.encode_int32(0xFFFFFFFF) == -1)
        -- -0.0 is not the default value, so proto3 writes it.
        assert(hex(pb.encode('compat.Wide', {d = -1 / math.huge, s = -1 / math.huge})) == '210000000000000080' .. '2d00000080')
        -- A string-keyed map refuses other keys with an ordinary error naming the field.
        for _, key in ipairs({1, true, 2.5}) do
            local ok, err = pcall(pb.encode, 'compat.Wide', {m = {[key] = 1}})
            assert(not ok and err:find("string expected for field 'key'", 1, true), tostring(err))
        end
        assert(pb.decode('compat.Wide', pb.encode('compat.Wide', {m = {one = 1}})).m.one == 1)
        -- Numeric text: exact for 64-bit fields, and never a default value for a string.
        pb.option('int64_as_string')
        assert(pb.decode('compat.Wide', pb.encode('compat.Wide', {i = '123456789012345678'})).i == '#123456789012345678')
        pb.option('int64_as_number')
        assert(pb.decode('compat.Phone', pb.encode('compat.Phone', {name = '0', number = '7'})).name == '0')
        assert(pb.decode('compat.Phone', pb.encode('compat.Phone', {name = 0})).name == '0')
    )");
}

// Descriptor sets written by hand, as the low-level buffer writes them.
TEST_F(PbCompatTest, LoadReportsWhereABadSchemaStopsAndKeepsUntypedFields) {
    Run(R"(
        assert(same({pb.load('\16\255\255\1\10\2\18\3')}, {false, 8}))
        local function v(n) return n * 8 end
        local function s(n) return n * 8 + 2 end
        assert(same({pb.load(buffer.pack('v(v(v(vx)))', s(1), s(4), s(6), v(3), -1))}, {false, 8}))
        -- A field without a type loads; using it is an error.
        assert(pb.load(buffer.pack('v(v(vsv(vsvvvv)))', s(1), s(4), s(1), 'load_test',
                                   s(2), s(1), 'test_unknown', v(3), 1, v(4), 1)))
        fails('unknown type <unknown>', pb.encode, 'load_test', {test_unknown = 1})
        for wire, name in pairs({[0] = 'varint', '64bit', 'bytes', 'gstart', 'gend', '32bit'}) do
            fails("type mismatch for field 'test_unknown' at offset 2, <unknown> expected for type <unknown>, got " .. name,
                  pb.decode, 'load_test', string.char(8 + wire, 1))
        end
        -- A field without a name does not load.
        assert(pb.load(buffer.pack('v(v(vsv(vvvv)))', s(1), s(4), s(1), 'load_test2', s(2), v(3), 1, v(4), 1)) == false)
        assert(pb.type('load_test2') == nil)
    )");
}

TEST_F(PbCompatTest, UnsafeEntryPointsReadRawMemory) {
    Run(R"(
        local unsafe = require 'pb.unsafe'
        local bytes = pb.encode('compat.Phone', {name = 'z', number = 3})
        local p, len = unsafe.touserdata(bytes)
        assert(type(p) == 'userdata' and len == #bytes)
        assert(unsafe.decode('compat.Phone', p, len).name == 'z')
        assert(pb.decode('compat.Phone', unsafe.slice(p, len)).number == 3)
        fails('userdata expected, got boolean', unsafe.decode, 'compat.Phone', true, 1)
        fails('userdata expected, got boolean', unsafe.slice, true, 1)
        assert(unsafe.use('global') == true and unsafe.use('local') == true)
    )");
}

}  // namespace
