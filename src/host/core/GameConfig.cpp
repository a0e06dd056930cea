#include "host/core/GameConfig.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/Text.h"

namespace host {

namespace {

// Configuration files are written by hand on all sorts of editors, so a line is trimmed of
// Unicode white space (a no-break space, an ideographic space), not only of ASCII.
constexpr std::string_view kUnicodeSpaces[] = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

bool IsAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

size_t LeadingSpace(std::string_view s) {
    if (s.empty()) return 0;
    if (IsAsciiSpace(s.front())) return 1;
    for (std::string_view u : kUnicodeSpaces)
        if (s.starts_with(u)) return u.size();
    return 0;
}

size_t TrailingSpace(std::string_view s) {
    if (s.empty()) return 0;
    if (IsAsciiSpace(s.back())) return 1;
    for (std::string_view u : kUnicodeSpaces)
        if (s.ends_with(u)) return u.size();
    return 0;
}

std::string_view TrimLine(std::string_view s) {
    while (size_t n = LeadingSpace(s)) s.remove_prefix(n);
    while (size_t n = TrailingSpace(s)) s.remove_suffix(n);
    return s;
}

std::string_view TrimAscii(std::string_view s) {
    while (!s.empty() && IsAsciiSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsAsciiSpace(s.back())) s.remove_suffix(1);
    return s;
}

using engine::Lower;

const std::string* Find(const std::string& key) {
    const auto& map = GameConfig::configs();
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

}  // namespace

std::map<std::string, std::string>& GameConfig::configs() {
    static std::map<std::string, std::string> store;
    return store;
}

void GameConfig::Set(const std::string& text) {
    std::string_view rest = text;
    for (;;) {
        size_t lf = rest.find('\n');
        ApplyLine(rest.substr(0, lf));
        if (lf == std::string_view::npos) break;
        rest.remove_prefix(lf + 1);
    }
}

void GameConfig::Set(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) ApplyLine(line);
}

void GameConfig::ApplyLine(std::string_view line) {
    std::string compact;
    for (char c : TrimLine(line))
        if (c != ' ') compact.push_back(c);
    size_t at = compact.find('@');
    if (at == std::string::npos) return;
    size_t end = compact.find('@', at + 1);
    std::string value = compact.substr(at + 1, end == std::string::npos ? end : end - at - 1);
    configs()[compact.substr(0, at)] = std::move(value);
}

void GameConfig::Add(const std::string& key, const std::string& value) {
    configs()[key] = value;
}

void GameConfig::Add(const std::string& key, double value) {
    Add(key, FormatNumber(value));
}

void GameConfig::Add(const std::string& key, bool value) {
    Add(key, std::string(value ? "True" : "False"));
}

std::string GameConfig::TryGet(const std::string& key) {
    return Get(key, std::string());
}

std::string GameConfig::Get(const std::string& key) {
    return Get(key, std::string());
}

std::string GameConfig::Get(const std::string& key, const std::string& def) {
    const std::string* value = Find(key);
    return value ? *value : def;
}

int32_t GameConfig::GetInt(const std::string& key) {
    const std::string* value = Find(key);
    return value ? ParseInt(*value).value_or(0) : 0;
}

float GameConfig::GetFloat(const std::string& key) {
    const std::string* value = Find(key);
    return value ? ParseFloat(*value).value_or(0.0f) : 0.0f;
}

bool GameConfig::GetBool(const std::string& key) {
    const std::string* value = Find(key);
    if (!value) return false;
    std::string lower = Lower(*value);
    return !(lower.empty() || lower == "false" || lower == "no" || lower == "null" ||
             lower == "nil");
}

namespace {

// from_chars reads a minus sign itself but no plus, so a plus is taken here; a sign after it
// must still fail.
std::string_view WithoutPlus(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    return text;
}

template <class Number>
std::optional<Number> ParseWhole(std::string_view text) {
    text = TrimAscii(text);
    std::string_view digits = WithoutPlus(text);
    if (digits.size() != text.size() && (digits.starts_with('+') || digits.starts_with('-')))
        return std::nullopt;
    Number value{};
    const char* last = digits.data() + digits.size();
    auto [end, error] = std::from_chars(digits.data(), last, value);
    if (error != std::errc() || end != last) return std::nullopt;
    return value;
}

}  // namespace

std::optional<int32_t> GameConfig::ParseInt(std::string_view text) {
    return ParseWhole<int32_t>(text);
}

std::optional<float> GameConfig::ParseFloat(std::string_view text) {
    return ParseWhole<float>(text);
}

std::string GameConfig::FormatNumber(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // A script comparing texts would not expect "-0", and the sign of zero means nothing here.
    if (value == 0.0) return "0";
    char buffer[32];
    char* end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
    std::string text(buffer, end);
    std::replace(text.begin(), text.end(), 'e', 'E');
    return text;
}

void GameConfig::Clear() {
    configs().clear();
}

// The text form of Set only: scripts hand over the downloaded file as it is.
GH_TYPE(GameConfig, "GameConfig") {
    t.Static();
    t.StaticMethod("Set", static_cast<void (*)(const std::string&)>(&GameConfig::Set));
    t.StaticMethod("Add",
                   static_cast<void (*)(const std::string&, const std::string&)>(&GameConfig::Add));
    t.StaticMethod("Add", static_cast<void (*)(const std::string&, double)>(&GameConfig::Add));
    t.StaticMethod("Add", static_cast<void (*)(const std::string&, bool)>(&GameConfig::Add));
    t.StaticMethod("Get", static_cast<std::string (*)(const std::string&)>(&GameConfig::Get));
    t.StaticMethod("Get", static_cast<std::string (*)(const std::string&, const std::string&)>(
                              &GameConfig::Get));
    t.StaticMethod("GetInt", &GameConfig::GetInt);
    t.StaticMethod("GetFloat", &GameConfig::GetFloat);
    t.StaticMethod("GetBool", &GameConfig::GetBool);
}

}  // namespace host
