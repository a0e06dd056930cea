#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/Node.h"

namespace engine {

GH_TYPE(GridLayoutGroup, "GridLayoutGroup") {
    t.Namespace("engine");
    t.Base<LayoutGroup>().Component();
    t.Field("cellSize", &GridLayoutGroup::cellSize);
    t.Field("spacing", &GridLayoutGroup::spacing);
    t.Field("startCorner", &GridLayoutGroup::startCorner);
    t.Field("startAxis", &GridLayoutGroup::startAxis);
    t.Field("constraint", &GridLayoutGroup::constraint);
    t.Property("constraintCount", &GridLayoutGroup::GetConstraintCount,
               &GridLayoutGroup::SetConstraintCount);
}

namespace {

// Lines of `d` that `n` cells fill; `d` may be as large as an int goes.
int CeilDiv(int n, int d) { return n / d + (n % d > 0 ? 1 : 0); }

// The length of `count` cells and the gaps between them; nothing for no cells.
float Extent(int count, float cell, float gap) {
    return count > 0 ? static_cast<float>(count) * (cell + gap) - gap : 0;
}

}  // namespace

int GridLayoutGroup::CellsThatFit(int axis, float space) const {
    float cell = axis == 0 ? cellSize.x : cellSize.y;
    float gap = axis == 0 ? spacing.x : spacing.y;
    if (cell + gap <= 0) return INT_MAX;
    // The small allowance keeps a line that fits exactly from losing a cell to rounding.
    return std::max(1, static_cast<int>(std::floor((space + gap + 0.001f) / (cell + gap))));
}

LayoutSizes GridLayoutGroup::CalculateLayoutInput(int axis) const {
    int n = static_cast<int>(LaidOutChildren().size());
    float pad = PaddingOn(axis);
    if (axis == 0) {
        int minColumns = 1, preferredColumns = static_cast<int>(std::ceil(std::sqrt(n)));
        if (constraint == FixedColumnCount) minColumns = preferredColumns = constraintCount_;
        else if (constraint == FixedRowCount) minColumns = preferredColumns = CeilDiv(n, constraintCount_);
        if (n == 0) minColumns = preferredColumns = 0;
        return {pad + Extent(minColumns, cellSize.x, spacing.x),
                pad + Extent(preferredColumns, cellSize.x, spacing.x), 0};
    }
    int rows;
    if (constraint == FixedColumnCount) {
        rows = CeilDiv(n, constraintCount_);
    } else if (constraint == FixedRowCount) {
        rows = n == 0 ? 0 : constraintCount_;
    } else {
        RectTransform* rect = OwnRect();
        float width = rect ? rect->GetSize().x : 0;
        int perRow = std::min(CellsThatFit(0, width - PaddingOn(0)), std::max(n, 1));
        rows = CeilDiv(n, perRow);
    }
    float size = pad + Extent(rows, cellSize.y, spacing.y);
    return {size, size, 0};
}

void GridLayoutGroup::SetLayoutAlongAxis(int axis) {
    RectTransform* rect = OwnRect();
    auto children = LaidOutChildren();
    int n = static_cast<int>(children.size());
    if (!rect || n == 0) return;
    // Widths come first and alone; positions on both axes wait for the heights' turn, when the
    // rectangle's size is final.
    if (axis == 0) {
        for (RectTransform* child : children) {
            child->anchorMin = child->anchorMax = {0, 1};
            child->sizeDelta = cellSize;
        }
        return;
    }
    Vector2 size = rect->GetSize();
    int columns = 1, rows = 1;
    if (constraint == FixedColumnCount) {
        columns = constraintCount_;
        rows = CeilDiv(n, columns);
    } else if (constraint == FixedRowCount) {
        rows = constraintCount_;
        columns = CeilDiv(n, rows);
    } else {
        columns = CellsThatFit(0, size.x - PaddingOn(0));
        rows = CellsThatFit(1, size.y - PaddingOn(1));
    }
    // The lines actually used: as many cells a line as the main axis holds, and only as many
    // lines as the children fill.
    int perLine = startAxis == 0 ? columns : rows;
    int usedColumns, usedRows;
    if (startAxis == 0) {
        usedColumns = std::clamp(columns, 1, n);
        usedRows = constraint == FixedRowCount ? std::min(rows, n) : std::clamp(rows, 1, CeilDiv(n, perLine));
    } else {
        usedRows = std::clamp(rows, 1, n);
        usedColumns = constraint == FixedColumnCount ? std::min(columns, n)
                                                     : std::clamp(columns, 1, CeilDiv(n, perLine));
    }
    float startX = StartOffset(0, Extent(usedColumns, cellSize.x, spacing.x));
    float startY = StartOffset(1, Extent(usedRows, cellSize.y, spacing.y));
    bool fromRight = startCorner % 2 == 1, fromBottom = startCorner / 2 == 1;
    for (int i = 0; i < n; ++i) {
        int x = startAxis == 0 ? i % perLine : i / perLine;
        int y = startAxis == 0 ? i / perLine : i % perLine;
        if (fromRight) x = usedColumns - 1 - x;
        if (fromBottom) y = usedRows - 1 - y;
        SetChildAlongAxis(*children[i], 0, startX + (cellSize.x + spacing.x) * x, cellSize.x, 1);
        SetChildAlongAxis(*children[i], 1, startY + (cellSize.y + spacing.y) * y, cellSize.y, 1);
    }
}

}  // namespace engine
