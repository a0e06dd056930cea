#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"

namespace host {

// Fills its node's text label from the scripts' text table when the node is created.
class LangUIText : public engine::Behaviour {
    GH_TYPE_BODY(LangUIText)

public:
    static constexpr const char* langMETHOD_NAME = "langmgr.gettxt";
    std::string module;
    int32_t index = 0;

protected:
    void Awake() override;
};

}  // namespace host
