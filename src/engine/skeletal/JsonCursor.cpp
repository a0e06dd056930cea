/*
 * Reads typed values out of a JSON document, turning a wrong type or range into an error that
 * carries the path. Cursors only point into the document and the source name, so both must outlive
 * them.
 */
#include "engine/skeletal/JsonCursor.h"

#include <cmath>
#include <limits>

namespace engine::skeletal {
namespace {
// Stands in for missing members. It is static because cursors keep its address.
const nlohmann::json kNull;
}

nlohmann::json JsonCursor::Parse(std::string_view text, const std::string& source) {
    try {
        return json::parse(text);
    } catch (const json::exception& e) {  // syntax, and numbers too large for the reader
        throw std::runtime_error(source + ": " + e.what());
    }
}

JsonCursor JsonCursor::operator[](const std::string& key) const {
    std::string path = path_.empty() ? key : path_ + "." + key;
    // Reported at this cursor's own path, since the parent is what has the wrong type.
    if (!j_->is_object()) Fail("expected an object");
    auto it = j_->find(key);
    return {it == j_->end() ? kNull : *it, std::move(path), *source_};
}

// The index must be below Size(); beyond it the JSON library's own exception comes out, without
// the path.
JsonCursor JsonCursor::At(size_t i) const {
    return {Array().at(i), path_ + "[" + std::to_string(i) + "]", *source_};
}

const nlohmann::json& JsonCursor::Object() const {
    if (!j_->is_object()) Fail("expected an object");
    return *j_;
}

const nlohmann::json& JsonCursor::Array() const {
    if (!j_->is_array()) Fail("expected a list");
    return *j_;
}

float JsonCursor::Number() const {
    if (!j_->is_number()) Fail("expected a number");
    // Read as a double so that a value such as 1e39 can be refused before it is narrowed.
    double d = j_->get<double>();
    // Finite and within float range: anything else would poison every pose computed from it.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        Fail("the number is out of range");
    return static_cast<float>(d);
}

// An explicit null counts as missing and gives the fallback; a value of the wrong type still
// fails.
float JsonCursor::Number(const char* key, float fallback) const {
    JsonCursor c = (*this)[key];
    return c.IsNull() ? fallback : c.Number();
}

int JsonCursor::Integer(const char* key, int fallback) const {
    JsonCursor c = (*this)[key];
    if (c.IsNull()) return fallback;
    if (!c.j_->is_number_integer()) c.Fail("expected an integer");
    // The wider type lets 3000000000 be reported instead of wrapping round.
    int64_t v = c.j_->get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        c.Fail("the integer is out of range");
    return static_cast<int>(v);
}

bool JsonCursor::Bool(const char* key, bool fallback) const {
    JsonCursor c = (*this)[key];
    if (c.IsNull()) return fallback;
    if (!c.j_->is_boolean()) c.Fail("expected true or false");
    return c.j_->get<bool>();
}

const std::string& JsonCursor::String() const {
    if (!j_->is_string()) Fail("expected a string");
    return j_->get_ref<const std::string&>();
}

// Returns a copy, because the fallback may be a temporary.
std::string JsonCursor::String(const char* key, const std::string& fallback) const {
    JsonCursor c = (*this)[key];
    return c.IsNull() ? fallback : c.String();
}

}  // namespace engine::skeletal
