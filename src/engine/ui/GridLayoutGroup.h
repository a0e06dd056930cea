#pragma once

#include "engine/ui/LayoutGroup.h"

namespace engine {

// Cells of one size, filled from `startCorner` (0 upper left, 1 upper right, 2 lower left,
// 3 lower right) along `startAxis` (0: rows first, 1: columns first). `constraint` 0 fits as
// many cells a line as the rectangle holds (at least one), 1 fixes the number of columns and
// 2 the number of rows at `constraintCount`. The block of cells is aligned by childAlignment.
//
// Asked for its size, a flexible grid prefers a square-ish block (the root of the child count,
// rounded up, columns) and needs at least one column, and as many rows as its current width
// makes; a grid without children asks only for its padding.
class GridLayoutGroup : public LayoutGroup {
    GH_TYPE_BODY(GridLayoutGroup)

public:
    enum Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    Vector2 cellSize{100, 100};
    Vector2 spacing;
    int startCorner = UpperLeft;
    int startAxis = 0;
    int constraint = Flexible;
    int GetConstraintCount() const { return constraintCount_; }
    void SetConstraintCount(int count) { constraintCount_ = count < 1 ? 1 : count; }

    LayoutSizes CalculateLayoutInput(int axis) const override;
    void SetLayoutAlongAxis(int axis) override;

private:
    // Cells that fit a line of `space` units on an axis, at least one.
    int CellsThatFit(int axis, float space) const;

    int constraintCount_ = 2;
};

}  // namespace engine
