#include "engine/lua/LuaAnnotations.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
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
    std::optional<std::string> result;
};

std::string ParameterNames(size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += (i ? ", p" : "p") + std::to_string(i + 1);
    return out;
}

// The first form is the function's own signature; the others become overloads.
void AppendFunction(std::string& out, const std::string& owner, const std::string& name,
                    bool isStatic, const std::vector<Form>& forms) {
    const Form& first = forms.front();
    for (size_t i = 0; i < first.parameters.size(); ++i)
        out += "---@param p" + std::to_string(i + 1) + " " + TypeName(first.parameters[i]) + "\n";
    if (first.result) out += "---@return " + *first.result + "\n";
    for (size_t f = 1; f < forms.size(); ++f) {
        out += "---@overload fun(";
        for (size_t i = 0; i < forms[f].parameters.size(); ++i)
            out +=
                (i ? ", p" : "p") + std::to_string(i + 1) + ": " + TypeName(forms[f].parameters[i]);
        out += ")";
        if (forms[f].result) out += ": " + *forms[f].result;
        out += "\n";
    }
    out += "function " + owner + (isStatic ? "." : ":") + name + "(" +
           ParameterNames(first.parameters.size()) + ") end\n";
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
        constructors.push_back(Form{c.parameterTypes, full});
    if (constructors.empty() && type.staticNew) constructors.push_back(Form{{}, full});
    if (!constructors.empty()) {
        out += "\n";
        AppendFunction(out, full, "New", true, constructors);
    }

    for (const MethodInfo& m : type.methods) {
        if (m.overloads.empty()) continue;
        std::vector<Form> forms;
        for (const OverloadInfo& o : m.overloads)
            forms.push_back(Form{o.parameterTypes, ResultName(o.returnType)});
        out += "\n";
        AppendFunction(out, full, m.name, m.isStatic, forms);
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
