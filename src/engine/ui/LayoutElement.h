#pragma once

#include "engine/core/Component.h"

namespace engine {

// What a child asks of the layout that places it: to be left out, or sizes on each axis
// (negative: no wish, whatever else on the node asks counts). Its wishes outrank the node's
// other layout sources (texts, images, nested groups) of a lower priority; among sources of one
// priority the largest wish wins.
class LayoutElement : public Behaviour {
    GH_TYPE_BODY(LayoutElement)

public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
    int layoutPriority = 1;
};

}  // namespace engine
