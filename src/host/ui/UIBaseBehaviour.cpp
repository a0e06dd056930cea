#include "host/ui/UIBaseBehaviour.h"

namespace host {

GH_TYPE(UIBaseBehaviour, "UIBaseBehaviour") {
    t.Base<BaseView>().Component();
}

}  // namespace host
