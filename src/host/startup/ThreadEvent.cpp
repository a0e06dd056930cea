#include "host/startup/ThreadEvent.h"

namespace host {

GH_TYPE(ThreadEvent, "ThreadEvent") {
    t.Base<engine::Object>().Creatable();
    t.Field("Key", &ThreadEvent::Key);
    t.Field("evParams", &ThreadEvent::evParams);
}

}  // namespace host
