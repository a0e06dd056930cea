#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class AssetBundle;
}

namespace engine::lua {

// Where a script state reads its files from, both for running a file by name and for
// `require`. It is the only loader a state has: nothing is read from the working directory.
// The base serves loose files from `searchPaths`; a derived source may read bundles instead.
class FileSource {
public:
    virtual ~FileSource() = default;

    // The bytes of a script exactly as stored (source or bytecode), or nothing when it is not
    // found. `fileName` is "main.lua" for a file run by name and "a/b/c" for require "a.b.c".
    virtual std::optional<std::string> ReadFile(const std::string& fileName);

    // The places tried for a file that was not found, one "\n\t..." line each, for the
    // runtime's error text.
    virtual std::string FindFileError(const std::string& fileName) const;

    // Loose-file mode: folder patterns with "?" standing for the file name ("scripts/?.lua").
    bool beZip = false;
    std::vector<std::string> searchPaths;
    // Bundle mode: the open script bundles by bundle name.
    std::map<std::string, std::shared_ptr<AssetBundle>> zipMap;
};

}  // namespace engine::lua
