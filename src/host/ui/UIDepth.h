#pragma once

#include "engine/core/Component.h"

namespace host {

// Imposes a draw order on its node: a UI node gets its own canvas overriding the inherited
// order (and a raycaster, so it stays hittable); a node of non-UI drawables gets the order on
// each of them.
class UIDepth : public engine::Behaviour {
    GH_TYPE_BODY(UIDepth)

public:
    int GetOrder() const { return m_order; }
    void SetOrder(int value);
    bool isUI = true;

    int m_order = 2;

protected:
    void Start() override { Apply(); }
    void OnEnable() override { Apply(); }

private:
    void Apply();
};

}  // namespace host
