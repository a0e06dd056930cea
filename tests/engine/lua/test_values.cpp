#include <gtest/gtest.h>

#include <cmath>

#include "LuaTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaState.h"

namespace engine::lua {
namespace {

// A component with a member of every value type, and operations that take and give them.
class Carrier : public Behaviour {
    GH_TYPE_BODY(Carrier)

public:
    Vector2 size;
    Vector3 position;
    Vector4 tangent;
    Quaternion rotation;
    Color tint;
    Rect area;
    Bounds box;
    RectOffset padding;
    Color GetTint() const { return tint; }
    void SetTint(Color c) { tint = c; }
    Vector3 Moved(Vector3 p, float dx) const { return {p.x + dx, p.y, p.z}; }
    Rect Grow(const Rect& r, const RectOffset& o) const {
        return {r.x - o.left, r.y - o.top, r.width + o.left + o.right, r.height + o.top + o.bottom};
    }
    void Place(float x, float y, float z) { position = {x, y, z}; }
};

GH_TYPE(Carrier, "Carrier") {
    t.Base<Behaviour>().Component();
    t.Field("size", &Carrier::size);
    t.Field("position", &Carrier::position);
    t.Field("tangent", &Carrier::tangent);
    t.Field("rotation", &Carrier::rotation);
    t.Property("tint", &Carrier::GetTint, &Carrier::SetTint);
    t.Field("area", &Carrier::area);
    t.Field("box", &Carrier::box);
    t.Field("padding", &Carrier::padding);
    t.Method("Moved", &Carrier::Moved);
    t.Method("Grow", &Carrier::Grow);
    t.Method("Place", &Carrier::Place);
}

struct ValuesTest : ::testing::Test {
    Engine engine;
    luatest::MemorySource source;
    LuaState state{&source};
    Node* node = Node::Create("holder");
    Carrier* carrier = node->AddComponent<Carrier>();

