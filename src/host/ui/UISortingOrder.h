#pragma once

#include "engine/core/Component.h"

namespace host {

// Places its node's draw order relative to the nearest canvas above it.
class UISortingOrder : public engine::Behaviour {
    GH_TYPE_BODY(UISortingOrder)

public:
    int orderInParent = 1;
    void Reset();

protected:
    void Start() override { Reset(); }
};

}  // namespace host
