#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>

#include "engine/core/TypeRegistry.h"

namespace engine::lua {

// Describes the registered types to the Lua language server, so that script authors get
// completion and checks for the host's classes. One file per type, named after its full name
// ("engine.Node.lua", "AssetGameMgr.lua"), mapped to its text. The same registry always gives
// the same text.
std::map<std::string, std::string> GenerateAnnotations(const TypeRegistry& registry);

// Writes the files into dir, creating it when missing. Each file is replaced in one step, so a
// language server watching the folder never reads half a file; "*.lua" files of types that no
// longer exist are removed, anything else in dir is left alone. Returns the number of files
// written. Throws std::runtime_error (std::filesystem::filesystem_error) naming the path.
size_t WriteAnnotations(const TypeRegistry& registry, const std::filesystem::path& dir);

// An API reference for people: one Markdown page per type ("engine.Node.md") with its base,
// constructors, properties and operations linked to the types they use, and "index.md"
// listing them all.
std::map<std::string, std::string> GenerateReference(const TypeRegistry& registry);
// Writes the pages into dir, creating it; each page replaced in one step. Returns the count.
size_t WriteReference(const TypeRegistry& registry, const std::filesystem::path& dir);

}  // namespace engine::lua
