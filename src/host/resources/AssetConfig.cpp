#include "host/resources/AssetConfig.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

#include "engine/core/Text.h"

namespace host {
namespace {

using engine::Lower;

std::string_view Trim(std::string_view s) {
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

std::string Join(const std::vector<std::string_view>& parts, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i) out += '_';
        out += parts[i];
    }
    return out;
}

// Kind 2 names one bundle per file: everything before the first dot, wherever it is.
std::string PerFileName(std::string_view path) {
    std::string base(path.substr(0, path.find('.')));
    std::replace(base.begin(), base.end(), '/', '_');
    return base;
}

std::string TwoSegmentName(int32_t kind, const std::vector<std::string_view>& s,
                           std::string_view path) {
    switch (kind) {
        case 1:
        case 4:
            return Join(s, 2);
        case 2:
            return PerFileName(path);
        case 3:
            return Join(s, s.size() == 3 ? 2 : 3);
        default:
            return "";
    }
}

std::string OneSegmentName(int32_t kind, const std::vector<std::string_view>& s,
                           std::string_view path) {
    switch (kind) {
        case 1:
        case 4:
            return std::string(s[0]);
        case 2:
            return PerFileName(path);
        case 3:
            if (s.size() < 2)
                throw std::invalid_argument("asset path '" + std::string(path) + "': folder '" +
                                            std::string(s[0]) +
                                            "' has bundle kind 3, which needs a second segment");
            return Join(s, 2);
        default:
            return "";
    }
}

}  // namespace

AssetConfig::Map AssetConfig::Parse(std::string_view text, const std::string& source) {
    Map config;
    if (text.empty()) return config;
    std::vector<std::string_view> lines = engine::SplitView(text, '\n');
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    for (size_t i = 0; i < lines.size(); ++i) {
        auto fail = [&](const std::string& what) {
            throw std::runtime_error(source + ":" + std::to_string(i + 1) + ": " + what);
        };
        std::vector<std::string_view> fields = engine::SplitView(lines[i], '|');
        if (fields.size() < 2) fail("expected 'key|kind', found no '|'");
        std::string_view number = Trim(fields[1]);
        int32_t kind = 0;
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), kind);
        if (number.empty() || ec != std::errc() || end != number.data() + number.size())
            fail("bundle kind '" + std::string(fields[1]) + "' is not an integer");
        std::string key(fields[0]);
        if (!config.emplace(key, kind).second) fail("key '" + key + "' appears twice");
    }
    return config;
}

std::string AssetConfig::Format(const Map& config) {
    std::string out;
    for (const auto& [key, kind] : config) {
        if (!out.empty()) out += '\n';
        out += key + "|" + std::to_string(kind);
    }
    return out;
}

std::optional<std::string> AssetConfig::BundleName(const Map& config, std::string_view path,
                                                   std::string_view extension) {
    std::vector<std::string_view> s = engine::SplitView(path, '/');
    std::string base;
    if (auto two =
            s.size() >= 3 ? config.find(std::string(s[0]) + "/" + std::string(s[1])) : config.end();
        two != config.end()) {
        base = TwoSegmentName(two->second, s, path);
    } else if (auto one = config.find(std::string(s[0])); one != config.end()) {
        base = OneSegmentName(one->second, s, path);
    } else {
        return std::nullopt;
    }
    return Lower(std::move(base)) + std::string(extension);
}

std::string AssetConfig::AssetName(std::string_view path) {
    std::string_view file = path.substr(path.rfind('/') + 1);
    return std::string(file.substr(0, file.rfind('.')));
}

}  // namespace host
