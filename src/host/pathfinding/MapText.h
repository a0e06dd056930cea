#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace host {

// The map text both path finders are built from: line-feed-separated lines; the first holds
// "SizeX,SizeY", each further line k the ','-separated cells of column k - 1, where exactly "1"
// is walkable. Lines may be short; cells they leave out are unfilled.
class MapText {
public:
    enum class Cell : uint8_t { Unfilled, Blocked, Walkable };

    // Throws std::invalid_argument naming the line at fault: a first line without two
    // integers, a negative or oversized grid, more cell lines than columns, a line with more
    // entries than rows.
    explicit MapText(std::string_view text);

    int32_t SizeX() const { return sizeX_; }
    int32_t SizeY() const { return sizeY_; }
    // Inside the grid only.
    Cell At(int32_t x, int32_t y) const {
        return cells_[static_cast<size_t>(x) * static_cast<size_t>(sizeY_) +
                      static_cast<size_t>(y)];
    }

    // Visits the filled cells in the order of the text: column by column, row by row.
    template <class F>
    void ForEachFilled(F&& visit) const {
        for (int32_t x = 0; x < sizeX_; ++x)
            for (int32_t y = 0; y < sizeY_; ++y)
                if (Cell c = At(x, y); c != Cell::Unfilled) visit(x, y, c == Cell::Walkable);
    }

private:
    void ReadSize(std::string_view line);
    void ReadColumn(int32_t x, std::string_view line, size_t lineNumber);

    int32_t sizeX_ = 0;
    int32_t sizeY_ = 0;
    std::vector<Cell> cells_;  // column-major, as the text lists them
};

}  // namespace host
