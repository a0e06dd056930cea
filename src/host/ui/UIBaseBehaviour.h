#pragma once

#include "host/ui/BaseView.h"

namespace host {

// The data-bound base of list item renderers; the same contract as BaseView.
class UIBaseBehaviour : public BaseView {
    GH_TYPE_BODY(UIBaseBehaviour)
};

}  // namespace host
