/*
 * Checks how C++ types registered with the GH_TYPE blocks behave when Lua scripts read, write,
 * call, create and destroy them. Three small types supply the members under test: a component with
 * instance and static members, an object scripts may construct, and a class with static members
 * alone. The fixture builds an engine, a Lua state and a node carrying the component, then exposes
 * that component to scripts as the global `probe`. Tests run script text through the fixture's
 * helpers and compare results, error texts and the C++ side. Static members outlive a single test,
 * so tests that depend on them set them first or put them back.
 */
#include <gtest/gtest.h>

#include "LuaTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/ScriptFunction.h"
#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaState.h"

namespace engine::lua {
namespace {

// Types declared for these tests only, covering each kind of member the binder handles.
class Probe : public Behaviour {
    GH_TYPE_BODY(Probe)

public:
    int level = 1;
    const int limit = 9;
    std::string label = "p";
    // Both overloads return the value after the change and keep it, so a call in one check shifts
    // what later checks see: level 4 and Add(3) give 7, and Describe then reports 7.
    int Add(int n) { return level += n; }
    std::string Add(const std::string& s) { return label += s; }
    int Sum(int a, int b) const { return a + b; }
    std::string Describe() const { return GetName() + ":" + std::to_string(level); }
    void Fail() { throw std::runtime_error("probe failed on purpose"); }
    // Hands the same pointer back to the script, which lets a test check that pushing one object
    // twice yields one userdata.
    Probe* Self() { return this; }
    ScriptFunctionRef callback;
    // Runs the stored script function with a single argument from the C++ side. With no callback
    // set it returns an empty Value instead of calling, and an error raised in the script travels
    // out to the caller.
    Value Fire(int n) {
        Value args[] = {Value(n)};
        return callback ? callback->Call(args) : Value();
    }
    // Shared by the whole test program and not reset by the fixture, unlike `level`, which starts
    // at 1 with each new component.
    static int counter;
    // Registered as a property with a getter alone, so a script can read Mode but assigning to it
    // is an error. The string behind it is not registered and changes from C++.
    static std::string Mode() { return mode; }
    static std::string mode;
    static std::string title;
    static bool armed;
};
int Probe::counter = 0;
std::string Probe::mode = "calm";
std::string Probe::title = "first";
bool Probe::armed = false;

// The order of the Field calls is visible to scripts: the reflection test expects level, limit and
// label as the first three members.
GH_TYPE(Probe, "Probe") {
    t.Base<Behaviour>().Component();
    t.Field("level", &Probe::level);
    t.Field("limit", &Probe::limit);
    t.Field("label", &Probe::label);
    t.Field("callback", &Probe::callback);
    // The cast picks one C++ overload, since a bare &Probe::Add would be ambiguous. Registering
    // the same name twice makes one script method that chooses by argument type.
    t.Method("Add", static_cast<int (Probe::*)(int)>(&Probe::Add));
    t.Method("Add", static_cast<std::string (Probe::*)(const std::string&)>(&Probe::Add));
    t.Method("Sum", &Probe::Sum);
    t.Method("Describe", &Probe::Describe);
    t.Method("Fail", &Probe::Fail);
    t.Method("Self", &Probe::Self);
    t.Method("Fire", &Probe::Fire);
    t.StaticField("counter", &Probe::counter);
    t.StaticField("title", &Probe::title);
    t.StaticField("armed", &Probe::armed);
    t.StaticProperty("Mode", &Probe::Mode);
}

// Counts its destructions and keeps the result of its constructor, so a test can tell which
// constructor ran and when the script's garbage collector let an object go.
class Made : public Object {
    GH_TYPE_BODY(Made)

public:
    Made() = default;
    explicit Made(int v) : value(v) {}
    // The product tells this constructor apart from the others: New(3, 5) leaves 15, which neither
    // argument alone would give.
    Made(int a, int b) : value(a * b) {}
    ~Made() override { ++destroyed; }
    int value = 0;
    static int destroyed;
};
int Made::destroyed = 0;

GH_TYPE(Made, "Made") {
    // New() with no arguments, New(4) and New(3, 5) are all accepted from scripts; a string fits
    // none of them and raises an error that names Made.New.
    t.Base<Object>().Creatable().Constructor<int>().Constructor<int, int>();
    t.Field("value", &Made::value);
}

class Tools {
    GH_STATIC_TYPE_BODY(Tools)

public:
    static int Twice(int n) { return 2 * n; }
    static std::string Twice(const std::string& s) { return s + s; }
    static StaticInstance Instance() { return {&StaticType()}; }
    static std::string Repeat(const std::string& s, int n) {
        // Gives the calls a failure that comes from the operation itself, after its arguments have
        // been accepted. A count of zero is valid and yields an empty string.
        if (n < 0) throw std::runtime_error("a negative count");
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    }
    // Comparing with zero rather than one keeps negative numbers right: -3 % 2 is -1 in C++, which
    // still counts as odd.
    static bool Odd(int64_t n) { return n % 2 != 0; }
    // Returns nothing, so its effect shows only in `armed`; the comparison test reads that flag
    // after each call for this reason.
    static void Arm(bool on) { armed = on; }
    static double Half(float x) { return x / 2; }
    static bool armed;
};
bool Tools::armed = false;

GH_TYPE(Tools, "Tools") {
    t.Static().Creatable();
    t.StaticMethod("Twice", static_cast<int (*)(int)>(&Tools::Twice));
    t.StaticMethod("Twice", static_cast<std::string (*)(const std::string&)>(&Tools::Twice));
    t.StaticProperty("Instance", &Tools::Instance);
    t.StaticField("armed", &Tools::armed);
    // The names given to Params appear in argument errors, as in "argument 1 (text)", so renaming
    // one changes texts the tests compare.
    t.StaticMethod("Repeat", &Tools::Repeat).Params({"text", "count"});
    t.StaticMethod("Odd", &Tools::Odd);
    t.StaticMethod("Arm", &Tools::Arm);
    t.StaticMethod("Half", &Tools::Half);
    // The same operations through the general path, which every call that does not fit a
    // plain signature takes: what the plain calls must match.
    t.StaticFunction<std::string(const std::string&, int)>("RepeatGeneral", &Tools::Repeat)
        .Params({"text", "count"});
    t.StaticFunction<bool(int64_t)>("OddGeneral", &Tools::Odd);
    t.StaticFunction<void(bool)>("ArmGeneral", &Tools::Arm);
    t.StaticFunction<double(float)>("HalfGeneral", &Tools::Half);
}

// Members are built in declaration order, and this order matters: `source` exists before `state`
// takes its address, and `node` before the component is added to it. Destruction runs in reverse,
// so the Lua state goes before its source and the engine goes last.
struct BinderTest : ::testing::Test {
    Engine engine;
    luatest::MemorySource source;
    LuaState state{&source};
    Node* node = Node::Create("holder");
    Probe* probe = node->AddComponent<Probe>();

