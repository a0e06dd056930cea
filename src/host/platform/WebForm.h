#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/io/WebRequest.h"

namespace host {

// The form fields scripts hand over as a JSON object text: one field per member, in member
// order, each value in its text form.
class WebForm {
public:
    // Throws std::invalid_argument saying what is wrong: a text that is not a JSON object, or
    // a member whose value is null (it has no text form).
    static engine::WebRequest::Form Parse(const std::string& param);
    // The text form of a member of the object in `param`; empty when the text is not a JSON
    // object or the member is missing or null.
    static std::string Member(const std::string& param, const std::string& name);
    // A string unchanged, an integer in decimal digits, a fraction in decimal notation, a
    // boolean as "True" or "False"; nested arrays and objects as compact JSON.
    static std::string TextForm(const nlohmann::ordered_json& value);
};

}  // namespace host
