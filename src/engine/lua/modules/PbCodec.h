#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/lua/modules/PbSchema.h"
#include "engine/lua/modules/PbWire.h"

struct lua_State;

namespace engine::lua::pb {

enum class Int64Mode { Number, String, HexString };
enum class DefaultsMode { Auto, None, Use, Metatable };

struct PbOptions {
    bool enumAsValue = false;
    Int64Mode int64 = Int64Mode::Number;
    DefaultsMode defaults = DefaultsMode::Auto;
    bool encodeDefaults = false;
    bool decodeDefaultArray = false;
    bool decodeDefaultMessage = false;
    bool hooks = false;
    bool encodeHooks = false;
};

// One schema database with its options, cached default tables and hooks. A script state
// has a current one and may swap it for another.
struct PbState {
    PbSchema schema;
    PbOptions options;
    int defaultsCache = -2;  // registry reference of the table of default tables, by type
    int hooks = -2;          // registry references of the hook tables, by type name
    int encodeHooks = -2;
    int hookCount = 0;
    int encodeHookCount = 0;
    // Encodes and decodes under way: their hooks may not change the types they walk.
    int running = 0;
    // The type named last, as scripts encode and decode one type many times in a row.
    std::string lastName;
    const PbType* lastType = nullptr;
    uint64_t lastAt = 0;
};

// The current state of the script state, made on first use.
PbState& CurrentState(lua_State* L);

// Pushes a 64-bit integer the way the options say: a number, or "#..." text when it does not
// fit 32 bits and the options ask for text. As a number, a 64-bit value takes its signed
// form, so that every value encodes back to the bits it came from.
void PushInteger(lua_State* L, uint64_t bits, bool isSigned, Int64Mode mode);
// Reads an integer from a number or from text ("#-12", "0x1f", "123"); false otherwise.
bool ToInteger(lua_State* L, int index, uint64_t& bits);

class PbCodec {
public:
    PbCodec(lua_State* L, PbState& state) : L(L), state_(state) { ++state_.running; }
    ~PbCodec() { --state_.running; }
    PbCodec(const PbCodec&) = delete;
    PbCodec& operator=(const PbCodec&) = delete;

    // Encodes the table at `index` as `type`, through the type's encode hook when hooks are
    // on; errors are Lua errors naming the field.
    void EncodeTop(const PbType& type, int index, std::string& out);
    // Encodes the values at `first` to `last` as the fields of `type` in number order, nil
    // leaving a field out; errors name the argument at fault.
    void Pack(const PbType& type, int first, int last, std::string& out);
    // Decodes into the table on the top of the stack (which a decode hook may replace).
    void DecodeTop(const PbType& type, const uint8_t* data, size_t size);
    // Pushes the value of every field of `type`, in number order, as `Pack` takes them.
    int Unpack(const PbType& type, const uint8_t* data, size_t size);
    // Pushes the cached table of default values of `type`.
    void PushDefaults(const PbType& type);
    // Replaces (or with nil, forgets) the default table of `type`.
    void SetDefaults(const PbType& type, int index);
    // Pushes a table sized for the fields of `type`.
    void NewTable(const PbType& type);
    // Pushes a field's default value; false (nothing pushed) when it has none.
    bool PushFieldDefault(const PbType& owner, const PbField& f);

private:
    void Encode(const PbType& type, int index, std::string& out, int depth);
    // `t` is the script type of the value, when the caller knows it.
    void EncodeField(const PbType& owner, const PbField& f, int index, std::string& out, int depth,
                     int t = -1);
    template <class Fn>
    void ForEachElement(int list, Fn&& fn);
    void EncodeValue(const PbType& owner, const PbField& f, int index, std::string& out, int depth);
    void EncodeMessage(const PbType* sub, int index, std::string& out, int depth);
    void EncodeMap(const PbType& owner, const PbField& f, const PbType& entry, int index,
                   std::string& out, int depth);
    bool IsDefault(const PbField& f, int index);
    bool PutNumber(const PbField& f, double n, std::string& out);
    bool EncodeNumberField(const PbType& owner, const PbField& f, double n, std::string& out);
    static void InsertLength(std::string& out, size_t start);
    uint64_t CheckInteger(const PbField& f, int index);
    int32_t CheckEnum(const PbField& f, int index);
    int Hooked(int table, const PbType& type, int index);
    [[noreturn]] void Error(const char* fmt, ...);

    void Decode(const PbType& type, const uint8_t* data, size_t size, int depth);
    // The list (or map) a run of one repeated field goes into, kept in a stack slot so that
    // each value after the first costs no lookup.
    struct Run {
        const PbField* field;
        const PbType* map;
        int slot;
        int count;
    };
    void DecodeField(const PbType& owner, const PbField& f, int wireType, Reader& r, int depth,
                     int table, int names, Run& run);
    int PushNames(const PbType& type);
    void PushValue(const PbType& owner, const PbField& f, Reader& r, int depth);
    void PushMessage(const PbType* sub, Reader& r, int depth);
    size_t RunLength(const PbField& f, int wt, const Reader& r, bool packed);
    void DecodeMapEntry(const PbType& owner, const PbField& f, const PbType& entry, Reader& r,
                        int depth);
    void FillMissing(const PbType& type, int table, int names, const char* seen,
                     bool values, bool lists, bool messages, int depth);
    void PushEmptyMessage(const PbType& type, int depth);
    void PushDefaultsMetatable(const PbType& type);
    const PbType* Resolve(const PbField& f) const { return state_.schema.Resolve(f); }
    bool Dropped(const PbField& f) const;
    size_t Offset(const uint8_t* at) const { return static_cast<size_t>(at - base_) + 1; }
    void ReadVarint(Reader& r, uint64_t& v);
    void ReadFixed32(Reader& r, uint32_t& v);
    void ReadFixed64(Reader& r, uint64_t& v);
    Reader ReadBytes(Reader& r);

    lua_State* L;
    PbState& state_;
    const uint8_t* base_ = nullptr;  // where the bytes being decoded start, for offsets
    bool rawTop_ = false;            // the next message decodes without defaults or hooks
    int packArg_ = 0;                // the argument being packed, named by errors
    std::vector<const PbType*> emptyChain_;  // empty messages being filled in, outermost first
};

}  // namespace engine::lua::pb
