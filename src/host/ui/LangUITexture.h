#pragma once

#include <string>

#include "engine/core/Component.h"

namespace host {

// Shows the current language's version of a texture on its node's raw image when the node is
// created, falling back to the texture without a language suffix.
class LangUITexture : public engine::Behaviour {
    GH_TYPE_BODY(LangUITexture)

public:
    std::string folder;
    std::string name;

protected:
    void Awake() override;
};

}  // namespace host
