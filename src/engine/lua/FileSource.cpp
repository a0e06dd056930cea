#include "engine/lua/FileSource.h"

#include <filesystem>

#include "engine/io/FileUtil.h"

namespace engine::lua {

namespace {

std::string Expand(const std::string& pattern, const std::string& fileName) {
    std::string name = fileName;
    // "a/b/c" from require gets the usual extension; "main.lua" keeps its own.
    if (std::filesystem::path(name).extension() != ".lua") name += ".lua";
    std::string out;
    for (char c : pattern) {
        if (c == '?')
            out += name;
        else
            out += c;
    }
    return out;
}

}  // namespace

std::optional<std::string> FileSource::ReadFile(const std::string& fileName) {
    for (const auto& pattern : searchPaths) {
        std::string path = Expand(pattern, fileName);
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) return file::ReadText(path);
    }
    return std::nullopt;
}

std::string FileSource::FindFileError(const std::string& fileName) const {
    std::string out;
    if (beZip) out += "\n\tno script '" + fileName + "' in the open script bundles";
    for (const auto& pattern : searchPaths)
        out += "\n\tno file '" + Expand(pattern, fileName) + "'";
    return out;
}

}  // namespace engine::lua