    BinderTest() {
        state.Bind();
        probe->SetName("probe");
        Set("probe", probe);
    }
    // Leaves the Lua stack as it was, because lua_setglobal pops the value that PushObject left on
    // top.
    void Set(const char* global, Object* object) {
        PushObject(state.L(), object);
        lua_setglobal(state.L(), global);
    }
    // The chunk name is what puts "t.lua:1:" in front of the error texts expected below; a script
    // spanning several lines reports the line within its own text.
    void Run(const std::string& code) { state.DoString(code, "t.lua"); }
    // Returns the message of a LuaError, or a marker text when the script succeeds, so a check for
    // an expected message fails readably. Exceptions of other types pass through to the test.
    std::string Error(const std::string& code) {
        try {
            Run(code);
        } catch (const LuaError& e) {
            return e.Message();
        }
        return "(no error)";
    }
    // Wraps the expression in a global function, replaced at each call, and converts its result to
    // R. The expression is compiled as its own chunk, so it sees globals set by earlier Run calls
    // but not their locals.
    template <class R>
    R Eval(const std::string& expression) {
        Run("function __eval() return " + expression + " end");
        return state.GetFunction("__eval")->Invoke<R>();
    }
};

TEST_F(BinderTest, OperationsPropertiesAndOverloadsReachTheHostObject) {
    Run("probe.level = 4; probe.label = 'q'");
    EXPECT_EQ(probe->level, 4);
    EXPECT_EQ(probe->label, "q");
    EXPECT_EQ(Eval<int>("probe:Add(3)"), 7) << "by type: a number";
    EXPECT_EQ(Eval<std::string>("probe:Add('!')"), "q!") << "by type: a string";
    EXPECT_EQ(Eval<int>("probe:Sum(2, 5)"), 7);
    EXPECT_EQ(Eval<std::string>("probe:Describe()"), "probe:7");
    EXPECT_EQ(Eval<std::string>("probe.name"), "probe") << "members of the bases";
    EXPECT_EQ(Eval<bool>("probe.enabled"), true);
    EXPECT_EQ(Eval<bool>("probe.node == nil"), false);
    EXPECT_EQ(Eval<std::string>("probe.node.name"), "holder");
    // Reading a method through the class and through an instance must give the very same function
    // value, not two equivalent wrappers.
    EXPECT_EQ(Eval<bool>("Probe.Sum == probe.Sum"), true) << "one class table";
    Run("Probe.counter = 5");
    EXPECT_EQ(Probe::counter, 5);
    // Changes the value from C++ with no script write involved, so a getter result kept from an
    // earlier read would show up here.
    Probe::mode = "busy";
    EXPECT_EQ(Eval<std::string>("Probe.Mode"), "busy") << "computed on each read";
    EXPECT_EQ(Eval<std::string>("probe.Mode"), "busy");
    EXPECT_EQ(Eval<bool>("engine.Node ~= nil and engine.Behaviour ~= nil"), true)
        << "engine types live in their namespace";
}

TEST_F(BinderTest, BadUsesGiveErrorsThatNameTheMember) {
    struct Case {
        const char* code;
        const char* expected;
    };
    const Case cases[] = {
        {"probe.limit = 1", "t.lua:1: Probe.limit is read-only"},
        {"Probe.Mode = 'x'", "t.lua:1: Probe.Mode is read-only"},
        {"probe.nothing = 1", "t.lua:1: Probe has no field or property 'nothing'"},
        {"probe.Add(3)", "Probe.Add: needs an instance (call it with ':'), got number"},
        {"probe:Add(true)",
         "Probe.Add: no overload takes (boolean); it takes (integer) or (string)"},
        {"probe:Sum(1)", "Probe.Sum: no overload takes (number); it takes (integer, integer)"},
        {"probe:Fail()", "t.lua:1: Probe.Fail: probe failed on purpose"},
        {"Probe.level = 3", "Probe.level belongs to an instance, not the class"},
        {"Made.New('x')", "Made.New: no constructor takes (string)"},
    };
    for (const Case& c : cases) {
        std::string message = Error(c.code);
        // Searches for the expected text anywhere in the message, so entries without the
        // "t.lua:1:" prefix still match when the position comes first.
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.code << " gave: " << message;
    }
    EXPECT_EQ(probe->level, 1) << "a failed write changes nothing";
    // pcall returns false and then the message; select(2, ...) drops the status so that only the
    // message is compared.
    EXPECT_EQ(Eval<std::string>("select(2, pcall(function() probe:Fail() end))"),
              "t.lua:1: Probe.Fail: probe failed on purpose")
        << "a host exception is an ordinary script error";
}

TEST_F(BinderTest, DestroyedObjectsReadAsAbsent) {
    // rawequal skips the __eq metamethod, so it proves that both expressions yield the same
    // userdata and not merely two that compare equal.
    Run("same = (probe == probe:Self()) and rawequal(probe, probe:Self())");
    EXPECT_TRUE(Eval<bool>("same")) << "one userdata per live object";
    Node* other = Node::Create("other");
    // The global refers to the component and not to its node, so destroying the node below also
    // shows that its components go with it.
    Set("other", other->AddComponent<Probe>());
    EXPECT_FALSE(Eval<bool>("probe == other"));
    EXPECT_FALSE(Eval<bool>("probe == nil"));

    // Destroy takes effect at the end of the frame; until then scripts still use the object.
    Object::Destroy(probe);
    // The pending object still takes calls: level goes from 1 to 2, and IsNull stays false until
    // the frame ends.
    EXPECT_EQ(Eval<int>("probe:Add(1)"), 2);
    EXPECT_FALSE(Eval<bool>("IsNull(probe)"));
    Object::DestroyImmediate(other);
    EXPECT_TRUE(Eval<bool>("IsNull(other)")) << "an immediate destruction is seen at once";
    EXPECT_NE(Error("other:Add(1)").find("Probe.Add: the Probe was destroyed"), std::string::npos);
    // Finishes the frame and carries out the pending destruction. From here on the test reaches
    // the object only through Lua, since the C++ pointer no longer refers to a live one.
    engine.Step(0.02f);
    // `probe == nil` is the boolean false, because Lua does not call __eq for operands of
    // different types. IsNull must therefore tell false apart from nil and from a destroyed
    // object.
    EXPECT_TRUE(Eval<bool>("IsNull(probe) and IsNull(nil) and not IsNull(probe == nil)"));
    EXPECT_NE(Error("probe:Add(1)").find("Probe.Add: the Probe was destroyed"), std::string::npos);
    EXPECT_NE(Error("return probe.level").find("the Probe was destroyed"), std::string::npos);
    EXPECT_TRUE(Eval<bool>("tostring(probe) == 'Probe (destroyed)'"));
    EXPECT_TRUE(Eval<bool>("probe == other")) << "two absent objects are equal";
}

TEST_F(BinderTest, ScriptsAskTypesAndMembersByName) {
    EXPECT_TRUE(Eval<bool>("typeof(probe) == Probe and typeof('Probe') == Probe"));
    EXPECT_TRUE(Eval<bool>("typeof(Vector3.zero) == Vector3 and typeof('Color') == Color"));
    // The class table itself is accepted as well as an instance or a name, while a plain table and
    // an unknown name give nil rather than an error.
    EXPECT_TRUE(Eval<bool>("typeof(Probe) == Probe and typeof({}) == nil and typeof('x') == nil"));
    EXPECT_EQ(Eval<std::string>("engine.Reflection.Describe(Probe, 'level')"),
              "property integer rw");
    // The 2 matches the two overloads registered under this name.
    EXPECT_EQ(Eval<std::string>("engine.Reflection.Describe(Probe, 'Add')"), "method 2");
    EXPECT_TRUE(Eval<bool>("engine.Reflection.Describe(Probe, 'nothing') == nil"));
    EXPECT_EQ(Eval<std::string>("table.concat(engine.Reflection.Members(Probe), ',', 1, 3)"),
              "level,limit,label") << "the type's own members first, in declaration order";
}

TEST_F(BinderTest, ScriptCreatedObjectsAreOwnedByTheScript) {
    // The counter is static and may hold destructions from earlier tests, so the exact counts
    // below need it to start from zero.
    Made::destroyed = 0;
    EXPECT_EQ(Eval<int>("Made.New().value"), 0);
    EXPECT_EQ(Eval<int>("Made.New(4).value"), 4);
    EXPECT_EQ(Eval<int>("Made.New(3, 5).value"), 15) << "constructors picked by count";
    Run("kept = Made.New(8)");
    // The three temporaries made above are unreachable by now, while `kept` is still held by a
    // global. That is why the count must be exactly 3, and why it rises to 4 once the global is
    // cleared.
    Run("collectgarbage('collect'); collectgarbage('collect')");
    EXPECT_EQ(Made::destroyed, 3) << "collected once unreferenced";
    EXPECT_EQ(Eval<int>("kept.value"), 8);
    Run("kept = nil; collectgarbage('collect'); collectgarbage('collect')");
    EXPECT_EQ(Made::destroyed, 4);
}

// Static reads are served from what the last read found while nothing changed: a value
// changed by the host or a script, and reads of other members in between, must show at once.
TEST_F(BinderTest, StaticReadsAlwaysShowTheCurrentValue) {
    // Defined once and called again after each change, so the same access sites run before and
    // after. Fresh code from Eval alone would not show a stale value held at a site.
    Run("function read() return Probe.title .. '/' .. Probe.counter .. '/' .. "
        "tostring(Probe.armed) end");
    Probe::counter = 3;
    EXPECT_EQ(Eval<std::string>("read()"), "first/3/false");
    EXPECT_EQ(Eval<std::string>("Probe.title"), "first");
    Probe::title = "second";
    Probe::armed = true;
    EXPECT_EQ(Eval<std::string>("Probe.title"), "second");
    EXPECT_EQ(Eval<std::string>("read()"), "second/3/true");
    Run("Probe.title = 'by script'");
    EXPECT_EQ(Probe::title, "by script");
    EXPECT_EQ(Eval<std::string>("Probe.title .. Probe.title"), "by scriptby script");
    // The explicit length is needed because building from the literal alone would stop at the zero
    // byte. Four letters, the zero and four more make 9, which the script must see in full.
    Probe::title = std::string("with\0zero", 9);
    EXPECT_EQ(Eval<int>("#Probe.title"), 9);
    // Reading an instance field through the class gives nil, just as an unknown name does,
    // although writing one that way raises an error.
    EXPECT_TRUE(Eval<bool>("Probe.nothing == nil and Probe.level == nil"));
    // Compared with the variable and not a literal, since another test may have left "busy" in it.
    EXPECT_EQ(Eval<std::string>("Probe.Mode"), Probe::mode) << "a computed one, read in between";
    Probe::title = "first";
    Probe::armed = false;
}

// Loops long enough for the runtime to compile them: the compiled accessors must give what
// the first, interpreted rounds give, and fall back to the checked ones when a value or the
// object changes under them.
TEST_F(BinderTest, CompiledLoopsReadAndWriteMembersAsTheFirstRoundsDo) {
    Set("node", node);
    // Odd rounds write a Vector3 and even rounds a Vector2, so the type of the assigned value
    // changes on every pass. A Vector2 write must clear z: round 1 adds 1 + 2 + 3 and round 2 adds
    // 2 + 1 + 0. The 200 odd numbers up to 400 add up to 40000 and the even ones to 40200, which
    // gives the expected total.
    EXPECT_EQ(Eval<double>(R"((function()
        local n, sum = node, 0
        for i = 1, 400 do
            if i % 2 == 1 then n.localPosition = Vector3.New(i, 2 * i, 3)
            else n.localPosition = Vector2.New(i, 1) end
            local p = n.localPosition
            if getmetatable(p) ~= Vector3 then error('not a Vector3') end
            sum = sum + p.x + p.y + p.z
        end
        return sum
    end)())"),
              // odd i: i + 2i + 3; even i: i + 1 + 0
              3.0 * 40000 + 600 + 40200 + 200);
    // The last round is i = 400, an even one, so the C++ side holds the Vector2 write with z at 0.
    EXPECT_EQ(node->localPosition, (Vector3{400, 1, 0}));

