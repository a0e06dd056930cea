#pragma once

#include <string>

#include "engine/core/Component.h"

namespace host {

// Shows the current language's version of a sprite on its node's image when the node is
// created, falling back to the sprite without a language suffix.
class LangUIImage : public engine::Behaviour {
    GH_TYPE_BODY(LangUIImage)

public:
    std::string module;
    std::string sprite;

protected:
    void Awake() override;
};

}  // namespace host
