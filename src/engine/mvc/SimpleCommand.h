#pragma once

#include "engine/mvc/ICommand.h"

namespace engine::mvc {

// The base of a command that does its work in one Execute; see MacroCommand for a chain.
class SimpleCommand : public ICommand {};

}  // namespace engine::mvc
