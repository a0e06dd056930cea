#pragma once

#include <map>
#include <optional>
#include <string>

#include "engine/lua/BaseScripts.h"
#include "engine/lua/FileSource.h"

namespace luatest {

// Scripts held in memory, by the names the runtime asks for: "main.lua" as is, require
// "a.b.c" as "a/b/c". The base scripts are always there, as in a packed tree.
class MemorySource : public engine::lua::FileSource {
public:
    MemorySource() {
        for (const auto& s : engine::lua::BaseScripts()) Add(s.file, s.source);
    }
    // `file` as stored: "main.lua", "a/b/c.lua".
    void Add(const std::string& file, const std::string& bytes) { files_[file] = bytes; }
    std::optional<std::string> ReadFile(const std::string& fileName) override {
        reads.push_back(fileName);
        for (const std::string& name : {fileName, fileName + ".lua"})
            if (auto it = files_.find(name); it != files_.end()) return it->second;
        return std::nullopt;
    }
    std::string FindFileError(const std::string& fileName) const override {
        return "\n\tno script '" + fileName + "' in memory";
    }
    std::vector<std::string> reads;

private:
    std::map<std::string, std::string> files_;
};

}  // namespace luatest
