#include "host/platform/WebForm.h"

#include <charconv>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace host {
namespace {

using Json = nlohmann::ordered_json;

// Plain decimals, never an exponent: the services read these as form texts.
std::string DecimalText(double value) {
    char buffer[512];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc()) return std::to_string(value);
    return std::string(buffer, end);
}

}  // namespace

std::string WebForm::TextForm(const Json& value) {
    switch (value.type()) {
        case Json::value_t::string:
            return value.get<std::string>();
        case Json::value_t::boolean:
            return value.get<bool>() ? "True" : "False";
        case Json::value_t::number_integer:
            return std::to_string(value.get<int64_t>());
        case Json::value_t::number_unsigned:
            return std::to_string(value.get<uint64_t>());
        case Json::value_t::number_float:
            return DecimalText(value.get<double>());
        default:
            // Nested arrays and objects travel as their compact JSON text.
            return value.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

namespace {

Json ParseObject(const std::string& param) {
    Json root = Json::parse(param, nullptr, false);
    if (root.is_discarded() || !root.is_object())
        throw std::invalid_argument("the parameter is not a JSON object");
    return root;
}

}  // namespace

engine::WebRequest::Form WebForm::Parse(const std::string& param) {
    engine::WebRequest::Form form;
    Json root = ParseObject(param);
    for (const auto& [name, value] : root.items()) {
        if (value.is_null())
            throw std::invalid_argument("the parameter's member \"" + name + "\" is null");
        form.emplace_back(name, TextForm(value));
    }
    return form;
}

std::string WebForm::Member(const std::string& param, const std::string& name) {
    Json root = Json::parse(param, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return {};
    auto it = root.find(name);
    if (it == root.end() || it->is_null()) return {};
    return TextForm(*it);
}

}  // namespace host
