#include "host/pathfinding/MapText.h"

#include <charconv>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/grid/Grid.h"

namespace host {
namespace {

std::string_view Trim(std::string_view s) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    size_t first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

std::optional<int64_t> ParseInteger(std::string_view s) {
    s = Trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int64_t value = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// Long lines are cut in messages: a whole map line would drown the error.
std::string Quoted(std::string_view line) {
    constexpr size_t kShown = 40;
    return "\"" + std::string(line.substr(0, kShown)) + (line.size() > kShown ? "...\"" : "\"");
}

[[noreturn]] void Fail(size_t lineNumber, const std::string& what) {
    throw std::invalid_argument("map text, line " + std::to_string(lineNumber) + ": " + what);
}

}  // namespace

MapText::MapText(std::string_view text) {
    size_t lineStart = 0;
    size_t lineNumber = 1;
    int32_t column = -1;
    for (;;) {
        size_t lineEnd = text.find('\n', lineStart);
        std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        if (column < 0)
            ReadSize(line);
        else
            ReadColumn(column, line, lineNumber);
        if (lineEnd == std::string_view::npos) break;
        lineStart = lineEnd + 1;
        ++lineNumber;
        ++column;
    }
}

void MapText::ReadSize(std::string_view line) {
    size_t comma = line.find(',');
    std::optional<int64_t> x, y;
    if (comma != std::string_view::npos) {
        x = ParseInteger(line.substr(0, comma));
        y = ParseInteger(line.substr(comma + 1));
    }
    if (!x || !y)
        Fail(1, "expected the grid size as two integers \"SizeX,SizeY\", got " + Quoted(line));
    if (*x < 0 || *y < 0 || *x > engine::Grid::kMaxCells || *y > engine::Grid::kMaxCells ||
        *x * *y > engine::Grid::kMaxCells)
        Fail(1, "a grid of " + std::to_string(*x) + " x " + std::to_string(*y) +
                    " cells: no side may be negative, nor the grid larger than " +
                    std::to_string(engine::Grid::kMaxCells) + " cells");
    sizeX_ = static_cast<int32_t>(*x);
    sizeY_ = static_cast<int32_t>(*y);
    cells_.assign(static_cast<size_t>(*x * *y), Cell::Unfilled);
}

void MapText::ReadColumn(int32_t x, std::string_view line, size_t lineNumber) {
    if (x >= sizeX_)
        Fail(lineNumber, "a cell line past the " + std::to_string(sizeX_) +
                             " columns of the grid (a line feed at the end of the text makes an "
                             "empty one)");
    int32_t y = 0;
    size_t entryStart = 0;
    for (;;) {
        size_t entryEnd = line.find(',', entryStart);
        if (y >= sizeY_)
            Fail(lineNumber, "more than the " + std::to_string(sizeY_) +
                                 " entries of a column: " + Quoted(line));
        std::string_view entry = line.substr(entryStart, entryEnd - entryStart);
        cells_[static_cast<size_t>(x) * static_cast<size_t>(sizeY_) + static_cast<size_t>(y)] =
            entry == "1" ? Cell::Walkable : Cell::Blocked;
        ++y;
        if (entryEnd == std::string_view::npos) break;
        entryStart = entryEnd + 1;
    }
}

}  // namespace host
