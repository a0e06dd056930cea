#pragma once

#include <array>
#include <type_traits>

#include "engine/core/ScriptFunction.h"
#include "engine/core/Value.h"

namespace host {

// Calls a script callback held by a component when it is set; errors reach the caller.
template <class A>
engine::Value ToScriptValue(const A& arg) {
    if constexpr (std::is_constructible_v<engine::Value, const A&>)
        return engine::Value(arg);
    else
        return engine::ValueTraits<engine::Bare<A>>::To(arg);
}

template <class... A>
void ScriptCall(const engine::ScriptFunctionRef& fn, const A&... args) {
    if (!fn) return;
    std::array<engine::Value, sizeof...(A)> values{ToScriptValue(args)...};
    fn->Call(values);
}

}  // namespace host
