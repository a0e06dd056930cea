#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace app {

// The content pipeline behind `gamehost pack`. It reads a source tree
//
//   SRC/assetconfig.txt   folder keys and bundle kinds, "key|kind" a line
//   SRC/assets/...        the assets, by asset path (folders, then a file with its extension)
//   SRC/data/...          data files, fetched through the data version list
//   SRC/lua/...           optional: the game's scripts, "*.lua" at any depth
//   SRC/config.txt        the remote configuration (a default is written when absent)
//   SRC/pack.json         optional: {"os": "android", "resources": "res/", "version": "1.0"}
//   SRC/package/...       optional: the application package to fill (GameSetting.xml, scenes, ...)
//
// and writes the resource server's tree and the package:
//
//   OUT/server/<version>/config.txt
//   OUT/server/<resources><os>/   every bundle, the loose scripts, "filever.txt", "addfilever.txt"
//   OUT/server/<resources>data/   the data files, "configver.txt"
//   OUT/package/assets/ResFiles/  what the first start copies into the device cache
//
// The same input always yields the same bytes, so a digest changes only with the content.
class ContentPacker {
public:
    struct Options {
        std::filesystem::path source;
        std::filesystem::path out;
        // The 64-bit script bundles and loose scripts hold bytecode instead of source.
        bool bytecode = false;
        // One line per step of the work; null for silence.
        std::function<void(const std::string&)> progress;
        // Keeps what an earlier run into the same OUT wrote wherever its inputs are unchanged
        // (OUT/.pack-state.json remembers them), so that an edit costs one bundle, not a tree.
        bool incremental = false;
    };
    struct Report {
        std::vector<std::string> bundles;  // every bundle written, index and config included
        // Loose scripts written beside the bundles ("lua64_configtable_item.lua.bytes").
        std::vector<std::string> looseFiles;
        size_t assets = 0;
        size_t scripts = 0;  // the game's and the built-in ones, each counted once
        std::filesystem::path serverRoot;
        std::filesystem::path gameFolder;
        std::filesystem::path dataFolder;
        std::filesystem::path package;
        // Served files (bundles, loose scripts) whose bytes differ from what OUT held before.
        std::vector<std::string> changed;
    };

    explicit ContentPacker(Options options) : options_(std::move(options)) {}

    // Throws std::runtime_error naming the file (and line) at fault; nothing already in OUT is
    // half-written, because each file is replaced atomically.
    Report Run();

private:
    Options options_;
};

}  // namespace app
