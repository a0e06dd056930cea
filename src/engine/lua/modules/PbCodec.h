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
};

// The module's state inside one script state: its types, options and cached default tables.
struct PbState {
    PbSchema schema;
    PbOptions options;
    int defaultsCache = -2;  // registry reference of the table of default tables, by type
};

// Pushes a 64-bit integer the way the options say: a number, or "#..." text when it does not
// fit 32 bits and the options ask for text.
void PushInteger(lua_State* L, uint64_t bits, bool isSigned, Int64Mode mode);
// Reads an integer from a number or from text ("#-12", "0x1f", "123"); false otherwise.
bool ToInteger(lua_State* L, int index, uint64_t& bits);

class PbCodec {
public:
    PbCodec(lua_State* L, PbState& state) : L(L), state_(state) {}

    // Encodes the table at `index` as `type`; errors are Lua errors naming the field.
    void Encode(const PbType& type, int index, std::string& out, int depth = 0);
    // Decodes into the table on the top of the stack.
    void Decode(const PbType& type, const uint8_t* data, size_t size, int depth = 0);
    // Pushes the cached table of default values of `type`.
    void PushDefaults(const PbType& type);
    // Replaces (or with nil, forgets) the default table of `type`.
    void SetDefaults(const PbType& type, int index);
    // Pushes a table sized for the fields of `type`.
    void NewTable(const PbType& type);
    // Pushes a field's default value; false (nothing pushed) when it has none.
    bool PushFieldDefault(const PbType& owner, const PbField& f);

private:
    void EncodeField(const PbType& owner, const PbField& f, int index, std::string& out, int depth);
    void EncodeValue(const PbType& owner, const PbField& f, int index, std::string& out, int depth);
    void EncodeMap(const PbType& owner, const PbField& f, int index, std::string& out, int depth);
    bool IsDefault(const PbField& f, int index);
    uint64_t CheckInteger(const PbType& owner, const PbField& f, int index);
    int32_t CheckEnum(const PbType& owner, const PbField& f, int index);

    void DecodeField(const PbType& owner, const PbField& f, int wireType, Reader& r, int depth,
                     int table, int names);
    int PushNames(const PbType& type);
    void PushValue(const PbType& owner, const PbField& f, Reader& r, int depth);
    void DecodeMapEntry(const PbType& owner, const PbField& f, Reader& r, int depth);
    void PrepareTable(const PbType& type, int table);
    void FillDefaults(const PbType& type, int table, int names, const std::vector<char>& seen);
    void PushDefaultsMetatable(const PbType& type);
    const PbType& Sub(const PbType& owner, const PbField& f);

    lua_State* L;
    PbState& state_;
};

}  // namespace engine::lua::pb
