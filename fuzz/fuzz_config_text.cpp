// Configuration text as it comes from the resource server, and the number texts read from it.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "host/core/GameConfig.h"

using host::GameConfig;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

std::vector<std::string> SplitAtLineFeeds(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back().push_back(c);
    }
    return lines;
}

void CheckStoredPairs(const std::string& text) {
    const auto& map = GameConfig::configs();
    Check(map.size() <= size_t(std::count(text.begin(), text.end(), '@')));
    for (const auto& [key, value] : map) {
        Check(key.find_first_of(" @\n") == std::string::npos);
        Check(value.find_first_of(" @\n") == std::string::npos);
        // Trimming happens before spaces are dropped, so a key never starts with white space.
        Check(key.empty() || !(key[0] == ' ' || (key[0] >= '\t' && key[0] <= '\r')));
        if (auto n = GameConfig::ParseInt(value)) {
            Check(GameConfig::GetInt(key) == *n);
            Check(GameConfig::ParseInt(std::to_string(*n)) == n);
        }
        if (auto f = GameConfig::ParseFloat(value); f && std::isfinite(*f))
            Check(GameConfig::ParseFloat(GameConfig::FormatNumber(*f)) == *f);
        GameConfig::GetBool(key);
    }
}

// Fifteen digits keep the value to within rounding, except that the largest doubles round up
// past the double range, as they do wherever this text format is used.
void CheckNumberText(double value) {
    std::string text = GameConfig::FormatNumber(value);
    Check(text.find_first_of(" ,e") == std::string::npos);
    if (!std::isfinite(value)) return;
    double back = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), back);
    if (error == std::errc::result_out_of_range) {
        Check(std::abs(value) > 1.797693134862315e308);
        return;
    }
    Check(error == std::errc() && end == text.data() + text.size());
    Check(std::abs(back - value) <=
          1e-14 * std::abs(value) + std::numeric_limits<double>::denorm_min());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    GameConfig::Clear();
    GameConfig::Set(text);
    CheckStoredPairs(text);

    const std::map<std::string, std::string> fromText = GameConfig::configs();
    GameConfig::Clear();
    GameConfig::Set(SplitAtLineFeeds(text));
    Check(GameConfig::configs() == fromText);

    if (size >= sizeof(double)) {
        double value;
        std::memcpy(&value, data, sizeof value);
        CheckNumberText(value);
    }
    return 0;
}
