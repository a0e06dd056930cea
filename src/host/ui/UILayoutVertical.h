#pragma once

#include "host/ui/UILayout.h"

namespace host {

// One column of cells, scrolled vertically; content and renderers hang from the top centre.
class UILayoutVertical : public UILayout {
    GH_TYPE_BODY(UILayoutVertical)

public:
    float spacing = 0;
    float cellHeight = 100;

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
    float Step() const { return CheckedStep(cellHeight + spacing, ""); }
};

}  // namespace host
