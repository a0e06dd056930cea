/*
 * Checks the Lua annotations and the Markdown reference generated from a TypeRegistry. A small
 * parser turns annotation text back into structs, which are compared member by member with the
 * registry of the running engine, so newly registered types are covered without new expectations.
 * Exact output is checked on a small registry filled by hand, and value types by looking for parts
 * of their text. The last tests write to temporary folders, through WriteAnnotations and through
 * the command line, and read the results back.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/TypeRegistry.h"
#include "engine/io/IoTestFiles.h"
#include "engine/lua/LuaAnnotations.h"
#include "support/RunCommand.h"

namespace {

namespace fs = std::filesystem;
using engine::TypeInfo;
using engine::TypeRegistry;

// --- reading the annotations back --------------------------------------------------------

struct Signature {
    // Type names in call order; parameter names are dropped.
    std::vector<std::string> parameters;
    // Empty when the form has no result, which the text shows by leaving the result out rather
    // than by writing nil.
    std::optional<std::string> result;
};

// One function with its forms. Parse fills it from the annotation lines first and from the
// function line last.
struct Function {
    std::string owner;
    std::string name;
    bool isStatic = false;
    size_t arity = 0;  // names in the function line
    Signature first;   // from ---@param / ---@return
    // The second and later forms; the main one is in first.
    std::vector<Signature> overloads;
};

struct Field {
    std::string name;
    std::string type;
    bool readOnly = false;
};

struct ClassFile {
    bool meta = false;
    std::vector<std::string> namespaces;  // "x = x or {}" lines
    std::string name;
    std::optional<std::string> base;
    std::vector<Field> fields;
    bool assigned = false;  // "Name = {}" after the class block
    std::vector<Function> functions;
};

// The caller must have checked that the line begins with the prefix, as only its length is used
// here.
std::string After(const std::string& line, const std::string& prefix) {
    return line.substr(prefix.size());
}

// Empty text gives no parts rather than one empty part, so "()" counts as zero parameters. The
// separator must not be empty, or the search would stay at the same place forever.
std::vector<std::string> Split(const std::string& text, const std::string& by) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    size_t start = 0;
    for (size_t at; (at = text.find(by, start)) != std::string::npos; start = at + by.size())
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

// "fun(p1: string, p2: integer): boolean"
Signature ParseOverload(const std::string& text) {
    // The offset 4 skips "fun(" and close + 3 skips "): ". For "fun(text: string)" the parenthesis
    // is the last character, so no result is set; "fun(): demo.Thing" has it at 4 and the result
    // starts at 7. Parameter types must contain neither ")" nor ", ", since the text is cut at
    // those.
    Signature s;
    size_t close = text.find(')');
    std::string params = text.substr(4, close - 4);
    for (const std::string& p : Split(params, ", "))
        s.parameters.push_back(p.substr(p.find(": ") + 2));
    if (close + 1 < text.size()) s.result = text.substr(close + 3);
    return s;
}

// Reads the text line by line. Parameter, return and overload lines gather in pending until a
// function line completes it, so they must stand above the function they describe. Lines of no
// known form are skipped without an error.
ClassFile Parse(const std::string& text) {
    ClassFile c;
    std::istringstream in(text);
    std::string line;
    Function pending;
    bool first = true;
    while (std::getline(in, line)) {
        if (first) c.meta = line == "---@meta";
        first = false;
        if (line.rfind("---@class ", 0) == 0) {
            std::string rest = After(line, "---@class ");
            size_t colon = rest.find(" : ");
            c.name = rest.substr(0, colon);
            // Without " : " the colon position is npos, so the substr for the name took the whole
            // rest and base stays empty.
            if (colon != std::string::npos) c.base = rest.substr(colon + 3);
        } else if (line.rfind("---@field ", 0) == 0) {
            // The type must be a single word. For "label string? static (read only)" the words at
            // 0 and 1 are the name and type; the read-only mark is looked up in the whole line
            // because splitting at spaces breaks it in two. A line with too few words makes at()
            // throw.
            std::vector<std::string> words = Split(After(line, "---@field "), " ");
            c.fields.push_back(
                Field{words.at(0), words.at(1), line.find(" (read only)") != std::string::npos});
        } else if (line.rfind("---@param ", 0) == 0) {
            pending.first.parameters.push_back(Split(After(line, "---@param "), " ").at(1));
        } else if (line.rfind("---@return ", 0) == 0) {
            pending.first.result = After(line, "---@return ");
        } else if (line.rfind("---@overload ", 0) == 0) {
            pending.overloads.push_back(ParseOverload(After(line, "---@overload ")));
        } else if (line.rfind("function ", 0) == 0) {
            std::string head = After(line, "function ");
            size_t open = head.find('(');
            std::string path = head.substr(0, open);
            // The last dot or colon parts owner and name, so dots in the namespace stay with the
            // owner: "demo.Thing:Check" gives "demo.Thing" and "Check". The character itself tells
            // the kind, a dot for static and a colon for an instance method.
            size_t sep = path.find_last_of(".:");
            pending.owner = path.substr(0, sep);
            pending.name = path.substr(sep + 1);
            pending.isStatic = path[sep] == '.';
            pending.arity = Split(head.substr(open + 1, head.find(')') - open - 1), ", ").size();
            c.functions.push_back(pending);
            // Without this reset the next function would inherit the parameters, result and
            // overloads of this one.
            pending = Function{};
        } else if (!c.name.empty() && line == c.name + " = {}") {
            // Counts only below the class line, since the comparison needs the class name already
            // read.
            c.assigned = true;
        } else if (line.find(" or {}") != std::string::npos) {
            c.namespaces.push_back(line.substr(0, line.find(" = ")));
        }
    }
    return c;
}

// A null function stands for a type without a name, which the annotations must show as "any".
std::string NameOf(engine::TypeNameFn fn) {
    return fn ? fn() : "any";
}

// A null function and the name "nil" mean the same here: no return line at all.
std::optional<std::string> ResultOf(engine::TypeNameFn fn) {
    std::string n = fn ? fn() : "nil";
    return n == "nil" ? std::nullopt : std::optional<std::string>(n);
}

// Builds the signature the text should contain; the caller passes the result ready made, as
// constructors return the class itself and methods go through ResultOf.
Signature Expected(const std::vector<engine::TypeNameFn>& params,
                   std::optional<std::string> result) {
    Signature s;
    for (auto fn : params) s.parameters.push_back(NameOf(fn));
    s.result = std::move(result);
    return s;
}

// forms holds the expected signatures in registry order: the first must appear as parameter and
// return lines, the rest as overload lines.
void ExpectFunction(const Function& got, const std::string& owner, const std::string& name,
                    bool isStatic, const std::vector<Signature>& forms) {
    SCOPED_TRACE(owner + " " + name);
    EXPECT_EQ(got.owner, owner);
    EXPECT_EQ(got.name, name);
    EXPECT_EQ(got.isStatic, isStatic);
    // This has to be an ASSERT: it also proves that forms is not empty before forms[0] is read,
    // and that the loop below stays inside overloads.
    ASSERT_EQ(got.overloads.size() + 1, forms.size());
    EXPECT_EQ(got.arity, forms[0].parameters.size());
    EXPECT_EQ(got.first.parameters, forms[0].parameters);
    EXPECT_EQ(got.first.result, forms[0].result);
    for (size_t i = 1; i < forms.size(); ++i) {
        EXPECT_EQ(got.overloads[i - 1].parameters, forms[i].parameters) << "overload " << i;
        EXPECT_EQ(got.overloads[i - 1].result, forms[i].result) << "overload " << i;
    }
}

// Everything the registry holds must come back out of the text, member by member.
void ExpectDescribes(const ClassFile& file, const TypeInfo& type) {
    // The full name, namespace included, is the class name, the owner of each function and the
    // result type of New.
    const std::string full = type.FullName();
    SCOPED_TRACE(full);
    EXPECT_TRUE(file.meta);
    EXPECT_EQ(file.name, full);
    EXPECT_TRUE(file.assigned);
    if (type.base)
        EXPECT_EQ(file.base, type.base->FullName());
    else
        EXPECT_EQ(file.base, std::nullopt);
    if (!type.nameSpace.empty()) {
        ASSERT_FALSE(file.namespaces.empty());
        // The last namespace line must name the whole namespace; earlier lines may open its outer
        // parts.
        EXPECT_EQ(file.namespaces.back(), type.nameSpace);
    }

    // Fields must match the registry in number and order, as the loop pairs them by index. A
    // mismatch in number stops the check before the loop can read past the end.
    ASSERT_EQ(file.fields.size(), type.properties.size());
    for (size_t i = 0; i < type.properties.size(); ++i) {
        const engine::PropertyInfo& p = type.properties[i];
        EXPECT_EQ(file.fields[i].name, p.name);
        EXPECT_EQ(file.fields[i].type, NameOf(p.typeName)) << p.name;
        EXPECT_EQ(file.fields[i].readOnly, !p.writable) << p.name;
    }

    // Walks the parsed functions in the order they must be written: New first if there is one,
    // then the methods as registered.
    size_t next = 0;
    std::vector<Signature> news;
    for (const auto& c : type.constructors) news.push_back(Expected(c.parameterTypes, full));
    // A type without constructors that still allows New gets a form without parameters. If it has
    // constructors, staticNew adds nothing.
    if (news.empty() && type.staticNew) news.push_back(Expected({}, full));
    // All constructors share a single New with overloads, so they add one function however many
    // there are.
    size_t expectedCount = type.methods.size() + (news.empty() ? 0 : 1);
    ASSERT_EQ(file.functions.size(), expectedCount);
    if (!news.empty()) ExpectFunction(file.functions[next++], full, "New", true, news);
    for (const engine::MethodInfo& m : type.methods) {
        std::vector<Signature> forms;
        for (const auto& o : m.overloads)
            forms.push_back(Expected(o.parameterTypes, ResultOf(o.returnType)));
        ExpectFunction(file.functions[next++], full, m.name, m.isStatic, forms);
    }
}

// Vector2, Vector3, Vector4, Quaternion, Color, Rect, Bounds and RectOffset: defined by a base
// script, described from a running state.
constexpr size_t kValueTypes = static_cast<size_t>(engine::ValueKind::RectOffset) + 1;

// Value types are not in the registry's list, so there is nothing to compare them with member by
// member; chosen pieces of text are searched for instead. The closing newline in many parts
// matters: it shows that nothing such as a read-only mark follows.
TEST(Annotations, ValueTypesAreDescribedFromTheirOwnDefinitions) {
    std::map<std::string, std::string> files =
        engine::lua::GenerateAnnotations(TypeRegistry::Instance());
    std::map<std::string, std::string> pages =
        engine::lua::GenerateReference(TypeRegistry::Instance());
    struct Case {
        const char* file;
        std::vector<const char*> parts;
    };
    const Case cases[] = {
        {"Vector3.lua",
         {"---@class Vector3\n", "---@field x number\n", "---@field z number\n",
          "---@field magnitude number (read only)\n", "---@field normalized Vector3 (read only)\n",
          "---@field zero Vector3 static", "---@operator add(Vector3): Vector3\n",
          "---@operator mul(number): Vector3\n", "---@operator unm: Vector3\n",
          "---@overload fun(x, y, z): Vector3\n", "function Vector3.New(x, y, z) end\n",
          "function Vector3.Lerp(a, b, t) end\n", "function Vector3.MoveTowards(current, target, maxDelta) end\n",
          "function Vector3:Set(x, y, z) end\n"}},
        {"Quaternion.lua",
         {"---@operator mul(Quaternion): Quaternion\n", "---@operator mul(Vector3): Vector3\n",
          "---@field eulerAngles Vector3 (read only)\n", "---@field identity Quaternion static",
          "function Quaternion.AngleAxis(angle, axis) end\n"}},
        {"Color.lua", {"---@field r number\n", "---@field a number\n", "---@field white Color static",
                       "function Color.New(r, g, b, a) end\n"}},
        {"Bounds.lua", {"---@field center Vector3\n", "---@field extents Vector3\n",
                        "function Bounds.New(center, size) end\n"}},
        {"RectOffset.lua", {"---@field left number\n", "function RectOffset.New(left, right, top, bottom) end\n"}},
        {"Quaternion.md",
         {"# Quaternion\n", "| `w` | `number` |", "- `Quaternion(x, y, z, w)`, the same",
          "`Quaternion.identity`", "| `eulerAngles` | [`Vector3`](Vector3.md) | read only, computed |",
          "- `Quaternion.Slerp(a, b, t)`", "- `Quaternion * Vector3` → [`Vector3`](Vector3.md)",
          "- `Quaternion == Quaternion`, within 1e-5"}},
    };
    for (const Case& c : cases) {
        std::string name = c.file;
        // operator[] adds an empty string for a missing file, so a file that was not generated
        // fails each search below and prints as empty text.
        const std::string& text = name.ends_with(".md") ? pages[name] : files[name];
        for (const char* part : c.parts) EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }
    // Fields happening to line up (a Vector4's x, y, z) are no operator of Vector3.
    EXPECT_EQ(files["Vector3.lua"].find("add(Vector4)"), std::string::npos);
    EXPECT_EQ(files["Quaternion.lua"].find("mul(number)"), std::string::npos);
    EXPECT_EQ(files["Vector3.lua"].find("__getters"), std::string::npos);
    EXPECT_NE(pages["index.md"].find("- [Vector3](Vector3.md)"), std::string::npos);
}

// Works on the real registry, so the expected contents follow whatever the engine registers. The
// count catches files that belong to no type, and the search by name catches types without a file.
TEST(Annotations, DescribeEveryRegisteredTypeAndMember) {
    const TypeRegistry& registry = TypeRegistry::Instance();
    std::map<std::string, std::string> files = engine::lua::GenerateAnnotations(registry);
    std::vector<const TypeInfo*> types = registry.All();
    ASSERT_FALSE(types.empty());
    // Types hidden from scripts have no class table, so nothing to annotate.
    std::erase_if(types, [](const TypeInfo* t) { return t->hiddenFromScripts; });
    EXPECT_EQ(files.size(), types.size() + kValueTypes) << "and the value types";
    for (const TypeInfo* type : types) {
        auto it = files.find(type->FullName() + ".lua");
        // Stops before the iterator is used, since a missing file would leave it at end().
        ASSERT_NE(it, files.end()) << type->FullName();
        ExpectDescribes(Parse(it->second), *type);
    }
}

// --- exact text, on a registry of its own ------------------------------------------------

std::string Integer() {
    return "integer";
}
std::string String() {
    return "string";
}
std::string OptionalNumber() {
    return "number?";
}
std::string OptionalString() {
    return "string?";
}
std::string Boolean() {
    return "boolean";
}
// Check's second form returns through this function and Reset's has a null pointer instead; both
// must be written without a return line.
std::string Nil() {
    return "nil";
}

// Leaves parameterNames empty, in which case the generated text names parameters after their type,
// such as "text" for a string and "n" for an integer.
engine::OverloadInfo Overload(std::vector<engine::TypeNameFn> params, engine::TypeNameFn result) {
    engine::OverloadInfo o;
    o.parameterTypes = std::move(params);
    o.returnType = result;
    return o;
}

// The two flags stand side by side and the compiler will not notice them swapped: static comes
// first, then writable.
engine::PropertyInfo Property(std::string name, engine::TypeNameFn type, bool isStatic,
                              bool writable) {
    engine::PropertyInfo p;
    p.name = std::move(name);
    p.typeName = type;
    p.isStatic = isStatic;
    p.writable = writable;
    return p;
}

engine::ConstructorInfo Constructor(std::vector<engine::TypeNameFn> params) {
    engine::ConstructorInfo c;
    c.parameterTypes = std::move(params);
    return c;
}

// Three types covering a namespace and a base, a read-only static field, constructors, an
// overload without a result, a static operation and a static class scripts may call New on.
void Fill(TypeRegistry& registry, bool withThing) {
    // Two more types are declared before the address of base is stored in Thing, so a reference
    // from Declare has to stay valid across later Declare calls.
    TypeInfo& base = registry.Declare("Base");
    base.nameSpace = "demo";
    TypeInfo& tools = registry.Declare("Tools");
    tools.isStatic = true;
    // With no constructors declared, this flag alone is what makes Tools.New appear.
    tools.staticNew = true;
    // Stopping here gives the same registry less one type, which the writing test uses to make a
    // file stale.
    if (!withThing) return;
    TypeInfo& thing = registry.Declare("Thing");
    thing.nameSpace = "demo";
    thing.base = &base;
    thing.properties.push_back(Property("size", &Integer, false, true));
    thing.properties.push_back(Property("label", &OptionalString, true, false));
    thing.constructors.push_back(Constructor({&Integer}));
    thing.constructors.push_back(Constructor({}));
    thing.methods.push_back(engine::MethodInfo{
        "Check",
        false,
        {Overload({&String, &OptionalNumber}, &Boolean), Overload({&String}, &Nil)}});
    // Only the first form gets names, so Check covers given names in its main form and made-up
    // ones in its overload.
    thing.methods.back().overloads[0].parameterNames = {"key", "weight"};
    thing.methods.push_back(engine::MethodInfo{"Reset", true, {Overload({}, nullptr)}});
}

TEST(Annotations, TheReferenceHasAPagePerTypeLinkedToTheTypesItUses) {
    TypeRegistry registry;
    Fill(registry, true);
    std::map<std::string, std::string> pages = engine::lua::GenerateReference(registry);
    // The 4 is demo.Base, demo.Thing and Tools plus index.md; the annotation files have no index,
    // so the same registry gives 3 there.
    ASSERT_EQ(pages.size(), 4u + kValueTypes) << "three types, the value types and the index";
    const std::string& thing = pages["demo.Thing.md"];
    for (const char* part :
         {"# demo.Thing\n", "Based on [`demo.Base`](demo.Base.md).",
          "| `size` | `integer` | read and write |", "| `label` | `string?` | read only, static |",
          "`demo.Thing.New(n)` — n: `integer` → [`demo.Thing`](demo.Thing.md)",
          "`demo.Thing:Check(key, weight)` — key: `string`, weight: `number?` → `boolean`",
          "`demo.Thing.Reset()`"}) {
        SCOPED_TRACE(part);
        EXPECT_NE(thing.find(part), std::string::npos) << thing;
    }
    EXPECT_NE(pages["index.md"].find("- [demo.Thing](demo.Thing.md)"), std::string::npos);
}

TEST(Annotations, WriteTheLanguageServerFormat) {
    // Whole files are compared, so blank lines, the order of members and the last newline count
    // too. The constructor with an integer comes first and becomes the main form of New; the one
    // without parameters follows as an overload. Changing the order in Fill changes this text.
    TypeRegistry registry;
    Fill(registry, true);
    std::map<std::string, std::string> files = engine::lua::GenerateAnnotations(registry);
    ASSERT_EQ(files.size(), 3u + kValueTypes);
    EXPECT_EQ(files["demo.Base.lua"],
              "---@meta\n\ndemo = demo or {}\n\n---@class demo.Base\ndemo.Base = {}\n");
    EXPECT_EQ(files["demo.Thing.lua"],
              "---@meta\n"
              "\n"
              "demo = demo or {}\n"
              "\n"
              "---@class demo.Thing : demo.Base\n"
              "---@field size integer\n"
              "---@field label string? static (read only)\n"
              "demo.Thing = {}\n"
              "\n"
              "---@param n integer\n"
              "---@return demo.Thing\n"
              "---@overload fun(): demo.Thing\n"
              "function demo.Thing.New(n) end\n"
              "\n"
              "---@param key string\n"
              "---@param weight number?\n"
              "---@return boolean\n"
              "---@overload fun(text: string)\n"
              "function demo.Thing:Check(key, weight) end\n"
              "\n"
              "function demo.Thing.Reset() end\n");
    EXPECT_EQ(files["Tools.lua"],
              "---@meta\n\n---@class Tools\nTools = {}\n\n---@return Tools\n"
              "function Tools.New() end\n");
}

// --- writing -----------------------------------------------------------------------------

std::map<std::string, std::string> ReadFolder(const fs::path& dir) {
    // Looks at one folder level and keys each file by its name without the path, the same keys
    // GenerateAnnotations uses, so the two maps can be compared directly. Binary mode keeps the
    // bytes as they were written.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

TEST(Annotations, WritingAgainGivesTheSameFilesAndDropsStaleOnes) {
    iotest::TempDir tmp;
    // Neither level of this path is created here, so WriteAnnotations has to make the parent
    // folder as well.
    fs::path dir = tmp / "deep/annotations";
    TypeRegistry full;
    Fill(full, true);

    EXPECT_EQ(engine::lua::WriteAnnotations(full, dir), 3u + kValueTypes);
    std::map<std::string, std::string> once = ReadFolder(dir);
    // Comparing whole maps checks names and contents at once, and an extra file in the folder
    // would fail it too.
    EXPECT_EQ(once, engine::lua::GenerateAnnotations(full)) << "nothing else, no temporaries";
    EXPECT_EQ(engine::lua::WriteAnnotations(full, dir), 3u + kValueTypes);
    EXPECT_EQ(ReadFolder(dir), once);

    // A script and other files that happen to share the folder are not ours to remove.
    iotest::WriteFile(dir / "script.lua", "print('kept')\n");
    // Each of the two has one trait of a generated file: script.lua has the extension but no
    // ---@meta line, notes.txt has the line but not the extension. One trait alone must not get a
    // file removed.
    iotest::WriteFile(dir / "notes.txt", "---@meta\n");
    TypeRegistry smaller;
    Fill(smaller, false);
    EXPECT_EQ(engine::lua::WriteAnnotations(smaller, dir), 2u + kValueTypes);
    std::map<std::string, std::string> after = ReadFolder(dir);
    EXPECT_EQ(after.count("demo.Thing.lua"), 0u) << "the type is gone, so is its file";
    EXPECT_EQ(after.count("script.lua"), 1u);
    EXPECT_EQ(after.count("notes.txt"), 1u);
    EXPECT_EQ(after.count("Tools.lua"), 1u);
    // The 4 is demo.Base.lua and Tools.lua, written again, plus the two files that were left
    // alone.
    EXPECT_EQ(after.size(), 4u + kValueTypes);
}

TEST(Annotations, CommandWritesTheRegistryIntoTheFolder) {
    iotest::TempDir tmp;
    fs::path dir = tmp / "out";
    // Starts at a value other than success, so the check below passes only if RunCommand stores an
    // exit status of 0.
    int status = -1;
    // Single quotes keep a path with spaces as one shell argument; a quote inside the path itself
    // would end it early.
    std::string out = testsupport::RunCommand(
        std::string(GH_GAMEHOST_EXE) + " annotations --out '" + dir.string() + "'", &status);
    ASSERT_EQ(status, 0) << out;

    // The number in the printed message is checked against the files found on disk, so the command
    // must report what it really wrote.
    std::map<std::string, std::string> files = ReadFolder(dir);
    EXPECT_NE(
        out.find("wrote " + std::to_string(files.size()) + " annotation files to " + dir.string()),
        std::string::npos)
        << out;
    for (const char* name : {"engine.Node.lua", "AssetGameMgr.lua", "GameConst.lua", "Vector3.lua"})
        EXPECT_EQ(files.count(name), 1u) << name;

    // The second run writes the Markdown pages to a folder of their own and reuses out and status,
    // which is why the exit status is checked after each run.
    fs::path pages = tmp / "api";
    out = testsupport::RunCommand(
        std::string(GH_GAMEHOST_EXE) + " annotations --markdown '" + pages.string() + "'", &status);
    ASSERT_EQ(status, 0) << out;
    for (const char* name : {"index.md", "engine.Node.md", "Vector3.md"})
        EXPECT_TRUE(fs::exists(pages / name)) << name;
}

}  // namespace
