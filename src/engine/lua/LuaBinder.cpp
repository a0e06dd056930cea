#include "engine/lua/LuaBinder.h"

#include <lua.hpp>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "engine/core/ScriptFunction.h"
#include "engine/lua/BaseScripts.h"
#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaState.h"

namespace engine::lua {

namespace {

// Registry keys and the raw keys that mark class tables and stand-ins.
char kCacheKey;
char kClassesKey;
char kOpaqueMetaKey;
char kTypeMark;
char kStandInMark;
char kStandInMeta;
// The value types' metatables carry their kind under this key; the registry holds each
// metatable under the address of its kind's slot.
char kValueMark;
char kValueMeta[8];

constexpr int kMaxArgs = 8;
constexpr int kMaxListDepth = 16;

// What a script holds for a host object. Objects from the host are held weakly; those a
// script made with New are owned until the userdata is collected.
struct ObjectBox {
    std::weak_ptr<Object> weak;
    std::shared_ptr<Object> strong;
    Object* raw = nullptr;

    // The object, or null once it is gone or marked destroyed. Main thread only, so nothing
    // can free it between the check and the use.
    Object* Live() const {
        if (!strong && weak.expired()) return nullptr;
        return raw->IsRemoved() ? nullptr : raw;
    }
};

struct OpaqueBox {
    std::any value;
};

// A script table with named fields, held for the host as it is: a notification body or a
// proxy's data comes back to scripts as the same table, fields and all. Released with the
// last copy; nothing to release once the state is gone.
struct TableRef {
    LuaState* state;
    std::weak_ptr<LuaState::Core> life;
    int ref;
    TableRef(LuaState* s, int r) : state(s), life(s->Life()), ref(r) {}
    ~TableRef() {
        if (!life.expired()) luaL_unref(state->L(), LUA_REGISTRYINDEX, ref);
    }
    TableRef(const TableRef&) = delete;
    TableRef& operator=(const TableRef&) = delete;
};

// Whether a table has keys beyond its array part 1..n.
bool HasNamedFields(lua_State* L, int table, size_t n) {
    size_t keys = 0;
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        lua_pop(L, 1);
        if (++keys > n) {
            lua_pop(L, 1);
            return true;
        }
    }
    return false;
}

// The arguments of one call, built in place: only as many values as the script passed.
class Arguments {
public:
    Arguments(lua_State* L, int first, int top) {
        for (int i = first; i <= top; ++i) new (&Data()[count_++]) Value(ToValue(L, i));
    }
    ~Arguments() {
        for (int i = 0; i < count_; ++i) Data()[i].~Value();
    }
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;
    std::span<const Value> View() const { return {Data(), static_cast<size_t>(count_)}; }

private:
    Value* Data() { return reinterpret_cast<Value*>(storage_); }
    const Value* Data() const { return reinterpret_cast<const Value*>(storage_); }
    alignas(Value) unsigned char storage_[kMaxArgs * sizeof(Value)];
    int count_ = 0;
};

const TypeInfo* BoxType(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
    lua_rawgeti(L, -1, 1);
    const TypeInfo* type =
        lua_islightuserdata(L, -1) ? static_cast<const TypeInfo*>(lua_touserdata(L, -1)) : nullptr;
    lua_pop(L, 2);
    return type;
}

ObjectBox* AsBox(lua_State* L, int index) {
    return BoxType(L, index) ? static_cast<ObjectBox*>(lua_touserdata(L, index)) : nullptr;
}

bool IsOpaque(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return false;
    lua_pushlightuserdata(L, &kOpaqueMetaKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    bool same = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return same;
}

// The type a class table or stand-in table is marked with, or null.
const TypeInfo* MarkedType(lua_State* L, int index, char* mark) {
    if (lua_type(L, index) != LUA_TTABLE) return nullptr;
    lua_pushlightuserdata(L, mark);
    lua_rawget(L, index < 0 ? index - 1 : index);
    auto* type = static_cast<const TypeInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return type;
}

// The value types' metatables hold their field names at 1..n, so that conversions use the
// interned keys instead of interning a name at every read and write.
bool ReadFields(lua_State* L, int table, int meta, int n, float* out) {
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, meta, i);
        lua_rawget(L, table);
    }
    // Numbers as the language converts them: a numeric string counts, anything else fails.
    int isNumber = 1;
    for (int i = 0; i < n && isNumber; ++i)
        out[i] = static_cast<float>(lua_tonumberx(L, i - n, &isNumber));
    lua_pop(L, n);
    return isNumber != 0;
}

// Reads the numbers of a value-type table (one whose metatable is a value type's); false for
// any other table, and for a value-type table whose fields are not numbers, which the
// conversion then reports as the wrong shape.
bool ReadValueStruct(lua_State* L, int index, ValueStruct& out) {
    if (!lua_getmetatable(L, index)) return false;
    int meta = lua_gettop(L);
    lua_pushlightuserdata(L, &kValueMark);
    lua_rawget(L, meta);
    if (lua_type(L, -1) != LUA_TNUMBER) {
        lua_settop(L, meta - 1);
        return false;
    }
    out.kind = static_cast<ValueKind>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    int abs = index < 0 ? meta + index : index;
    bool ok;
    if (out.kind != ValueKind::Bounds) {
        ok = ReadFields(L, abs, meta, ValueStruct::Count(out.kind), out.f);
    } else {
        ok = true;
        for (int h = 0; h < 2 && ok; ++h) {
            lua_rawgeti(L, meta, h + 1);
            lua_rawget(L, abs);
            ok = lua_type(L, -1) == LUA_TTABLE && lua_getmetatable(L, -1) &&
                 ReadFields(L, meta + 1, meta + 2, 3, out.f + 3 * h);
            lua_settop(L, meta);
        }
    }
    lua_settop(L, meta - 1);
    return ok;
}

void PushFields(lua_State* L, ValueKind kind, const float* f) {
    int n = ValueStruct::Count(kind);
    lua_createtable(L, 0, n);
    lua_pushlightuserdata(L, &kValueMeta[static_cast<int>(kind)]);
    lua_rawget(L, LUA_REGISTRYINDEX);
    int meta = lua_gettop(L);
    for (int i = 0; i < n; ++i) {
        lua_rawgeti(L, meta, i + 1);
        lua_pushnumber(L, f[i]);
        lua_rawset(L, meta - 1);
    }
    lua_setmetatable(L, meta - 1);
}


[[noreturn]] void Raise(lua_State* L, const std::string& message) {
    luaL_where(L, 1);
    lua_pushlstring(L, message.data(), message.size());
    lua_concat(L, 2);
    lua_error(L);
    std::abort();  // lua_error does not return
}

