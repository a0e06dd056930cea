#include "engine/lua/modules/SprotoSchema.h"

#include <algorithm>
#include <functional>

#include "engine/lua/modules/SprotoWire.h"

namespace engine::lua::sproto {

namespace {

using ElementFn = std::function<bool(const uint8_t*, size_t)>;

// Walks an array of records: each element is a 4-byte length and the record.
bool ForEachElement(const WireField& f, const ElementFn& fn) {
    if (f.isInline) return false;
    size_t at = 0;
    while (at < f.size) {
        if (f.size - at < 4) return false;
        uint32_t len = ReadU32(f.data + at);
        at += 4;
        if (f.size - at < len) return false;
        if (!fn(f.data + at, len)) return false;
        at += len;
    }
    return true;
}

bool ReadString(const WireField& f, std::string& out) {
    if (f.isInline) return false;
    out.assign(reinterpret_cast<const char*>(f.data), f.size);
    return true;
}

bool ReadBool(const WireField& f, bool& out) {
    if (!f.isInline) return false;
    out = f.value != 0;
    return true;
}

bool ReadInt(const WireField& f, int& out) {
    int64_t v = 0;
    if (!ReadInteger(f, v) || v < -1 || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

bool Fail(std::string& error, const std::string& what) {
    error = what;
    return false;
}

}  // namespace

const Field* Type::FindTag(int tag) const {
    auto it = std::lower_bound(fields.begin(), fields.end(), tag,
                               [](const Field& f, int t) { return f.tag < t; });
    return it != fields.end() && it->tag == tag ? &*it : nullptr;
}

std::unique_ptr<SprotoSchema> SprotoSchema::Parse(const uint8_t* data, size_t size,
                                                  std::string& error) {
    auto schema = std::unique_ptr<SprotoSchema>(new SprotoSchema());
    std::vector<WireField> fields;
    size_t used = 0;
    if (!ReadRecord(data, size, fields, used)) {
        error = "schema is truncated";
        return nullptr;
    }
    for (const WireField& f : fields) {
        bool ok = true;
        if (f.tag == 0) {
            ok = ForEachElement(f, [&](const uint8_t* p, size_t n) {
                schema->types_.emplace_back();
                return schema->ParseType(p, n, schema->types_.back(), error);
            });
        } else if (f.tag == 1) {
            ok = ForEachElement(f, [&](const uint8_t* p, size_t n) {
                schema->protocols_.emplace_back();
                return schema->ParseProtocol(p, n, schema->protocols_.back(), error);
            });
        }
        if (!ok) {
            if (error.empty()) error = "schema has a malformed type or protocol list";
            return nullptr;
        }
    }
    if (!schema->Check(error)) return nullptr;
    for (Type& t : schema->types_) t.schema = schema.get();
    return schema;
}

bool SprotoSchema::ParseType(const uint8_t* data, size_t size, Type& type, std::string& error) {
    std::vector<WireField> fields;
    size_t used = 0;
    if (!ReadRecord(data, size, fields, used)) return Fail(error, "schema type is truncated");
    for (const WireField& f : fields) {
        if (f.tag == 0 && !ReadString(f, type.name))
            return Fail(error, "schema type has a malformed name");
        if (f.tag == 1) {
            bool ok = ForEachElement(f, [&](const uint8_t* p, size_t n) {
                type.fields.emplace_back();
                return ParseField(p, n, type.fields.back(), error);
            });
            if (!ok) {
                if (error.empty()) error = "type " + type.name + " has a malformed field list";
                return false;
            }
        }
    }
    if (type.name.empty()) return Fail(error, "schema type without a name");
    std::stable_sort(type.fields.begin(), type.fields.end(),
                     [](const Field& a, const Field& b) { return a.tag < b.tag; });
    for (size_t i = 1; i < type.fields.size(); ++i)
        if (type.fields[i].tag == type.fields[i - 1].tag)
            return Fail(error, "type " + type.name + " has two fields with tag " +
                                   std::to_string(type.fields[i].tag));
    return true;
}

bool SprotoSchema::ParseField(const uint8_t* data, size_t size, Field& field, std::string& error) {
    std::vector<WireField> fields;
    size_t used = 0;
    if (!ReadRecord(data, size, fields, used)) return Fail(error, "schema field is truncated");
    int buildin = -1;
    int extra = 0;
    bool hasType = false;
    bool ok = true;
    for (const WireField& f : fields) {
        switch (f.tag) {
            case 0:
                ok = ReadString(f, field.name);
                break;
            case 1:
                ok = ReadInt(f, buildin);
                break;
            case 2:
                ok = ReadInt(f, extra);
                hasType = true;
                break;
            case 3:
                ok = ReadInt(f, field.tag);
                break;
            case 4:
                ok = ReadBool(f, field.array);
                break;
            case 5:
                ok = ReadInt(f, field.key);
                break;
            case 6:
                ok = ReadBool(f, field.map);
                break;
            default:
                break;
        }
        if (!ok) return Fail(error, "schema field '" + field.name + "' is malformed");
    }
    if (field.tag < 0) return Fail(error, "field '" + field.name + "' has a negative tag");
    switch (buildin) {
        case 0:
            field.kind = Kind::Integer;
            // A decimal's precision is written as its number of places: integer(2) travels
            // as the value times 100.
            if (extra < 0 || extra > 18)
                return Fail(error, "field '" + field.name + "' has a bad decimal precision");
            field.decimals = extra;
            field.scale = 1;
            for (int i = 0; i < extra; ++i) field.scale *= 10;
            if (extra == 0) field.scale = 0;
            break;
        case 1:
            field.kind = Kind::Boolean;
            break;
        case 2:
            field.kind = Kind::String;
            field.binary = extra == 1;
            break;
        case 3:
            field.kind = Kind::Double;
            break;
        case -1:
            if (!hasType) return Fail(error, "field '" + field.name + "' has no type");
            field.kind = Kind::Struct;
            field.type = extra;
            break;
        default:
            return Fail(error, "field '" + field.name + "' has an unknown built-in type");
    }
    return true;
}

bool SprotoSchema::ParseProtocol(const uint8_t* data, size_t size, Protocol& p,
                                 std::string& error) {
    std::vector<WireField> fields;
    size_t used = 0;
    if (!ReadRecord(data, size, fields, used)) return Fail(error, "schema protocol is truncated");
    bool ok = true;
    for (const WireField& f : fields) {
        switch (f.tag) {
            case 0:
                ok = ReadString(f, p.name);
                break;
            case 1:
                ok = ReadInt(f, p.tag);
                break;
            case 2:
                ok = ReadInt(f, p.request);
                break;
            case 3:
                ok = ReadInt(f, p.response);
                break;
            case 4:
                ok = ReadBool(f, p.confirm);
                break;
            default:
                break;
        }
        if (!ok) return Fail(error, "schema protocol '" + p.name + "' is malformed");
    }
    return true;
}

// Every reference must lead somewhere, so that encoding and decoding never look further.
bool SprotoSchema::Check(std::string& error) {
    int count = static_cast<int>(types_.size());
    for (const Type& t : types_) {
        for (const Field& f : t.fields) {
            if (f.kind != Kind::Struct) {
                if (f.key >= 0 || f.map)
                    return Fail(error, "field " + t.name + "." + f.name + " keys a non-record");
                continue;
            }
            if (f.type < 0 || f.type >= count)
                return Fail(error, "field " + t.name + "." + f.name + " names a missing type");
            const Type& sub = types_[f.type];
            if ((f.key >= 0 || f.map) && !f.array)
                return Fail(error, "field " + t.name + "." + f.name + " is keyed but no array");
            if (f.key >= 0 && !sub.FindTag(f.key))
                return Fail(error, "field " + t.name + "." + f.name + " has a missing key");
            if (f.map && sub.fields.size() != 2)
                return Fail(error, "map " + t.name + "." + f.name + " needs a two-field type");
        }
    }
    for (const Protocol& p : protocols_) {
        if (p.request >= count || p.response >= count)
            return Fail(error, "protocol " + p.name + " names a missing type");
    }
    return true;
}

const Type* SprotoSchema::FindType(const std::string& name) const {
    for (const Type& t : types_)
        if (t.name == name) return &t;
    return nullptr;
}

const Type* SprotoSchema::TypeAt(int index) const {
    return index >= 0 && index < static_cast<int>(types_.size()) ? &types_[index] : nullptr;
}

const Protocol* SprotoSchema::FindProtocol(const std::string& name) const {
    for (const Protocol& p : protocols_)
        if (p.name == name) return &p;
    return nullptr;
}

const Protocol* SprotoSchema::FindProtocol(int tag) const {
    for (const Protocol& p : protocols_)
        if (p.tag == tag) return &p;
    return nullptr;
}

}  // namespace engine::lua::sproto
