#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/io/JavaBridge.h"

namespace host {

// Texts and 32-bit signed integers, in the order the native method takes them.
using NativeArgs = engine::JavaArgs;
// What a typed native call may give: nothing (null), bytes or a text.
using NativeValue = std::variant<std::monostate, std::vector<uint8_t>, std::string>;
enum class NativeType { Bytes, Text };

// The native layer behind the SDK bridge, one implementation per kind of host.
class INativevantosdk {
public:
    virtual ~INativevantosdk() = default;

    // Binds the implementation to the native layer.
    virtual void Initialize() = 0;
    // Calls the native method by name; no result.
    virtual void Call(const std::string& method, const NativeArgs& args) = 0;
    // The same call asking for a result of the given type; monostate stands for null.
    virtual NativeValue CallTyped(const std::string& method, NativeType type,
                                  const NativeArgs& args) = 0;

    // The typed form for callers: bytes or a text, or null (also for a result of another type).
    template <class R>
    std::optional<R> Call(const std::string& method, const NativeArgs& args) {
        static_assert(std::is_same_v<R, std::string> || std::is_same_v<R, std::vector<uint8_t>>);
        constexpr NativeType type =
            std::is_same_v<R, std::string> ? NativeType::Text : NativeType::Bytes;
        NativeValue value = CallTyped(method, type, args);
        if (R* r = std::get_if<R>(&value)) return std::move(*r);
        return std::nullopt;
    }
};

}  // namespace host
