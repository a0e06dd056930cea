#pragma once

#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include "engine/core/Value.h"

namespace engine {

// A function of the script runtime held by host code: a callback property such as a click
// handler. The engine does not know the runtime; the binding layer implements this.
class ScriptFunction {
public:
    virtual ~ScriptFunction() = default;
    // False once the runtime state that made it is gone.
    virtual bool IsValid() const = 0;
    // Calls with the arguments in order and gives the first result. Throws when the script
    // raises an error or the function is no longer valid.
    virtual Value Call(std::span<const Value> args) = 0;
};

using ScriptFunctionRef = std::shared_ptr<ScriptFunction>;

template <>
struct ValueTraits<ScriptFunctionRef> {
    static constexpr const char* kName = "function";
    static Value To(const ScriptFunctionRef& v) { return v ? Value::Opaque(v) : Value(); }
    static ScriptFunctionRef From(const Value& v) {
        if (v.IsNil()) return nullptr;
        if (v.IsOpaque())
            if (const auto* f = std::any_cast<ScriptFunctionRef>(&v.AsOpaque())) return *f;
        throw std::invalid_argument(std::string("expected a function, got ") + v.KindName());
    }
    static bool Accepts(const Value& v) {
        return v.IsNil() || (v.IsOpaque() && v.AsOpaque().type() == typeid(ScriptFunctionRef));
    }
};

}  // namespace engine
