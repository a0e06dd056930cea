#pragma once

#include "host/ui/UILayout.h"

namespace host {

// One row of cells, scrolled horizontally; content and renderers hang from the left middle.
class UILayoutHorizontal : public UILayout {
    GH_TYPE_BODY(UILayoutHorizontal)

public:
    float spacing = 0;
    float cellWidth = 100;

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
    float Step() const { return CheckedStep(cellWidth + spacing, ""); }
};

}  // namespace host