// "Type.member: what", saying the operation once even when the host's message already
// starts with its name.
std::string MemberError(const TypeInfo* owner, const std::string& member, const char* what) {
    std::string prefix = owner->FullName() + "." + member;
    std::string_view text = what;
    for (const std::string& named : {prefix + ": ", owner->name + "." + member + ": ", member + ": "})
        if (text.starts_with(named)) {
            text.remove_prefix(named.size());
            break;
        }
    return prefix + ": " + std::string(text);
}

// "argument 2 (position): expected ..." when the declaration names its parameters.
std::string ArgumentText(const OverloadInfo& overload, const ArgumentError& e) {
    if (e.index >= overload.parameterNames.size()) return e.what();
    return "argument " + std::to_string(e.index + 1) + " (" + overload.parameterNames[e.index] +
           "): " + e.reason;
}

std::string ScriptTypeName(lua_State* L, int index) {
    if (const TypeInfo* t = BoxType(L, index)) return t->FullName();
    if (lua_type(L, index) == LUA_TTABLE && lua_getmetatable(L, index)) {
        lua_pushlightuserdata(L, &kValueMark);
        lua_rawget(L, -2);
        bool marked = lua_type(L, -1) == LUA_TNUMBER;
        auto kind = static_cast<ValueKind>(lua_tointeger(L, -1));
        lua_pop(L, 2);
        if (marked) return ValueStruct::KindName(kind);
    }
    return luaL_typename(L, index);
}

std::string Signature(const std::vector<TypeNameFn>& parameters) {
    std::string out = "(";
    for (size_t i = 0; i < parameters.size(); ++i)
        out += (i ? ", " : "") + (parameters[i] ? parameters[i]() : std::string("any"));
    return out + ")";
}

std::string ArgumentTypes(lua_State* L, int first, int top) {
    std::string out = "(";
    for (int i = first; i <= top; ++i) out += (i > first ? ", " : "") + ScriptTypeName(L, i);
    return out + ")";
}

