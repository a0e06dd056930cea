#pragma once

#include "host/ui/UILayout.h"

namespace host {

// A grid that grows downwards: rows of `columnLimit` cells filled left to right, scrolled
// vertically; content and renderers hang from the top left.
class UILayoutVerticalTiled : public UILayout {
    GH_TYPE_BODY(UILayoutVerticalTiled)

public:
    engine::Vector2 spacing;
    float cellWidth = 100;
    float cellHeight = 100;
    int columnLimit = 2;

protected:
    void Start() override;
    int CalculateChindrenCount() override;
    int CalculateIndex(engine::Vector2 pos) override;
    float CalculateExtents() override;
    void CalculateBounds() override;
    void UpdateContent() override;
    void ResetContent() override;
    void RefreshContent() override;

private:
    float StepX() const { return CheckedStep(cellWidth + spacing.x, " across"); }
    float StepY() const { return CheckedStep(cellHeight + spacing.y, " down"); }
    int Limit() const { return columnLimit < 1 ? 1 : columnLimit; }
    // Lines of cells the data fills along the scroll axis.
    int Lines() const { return (mDataCount + Limit() - 1) / Limit(); }
    // Moves a renderer that drifted out of the pool's span; false when it stays.
    bool Wrap(engine::RectTransform* item, bool bind);
};

}  // namespace host
