#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Value.h"

namespace host {

// A job for the extraction worker: its kind and its parameters, in order. Bytes travel as a
// string (or as an opaque std::vector<uint8_t> from host code).
class ThreadEvent : public engine::Object {
    GH_TYPE_BODY(ThreadEvent)

public:
    ThreadEvent() = default;
    explicit ThreadEvent(std::string key) : Key(std::move(key)) {}

    std::string Key;
    engine::ValueList evParams;
};

}  // namespace host
