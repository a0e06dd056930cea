#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::lua::sproto {

enum class Kind { Integer, Boolean, String, Double, Struct };

class SprotoSchema;

struct Field {
    std::string name;
    int tag = 0;
    Kind kind = Kind::Integer;
    int type = -1;  // the record type's index for Kind::Struct
    bool array = false;
    int64_t scale = 0;  // decimal integers are held multiplied by this; 0 for plain ones
    int decimals = 0;   // the places of a decimal integer, as the schema gives them
    bool binary = false;
    int key = -1;      // tag of the field that keys an array of records
    bool map = false;  // an array of two-field records read as key -> value
};

struct Type {
    std::string name;
    std::vector<Field> fields;  // by increasing tag
    const SprotoSchema* schema = nullptr;
    const Field* FindTag(int tag) const;
};

struct Protocol {
    std::string name;
    int tag = 0;
    int request = -1;
    int response = -1;
    bool confirm = false;  // declared with an empty response
};

// The types and protocols of one schema, built from its binary form (itself a record of the
// wire format, as the schema compiler writes it).
class SprotoSchema {
public:
    // Null with `error` set when the bytes are not a well-formed schema.
    static std::unique_ptr<SprotoSchema> Parse(const uint8_t* data, size_t size,
                                               std::string& error);

    const Type* FindType(const std::string& name) const;
    const Type* TypeAt(int index) const;
    const Protocol* FindProtocol(const std::string& name) const;
    const Protocol* FindProtocol(int tag) const;
    const std::vector<Type>& Types() const { return types_; }
    const std::vector<Protocol>& Protocols() const { return protocols_; }

private:
    bool ParseType(const uint8_t* data, size_t size, Type& type, std::string& error);
    bool ParseField(const uint8_t* data, size_t size, Field& field, std::string& error);
    bool ParseProtocol(const uint8_t* data, size_t size, Protocol& p, std::string& error);
    bool Check(std::string& error);

    std::vector<Type> types_;
    std::vector<Protocol> protocols_;
};

}  // namespace engine::lua::sproto
