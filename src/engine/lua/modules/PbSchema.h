#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine::lua::pb {

// Field types as numbered by the descriptor format.
enum FieldType {
    TDouble = 1,
    TFloat,
    TInt64,
    TUint64,
    TInt32,
    TFixed64,
    TFixed32,
    TBool,
    TString,
    TGroup,
    TMessage,
    TBytes,
    TUint32,
    TEnum,
    TSfixed32,
    TSfixed64,
    TSint32,
    TSint64
};

const char* TypeName(int type);
// The wire type a non-packed value of this field type travels as.
int WireTypeOf(int type);
bool IsPackable(int type);

struct PbType;

struct PbField {
    std::string name;
    int32_t number = 0;
    int type = 0;
    int label = 1;         // 1 optional, 2 required, 3 repeated
    std::string typeName;  // ".pkg.Msg" for messages and enums
    std::string defaultValue;
    bool hasDefault = false;
    bool packed = false;
    int oneof = -1;
    bool explicitPresence = false;  // proto3 "optional" or a oneof member: defaults are sent
    bool proto3Optional = false;    // its oneof is the compiler's, not the author's
    bool isExtension = false;
    // The field's tag as its varint bytes, as a non-packed value is written with it.
    char tagBytes[5] = {};
    uint8_t tagSize = 0;
    uint8_t wire = 0;      // the wire type of a non-packed value
    bool numeric = false;  // singular, and given numbers as a rule (not bools or enums)
    // The message or enum type, looked up once per schema generation.
    mutable const PbType* resolved = nullptr;
    mutable uint64_t resolvedAt = 0;

    bool Repeated() const { return label == 3; }
};

struct PbEnumValue {
    std::string name;
    int32_t number = 0;
};

struct PbType {
    std::string name;  // fully qualified, with a leading dot
    std::string basename;
    int id = 0;  // unique within the schema, for per-type caches
    bool isEnum = false;
    bool isMap = false;
    bool proto3 = false;
    std::vector<PbField> fields;  // as declared; extensions after
    std::vector<std::string> oneofs;
    std::vector<PbEnumValue> values;

    const PbField* FieldByName(const std::string& name) const;
    const PbField* FieldByNumber(int32_t number) const {
        if (number >= 0 && number < static_cast<int32_t>(dense_.size())) {
            int i = dense_[number];
            return i < 0 ? nullptr : &fields[i];
        }
        return FieldBySparseNumber(number);
    }
    const PbEnumValue* ValueByName(const std::string& name) const;
    const PbEnumValue* ValueByNumber(int32_t number) const;
    // Rebuilds the lookup tables after the fields or values changed.
    void Index();
    // The script table of field names, as a registry reference, for the fields as they were
    // at `namesVersion`; kept by the codec.
    mutable int namesRef = -2;
    mutable uint64_t namesVersion = 0;
    uint64_t version = 0;  // bumped by every Index()
    bool hasRepeated = false;
    // Field indices by increasing number: the order the wire bytes are written in.
    const std::vector<size_t>& WriteOrder() const { return writeOrder_; }

private:
    const PbField* FieldBySparseNumber(int32_t number) const;

    std::unordered_map<std::string, size_t> byName_;
    std::vector<int> dense_;  // field index by number, for small numbers
    std::unordered_map<int32_t, size_t> sparse_;
    std::unordered_map<std::string, size_t> valueByName_;
    std::unordered_map<int32_t, size_t> valueByNumber_;
    std::vector<size_t> writeOrder_;
};

// Every type loaded into one script state, by full name.
class PbSchema {
public:
    // Loads a binary FileDescriptorSet. On failure nothing changes, `error` says why and
    // `offset` is where the bytes went wrong.
    bool Load(const uint8_t* data, size_t size, std::string& error, size_t& offset);
    // Accepts "pkg.Msg" and ".pkg.Msg".
    const PbType* Find(const std::string& name) const;
    // Resolves a field's message or enum type.
    const PbType* Resolve(const PbField& f) const;
    void Clear();
    bool Remove(const std::string& name);
    bool RemoveField(const std::string& type, const std::string& field);
    // True for a type that was loaded and then removed (not for one never loaded).
    bool WasRemoved(const std::string& name) const;
    const std::vector<std::string>& Names() const { return order_; }
    // Bumped whenever a type may have been replaced or freed.
    uint64_t Generation() const { return generation_; }
    // The registry references held by types freed since the last call, for the caller to
    // release; and every reference still held, for when the schema goes.
    std::vector<int> TakeDeadRefs();
    std::vector<int> AllRefs() const;

private:
    std::unordered_map<std::string, std::unique_ptr<PbType>> types_;
    std::vector<std::string> order_;
    std::unordered_set<std::string> removed_;
    std::vector<int> deadRefs_;
    void Retire(const PbType& t);
    uint64_t generation_ = 1;
    int nextId_ = 1;
};

}  // namespace engine::lua::pb
