#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine::skeletal {

// A place in a JSON document that knows how it was reached, so that every complaint about the
// data names the file and the path to the faulty value ("hero.skel.json: bones[2].parent").
class JsonCursor {
public:
    using json = nlohmann::json;

    JsonCursor(const json& j, std::string path, const std::string& source)
        : j_(&j), path_(std::move(path)), source_(&source) {}

    // Parses `text`; text that is no JSON fails naming the line and column.
    static json Parse(std::string_view text, const std::string& source);

    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error(*source_ + ": " + (path_.empty() ? "(top)" : path_) + ": " +
                                 what);
    }

    const json& Raw() const { return *j_; }
    const std::string& Path() const { return path_; }
    bool IsNull() const { return j_->is_null(); }
    bool Has(const char* key) const { return j_->is_object() && j_->contains(key); }

    // A member; a missing one reads as null.
    JsonCursor operator[](const std::string& key) const;
    JsonCursor At(size_t i) const;
    size_t Size() const { return j_->size(); }

    const json& Object() const;
    const json& Array() const;
    float Number() const;
    float Number(const char* key, float fallback) const;
    int Integer(const char* key, int fallback) const;
    bool Bool(const char* key, bool fallback) const;
    const std::string& String() const;
    std::string String(const char* key, const std::string& fallback) const;

private:
    const json* j_;
    std::string path_;
    const std::string* source_;
};

}  // namespace engine::skeletal
