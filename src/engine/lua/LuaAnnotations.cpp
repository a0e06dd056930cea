#include "engine/lua/LuaAnnotations.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <set>
#include <stdexcept>
#include <system_error>
#include <vector>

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
    return files;
}

std::map<std::string, std::string> GenerateReference(const TypeRegistry& registry) {
    std::set<std::string> known;
    for (const TypeInfo* type : registry.All())
        if (!type->hiddenFromScripts) known.insert(type->FullName());
    std::map<std::string, std::string> pages;
    std::string index = "# Script API reference\n\nThe host's types as scripts see them.\n\n";
    for (const std::string& name : known) index += "- [" + name + "](" + name + ".md)\n";
    for (const TypeInfo* type : registry.All())
        if (!type->hiddenFromScripts) pages[type->FullName() + ".md"] = Reference(*type, known);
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
