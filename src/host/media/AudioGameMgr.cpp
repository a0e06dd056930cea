#include "host/media/AudioGameMgr.h"

#include "engine/core/Node.h"

namespace host {

GH_TYPE(AudioGameMgr, "AudioGameMgr") {
    t.Base<GameMgr>().Component();
}

}  // namespace host
