#pragma once

#include <array>

#include "engine/core/ScriptFunction.h"
#include "engine/core/Value.h"

namespace host {

// Calls a script callback held by a component when it is set; errors reach the caller.
template <class... A>
void ScriptCall(const engine::ScriptFunctionRef& fn, const A&... args) {
    if (!fn) return;
    std::array<engine::Value, sizeof...(A)> values{engine::Value(args)...};
    fn->Call(values);
}

}  // namespace host
