#pragma once

#include <array>
#include <functional>
#include <memory>
#include <span>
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

// A host callback where a script function is expected: a widget hooking the list layout it
// drives.
class HostFunction : public engine::ScriptFunction {
public:
    using Body = std::function<engine::Value(std::span<const engine::Value>)>;
    explicit HostFunction(Body body) : body_(std::move(body)) {}
    bool IsValid() const override { return true; }
    engine::Value Call(std::span<const engine::Value> args) override { return body_(args); }

private:
    Body body_;
};

inline engine::ScriptFunctionRef MakeHostFunction(HostFunction::Body body) {
    return std::make_shared<HostFunction>(std::move(body));
}

}  // namespace host