void PushClassTable(lua_State* L, const TypeInfo* type) {
    lua_pushlightuserdata(L, &kClassesKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, const_cast<TypeInfo*>(type));
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

void PushStandIn(lua_State* L, const TypeInfo* type) {
    lua_newtable(L);
    lua_pushlightuserdata(L, &kStandInMark);
    lua_pushlightuserdata(L, const_cast<TypeInfo*>(type));
    lua_rawset(L, -3);
    PushClassTable(L, type);
    if (lua_istable(L, -1)) {
        lua_getmetatable(L, -1);
        lua_pushlightuserdata(L, &kStandInMeta);
        lua_rawget(L, -2);
        lua_setmetatable(L, -4);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

void PushBox(lua_State* L, Object* object, std::shared_ptr<Object> owned) {
    lua_pushlightuserdata(L, &kCacheKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, object);
    lua_rawget(L, -2);
    if (ObjectBox* cached = AsBox(L, -1)) {
        // The address may have been reused by a new object since the box was made.
        if (cached->raw == object && (cached->strong || !cached->weak.expired())) {
            if (owned && !cached->strong) cached->strong = std::move(owned);
            lua_remove(L, -2);
            return;
        }
    }
    lua_pop(L, 1);
    void* memory = lua_newuserdata(L, sizeof(ObjectBox));
    auto* box = new (memory) ObjectBox();
    box->raw = object;
    box->weak = object->weak_from_this();
    box->strong = std::move(owned);
    lua_pushlightuserdata(L, const_cast<TypeInfo*>(&object->GetType()));
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, object);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
    lua_remove(L, -2);
}

// --- metamethods shared by every object type ---------------------------------------------

int ObjectGc(lua_State* L) {
    if (ObjectBox* box = AsBox(L, 1)) box->~ObjectBox();
    return 0;
}

int ObjectEq(lua_State* L) {
    ObjectBox* a = AsBox(L, 1);
    ObjectBox* b = AsBox(L, 2);
    lua_pushboolean(L, (a ? a->Live() : nullptr) == (b ? b->Live() : nullptr));
    return 1;
}

int ObjectToString(lua_State* L) {
    ObjectBox* box = AsBox(L, 1);
    const TypeInfo* type = BoxType(L, 1);
    Object* object = box ? box->Live() : nullptr;
    std::string text = (type ? type->FullName() : std::string("object")) +
                       (object ? ": " + object->GetName() : std::string(" (destroyed)"));
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int OpaqueGc(lua_State* L) {
    static_cast<OpaqueBox*>(lua_touserdata(L, 1))->~OpaqueBox();
    return 0;
}

int OpaqueToString(lua_State* L) {
    auto* box = static_cast<OpaqueBox*>(lua_touserdata(L, 1));
    lua_pushfstring(L, "host value (%s)", box->value.type().name());
    return 1;
}

// --- members ----------------------------------------------------------------------------

// The instance an operation or property is used on; raises when it is missing, gone or of
// another type.
Object* CheckedSelf(lua_State* L, const TypeInfo* owner, const std::string& member) {
    ObjectBox* box = AsBox(L, 1);
    if (!box)
        Raise(L, owner->FullName() + "." + member + ": needs an instance (call it with ':'), got " +
                     ScriptTypeName(L, 1));
    Object* object = box->Live();
    if (!object)
        Raise(L, owner->FullName() + "." + member + ": the " + BoxType(L, 1)->FullName() +
                     " was destroyed");
    if (!object->GetType().IsA(*owner))
        Raise(L, owner->FullName() + "." + member + ": expected an instance of " +
                     owner->FullName() + ", got " + object->GetType().FullName());
    return object;
}

std::shared_ptr<Object> Self(lua_State* L, const TypeInfo* owner, const std::string& member) {
    return CheckedSelf(L, owner, member)->shared_from_this();
}

void ReadPlain(lua_State* L, int index, PlainArg& out) {
    switch (lua_type(L, index)) {
        case LUA_TNIL:
            out.kind = PlainArg::Kind::Nil;
            break;
        case LUA_TBOOLEAN:
            out.kind = PlainArg::Kind::Boolean;
            out.boolean = lua_toboolean(L, index) != 0;
            break;
        case LUA_TNUMBER:
            out.kind = PlainArg::Kind::Number;
            out.number = lua_tonumber(L, index);
            break;
        case LUA_TSTRING:
            out.kind = PlainArg::Kind::Text;
            out.text = lua_tolstring(L, index, &out.size);
            break;
        default:
            out.kind = PlainArg::Kind::Other;
    }
}

// The call of a plain signature straight from the stack. Gives the number of results, or -1
// when an argument did not fit, for the general path to explain.
// Why a plain call failed: an argument of the wrong kind (-1, for the general path to
// explain), or the operation itself, raised as the script's error. Kept out of the hot path.
[[gnu::noinline]] int PlainFailure(lua_State* L, const OverloadInfo& overload, int first, int top,
                                   const TypeInfo* owner, const std::string& member,
                                   const char* what) {
    std::string error;
    {
        Arguments values(L, first, top);
        if (!overload.accepts(values.View())) return -1;
        error = MemberError(owner, member, what);
    }
    Raise(L, error);
}

int CallPlain(lua_State* L, const OverloadInfo& overload, Object* self, int first, int top,
              const TypeInfo* owner, const std::string& member) {
    PlainArg args[kMaxArgs];
    int count = top - first + 1;
    for (int i = 0; i < count; ++i) ReadPlain(L, first + i, args[i]);
    try {
        PlainResult result;
        overload.plainCall(overload, self, args, result);
        switch (result.kind) {
            case PlainResult::Kind::None:
                return 0;
            case PlainResult::Kind::Boolean:
                lua_pushboolean(L, result.boolean);
                return 1;
            case PlainResult::Kind::Number:
                lua_pushnumber(L, result.number);
                return 1;
            case PlainResult::Kind::Other:
                PushValue(L, *result.value);
                return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        return PlainFailure(L, overload, first, top, owner, member, e.what());
    }
}

int CallGeneral(lua_State* L, const MethodInfo* method, const TypeInfo* owner) {
    int top = lua_gettop(L);
    int first = 1;
    std::shared_ptr<Object> self;
    if (!method->isStatic) {
        self = Self(L, owner, method->name);
        first = 2;
    } else if (top >= 1 && (MarkedType(L, 1, &kTypeMark) == owner ||
                            MarkedType(L, 1, &kStandInMark) == owner)) {
        first = 2;  // Class:Operation() or Class.Instance:Operation()
    }
    if (top - first + 1 > kMaxArgs)
        Raise(L, owner->FullName() + "." + method->name + ": too many arguments");
    const auto& overloads = method->overloads;
    Arguments args(L, first, top);
    std::span<const Value> view = args.View();

    std::string error;
    // With one signature the conversions themselves check the arguments; the signature is
    // asked only to tell a wrong argument from a failure of the operation.
    bool single = overloads.size() == 1 && overloads[0].parameterTypes.size() == view.size();
    for (const OverloadInfo& overload : overloads) {
        if (!single && !overload.accepts(view)) continue;
        try {
            Value result = overload.call(self.get(), view);
            if (!overload.returnType) return 0;
            PushValue(L, result);
            return 1;
        } catch (const ArgumentError& e) {
            // Only a single signature can say which argument is wrong; with several, the
            // list of signatures below explains better.
            if (single) error = MemberError(owner, method->name, ArgumentText(overload, e).c_str());
        } catch (const std::exception& e) {
            if (!single || overload.accepts(view))
                error = MemberError(owner, method->name, e.what());
        }
        break;
    }
    if (error.empty()) {
        error = owner->FullName() + "." + method->name + ": no overload takes " +
                ArgumentTypes(L, first, top) + "; it takes";
        for (size_t i = 0; i < method->overloads.size(); ++i)
            error += (i ? " or " : " ") + Signature(method->overloads[i].parameterTypes);
    }
    self.reset();
    Raise(L, error);
}

// Upvalues: the operation and the type whose class table holds it.
int CallMethod(lua_State* L) {
    return CallGeneral(L, static_cast<const MethodInfo*>(lua_touserdata(L, lua_upvalueindex(1))),
                       static_cast<const TypeInfo*>(lua_touserdata(L, lua_upvalueindex(2))));
}

// Operations with one plain signature: straight to it, the general path only to explain a
// call that does not fit. One upvalue, a PlainBinding holding what the call needs, since
// every upvalue read and every indirection costs.
// The overload comes first, where a static operation's own entry finds it.
struct PlainBinding {
    ScriptCall call;
    const MethodInfo* method;
    const TypeInfo* owner;
    int want;  // the number of parameters
};
static_assert(std::is_standard_layout_v<PlainBinding>);

int CallPlainMethod(lua_State* L) {
    const auto* b = static_cast<const PlainBinding*>(lua_touserdata(L, lua_upvalueindex(1)));
    int top = lua_gettop(L);
    if (top == b->want + 1) {
        std::shared_ptr<Object> self = Self(L, b->owner, b->method->name);
        int done = CallPlain(L, *b->call.overload, self.get(), 2, top, b->owner, b->method->name);
        if (done >= 0) return done;
    }
    return CallGeneral(L, b->method, b->owner);
}

// The same for a static operation, which has no instance to hold.
int CallStaticPlainMethod(lua_State* L) {
    const auto* b = static_cast<const PlainBinding*>(lua_touserdata(L, lua_upvalueindex(1)));
    int top = lua_gettop(L);
    int first = 1;
    if (top != b->want) {
        if (top != b->want + 1 || lua_type(L, 1) != LUA_TTABLE ||
            (MarkedType(L, 1, &kTypeMark) != b->owner &&
             MarkedType(L, 1, &kStandInMark) != b->owner))
            return CallGeneral(L, b->method, b->owner);
        first = 2;  // Class:Operation() or Class.Instance:Operation()
    }
    int done = CallPlain(L, *b->call.overload, nullptr, first, top, b->owner, b->method->name);
    if (done >= 0) return done;
    return CallGeneral(L, b->method, b->owner);
}

// A static operation's own entry found its operation failing: raised as the plain call's
// failures are, or explained by the general path when the arguments were to blame.
int StaticEntryFailed(lua_State* L, const char* what) {
    const auto* b = static_cast<const PlainBinding*>(lua_touserdata(L, lua_upvalueindex(1)));
    PlainFailure(L, *b->call.overload, 1, lua_gettop(L), b->owner, b->method->name, what);
    return CallGeneral(L, b->method, b->owner);
}

// What the operations' own entries use of the runtime.
void SetScriptStack() {
    static_assert(ScriptStack::kBoolean == LUA_TBOOLEAN && ScriptStack::kNumber == LUA_TNUMBER &&
                  ScriptStack::kText == LUA_TSTRING &&
                  ScriptStack::kFirstUpvalue == lua_upvalueindex(1));
    ScriptStack& s = scriptStack;
    s.top = lua_gettop;
    s.type = lua_type;
    s.toNumber = lua_tonumber;
    s.toBoolean = lua_toboolean;
    s.toText = lua_tolstring;
    s.toUserdata = lua_touserdata;
    s.pushNumber = lua_pushnumber;
    s.pushBoolean = lua_pushboolean;
    s.pushText = lua_pushlstring;
    s.pushValue = PushValue;
    s.general = CallStaticPlainMethod;
    s.failed = StaticEntryFailed;
}

int Construct(lua_State* L) {
    auto* type = static_cast<const TypeInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    int top = lua_gettop(L);
    int first = top >= 1 && MarkedType(L, 1, &kTypeMark) == type ? 2 : 1;
    if (type->staticNew) {
        PushStandIn(L, type);
        return 1;
    }
    if (top - first + 1 > kMaxArgs) Raise(L, type->FullName() + ".New: too many arguments");
    Arguments args(L, first, top);
    std::span<const Value> view = args.View();
    std::string error;
    for (const ConstructorInfo& ctor : type->constructors) {
        if (!ctor.accepts(view)) continue;
        try {
            std::shared_ptr<Object> object = ctor.make(view);
            Object* raw = object.get();
            PushBox(L, raw, std::move(object));
            return 1;
        } catch (const std::exception& e) {
            error = type->FullName() + ".New: " + e.what();
        }
        break;
    }
    if (error.empty()) {
        error = type->FullName() + ".New: no constructor takes " + ArgumentTypes(L, first, top) +
                "; it takes";
        for (size_t i = 0; i < type->constructors.size(); ++i)
            error += (i ? " or " : " ") + Signature(type->constructors[i].parameterTypes);
    }
    Raise(L, error);
}

const PropertyInfo* LookUp(lua_State* L, int gettersIndex, int key = 2) {
    lua_pushvalue(L, key);
    lua_rawget(L, gettersIndex);
    auto* p = static_cast<const PropertyInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return p;
}

int ReadProperty(lua_State* L, const PropertyInfo* p, const TypeInfo* owner) {
    std::shared_ptr<Object> self;
    if (!p->isStatic) self = Self(L, owner, p->name);
    std::string error;
    try {
        PushValue(L, p->get(self.get()));
        return 1;
    } catch (const std::exception& e) {
        error = MemberError(owner, p->name, e.what());
    }
    self.reset();
    Raise(L, error);
}

// Members of value types skip the Value in between. The object is not held: the accessors
// neither keep it nor call out, so it cannot go away under them.
int ReadStructProperty(lua_State* L, const PropertyInfo* p, const TypeInfo* owner) {
    Object* self = p->isStatic ? nullptr : CheckedSelf(L, owner, p->name);
    ValueStruct value;
    value.kind = p->structKind;
    std::string error;
    try {
        p->getStruct(*p, self, value.f);
        PushValueStruct(L, value);
        return 1;
    } catch (const std::exception& e) {
        error = MemberError(owner, p->name, e.what());
    }
    Raise(L, error);
}

// False when the value is not a value type that converts, for the general path to take or
// explain.
bool WriteStructProperty(lua_State* L, const PropertyInfo* p, const TypeInfo* owner) {
    ValueStruct value;
    if (!ReadValueStruct(L, 3, value) || !detail::Converts(value.kind, p->structKind))
        return false;
    Object* self = p->isStatic ? nullptr : CheckedSelf(L, owner, p->name);
    float numbers[6];
    detail::Convert(value.kind, value.f, p->structKind, numbers);
    std::string error;
    try {
        p->setStruct(*p, self, numbers);
        return true;
    } catch (const std::exception& e) {
        error = MemberError(owner, p->name, e.what());
    }
    Raise(L, error);
}

void WriteProperty(lua_State* L, const PropertyInfo* p, const TypeInfo* owner) {
    if (!p->writable) Raise(L, owner->FullName() + "." + p->name + " is read-only");
    if (p->setStruct && WriteStructProperty(L, p, owner)) return;
    std::shared_ptr<Object> self;
    if (!p->isStatic) self = Self(L, owner, p->name);
    std::string error;
    try {
        p->set(self.get(), ToValue(L, 3));
        return;
    } catch (const std::exception& e) {
        error = MemberError(owner, p->name, e.what());
    }
    self.reset();
    Raise(L, error);
}

// --- members' accessors ---------------------------------------------------------------
// Scripts reach properties through small script-side dispatchers (kDispatch below): one
// table read finds a member's own accessor, which the runtime's compiler can follow, where a
// native __index would be a call it cannot see through. Each accessor is made when first
// used. The checked accessors below do everything, errors included; a data member of a
// value type also gets a fast path through the foreign-function interface, which returns a
// status instead of raising, so a script sees the same results and the same errors.

// Upvalues: the property and the type. Argument: the instance.
int GetMember(lua_State* L) {
    const auto* p = static_cast<const PropertyInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    const auto* owner = static_cast<const TypeInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
    if (p->getStruct) return ReadStructProperty(L, p, owner);
    return ReadProperty(L, p, owner);
}

// Upvalues: the property and the type. Arguments: the instance and the value.
int SetMember(lua_State* L) {
    const auto* p = static_cast<const PropertyInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    const auto* owner = static_cast<const TypeInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
    // The writes read the value where a metamethod has it, after the key.
    lua_settop(L, 2);
    lua_pushnil(L);
    lua_insert(L, 2);
    WriteProperty(L, p, owner);
    return 0;
}

// Upvalues: the property and the type. A static member's value.
int GetStatic(lua_State* L) {
    const auto* p = static_cast<const PropertyInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (p->plainRead) {
        PlainArg v;
        p->plainRead(p->plainVariable, v);
        switch (v.kind) {
            case PlainArg::Kind::Boolean:
                lua_pushboolean(L, v.boolean);
                return 1;
            case PlainArg::Kind::Number:
                lua_pushnumber(L, v.number);
                return 1;
            case PlainArg::Kind::Text:
                lua_pushlstring(L, v.text, v.size);
                return 1;
            default:
                break;
        }
    }
    return ReadProperty(L, p, static_cast<const TypeInfo*>(lua_touserdata(L, lua_upvalueindex(2))));
}

// Upvalue: the type. Arguments: the instance, the key.
int MissingMember(lua_State* L) {
    auto* owner = static_cast<const TypeInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    const char* key = lua_tostring(L, 2);
    Raise(L, owner->FullName() + " has no field or property '" + (key ? key : "?") + "'");
}

// What a fast write threw, for the raise that follows it at once.
std::string fastError;

// Upvalues: the property and the type.
int RaiseFastError(lua_State* L) {
    const auto* p = static_cast<const PropertyInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    const auto* owner = static_cast<const TypeInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
    Raise(L, MemberError(owner, p->name, fastError.c_str()));
}

// The fast paths' native half. Called from script code through the foreign-function
// interface, so they must neither touch the script state nor let an exception out: 0 is done,
// 1 sends the script to the checked accessor (which explains), 2 raises what a write threw.
int FastGetStruct(void* box, const void* property, float* out) noexcept {
    Object* self = static_cast<ObjectBox*>(box)->Live();
    if (!self) return 1;
    const auto* p = static_cast<const PropertyInfo*>(property);
    try {
        p->getStruct(*p, self, out);
        return 0;
    } catch (...) {
        return 1;
    }
}

int FastSetStruct(void* box, const void* property, const float* in) noexcept {
    Object* self = static_cast<ObjectBox*>(box)->Live();
    if (!self) return 1;
    const auto* p = static_cast<const PropertyInfo*>(property);
    try {
        p->setStruct(*p, self, in);
        return 0;
    } catch (const std::exception& e) {
        try {
            fastError = e.what();
        } catch (...) {
            return 1;
        }
        return 2;
    } catch (...) {
        return 1;
    }
}

// Whether a static text member still reads as the text a script was given last.
int FastSameText(const void* property, const char* text, size_t size) noexcept {
    const auto* p = static_cast<const PropertyInfo*>(property);
    PlainArg v;
    p->plainRead(p->plainVariable, v);
    return v.kind == PlainArg::Kind::Text && v.size == size && std::memcmp(v.text, text, size) == 0;
}

// A static number (2) or boolean (1) member.
int FastReadPlain(const void* property, double* out) noexcept {
    const auto* p = static_cast<const PropertyInfo*>(property);
    PlainArg v;
    p->plainRead(p->plainVariable, v);
    if (v.kind == PlainArg::Kind::Number) {
        *out = v.number;
        return 2;
    }
    if (v.kind == PlainArg::Kind::Boolean) {
        *out = v.boolean ? 1 : 0;
        return 1;
    }
    return 0;
}

bool FlatKind(ValueKind kind) {
    return kind != ValueKind::Bounds;
}

enum class Access { Get = 0, Set = 1, Static = 2 };

// Upvalues: property table, type. Arguments: key, access. Gives the checked accessor of the
// member (nothing when there is none), then, where a fast path applies, the property and its
// kind (the value kind; for statics 1 text, 2 number or boolean) and, for writes, the raise.
int DescribeMember(lua_State* L) {
    const PropertyInfo* p = LookUp(L, lua_upvalueindex(1), 1);
    if (!p) return 0;
    auto access = static_cast<Access>(lua_tointeger(L, 2));
    auto pushAccessor = [&](lua_CFunction fn) {
        lua_pushlightuserdata(L, const_cast<PropertyInfo*>(p));
        lua_pushvalue(L, lua_upvalueindex(2));
        lua_pushcclosure(L, fn, 2);
    };
    switch (access) {
        case Access::Static: {
            if (!p->isStatic) return 0;
            pushAccessor(GetStatic);
            if (!p->plainRead) return 1;
            PlainArg v;
            p->plainRead(p->plainVariable, v);
            if (v.kind != PlainArg::Kind::Text && v.kind != PlainArg::Kind::Number &&
                v.kind != PlainArg::Kind::Boolean)
                return 1;
            lua_pushlightuserdata(L, const_cast<PropertyInfo*>(p));
            lua_pushinteger(L, v.kind == PlainArg::Kind::Text ? 1 : 2);
            return 3;
        }
        case Access::Get:
            pushAccessor(GetMember);
            if (p->isStatic || !p->getStruct || !p->structField || !FlatKind(p->structKind))
                return 1;
            lua_pushlightuserdata(L, const_cast<PropertyInfo*>(p));
            lua_pushinteger(L, static_cast<int>(p->structKind));
            return 3;
        case Access::Set:
            pushAccessor(SetMember);
            if (p->isStatic || !p->writable || !p->setStruct || !p->structField ||
                !FlatKind(p->structKind))
                return 1;
            lua_pushlightuserdata(L, const_cast<PropertyInfo*>(p));
            lua_pushinteger(L, static_cast<int>(p->structKind));
            pushAccessor(RaiseFastError);
            return 4;
    }
    return 0;
}

int StaticNewIndex(lua_State* L) {
    auto* owner = static_cast<const TypeInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
    const PropertyInfo* p = LookUp(L, lua_upvalueindex(1));
    if (!p) {
        // Scripts may extend a class table with helpers of their own.
        lua_rawset(L, 1);
        return 0;
    }
    if (!p->isStatic)
        Raise(L, owner->FullName() + "." + p->name + " belongs to an instance, not the class");
    WriteProperty(L, p, owner);
    return 0;
}

int ClassToString(lua_State* L) {
    const TypeInfo* type = MarkedType(L, 1, &kTypeMark);
    lua_pushfstring(L, "class %s", type ? type->FullName().c_str() : "?");
    return 1;
}

// --- building ---------------------------------------------------------------------------

// The script side of member access, run once per state. Given the fast paths' addresses and
// the flat value kinds ({metatable, field names} by kind), it gives `instance` and `class`,
// which fill a type's metatables. The dispatchers only ever tail-call a checked accessor, so
// an error still names the script's own line. Without the foreign-function interface every
// member simply takes its checked accessor.
constexpr const char* kDispatch = R"lua(
local getStruct, setStruct, sameText, readPlain, kinds = ...
local rawget, rawset, getmetatable, setmetatable, type = rawget, rawset, getmetatable, setmetatable, type
local concat, loadstring = table.concat, loadstring
local ok, ffi = pcall(require, "ffi")
if not ok then ffi = nil end

local getMakers, setMakers = {}, {}
local same, read, cast, new, pointer
if ffi then
    cast, new, pointer = ffi.cast, ffi.new, ffi.typeof("const void*")
    local get = cast("int (*)(void*, const void*, float*)", getStruct)
    local set = cast("int (*)(void*, const void*, const float*)", setStruct)
    same = cast("int (*)(const void*, const char*, size_t)", sameText)
    read = cast("int (*)(const void*, double*)", readPlain)
    -- Per kind, accessors with the field names as constants: a read makes the value in one
    -- table constructor, a write takes the fields of a value of exactly the member's kind
    -- (anything else goes to the checked write, which converts or explains).
    for kind, info in pairs(kinds) do
        local pack, reads, checks, stores = {}, {}, {}, {}
        for i, field in ipairs(info.fields) do
            pack[i] = field .. " = buf[" .. (i - 1) .. "]"
            reads[i] = "local v" .. i .. " = rawget(v, '" .. field .. "')"
            checks[i] = "type(v" .. i .. ") == 'number'"
            stores[i] = "buf[" .. (i - 1) .. "] = v" .. i
        end
        local source = [[
local getmetatable, setmetatable, rawget, type, M, get, set = ...
local function getter(meta, P, checked, buf)
    return function(o, ...)
        if getmetatable(o) == meta and get(o, P, buf) == 0 then
            return setmetatable({ ]] .. concat(pack, ", ") .. [[ }, M)
        end
        return checked(o)
    end
end
local function setter(meta, P, checked, raise, buf)
    return function(o, v, ...)
        if getmetatable(o) == meta and getmetatable(v) == M then
            ]] .. concat(reads, "\n") .. [[

            if ]] .. concat(checks, " and ") .. [[ then
                ]] .. concat(stores, "\n") .. [[

                local status = set(o, P, buf)
                if status == 0 then return end
                if status == 2 then return raise(o) end
            end
        end
        return checked(o, v)
    end
end
return getter, setter
]]
        getMakers[kind], setMakers[kind] = loadstring(source, "=binding")(
            getmetatable, setmetatable, rawget, type, info.meta, get, set)
    end
end

-- Every function a member access runs through takes `...`. The runtime compiles such a function
-- only inside the code that calls it, never on its own: compiled on its own, it would be
-- compiled on whichever path it took when it turned hot (a first read, a changed text, a call
-- into native code), and any loop reaching it later would stop there instead of compiling
-- into one loop, leaving compiled code at every round.

-- A table of accessors by key, each made when first asked for; keys that name no member
-- are not kept, so probing a host object for fields costs no memory.
local function lazy(make)
    return setmetatable({}, { __index = function(t, k, ...)
        local f = make(k)
        if f ~= nil then rawset(t, k, f) end
        return f
    end })
end

local B = {}

-- An instance metatable: operations from the class table first, then properties.
function B.instance(meta, methods, describe, missing)
    local getters = lazy(function(k)
        local checked, P, kind = describe(k, 0)
        local make = P ~= nil and getMakers[kind]
        if make then return make(meta, cast(pointer, P), checked, new("float[4]")) end
        return checked
    end)
    local setters = lazy(function(k)
        local checked, P, kind, raise = describe(k, 1)
        local make = P ~= nil and setMakers[kind]
        if make then return make(meta, cast(pointer, P), checked, raise, new("float[4]")) end
        return checked
    end)
    meta.__index = function(o, k, ...)
        local m = rawget(methods, k)
        if m ~= nil then return m end
        local g = getters[k]
        if g ~= nil then return g(o) end
        return nil
    end
    meta.__newindex = function(o, k, v, ...)
        local s = setters[k]
        if s ~= nil then return s(o, v) end
        return missing(o, k, v)
    end
end

-- A class table's metatable: its static members. A text member hands out the string it gave
-- last while the host's text is the same, compared in full at every read.
function B.class(classMeta, describe)
    local readers = lazy(function(k)
        local checked, P, kind = describe(k, 2)
        if P == nil or not ffi then return checked end
        P = cast(pointer, P)
        if kind == 1 then
            local last
            return function(...)
                local s = last
                if s ~= nil and same(P, s, #s) ~= 0 then return s end
                s = checked()
                last = s
                return s
            end
        end
        local buf = new("double[1]")
        return function(...)
            local status = read(P, buf)
            if status == 2 then return buf[0] end
            if status == 1 then return buf[0] ~= 0 end
            return checked()
        end
    end)
    classMeta.__index = function(_, k, ...)
        local r = readers[k]
        if r ~= nil then return r() end
        return nil
    end
end

return B
)lua";

char kDispatchKey;

// Runs kDispatch and keeps what it gives in the registry.
void LoadDispatch(lua_State* L) {
    lua_pushlightuserdata(L, &kDispatchKey);
    if (luaL_loadbuffer(L, kDispatch, std::strlen(kDispatch), "=binding") != 0) {
        std::string error = lua_tostring(L, -1);
        lua_pop(L, 2);
        throw std::runtime_error("the member dispatch failed to load: " + error);
    }
    lua_pushlightuserdata(L, reinterpret_cast<void*>(&FastGetStruct));
    lua_pushlightuserdata(L, reinterpret_cast<void*>(&FastSetStruct));
    lua_pushlightuserdata(L, reinterpret_cast<void*>(&FastSameText));
    lua_pushlightuserdata(L, reinterpret_cast<void*>(&FastReadPlain));
    lua_newtable(L);
    for (int k = 0; k <= static_cast<int>(ValueKind::RectOffset); ++k) {
        auto kind = static_cast<ValueKind>(k);
        if (!FlatKind(kind)) continue;
        lua_createtable(L, 0, 2);
        lua_pushlightuserdata(L, &kValueMeta[k]);
        lua_rawget(L, LUA_REGISTRYINDEX);
        lua_setfield(L, -2, "meta");
        lua_newtable(L);
        const char* const* fields = ValueStruct::FieldNames(kind);
        for (int i = 0; i < ValueStruct::Count(kind); ++i) {
            lua_pushstring(L, fields[i]);
            lua_rawseti(L, -2, i + 1);
        }
        lua_setfield(L, -2, "fields");
        lua_rawseti(L, -2, k);
    }
    if (lua_pcall(L, 5, 1, 0) != 0) {
        std::string error = lua_tostring(L, -1);
        lua_pop(L, 2);
        throw std::runtime_error("the member dispatch failed to load: " + error);
    }
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Calls the dispatch's `name` with the `args` values on the stack.
void CallDispatch(lua_State* L, const char* name, int args) {
    lua_pushlightuserdata(L, &kDispatchKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_getfield(L, -1, name);
    lua_remove(L, -2);
    lua_insert(L, -1 - args);
    if (lua_pcall(L, args, 0, 0) != 0) {
        std::string error = lua_tostring(L, -1);
        lua_pop(L, 1);
        throw std::runtime_error("binding a type failed: " + error);
    }
}


void SetFunction(lua_State* L, int table, const char* name, lua_CFunction fn) {
    lua_pushcfunction(L, fn);
    lua_setfield(L, table, name);
}

// The namespace table ("engine") or the globals, on the stack.
void PushNamespace(lua_State* L, const std::string& ns) {
    if (ns.empty()) {
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        return;
    }
    lua_getglobal(L, ns.c_str());
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, ns.c_str());
    }
}

void BindType(lua_State* L, const TypeInfo& type, int eq) {
    auto* key = const_cast<TypeInfo*>(&type);
    // Class table, marked with its type.
    PushClassTable(L, &type);
    int cls = lua_gettop(L);
    lua_pushlightuserdata(L, &kTypeMark);
    lua_pushlightuserdata(L, key);
    lua_rawset(L, cls);

    // Properties of the type and its bases, the type's own first.
    lua_newtable(L);
    int props = lua_gettop(L);
    for (const TypeInfo* t = &type; t; t = t->base)
        for (const PropertyInfo& p : t->properties) {
            lua_getfield(L, props, p.name.c_str());
            bool taken = !lua_isnil(L, -1);
            lua_pop(L, 1);
            if (taken) continue;
            lua_pushlightuserdata(L, const_cast<PropertyInfo*>(&p));
            lua_setfield(L, props, p.name.c_str());
        }
    // Operations, flattened the same way, as raw fields so that a call costs one lookup.
    for (const TypeInfo* t = &type; t; t = t->base)
        for (const MethodInfo& m : t->methods) {
            lua_getfield(L, cls, m.name.c_str());
            bool taken = !lua_isnil(L, -1);
            lua_pop(L, 1);
            if (taken) continue;
            if (m.overloads.size() == 1 && m.overloads[0].plainCall &&
                m.overloads[0].parameterTypes.size() <= kMaxArgs) {
                auto* b = static_cast<PlainBinding*>(lua_newuserdata(L, sizeof(PlainBinding)));
                *b = PlainBinding{{&m.overloads[0]}, &m, &type,
                                  static_cast<int>(m.overloads[0].parameterTypes.size())};
                lua_CFunction entry = m.overloads[0].scriptEntry;
                lua_pushcclosure(
                    L, m.isStatic ? (entry ? entry : CallStaticPlainMethod) : CallPlainMethod, 1);
            } else {
                lua_pushlightuserdata(L, const_cast<MethodInfo*>(&m));
                lua_pushlightuserdata(L, key);
                lua_pushcclosure(L, CallMethod, 2);
            }
            lua_setfield(L, cls, m.name.c_str());
        }
    if (!type.constructors.empty() || type.staticNew) {
        lua_pushlightuserdata(L, key);
        lua_pushcclosure(L, Construct, 1);
        lua_setfield(L, cls, "New");
    }

    // The class table's own metatable: static properties, and the stand-ins' metatable.
    lua_newtable(L);
    int classMeta = lua_gettop(L);
    lua_pushvalue(L, classMeta);
    lua_pushvalue(L, props);
    lua_pushlightuserdata(L, key);
    lua_pushcclosure(L, DescribeMember, 2);
    CallDispatch(L, "class", 2);
    lua_pushvalue(L, props);
    lua_pushlightuserdata(L, key);
    lua_pushcclosure(L, StaticNewIndex, 2);
    lua_setfield(L, classMeta, "__newindex");
    SetFunction(L, classMeta, "__tostring", ClassToString);
    lua_pushlightuserdata(L, &kStandInMeta);
    lua_newtable(L);
    lua_pushvalue(L, cls);
    lua_setfield(L, -2, "__index");
    lua_pushvalue(L, cls);
    lua_setfield(L, -2, "__newindex");
    lua_rawset(L, classMeta);
    lua_setmetatable(L, cls);

    // The instances' metatable, found in the registry by type when an object is pushed.
    lua_pushlightuserdata(L, key);
    lua_newtable(L);
    int meta = lua_gettop(L);
    lua_pushlightuserdata(L, key);
    lua_rawseti(L, meta, 1);
    lua_pushvalue(L, meta);
    lua_pushvalue(L, cls);
    lua_pushvalue(L, props);
    lua_pushlightuserdata(L, key);
    lua_pushcclosure(L, DescribeMember, 2);
    lua_pushlightuserdata(L, key);
    lua_pushcclosure(L, MissingMember, 1);
    CallDispatch(L, "instance", 4);
    // One shared __eq: the runtime compares two values only when both carry the same one.
    lua_pushvalue(L, eq);
    lua_setfield(L, meta, "__eq");
    SetFunction(L, meta, "__tostring", ObjectToString);
    SetFunction(L, meta, "__gc", ObjectGc);
    lua_pushstring(L, type.FullName().c_str());
    lua_setfield(L, meta, "__name");
    lua_rawset(L, LUA_REGISTRYINDEX);

    if (type.hiddenFromScripts) {
        lua_pop(L, 2);  // props, class
        return;
    }
    PushNamespace(L, type.nameSpace);
    lua_pushvalue(L, cls);
    lua_setfield(L, -2, type.name.c_str());
    lua_pop(L, 3);  // namespace, props, class
}

// IsNull(v): true for nil and for a host object that is gone, which a script cannot tell by
// comparing with nil.
int IsNull(lua_State* L) {
    if (lua_isnoneornil(L, 1)) {
        lua_pushboolean(L, 1);
        return 1;
    }
    ObjectBox* box = AsBox(L, 1);
    lua_pushboolean(L, box && !box->Live());
    return 1;
}

// typeof(v): the class table of a host object, a value type's class table for its values,
// a class table for its registered name ("engine.Node"), the class table itself for one;
// nil for anything else.
int TypeOf(lua_State* L) {
    if (const TypeInfo* t = BoxType(L, 1)) {
        PushClassTable(L, t);
        return 1;
    }
    if (lua_type(L, 1) == LUA_TTABLE) {
        if (const TypeInfo* t = MarkedType(L, 1, &kTypeMark)) {
            PushClassTable(L, t);
            return 1;
        }
        if (lua_getmetatable(L, 1)) {
            lua_pushlightuserdata(L, &kValueMark);
            lua_rawget(L, -2);
            if (lua_type(L, -1) == LUA_TNUMBER) {
                lua_pop(L, 1);
                return 1;  // the metatable is the value type's class table
            }
            lua_pop(L, 2);
        }
        lua_pushnil(L);
        return 1;
    }
    if (lua_type(L, 1) == LUA_TSTRING) {
        std::string name = lua_tostring(L, 1);
        for (const TypeInfo* t : TypeRegistry::Instance().All())
            if (!t->hiddenFromScripts && (t->FullName() == name)) {
                PushClassTable(L, t);
                return 1;
            }
        for (int k = 0; k <= static_cast<int>(ValueKind::RectOffset); ++k)
            if (name == ValueStruct::KindName(static_cast<ValueKind>(k))) {
                lua_pushlightuserdata(L, &kValueMeta[k]);
                lua_rawget(L, LUA_REGISTRYINDEX);
                return 1;
            }
    }
    lua_pushnil(L);
    return 1;
}

void RunBaseScript(lua_State* L, const char* file, const char* what) {
    for (const BaseScript& script : BaseScripts()) {
        if (script.file != file) continue;
        std::string chunk = "@" + script.file;
        if (luaL_loadbuffer(L, script.source.data(), script.source.size(), chunk.c_str()) != 0 ||
            lua_pcall(L, 0, 0, 0) != 0) {
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            throw std::runtime_error(std::string(what) + " failed to load: " + error);
        }
    }
}

// The value types' class tables double as their values' metatables. They are made here, marked
// for the conversions, and filled by the base script that gives them their operations, so a
// state has complete value types as soon as its host types are bound.
void BindValueTypes(lua_State* L) {
    for (int k = 0; k <= static_cast<int>(ValueKind::RectOffset); ++k) {
        const char* name = ValueStruct::KindName(static_cast<ValueKind>(k));
        auto kind = static_cast<ValueKind>(k);
        lua_newtable(L);
        lua_pushlightuserdata(L, &kValueMark);
        lua_pushinteger(L, k);
        lua_rawset(L, -3);
        const char* const* fields = ValueStruct::FieldNames(kind);
        int count = kind == ValueKind::Bounds ? 2 : ValueStruct::Count(kind);
        for (int i = 0; i < count; ++i) {
            lua_pushstring(L, fields[i]);
            lua_rawseti(L, -2, i + 1);
        }
        lua_pushlightuserdata(L, &kValueMeta[k]);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
        lua_setglobal(L, name);
    }
    RunBaseScript(L, kValuesScript, "the value types");
}

}  // namespace

void BindTypes(lua_State* L, const TypeRegistry& registry) {
    SetScriptStack();
    BindValueTypes(L);
    LoadDispatch(L);
    lua_register(L, "IsNull", IsNull);
    lua_register(L, "typeof", TypeOf);
    lua_pushlightuserdata(L, &kCacheKey);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushstring(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);

    lua_pushlightuserdata(L, &kOpaqueMetaKey);
    lua_newtable(L);
    SetFunction(L, -2, "__gc", OpaqueGc);
    SetFunction(L, -2, "__tostring", OpaqueToString);
    lua_rawset(L, LUA_REGISTRYINDEX);

    // Every class table exists before any is filled, so declarations may refer to each other.
    std::vector<const TypeInfo*> types = registry.All();
    lua_pushlightuserdata(L, &kClassesKey);
    lua_newtable(L);
    for (const TypeInfo* t : types) {
        lua_pushlightuserdata(L, const_cast<TypeInfo*>(t));
        lua_newtable(L);
        lua_rawset(L, -3);
    }
    lua_rawset(L, LUA_REGISTRYINDEX);

    lua_pushcfunction(L, ObjectEq);
    int eq = lua_gettop(L);
    for (const TypeInfo* t : types) BindType(L, *t, eq);
    lua_pop(L, 1);
    RunBaseScript(L, kCollectionsScript, "the host collections");
}

void PushValueStruct(lua_State* L, const ValueStruct& value) {
    if (value.kind != ValueKind::Bounds) {
        PushFields(L, value.kind, value.f);
        return;
    }
    lua_createtable(L, 0, 2);
    lua_pushlightuserdata(L, &kValueMeta[static_cast<int>(ValueKind::Bounds)]);
    lua_rawget(L, LUA_REGISTRYINDEX);
    int meta = lua_gettop(L);
    for (int h = 0; h < 2; ++h) {
        lua_rawgeti(L, meta, h + 1);
        PushFields(L, ValueKind::Vector3, value.f + 3 * h);
        lua_rawset(L, meta - 1);
    }
    lua_setmetatable(L, meta - 1);
}

void PushObject(lua_State* L, Object* object) {
    if (!object || object->IsRemoved() || object->weak_from_this().expired()) {
        lua_pushnil(L);
        return;
    }
    PushBox(L, object, nullptr);
}

void PushValue(lua_State* L, const Value& value) {
    switch (value.data.index()) {
        case 0:
            lua_pushnil(L);
            return;
        case 1:
            lua_pushboolean(L, std::get<bool>(value.data));
            return;
        case 2:
            lua_pushnumber(L, static_cast<lua_Number>(std::get<int64_t>(value.data)));
            return;
        case 3:
            lua_pushnumber(L, std::get<double>(value.data));
            return;
        case 4: {
            const std::string& s = std::get<std::string>(value.data);
            lua_pushlstring(L, s.data(), s.size());
            return;
        }
        case 5:
            PushObject(L, value.AsObject());
            return;
        case 6: {
            const ValueList& list = std::get<ValueList>(value.data);
            lua_createtable(L, static_cast<int>(list.size()), 0);
            for (size_t i = 0; i < list.size(); ++i) {
                PushValue(L, list[i]);
                lua_rawseti(L, -2, static_cast<int>(i + 1));
            }
            return;
        }
        case 8:
            PushValueStruct(L, std::get<ValueStruct>(value.data));
            return;
        default:
            break;
    }
    const std::any& any = std::get<std::any>(value.data);
    if (const auto* fn = std::any_cast<ScriptFunctionRef>(&any)) {
        auto* lf = dynamic_cast<LuaFunction*>(fn->get());
        if (lf && lf->State() == LuaState::From(L)) {
            lf->PushFunction();
            return;
        }
    } else if (const auto* owned = std::any_cast<OwnedObject>(&any)) {
        PushBox(L, owned->object.get(), owned->object);
        return;
    } else if (const auto* s = std::any_cast<StaticInstance>(&any)) {
        PushStandIn(L, s->type);
        return;
    } else if (const auto* t = std::any_cast<const TypeInfo*>(&any)) {
        PushClassTable(L, *t);
        return;
    } else if (const auto* table = std::any_cast<ScriptTable>(&any)) {
        auto ref = std::static_pointer_cast<const TableRef>(table->handle);
        if (ref->state == LuaState::From(L) && !ref->life.expired())
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref->ref);
        else
            lua_pushnil(L);
        return;
    }
    void* memory = lua_newuserdata(L, sizeof(OpaqueBox));
    new (memory) OpaqueBox{any};
    lua_pushlightuserdata(L, &kOpaqueMetaKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_setmetatable(L, -2);
}

namespace {

Value ToValueAt(lua_State* L, int index, int depth) {
    switch (lua_type(L, index)) {
        case LUA_TBOOLEAN:
            return Value(lua_toboolean(L, index) != 0);
        case LUA_TNUMBER: {
            double d = lua_tonumber(L, index);
            if (d == std::floor(d) && std::fabs(d) < 9.2e18) return Value(static_cast<int64_t>(d));
            return Value(d);
        }
        case LUA_TSTRING: {
            size_t n = 0;
            const char* s = lua_tolstring(L, index, &n);
            Value v;
            v.data.emplace<std::string>(s, n);
            return v;
        }
        case LUA_TUSERDATA: {
            if (ObjectBox* box = AsBox(L, index)) return Value(box->Live());
            if (IsOpaque(L, index))
                return Value::Opaque(static_cast<OpaqueBox*>(lua_touserdata(L, index))->value);
            return Value();
        }
        case LUA_TTABLE: {
            ValueStruct vs;
            if (ReadValueStruct(L, index, vs)) return Value(vs);
            if (const TypeInfo* t = MarkedType(L, index, &kTypeMark)) return Value::Opaque(t);
            if (const TypeInfo* t = MarkedType(L, index, &kStandInMark))
                return Value::Opaque(StaticInstance{t});
            if (depth >= kMaxListDepth) return Value();
            int abs = index < 0 ? lua_gettop(L) + index + 1 : index;
            size_t n = lua_objlen(L, abs);
            if (LuaState* state = LuaState::From(L); state && HasNamedFields(L, abs, n)) {
                lua_pushvalue(L, abs);
                int ref = luaL_ref(L, LUA_REGISTRYINDEX);
                return Value::Opaque(ScriptTable{std::make_shared<const TableRef>(state, ref)});
            }
            ValueList list;
            list.reserve(n);
            for (size_t i = 1; i <= n; ++i) {
                lua_rawgeti(L, abs, static_cast<int>(i));
                list.push_back(ToValueAt(L, -1, depth + 1));
                lua_pop(L, 1);
            }
            return Value(std::move(list));
        }
        case LUA_TFUNCTION: {
            LuaState* state = LuaState::From(L);
            if (!state) return Value();
            lua_pushvalue(L, index);
            int ref = luaL_ref(L, LUA_REGISTRYINDEX);
            ScriptFunctionRef fn = std::make_shared<LuaFunction>(*state, ref, "callback");
            return Value::Opaque(std::move(fn));
        }
        default:
            return Value();
    }
}

}  // namespace

Value ToValue(lua_State* L, int index) {
    return ToValueAt(L, index, 0);
}

Object* ToObject(lua_State* L, int index) {
    ObjectBox* box = AsBox(L, index);
    return box ? box->Live() : nullptr;
}

}  // namespace engine::lua
