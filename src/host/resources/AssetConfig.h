#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace host {

// The asset configuration: top-level folder keys (one or two path segments) → bundle kind.
// The asset bundle manager maps asset paths to bundle names with it at run time, and the pack
// step with the very same rules, so the two can never disagree about where an asset lives.
class AssetConfig {
public:
    using Map = std::map<std::string, int32_t>;

    // Lines "key|kind" separated by line feeds; an empty text has no keys. Throws
    // std::runtime_error naming `source` and the line for a line without "|", a kind that is not a
    // decimal 32-bit integer, or a key met twice. A single line feed after the last line is
    // accepted.
    static Map Parse(std::string_view text, const std::string& source);

    // The same text back, in key order, without a final line feed.
    static std::string Format(const Map& config);

    // The bundle name for an asset path (lower case, with `extension`), or nothing when neither
    // configuration key matches. Throws std::invalid_argument for a one-segment path whose
    // folder has kind 3, which would need a second segment to name its bundle.
    static std::optional<std::string> BundleName(const Map& config, std::string_view path,
                                                 std::string_view extension);

    // The name of an asset inside its bundle: the path's file name without its extension.
    static std::string AssetName(std::string_view path);
};

}  // namespace host