    ValuesTest() {
        state.Bind();
        PushObject(state.L(), carrier);
        lua_setglobal(state.L(), "carrier");
        Run(R"(
            function near(a, b, eps) return math.abs(a - b) < (eps or 1e-4) end
            function check(cond, what) if not cond then error(what, 2) end end
        )");
    }
    void Run(const std::string& code) { state.DoString(code, "t.lua"); }
    std::string Error(const std::string& code) {
        try {
            Run(code);
        } catch (const LuaError& e) {
            return e.Message();
        }
        return "(no error)";
    }
};

TEST_F(ValuesTest, ArithmeticAndOperationsGiveKnownResults) {
    // Each line is one case; check names the failing one in the script's error.
    Run(R"(
        local a, b = Vector3.New(1, 2, 3), Vector3(4, 5, 6)
        check((a + b) == Vector3.New(5, 7, 9), 'add')
        check((b - a) == Vector3.New(3, 3, 3), 'sub')
        check((a * 2) == Vector3.New(2, 4, 6) and (2 * a) == a * 2, 'scale both sides')
        check((b / 2) == Vector3.New(2, 2.5, 3), 'div')
        check(-a == Vector3.New(-1, -2, -3), 'unm')
        check(Vector3.Dot(a, b) == 32, 'dot')
        check(Vector3.Cross(Vector3.right, Vector3.up) == Vector3.forward, 'cross')
        check(near(Vector3.New(3, 4, 0).magnitude, 5), 'magnitude')
        check(Vector3.New(0, 3, 4):Normalize() == Vector3.New(0, 0.6, 0.8), 'normalize')
        check(Vector3.zero:Normalize() == Vector3.zero, 'normalize zero')
        check(near(Vector3.Distance(a, b), math.sqrt(27)), 'distance')
        check(Vector3.Lerp(a, b, 0.5) == Vector3.New(2.5, 3.5, 4.5), 'lerp')
        check(Vector3.Lerp(a, b, 2) == b, 'lerp clamps')
        check(near(Vector3.Angle(Vector3.right, Vector3.up), 90), 'angle')
        check(Vector3.Slerp(Vector3.right, Vector3.forward, 0.5) ==
              Vector3.New(math.sqrt(0.5), 0, math.sqrt(0.5)), 'slerp turns')
        check(near(Vector3.Slerp(Vector3.right * 2, Vector3.up * 4, 0.5).magnitude, 3), 'slerp length')
        check(a:ToString() == '(1, 2, 3)' and tostring(Vector3.New(0.5, 0, -1)) == '(0.5, 0, -1)',
              'text')
        check(Vector3.one ~= Vector3.zero and Vector3.up.y == 1, 'constants')
        local z = Vector3.zero; z.x = 9
        check(Vector3.zero.x == 0, 'a constant is fresh at every read')

        local q = Quaternion.Euler(0, 90, 0)
        check(q * Vector3.forward == Vector3.right, 'rotate a vector')
        check(near(q.eulerAngles.y, 90) and near(q.eulerAngles.x, 0), 'euler round trip')
        local e = Quaternion.Euler(30, 45, 60).eulerAngles
        check(near(e.x, 30) and near(e.y, 45) and near(e.z, 60), 'euler of three turns')
        check(near(Quaternion.Euler(-10, 0, 0).eulerAngles.x, 350), 'angles in [0, 360)')
        check(near(Quaternion.Angle(Quaternion.identity, q), 90), 'angle between rotations')
        check(Quaternion.Slerp(Quaternion.identity, q, 0.5) == Quaternion.Euler(0, 45, 0), 'slerp')
        check(Quaternion.LookRotation(Vector3.right) == q, 'look rotation')
        check(Quaternion.LookRotation(Vector3.up) * Vector3.forward == Vector3.up,
              'look along up')
        check(q * Quaternion.Inverse(q) == Quaternion.identity, 'inverse')
        check(Quaternion.AngleAxis(90, Vector3.up) == q, 'angle and axis')
        check(Quaternion.FromToRotation(Vector3.up, Vector3.right) * Vector3.up == Vector3.right,
              'from-to')

        check(Color.white == Color.New(1, 1, 1) and Color.clear.a == 0, 'colour constants')
        check(Color.Lerp(Color.black, Color.white, 0.25) == Color.New(0.25, 0.25, 0.25, 1),
              'colour lerp')
        check(Color.red * 0.5 == Color.New(0.5, 0, 0, 0.5), 'colour scale')
        check(tostring(Color.red) == 'RGBA(1.000, 0.000, 0.000, 1.000)', 'colour text')
        check(Vector2.New(3, 4).magnitude == 5 and Vector2.one + Vector2.up == Vector2(1, 2),
              'vector2')
        check(Vector4.New(1, 2, 3, 4):Dot(Vector4.one) == 10, 'vector4')

        local r = Rect.New(10, 20, 30, 40)
        check(r.xMax == 40 and r.yMax == 60 and r.center == Vector2.New(25, 40), 'rect')
        check(r:Contains(Vector2.New(10, 20)) and not r:Contains(Vector2.New(40, 20)), 'contains')
        local o = RectOffset.New(1, 2, 3, 4)
        check(o.horizontal == 3 and o:Add(r) == Rect.New(9, 17, 33, 47), 'offset')
        local box = Bounds.New(Vector3.zero, Vector3.New(2, 4, 6))
        check(box.max == Vector3.New(1, 2, 3) and box:Contains(Vector3.New(1, 0, 0)), 'bounds')
        box:Encapsulate(Vector3.New(3, 0, 0))
        check(box.min == Vector3.New(-1, -2, -3) and box.max.x == 3, 'encapsulate')
    )");
}

TEST_F(ValuesTest, ValuesCrossIntoAndOutOfTheHostAsValueTypes) {
    Run(R"(
        carrier.position = Vector3.New(1, 2, 3)
        p = carrier.position
        carrier.size = Vector2.New(5, 6)
        carrier.tangent = Vector4.New(1, 2, 3, 4)
        carrier.rotation = Quaternion.Euler(0, 90, 0)
        carrier.tint = Color.New(0.5, 0.25, 1, 0.75)
        carrier.area = Rect.New(1, 2, 3, 4)
        carrier.box = Bounds.New(Vector3.one, Vector3.New(2, 2, 2))
        carrier.padding = RectOffset.New(1, 2, 3, 4)
    )");
    EXPECT_EQ(carrier->position, (Vector3{1, 2, 3}));
    EXPECT_EQ(carrier->size, (Vector2{5, 6}));
    EXPECT_EQ(carrier->tangent, (Vector4{1, 2, 3, 4}));
    EXPECT_NEAR(carrier->rotation.y, std::sqrt(0.5), 1e-6);
    EXPECT_EQ(carrier->tint, (Color{0.5f, 0.25f, 1, 0.75f}));
    EXPECT_EQ(carrier->area, (Rect{1, 2, 3, 4}));
    EXPECT_EQ(carrier->box, (Bounds{{1, 1, 1}, {1, 1, 1}}));
    EXPECT_EQ(carrier->padding, (RectOffset{1, 2, 3, 4}));
    // Read back, each arrives as its value type with its fields and operations.
    Run(R"(
        check(p.x == 1 and p.y == 2 and p.z == 3 and getmetatable(p) == Vector3, 'position')
        check(p.magnitude > 3.7 and p:ToString() == '(1, 2, 3)', 'operations on a host value')
        check(carrier.size.y == 6 and carrier.tangent.w == 4, 'vectors')
        check(carrier.rotation == Quaternion.Euler(0, 90, 0), 'rotation')
        check(carrier.tint.a == 0.75 and getmetatable(carrier.tint) == Color, 'colour')
        check(carrier.area.height == 4 and carrier.area.xMax == 4, 'rect')
        check(carrier.box.center == Vector3.one and carrier.box.size == Vector3.New(2, 2, 2), 'box')
        check(carrier.padding.bottom == 4 and carrier.padding.vertical == 7, 'padding')
        local q = carrier:Moved(Vector3.New(1, 1, 1), 2)
        check(q == Vector3.New(3, 1, 1), 'argument and result')
        check(carrier:Grow(Rect.New(0, 0, 10, 10), RectOffset.New(1, 1, 2, 2)) ==
              Rect.New(-1, -2, 12, 14), 'two value arguments')
        check(carrier:Moved(Vector2.New(1, 1), 0) == Vector3.New(1, 1, 0),
              'a Vector2 stands for a Vector3 with z 0')
        check(carrier:Moved({4, 5, 6}, 0) == Vector3.New(4, 5, 6), 'a list of its numbers')
        local copy = carrier.position
        copy.x = 100
        check(carrier.position.x == 1, 'a read value is a copy')
    )");
    // Host code calling scripts hands them value types too.
    Run("function tell(v, c) return v.z + c.g end");
    EXPECT_FLOAT_EQ((state.GetFunction("tell")->Invoke<double>(Vector3{1, 2, 3}, Color{0, 0.5f, 0, 1})),
                    3.5f);
    // A value type handed to host code that keeps values as they come stays one.
    Run("function echo(v) return v end");
    Value back = state.GetFunction("echo")->Invoke<Value>(ValueTraits<Bounds>::To({{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(ValueTraits<Bounds>::From(back), (Bounds{{1, 2, 3}, {4, 5, 6}}));
}

TEST_F(ValuesTest, WrongShapesAreErrorsThatNameTheParameter) {
    struct Case {
        const char* code;
        const char* expected;
    };
    const Case cases[] = {
        {"carrier.position = {1}",
         "Carrier.position: expected a Vector3 (x, y, z), got a list of 1 values"},
        {"carrier.position = {x = 1, y = 2, z = 3}",
         "Carrier.position: expected a Vector3 (x, y, z), got a table without its fields"},
        {"carrier.position = Color.red", "Carrier.position: expected a Vector3 (x, y, z), got a Color"},
        {"carrier.tint = Vector3.one", "Carrier.tint: expected a Color (r, g, b, a), got a Vector3"},
        {"carrier.padding = RectOffset.New(1, 2, 3, 4) ; carrier.padding = {1.5, 0, 0, 0}",
         "Carrier.padding: expected whole numbers for a RectOffset"},
        {"local v = Vector3.New(1, 2, 3); v.y = 'two'; carrier.position = v",
         "Carrier.position: expected a Vector3 (x, y, z), got a table without its fields"},
        {"local b = Bounds.New(); b.extents = nil; carrier.box = b",
         "Carrier.box: expected a Bounds (center, extents)"},
        {"carrier:Moved('here', 1)",
         "Carrier.Moved: argument 1: expected a Vector3 (x, y, z), got a string"},
        {"carrier:Grow(Rect.New(), {1, 2})",
         "Carrier.Grow: argument 2: expected a RectOffset (left, right, top, bottom), got a list "
         "of 2 values"},
        {"Vector3.New('a')", "Vector3.New: expected a number, got string"},
        {"RectOffset.New(1.5)", "RectOffset.New: expected a whole number, got 1.5"},
    };
    for (const Case& c : cases) {
        std::string message = Error(c.code);
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.code << " gave: " << message;
    }
    EXPECT_EQ(carrier->position, (Vector3{})) << "a refused value changes nothing";
}

TEST_F(ValuesTest, TemplatesStillGiveValuesAsListsOfNumbers) {
    const TypeInfo& type = carrier->GetType();
    type.SetProperty(carrier, "tint", Value(ValueList{0.5, 0.5, 0.5}));
    EXPECT_EQ(carrier->tint, (Color{0.5f, 0.5f, 0.5f, 1})) << "a colour without alpha is opaque";
    type.SetProperty(carrier, "size", Value(ValueList{3, 4}));
    EXPECT_EQ(carrier->size, (Vector2{3, 4}));
    EXPECT_THROW(type.SetProperty(carrier, "area", Value(ValueList{1, 2})), std::invalid_argument);
}

}  // namespace
}  // namespace engine::lua
