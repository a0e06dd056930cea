#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/TypeRegistry.h"

namespace host {

// The process-wide key/value store filled from the remote "config.txt" and open to scripts.
// A line of configuration text is "key@value"; spaces anywhere in it are dropped, lines without
// "@" are ignored, and a later line or a later text replaces a key's earlier value. The store
// is used from the main thread only and has no lock.
class GameConfig {
    GH_STATIC_TYPE_BODY(GameConfig)

public:
    // Created empty on first use and kept for the whole process; a second load overwrites only
    // the keys it mentions.
    static std::map<std::string, std::string>& configs();

    // Splits at every line feed and applies each piece as one line.
    static void Set(const std::string& text);
    static void Set(const std::vector<std::string>& lines);

    static void Add(const std::string& key, const std::string& value);
    // Up to 15 significant digits in general form ("0.1", "3", "1E+20", "1E-05").
    static void Add(const std::string& key, double value);
    // Without this overload a string literal would pick the bool one.
    static void Add(const std::string& key, const char* value) { Add(key, std::string(value)); }
    static void Add(const std::string& key, bool value);

    // Both give the empty string for an absent key.
    static std::string TryGet(const std::string& key);
    static std::string Get(const std::string& key);
    static std::string Get(const std::string& key, const std::string& def);
    // 0 for an absent key or a value that ParseInt rejects.
    static int32_t GetInt(const std::string& key);
    // 0 for an absent key or a value that ParseFloat rejects.
    static float GetFloat(const std::string& key);
    // False for an absent key and for "", "false", "no", "null", "nil" in any case; true for
    // every other value, "0" included.
    static bool GetBool(const std::string& key);

    // A decimal 32-bit integer: optional white space, an optional sign, ASCII digits, optional
    // white space. Empty for anything else, overflow included. Shared with the other readers
    // of settings so that one number reads the same everywhere.
    static std::optional<int32_t> ParseInt(std::string_view text);
    // A decimal number in the "C" number format (point as decimal separator, no grouping),
    // optionally signed and surrounded by white space, or "inf", "infinity", "nan" in any case.
    // Empty for anything else and for values outside the 32-bit float range.
    static std::optional<float> ParseFloat(std::string_view text);
    // The text Add(key, double) stores.
    static std::string FormatNumber(double value);

    // For tests and tools only: the running host never clears the store.
    static void Clear();

private:
    static void ApplyLine(std::string_view line);
};

}  // namespace host