    // Each round writes and then reads both statics at once, with the text cycling through t1, t2
    // and t0. The function returns the first round whose read differs, so 0 means that none did.
    Run(R"(function titles()
        for i = 1, 400 do
            Probe.title = 't' .. i % 3
            Probe.counter = i
            if Probe.title ~= 't' .. i % 3 or Probe.counter ~= i then return i end
        end
        return 0
    end)");
    EXPECT_EQ(Eval<int>("titles()"), 0) << "a static read is the current value in every round";
    Probe::title = "first";
    Probe::counter = 0;

    // Destroyed halfway: the compiled read raises what the checked one raises, at the line.
    Run(R"(function positions()
        local n = node
        for i = 1, 400 do
            if i == 300 then engine.Object.DestroyImmediate(n) end
            local p = n.localPosition
        end
    end)");
    EXPECT_EQ(Error("positions()"), "t.lua:5: engine.Node.localPosition: the engine.Node was destroyed");
}

// The runtime may compile an accessor on its own, on whichever path it takes when it turns
// hot: a first read, a changed text, a member read through native code. A loop that then reads
// a member must still compile into one loop of its own, or every round leaves compiled code.
// Made hot at their second call here, so that each of those paths is the one compiled.
TEST_F(BinderTest, LoopsCompileWhateverPathTheirAccessorsFirstTook) {
    Set("node", node);
    // Listens to LuaJIT's trace events: `start` records the function a trace began in, and `stop`
    // marks that function if the trace closed as a loop. `compiled` therefore tells whether a loop
    // trace began in the given function itself, not in an accessor it calls. The threshold is
    // lowered last, once the helpers are defined.
    Run(R"(
        local jit, util = require('jit'), require('jit.util')
        local started, looped = {}, {}
        jit.attach(function(what, tr, func)
            if what == 'start' then started[tr] = func
            elseif what == 'stop' and util.traceinfo(tr).linktype == 'loop' then
                looped[started[tr]] = true
            end
        end, 'trace')
        function compiled(f) return looped[f] == true end
        function reads(n) local s = 0 for i = 1, n do s = s + #Probe.title end return s end
        function positions(n, v) local o = node for i = 1, n do v = o.localPosition end return v end
        function moves(n, v) local o = node for i = 1, n do o.localPosition = v end end
        jit.opt.start('hotloop=1')
    )");
    // The order is the point here: the single reads and writes come first so that the accessors
    // can be compiled on their own, and only then do the three loops run and need traces that
    // cover them.
    Run(R"(
        local warm = Probe.title
        Probe.title = 'changed'
        warm = Probe.title .. node.name .. node.name
        node.name = 'a'
        node.name = 'b'
        reads(100)
        positions(100)
        moves(100, Vector3.New(1, 2, 3))
    )");
    for (const char* loop : {"reads", "positions", "moves"})
        EXPECT_TRUE(Eval<bool>(std::string("compiled(") + loop + ")")) << loop;
    // Puts the shared title back, since another test expects to find "first" without setting it.
    Probe::title = "first";
}

// The dispatchers are reachable from scripts; handed something that is not their instance,
// they raise instead of reading it as one.
TEST_F(BinderTest, MemberDispatchRefusesForeignValues) {
    Set("node", node);
    // The metamethods are fetched and called directly, which bypasses Lua's own choice of
    // metatable. io.stdout is a userdata the binder did not make, and `probe` is a bound object of
    // a different type; both must be refused.
    const char* cases[] = {
        "getmetatable(node).__index(io.stdout, 'localPosition')",
        "getmetatable(node).__newindex(io.stdout, 'localPosition', Vector3.New(1, 2, 3))",
        "getmetatable(node).__index(probe, 'localPosition')",
    };
    for (const char* code : cases)
        EXPECT_NE(Error(code).find("engine.Node.localPosition: "), std::string::npos) << code;
    // The refused __newindex call must not have written anything to the real node either.
    EXPECT_EQ(node->localPosition, (Vector3{0, 0, 0}));
}

// Static operations of plain signatures are called straight from the script's arguments; each
// call gives what the general path gives, result or error, word for word.
TEST_F(BinderTest, PlainStaticCallsMatchTheGeneralPath) {
    struct Case {
        const char* member;
        const char* args;
    };
    // The doubled backslash leaves the escape for Lua to read, so that text holds a zero byte in
    // the middle. 2^40 + 1 does not fit in 32 bits, which checks that Odd receives the whole
    // 64-bit integer.
    const Case cases[] = {
        {"Repeat", "'ab', 3"}, {"Repeat", "'', 2"}, {"Repeat", "'a\\0b', 2"}, {"Odd", "7"},
        {"Odd", "-4"}, {"Odd", "2^40 + 1"}, {"Arm", "true"}, {"Half", "3"},
        // arguments a plain call refuses, for the general path to take or explain
        {"Repeat", "5, 1"}, {"Repeat", "'a', '2'"}, {"Repeat", "'a', 1.5"},
        {"Repeat", "'a', 1e20"}, {"Repeat", "'a'"}, {"Repeat", "'a', 1, 2"}, {"Repeat", ""},
        {"Repeat", "nil, 1"}, {"Odd", "'1'"}, {"Arm", "1"}, {"Arm", "nil"}, {"Half", "true"},
        {"Half", "{}"},
        // the operation itself failing
        {"Repeat", "'a', -1"},
    };
    // Folds success, result type, result text and the armed flag into one string, so a single
    // comparison covers the return value, the error message and the side effect of Arm.
    Run("function outcome(f, ...) local ok, r = pcall(f, ...) "
        "return tostring(ok) .. ':' .. type(r) .. ':' .. tostring(r) .. ':' .. "
        "tostring(Tools.armed) end");
    for (const Case& c : cases) {
        // Clears the flag before each call so that both paths start alike. Error texts carry the
        // member's name, so the general name is replaced with the plain one: "RepeatGeneral"
        // becomes "Repeat". The outer parentheses keep only the first of gsub's two results.
        auto outcome = [&](const std::string& member) {
            Tools::armed = false;
            std::string call = "outcome(Tools." + member + (*c.args ? ", " : "") + c.args + ")";
            return Eval<std::string>("(" + call + ":gsub('" + member + "', '" + c.member + "'))");
        };
        EXPECT_EQ(outcome(c.member), outcome(std::string(c.member) + "General"))
            << c.member << "(" << c.args << ")";
    }
    EXPECT_EQ(Eval<std::string>("Tools.Repeat('ab', 2) .. Tools:Repeat('c', 2) .. "
                                "Tools.Instance:Repeat('d', 1)"),
              "ababccd");
    // Fixes the exact wording, because the comparison above would also pass if both paths gave the
    // same wrong text.
    EXPECT_EQ(Error("Tools.Repeat('a', -1)"), "t.lua:1: Tools.Repeat: a negative count");
    EXPECT_EQ(Error("Tools.Repeat(5, 1)"),
              "t.lua:1: Tools.Repeat: argument 1 (text): expected a string, got integer");
    Tools::armed = false;
}

TEST_F(BinderTest, StaticClassesAndTheirStandIns) {
    EXPECT_EQ(Eval<int>("Tools.Twice(4)"), 8);
    EXPECT_EQ(Eval<std::string>("Tools.Twice('ab')"), "abab");
    EXPECT_EQ(Eval<int>("Tools:Twice(5)"), 10) << "a colon call on the class works too";
    // New works on this static class because its registration also says Creatable; what it returns
    // accepts the same static operations.
    EXPECT_EQ(Eval<int>("Tools.New():Twice(6)"), 12);
    EXPECT_EQ(Eval<int>("Tools.Instance:Twice(7)"), 14);
    Run("function Tools.Extra() return 'mine' end");
    EXPECT_EQ(Eval<std::string>("Tools.Extra()"), "mine") << "scripts may extend class tables";
}

TEST_F(BinderTest, ScriptFunctionsBecomeHostCallbacksOfTheirState) {
    Run("probe.callback = function(n) return n * 10 end");
    ASSERT_TRUE(probe->callback);
    EXPECT_EQ(probe->Fire(4).AsInteger(), 40);
    EXPECT_TRUE(Eval<bool>("probe.callback(1) == 10")) << "handed back as the same function";
    Run("probe.callback = function() error('in callback') end");
    // The script error must come back through Call and Fire to the C++ caller as a LuaError.
    EXPECT_THROW(probe->Fire(1), LuaError);
    Run("probe.callback = nil");
    EXPECT_FALSE(probe->callback);

    Run("probe.callback = function() return 1 end");
    // A second reference to the function, used after the other Lua state has come and gone.
    ScriptFunctionRef held = probe->callback;
    {
        // Declared before the second state so that it is destroyed after it; the state holds its
        // address.
        luatest::MemorySource otherSource;
        LuaState other(&otherSource);
        other.Bind();
        PushObject(other.L(), probe);
        lua_setglobal(other.L(), "probe");
        // The function belongs to the first state, so the second one is given a userdata in its
        // place rather than a function of its own.
        other.DoString("assert(type(probe.callback) == 'userdata')", "o.lua");
    }
    EXPECT_TRUE(held->IsValid()) << "another state's end does not touch this one's references";
}

TEST_F(BinderTest, ValuesCrossBothWays) {
    Run("function echo(v) return v end");
    auto echo = state.GetFunction("echo");
    // A list inside a list, with integer, string and fractional elements, goes into Lua and back.
    // Order and nesting must survive, and indexes on the C++ side start at zero.
    Value list = Value(ValueList{Value(1), Value("two"), Value(ValueList{Value(3.5)})});
    Value back = echo->Call(std::span<const Value>(&list, 1));
    ASSERT_TRUE(back.IsList());
    EXPECT_EQ(back.AsList()[1].AsString(), "two");
    EXPECT_DOUBLE_EQ(back.AsList()[2].AsList()[0].AsNumber(), 3.5);
    // A C++ value that Lua cannot look into passes through the script unchanged. any_cast throws
    // unless the stored type matches exactly, so the check covers the type as well as the content.
    Value opaque = Value::Opaque(std::string("secret"));
    Value again = echo->Call(std::span<const Value>(&opaque, 1));
    EXPECT_EQ(std::any_cast<std::string>(again.AsOpaque()), "secret");
    // A type's address takes the same round trip and must come back as a const TypeInfo pointer to
    // the same object.
    Value cls = Value::Opaque(&Probe::StaticType());
    Value clsBack = echo->Call(std::span<const Value>(&cls, 1));
    EXPECT_EQ(std::any_cast<const TypeInfo*>(clsBack.AsOpaque()), &Probe::StaticType());
    Run("t = {}; t[1] = t");
    EXPECT_NO_THROW(state.GetFunction("echo")->Invoke<Value>(Value())) << "cycles are cut";
}

}  // namespace
}  // namespace engine::lua
