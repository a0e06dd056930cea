#include "engine/lua/LuaAnnotations.h"

#include <unistd.h>

#include <lua.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "engine/core/Value.h"
#include "engine/lua/BaseScripts.h"
#include "engine/lua/LuaState.h"

namespace engine::lua {
namespace {

namespace fs = std::filesystem;

// Every file starts with it; it also tells a file of ours from a script when stale files are
// cleared, so that pointing the output at a script folder cannot delete scripts.
constexpr std::string_view kMeta = "---@meta";

std::string TypeName(TypeNameFn fn) {
    std::string name = fn ? fn() : std::string();
    return name.empty() ? "any" : name;
}

std::optional<std::string> ResultName(TypeNameFn fn) {
    if (!fn) return std::nullopt;
    std::string name = fn();
    if (name.empty() || name == "nil") return std::nullopt;
    return name;
}

// What one callable form takes and gives, whether an operation's overload or a constructor.
struct Form {
    std::vector<TypeNameFn> parameters;
    std::vector<std::string> names;
    std::optional<std::string> result;
};

// The declared names; where a declaration gives none, a name from the parameter's type
// ("node" for an engine.Node, "text" for a string), numbered when it repeats.
std::vector<std::string> ParameterNames(const Form& form) {
    std::vector<std::string> out;
    for (size_t i = 0; i < form.parameters.size(); ++i) {
        if (i < form.names.size() && !form.names[i].empty()) {
            out.push_back(form.names[i]);
            continue;
        }
        std::string type = TypeName(form.parameters[i]);
        std::string base = type.substr(type.rfind('.') + 1);
        while (!base.empty() && (base.back() == '?' || base.back() == ']' || base.back() == '['))
            base.pop_back();
        if (type.ends_with("[]")) base += "s";
        static const std::map<std::string, std::string> kPlain = {
            {"string", "text"},   {"integer", "n"}, {"number", "value"}, {"boolean", "flag"},
            {"function", "func"}, {"any", "value"}, {"table", "class"}, {"list", "items"}};
        auto plain = kPlain.find(base);
        if (plain != kPlain.end()) base = plain->second;
        if (!base.empty()) base[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(base[0])));
        std::string name = base.empty() ? "value" : base;
        for (int k = 2; std::find(out.begin(), out.end(), name) != out.end(); ++k)
            name = base + std::to_string(k);
        out.push_back(name);
    }
    return out;
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + names[i];
    return out;
}

// The first form is the function's own signature; the others become overloads.
void AppendFunction(std::string& out, const std::string& owner, const std::string& name,
                    bool isStatic, const std::vector<Form>& forms) {
    const Form& first = forms.front();
    std::vector<std::string> names = ParameterNames(first);
    for (size_t i = 0; i < first.parameters.size(); ++i)
        out += "---@param " + names[i] + " " + TypeName(first.parameters[i]) + "\n";
    if (first.result) out += "---@return " + *first.result + "\n";
    for (size_t f = 1; f < forms.size(); ++f) {
        std::vector<std::string> other = ParameterNames(forms[f]);
        out += "---@overload fun(";
        for (size_t i = 0; i < forms[f].parameters.size(); ++i)
            out += (i ? ", " : "") + other[i] + ": " + TypeName(forms[f].parameters[i]);
        out += ")";
        if (forms[f].result) out += ": " + *forms[f].result;
        out += "\n";
    }
    out += "function " + owner + (isStatic ? "." : ":") + name + "(" + JoinNames(names) + ") end\n";
}

// Each level of a dotted namespace, so that the class assignment below never indexes nil.
void AppendNamespace(std::string& out, const std::string& nameSpace) {
    if (nameSpace.empty()) return;
    size_t end = 0;
    do {
        end = nameSpace.find('.', end + 1);
        std::string level = nameSpace.substr(0, end);
        out += level + " = " + level + " or {}\n";
    } while (end != std::string::npos);
    out += "\n";
}

std::string Describe(const TypeInfo& type) {
    const std::string full = type.FullName();
    std::string out = std::string(kMeta) + "\n\n";
    AppendNamespace(out, type.nameSpace);

    out += "---@class " + full;
    if (type.base) out += " : " + type.base->FullName();
    out += "\n";
    for (const PropertyInfo& p : type.properties) {
        out += "---@field " + p.name + " " + TypeName(p.typeName);
        if (p.isStatic) out += " static";
        if (!p.writable) out += " (read only)";
        out += "\n";
    }
    out += full + " = {}\n";

    std::vector<Form> constructors;
    for (const ConstructorInfo& c : type.constructors)
        constructors.push_back(Form{c.parameterTypes, c.parameterNames, full});
    if (constructors.empty() && type.staticNew) constructors.push_back(Form{{}, {}, full});
    if (!constructors.empty()) {
        out += "\n";
        AppendFunction(out, full, "New", true, constructors);
    }

    for (const MethodInfo& m : type.methods) {
        if (m.overloads.empty()) continue;
        std::vector<Form> forms;
        for (const OverloadInfo& o : m.overloads)
            forms.push_back(Form{o.parameterTypes, o.parameterNames, ResultName(o.returnType)});
        out += "\n";
        AppendFunction(out, full, m.name, m.isStatic, forms);
    }
    return out;
}

// --- the Markdown reference ------------------------------------------------------------------

std::string Link(const std::string& type, const std::set<std::string>& known) {
    std::string bare = type;
    while (!bare.empty() && (bare.back() == '?' || bare.back() == ']' || bare.back() == '['))
        bare.pop_back();
    if (!known.count(bare)) return "`" + type + "`";
    return "[`" + type + "`](" + bare + ".md)";
}

std::string Signature(const std::string& owner, const std::string& name, bool isStatic,
                      const Form& form, const std::set<std::string>& known) {
    std::vector<std::string> names = ParameterNames(form);
    std::string out = "`" + owner + (isStatic ? "." : ":") + name + "(" + JoinNames(names) + ")`";
    if (!form.parameters.empty()) {
        out += " — ";
        for (size_t i = 0; i < names.size(); ++i)
            out += (i ? ", " : "") + names[i] + ": " + Link(TypeName(form.parameters[i]), known);
    }
    if (form.result) out += " → " + Link(*form.result, known);
    return out;
}

std::string Reference(const TypeInfo& type, const std::set<std::string>& known) {
    const std::string full = type.FullName();
    std::string out = "# " + full + "\n\n";
    if (type.base) out += "Based on " + Link(type.base->FullName(), known) + ".\n\n";
    if (type.isStatic) out += "A static class: its members are used on the class itself.\n\n";
    if (!type.constructors.empty() || type.staticNew) {
        out += "## Construction\n\n";
        for (const ConstructorInfo& c : type.constructors)
            out += "- " + Signature(full, "New", true, Form{c.parameterTypes, c.parameterNames, full}, known) + "\n";
        if (type.constructors.empty()) out += "- `" + full + ".New()` → the class itself\n";
        out += "\n";
    }
    if (!type.properties.empty()) {
        out += "## Properties\n\n| Name | Type | Access |\n|---|---|---|\n";
        for (const PropertyInfo& p : type.properties)
            out += "| `" + p.name + "` | " + Link(TypeName(p.typeName), known) + " | " +
                   (p.writable ? "read and write" : "read only") + (p.isStatic ? ", static" : "") +
                   " |\n";
        out += "\n";
    }
    if (!type.methods.empty()) {
        out += "## Operations\n\n";
        for (const MethodInfo& m : type.methods)
            for (const OverloadInfo& o : m.overloads)
                out += "- " + Signature(full, m.name, m.isStatic,
                                       Form{o.parameterTypes, o.parameterNames, ResultName(o.returnType)},
                                       known) + "\n";
        out += "\n";
    }
    return out;
}

// --- the value types ---------------------------------------------------------------------------
//
// They are defined by a base script, not the registry, so they are described from a running
// state: the script's own functions give their parameter names, and each operator is tried on
// sample values to learn which operands it takes and what it gives.

struct ValueOperator {
    std::string symbol;   // "+", "-", "*", "/"
    std::string operand;  // "number", "Vector3"
    std::string result;
};
struct ValueFunction {
    std::string name;
    bool isStatic = true;
    std::vector<std::string> parameters;
};
struct ValueType {
    std::string name;
    std::vector<std::pair<std::string, std::string>> fields;   // name, type
    std::vector<std::pair<std::string, std::string>> getters;  // computed, read only
    std::vector<std::string> constants;
    std::vector<std::string> constructor;
    std::vector<ValueFunction> functions;
    std::vector<ValueOperator> operators;
    std::string negation;  // the type of -v, empty when there is none
    bool equality = false;
};

constexpr const char* kDescribeValues = R"lua(
local names = ...
local function kind(v)
    if type(v) == 'table' then
        local mt = getmetatable(v)
        for _, n in ipairs(names) do if mt == _G[n] then return n end end
    end
    return type(v)
end
local function params(f)
    local info, out = debug.getinfo(f, 'u'), {}
    for i = 1, info.nparams do out[i] = debug.getlocal(f, i) end
    if info.isvararg then out[#out + 1] = '...' end
    return out
end
local function sorted(t)
    local keys = {}
    for k in next, t do if type(k) == 'string' then keys[#keys + 1] = k end end
    table.sort(keys)
    return keys
end
local described = {}
for _, name in ipairs(names) do
    local class, d = _G[name], { getters = {}, constants = {}, functions = {}, operators = {} }
    local sample = class.New()
    for _, k in ipairs(sorted(class.__getters)) do
        local ok, v = pcall(class.__getters[k], sample)
        d.getters[#d.getters + 1] = { k, ok and kind(v) or 'any' }
    end
    d.constants = sorted(class.__constants)
    d.constructor = params(class.New)
    for _, k in ipairs(sorted(class)) do
        local f = rawget(class, k)
        if type(f) == 'function' and k:sub(1, 2) ~= '__' and k ~= 'New' then
            local p = params(f)
            local method = p[1] == 'self'
            if method then table.remove(p, 1) end
            d.functions[#d.functions + 1] = { k, not method, p }
        end
    end
    for _, op in ipairs({ { 'add', '+' }, { 'sub', '-' }, { 'mul', '*' }, { 'div', '/' } }) do
        local mm = rawget(class, '__' .. op[1])
        if mm then
            -- Another type only where the answer is of that type (q * v): that fields happen
            -- to line up (a Vector4 added to a Vector3) is no promise.
            local candidates = { 'number', name }
            for _, other in ipairs(names) do
                if other ~= name then candidates[#candidates + 1] = other end
            end
            for _, other in ipairs(candidates) do
                local ok, r = pcall(mm, sample, other == 'number' and 2 or _G[other].New())
                if ok and (other == 'number' or other == name or kind(r) == other) then
                    d.operators[#d.operators + 1] = { op[2], other, kind(r) }
                end
            end
        end
    end
    if rawget(class, '__unm') then d.negation = kind(class.__unm(sample)) end
    d.equality = rawget(class, '__eq') ~= nil
    described[#described + 1] = d
end
return described
)lua";

std::vector<std::string> Strings(lua_State* L, int index) {
    std::vector<std::string> out;
    for (int i = 1;; ++i) {
        lua_rawgeti(L, index, i);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            return out;
        }
        out.emplace_back(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
}

// Calls `fn` with each entry of the list at `index` on the top of the stack.
template <class F>
void ForEach(lua_State* L, int index, F fn) {
    for (int i = 1;; ++i) {
        lua_rawgeti(L, index, i);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            return;
        }
        fn(lua_gettop(L));
        lua_pop(L, 1);
    }
}

std::string Item(lua_State* L, int index, int i) {
    lua_rawgeti(L, index, i);
    std::string out = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return out;
}

std::vector<ValueType> DescribeValueTypes() {
    BaseScriptSource source;
    LuaState state(&source);
    state.Bind();
    lua_State* L = state.L();
    if (luaL_loadbuffer(L, kDescribeValues, std::strlen(kDescribeValues), "=value types") != 0)
        throw std::runtime_error(lua_tostring(L, -1));
    std::vector<ValueType> types;
    lua_newtable(L);
    for (int k = 0; k <= static_cast<int>(ValueKind::RectOffset); ++k) {
        auto kind = static_cast<ValueKind>(k);
        ValueType type;
        type.name = ValueStruct::KindName(kind);
        const char* const* fields = ValueStruct::FieldNames(kind);
        bool halves = kind == ValueKind::Bounds;  // two vectors, not six numbers
        for (int i = 0; i < (halves ? 2 : ValueStruct::Count(kind)); ++i)
            type.fields.emplace_back(fields[i], halves ? "Vector3" : "number");
        types.push_back(std::move(type));
        lua_pushstring(L, types.back().name.c_str());
        lua_rawseti(L, -2, k + 1);
    }
    if (lua_pcall(L, 1, 1, 0) != 0)
        throw std::runtime_error(std::string("describing the value types: ") + lua_tostring(L, -1));
    int list = lua_gettop(L);
    for (size_t t = 0; t < types.size(); ++t) {
        ValueType& type = types[t];
        lua_rawgeti(L, list, static_cast<int>(t + 1));
        int d = lua_gettop(L);
        lua_getfield(L, d, "getters");
        ForEach(L, lua_gettop(L), [&](int e) { type.getters.emplace_back(Item(L, e, 1), Item(L, e, 2)); });
        lua_pop(L, 1);
        lua_getfield(L, d, "constants");
        type.constants = Strings(L, lua_gettop(L));
        lua_pop(L, 1);
        lua_getfield(L, d, "constructor");
        type.constructor = Strings(L, lua_gettop(L));
        lua_pop(L, 1);
        lua_getfield(L, d, "functions");
        ForEach(L, lua_gettop(L), [&](int e) {
            ValueFunction f;
            f.name = Item(L, e, 1);
            lua_rawgeti(L, e, 2);
            f.isStatic = lua_toboolean(L, -1);
            lua_pop(L, 1);
            lua_rawgeti(L, e, 3);
            f.parameters = Strings(L, lua_gettop(L));
            lua_pop(L, 1);
            type.functions.push_back(std::move(f));
        });
        lua_pop(L, 1);
        lua_getfield(L, d, "operators");
        ForEach(L, lua_gettop(L), [&](int e) {
            type.operators.push_back({Item(L, e, 1), Item(L, e, 2), Item(L, e, 3)});
        });
        lua_pop(L, 1);
        lua_getfield(L, d, "negation");
        if (lua_isstring(L, -1)) type.negation = lua_tostring(L, -1);
        lua_pop(L, 1);
        lua_getfield(L, d, "equality");
        type.equality = lua_toboolean(L, -1);
        lua_pop(L, 2);
    }
    lua_pop(L, 1);
    return types;
}

const char* OperatorName(const std::string& symbol) {
    if (symbol == "+") return "add";
    if (symbol == "-") return "sub";
    if (symbol == "*") return "mul";
    return "div";
}

std::string DescribeValue(const ValueType& type) {
    std::string out = std::string(kMeta) + "\n\n";
    out += "---A value type: a table of its fields, copied whenever it crosses into the host.\n";
    out += "---@class " + type.name + "\n";
    for (const auto& [name, t] : type.fields) out += "---@field " + name + " " + t + "\n";
    for (const auto& [name, t] : type.getters)
        out += "---@field " + name + " " + t + " (read only)\n";
    for (const std::string& name : type.constants)
        out += "---@field " + name + " " + type.name + " static (a new value at every read)\n";
    for (const ValueOperator& op : type.operators)
        out += std::string("---@operator ") + OperatorName(op.symbol) + "(" + op.operand +
               "): " + op.result + "\n";
    if (!type.negation.empty()) out += "---@operator unm: " + type.negation + "\n";
    out += "---@overload fun(" + JoinNames(type.constructor) + "): " + type.name + "\n";
    out += type.name + " = {}\n\n";
    out += "---@return " + type.name + "\n";
    out += "function " + type.name + ".New(" + JoinNames(type.constructor) + ") end\n";
    for (const ValueFunction& f : type.functions)
        out += "\nfunction " + type.name + (f.isStatic ? "." : ":") + f.name + "(" +
               JoinNames(f.parameters) + ") end\n";
    return out;
}

std::string ValueReference(const ValueType& type, const std::set<std::string>& known) {
    const std::string& n = type.name;
    std::string out = "# " + n + "\n\n";
    out += "A value type: a table of its fields whose metatable is `" + n +
           "`, copied whenever it crosses into the host.\n\n";
    out += "## Fields\n\n| Name | Type |\n|---|---|\n";
    for (const auto& [name, t] : type.fields) out += "| `" + name + "` | " + Link(t, known) + " |\n";
    out += "\n## Construction\n\n- `" + n + ".New(" + JoinNames(type.constructor) + ")` → " +
           Link(n, known) + "\n- `" + n + "(" + JoinNames(type.constructor) + ")`, the same\n\n";
    if (!type.constants.empty()) {
        out += "## Constants\n\nEach a new value at every read: ";
        for (size_t i = 0; i < type.constants.size(); ++i)
            out += (i ? ", `" : "`") + n + "." + type.constants[i] + "`";
        out += ".\n\n";
    }
    if (!type.getters.empty()) {
        out += "## Properties\n\n| Name | Type | Access |\n|---|---|---|\n";
        for (const auto& [name, t] : type.getters)
            out += "| `" + name + "` | " + Link(t, known) + " | read only, computed |\n";
        out += "\n";
    }
    if (!type.functions.empty()) {
        out += "## Operations\n\n";
        for (const ValueFunction& f : type.functions)
            out += "- `" + n + (f.isStatic ? "." : ":") + f.name + "(" + JoinNames(f.parameters) +
                   ")`\n";
        out += "\n";
    }
    out += "## Operators\n\n";
    for (const ValueOperator& op : type.operators)
        out += "- `" + n + " " + op.symbol + " " + op.operand + "` → " + Link(op.result, known) +
               "\n";
    if (!type.negation.empty()) out += "- `-" + n + "` → " + Link(type.negation, known) + "\n";
    if (type.equality) out += "- `" + n + " == " + n + "`, within 1e-5\n";
    out += "- `tostring(value)`\n";
    return out;
}

bool IsAnnotationFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string head(kMeta.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    return in && head == kMeta;
}

// Through a temporary beside the target and a rename, which replaces the target in one step.
void WriteWhole(const fs::path& file, const std::string& text) {
    fs::path temporary = file;
    temporary += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            throw std::runtime_error("cannot write " + temporary.string());
        }
    }
    std::error_code error;
    fs::rename(temporary, file, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw fs::filesystem_error("cannot replace annotation file", file, error);
    }
}

}  // namespace

std::map<std::string, std::string> GenerateAnnotations(const TypeRegistry& registry) {
    std::vector<const TypeInfo*> types = registry.All();
    std::stable_sort(types.begin(), types.end(), [](const TypeInfo* a, const TypeInfo* b) {
        return a->FullName() < b->FullName();
    });
    std::map<std::string, std::string> files;
    for (const TypeInfo* type : types)
        if (!type->hiddenFromScripts) files[type->FullName() + ".lua"] = Describe(*type);
    for (const ValueType& type : DescribeValueTypes())
        files[type.name + ".lua"] = DescribeValue(type);
    return files;
}

std::map<std::string, std::string> GenerateReference(const TypeRegistry& registry) {
    std::set<std::string> known;
    for (const TypeInfo* type : registry.All())
        if (!type->hiddenFromScripts) known.insert(type->FullName());
    std::vector<ValueType> values = DescribeValueTypes();
    for (const ValueType& type : values) known.insert(type.name);
    std::map<std::string, std::string> pages;
    std::string index = "# Script API reference\n\nThe host's types as scripts see them.\n\n";
    for (const std::string& name : known) index += "- [" + name + "](" + name + ".md)\n";
    for (const TypeInfo* type : registry.All())
        if (!type->hiddenFromScripts) pages[type->FullName() + ".md"] = Reference(*type, known);
    for (const ValueType& type : values) pages[type.name + ".md"] = ValueReference(type, known);
    pages["index.md"] = index;
    return pages;
}

size_t WriteReference(const TypeRegistry& registry, const fs::path& dir) {
    std::map<std::string, std::string> pages = GenerateReference(registry);
    fs::create_directories(dir);
    for (const auto& [name, text] : pages) WriteWhole(dir / name, text);
    return pages.size();
}

size_t WriteAnnotations(const TypeRegistry& registry, const fs::path& dir) {
    std::map<std::string, std::string> files = GenerateAnnotations(registry);
    fs::create_directories(dir);
    for (const auto& [name, text] : files) WriteWhole(dir / name, text);

    std::vector<fs::path> stale;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        const fs::path& file = entry.path();
        if (!entry.is_regular_file() || file.extension() != ".lua") continue;
        if (files.count(file.filename().string()) == 0 && IsAnnotationFile(file))
            stale.push_back(file);
    }
    for (const fs::path& file : stale) fs::remove(file);
    return files.size();
}

}  // namespace engine::lua
