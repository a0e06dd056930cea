#pragma once

#include "host/ui/UILayout.h"

namespace host {

// A grid that grows sideways: columns of `rowLimit` cells filled top to bottom, scrolled
// horizontally; content and renderers hang from the top left.
class UILayoutHorizontalTiled : public UILayout {
    GH_TYPE_BODY(UILayoutHorizontalTiled)

public:
    engine::Vector2 spacing;
    float cellWidth = 100;
    float cellHeight = 100;
    int rowLimit = 2;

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
    int Limit() const { return rowLimit < 1 ? 1 : rowLimit; }
    // Lines of cells the data fills along the scroll axis.
    int Lines() const { return (mDataCount + Limit() - 1) / Limit(); }
    // Moves a renderer that drifted out of the pool's span; false when it stays.
    bool Wrap(engine::RectTransform* item, bool bind);
};

}  // namespace host
