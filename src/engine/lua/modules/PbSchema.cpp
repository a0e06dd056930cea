#include "engine/lua/modules/PbSchema.h"

#include <algorithm>

#include "engine/lua/modules/PbWire.h"

namespace engine::lua::pb {

namespace {

constexpr int kDenseLimit = 1024;

// One pass over a descriptor message: calls `fn(field, wireType, reader)` for each field;
// the callback reads the value or skips it.
template <class Fn>
bool ForEach(Reader r, Fn&& fn) {
    while (!r.AtEnd()) {
        uint64_t tag = 0;
        if (!r.Varint(tag)) return false;
        int field = static_cast<int>(tag >> 3);
        int wt = static_cast<int>(tag & 7);
        if (!fn(field, wt, r)) return false;
    }
    return true;
}

bool String(int wt, Reader& r, std::string& out) {
    Reader sub{};
    if (wt != kBytes || !r.Bytes(sub)) return false;
    out.assign(reinterpret_cast<const char*>(sub.p), sub.Left());
    return true;
}

bool Int(int wt, Reader& r, int64_t& out) {
    uint64_t v = 0;
    if (wt != kVarint || !r.Varint(v)) return false;
    out = static_cast<int64_t>(v);
    return true;
}

struct Loader {
    std::vector<std::unique_ptr<PbType>> types;
    std::vector<std::pair<std::string, PbField>> extensions;  // extendee, field
    std::string error;
    const uint8_t* failedAt = nullptr;

    bool Fail(const Reader& r, const std::string& what) {
        if (error.empty()) {
            error = what;
            failedAt = r.p;
        }
        return false;
    }

    bool File(Reader r) {
        std::string package, syntax;
        std::vector<Reader> messages, enums, exts;
        bool ok = ForEach(r, [&](int field, int wt, Reader& in) {
            Reader sub{};
            switch (field) {
                case 2:
                    return String(wt, in, package);
                case 12:
                    return String(wt, in, syntax);
                case 4:
                case 5:
                case 7:
                    if (wt != kBytes || !in.Bytes(sub)) return false;
                    (field == 4 ? messages : field == 5 ? enums : exts).push_back(sub);
                    return true;
                default:
                    return in.Skip(wt, field);
            }
        });
        if (!ok) return Fail(r, "malformed file descriptor");
        std::string scope = package.empty() ? "" : "." + package;
        bool proto3 = syntax == "proto3";
        for (const Reader& m : messages)
            if (!Message(m, scope, proto3)) return false;
        for (const Reader& e : enums)
            if (!Enum(e, scope)) return false;
        for (const Reader& x : exts)
            if (!Extension(x, scope, proto3)) return false;
        return true;
    }

    bool Message(Reader r, const std::string& scope, bool proto3) {
        auto type = std::make_unique<PbType>();
        type->proto3 = proto3;
        std::vector<Reader> fields, nested, enums, exts;
        bool ok = ForEach(r, [&](int field, int wt, Reader& in) {
            Reader sub{};
            switch (field) {
                case 1:
                    return String(wt, in, type->basename);
                case 2:
                case 3:
                case 4:
                case 6:
                    if (wt != kBytes || !in.Bytes(sub)) return false;
                    (field == 2   ? fields
                     : field == 3 ? nested
                     : field == 4 ? enums
                                  : exts)
                        .push_back(sub);
                    return true;
                case 7:
                    if (wt != kBytes || !in.Bytes(sub)) return false;
                    return MessageOptions(sub, *type);
                case 8: {
                    if (wt != kBytes || !in.Bytes(sub)) return false;
                    std::string name;
                    bool named = ForEach(sub, [&](int f, int w, Reader& o) {
                        return f == 1 ? String(w, o, name) : o.Skip(w, f);
                    });
                    type->oneofs.push_back(name);
                    return named;
                }
                default:
                    return in.Skip(wt, field);
            }
        });
        if (!ok || type->basename.empty()) return Fail(r, "malformed message descriptor");
        type->name = scope + "." + type->basename;
        for (const Reader& f : fields) {
            PbField pf;
            if (!Field(f, type->name, proto3, pf)) return false;
            if (pf.oneof >= static_cast<int>(type->oneofs.size()))
                return Fail(f,
                            "field '" + pf.name + "' of " + type->name + " names a missing oneof");
            type->fields.push_back(std::move(pf));
        }
        std::string name = type->name;
        types.push_back(std::move(type));
        for (const Reader& n : nested)
            if (!Message(n, name, proto3)) return false;
        for (const Reader& e : enums)
            if (!Enum(e, name)) return false;
        for (const Reader& x : exts)
            if (!Extension(x, name, proto3)) return false;
        return true;
    }

    static bool MessageOptions(Reader r, PbType& type) {
        return ForEach(r, [&](int field, int wt, Reader& in) {
            if (field != 7 || wt != kVarint) return in.Skip(wt, field);
            int64_t v = 0;
            if (!Int(wt, in, v)) return false;
            type.isMap = v != 0;
            return true;
        });
    }

    bool Field(Reader r, const std::string& owner, bool proto3, PbField& f) {
        int64_t number = 0, label = 1, type = 0, oneof = -1;
        bool explicitPacked = false;
        bool ok = ForEach(r, [&](int field, int wt, Reader& in) {
            int64_t v = 0;
            Reader sub{};
            switch (field) {
                case 1:
                    return String(wt, in, f.name);
                case 3:
                    return Int(wt, in, number);
                case 4:
                    return Int(wt, in, label);
                case 5:
                    return Int(wt, in, type);
                case 6:
                    return String(wt, in, f.typeName);
                case 7:
                    f.hasDefault = true;
                    return String(wt, in, f.defaultValue);
                case 9:
                    return Int(wt, in, oneof);
                case 17:
                    if (!Int(wt, in, v)) return false;
                    f.proto3Optional = v != 0;
                    return true;
                case 8:
                    if (wt != kBytes || !in.Bytes(sub)) return false;
                    return ForEach(sub, [&](int o, int w, Reader& opt) {
                        if (o != 2 || w != kVarint) return opt.Skip(w, o);
                        int64_t p = 0;
                        if (!Int(w, opt, p)) return false;
                        explicitPacked = true;
                        f.packed = p != 0;
                        return true;
                    });
                default:
                    return in.Skip(wt, field);
            }
        });
        if (!ok) return Fail(r, "malformed field descriptor in " + owner);
        if (f.name.empty()) return Fail(r, "field without a name in " + owner);
        if (number < 1 || number > 536870911)
            return Fail(r, "field '" + f.name + "' of " + owner + " has a bad number");
        if (label < 1 || label > 3 || type < TDouble || type > TSint64)
            return Fail(r, "field '" + f.name + "' of " + owner + " has a bad type or label");
        bool named = type == TMessage || type == TEnum || type == TGroup;
        if (named && f.typeName.empty())
            return Fail(r, "field '" + f.name + "' of " + owner + " has no type name");
        if (!f.typeName.empty() && f.typeName[0] != '.') f.typeName = "." + f.typeName;
        f.number = static_cast<int32_t>(number);
        f.label = static_cast<int>(label);
        f.type = static_cast<int>(type);
        f.oneof = oneof < 0 || oneof > 65535 ? -1 : static_cast<int>(oneof);
        f.explicitPresence = f.oneof >= 0 || f.proto3Optional;
        if (!explicitPacked) f.packed = proto3 && f.Repeated() && IsPackable(f.type);
        if (!f.Repeated() || !IsPackable(f.type)) f.packed = false;
        return true;
    }

    bool Enum(Reader r, const std::string& scope) {
        auto type = std::make_unique<PbType>();
        type->isEnum = true;
        bool ok = ForEach(r, [&](int field, int wt, Reader& in) {
            Reader sub{};
            if (field == 1) return String(wt, in, type->basename);
            if (field != 2) return in.Skip(wt, field);
            if (wt != kBytes || !in.Bytes(sub)) return false;
            PbEnumValue value;
            int64_t number = 0;
            bool good = ForEach(sub, [&](int f, int w, Reader& v) {
                if (f == 1) return String(w, v, value.name);
                if (f == 2) return Int(w, v, number);
                return v.Skip(w, f);
            });
            value.number = static_cast<int32_t>(number);
            type->values.push_back(std::move(value));
            return good;
        });
        if (!ok || type->basename.empty()) return Fail(r, "malformed enum descriptor");
        type->name = scope + "." + type->basename;
        types.push_back(std::move(type));
        return true;
    }

    bool Extension(Reader r, const std::string& scope, bool proto3) {
        std::string extendee;
        bool ok = ForEach(r, [&](int field, int wt, Reader& in) {
            return field == 2 ? String(wt, in, extendee) : in.Skip(wt, field);
        });
        if (!ok || extendee.empty()) return Fail(r, "malformed extension in " + scope);
        if (extendee[0] != '.') extendee = "." + extendee;
        PbField f;
        if (!Field(r, extendee, proto3, f)) return false;
        f.oneof = -1;
        extensions.emplace_back(extendee, std::move(f));
        return true;
    }
};

}  // namespace

const char* TypeName(int type) {
    static const char* const names[] = {"",         "double",   "float",   "int64",  "uint64",
                                        "int32",    "fixed64",  "fixed32", "bool",   "string",
                                        "group",    "message",  "bytes",   "uint32", "enum",
                                        "sfixed32", "sfixed64", "sint32",  "sint64"};
    return type >= TDouble && type <= TSint64 ? names[type] : "unknown";
}

int WireTypeOf(int type) {
    switch (type) {
        case TDouble:
        case TFixed64:
        case TSfixed64:
            return kFixed64;
        case TFloat:
        case TFixed32:
        case TSfixed32:
            return kFixed32;
        case TString:
        case TBytes:
        case TMessage:
            return kBytes;
        case TGroup:
            return kGroupStart;
        default:
            return kVarint;
    }
}

bool IsPackable(int type) {
    return WireTypeOf(type) != kBytes && type != TGroup;
}

const PbField* PbType::FieldByName(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &fields[it->second];
}

const PbField* PbType::FieldByNumber(int32_t number) const {
    if (number >= 0 && number < static_cast<int32_t>(dense_.size())) {
        int i = dense_[number];
        return i < 0 ? nullptr : &fields[i];
    }
    auto it = sparse_.find(number);
    return it == sparse_.end() ? nullptr : &fields[it->second];
}

const PbEnumValue* PbType::ValueByName(const std::string& name) const {
    auto it = valueByName_.find(name);
    return it == valueByName_.end() ? nullptr : &values[it->second];
}

const PbEnumValue* PbType::ValueByNumber(int32_t number) const {
    auto it = valueByNumber_.find(number);
    return it == valueByNumber_.end() ? nullptr : &values[it->second];
}

void PbType::Index() {
    byName_.clear();
    dense_.clear();
    sparse_.clear();
    for (size_t i = 0; i < fields.size(); ++i) {
        byName_[fields[i].name] = i;
        int32_t n = fields[i].number;
        if (n < kDenseLimit) {
            if (static_cast<int32_t>(dense_.size()) <= n) dense_.resize(n + 1, -1);
            dense_[n] = static_cast<int>(i);
        } else {
            sparse_[n] = i;
        }
    }
    writeOrder_.resize(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) writeOrder_[i] = i;
    std::stable_sort(writeOrder_.begin(), writeOrder_.end(),
                     [&](size_t a, size_t b) { return fields[a].number < fields[b].number; });
    valueByName_.clear();
    valueByNumber_.clear();
    for (size_t i = 0; i < values.size(); ++i) {
        valueByName_[values[i].name] = i;
        valueByNumber_.emplace(values[i].number, i);  // the first alias names a number
    }
}

bool PbSchema::Load(const uint8_t* data, size_t size, std::string& error, size_t& offset) {
    Loader loader;
    Reader r{data, data + size};
    bool ok = ForEach(r, [&](int field, int wt, Reader& in) {
        if (field != 1) return in.Skip(wt, field);
        Reader file{};
        if (wt != kBytes || !in.Bytes(file)) return loader.Fail(in, "malformed file list");
        return loader.File(file);
    });
    if (!ok) {
        error = loader.error.empty() ? "malformed descriptor set" : loader.error;
        offset = loader.failedAt ? static_cast<size_t>(loader.failedAt - data) : 0;
        return false;
    }
    ++generation_;
    for (auto& t : loader.types) {
        std::string name = t->name;
        if (!types_.count(name)) order_.push_back(name);
        t->id = nextId_++;
        t->Index();
        types_[name] = std::move(t);
    }
    for (auto& [extendee, field] : loader.extensions) {
        auto& slot = types_[extendee];
        if (!slot) {
            slot = std::make_unique<PbType>();
            slot->name = extendee;
            slot->basename = extendee.substr(extendee.rfind('.') + 1);
            slot->id = nextId_++;
            order_.push_back(extendee);
        }
        slot->fields.push_back(std::move(field));
        slot->Index();
    }
    offset = size;
    return true;
}

const PbType* PbSchema::Find(const std::string& name) const {
    auto it = name.empty() || name[0] != '.' ? types_.find("." + name) : types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

const PbType* PbSchema::Resolve(const PbField& f) const {
    return Find(f.typeName);
}

void PbSchema::Clear() {
    ++generation_;
    types_.clear();
    order_.clear();
}

bool PbSchema::Remove(const std::string& name) {
    const PbType* t = Find(name);
    if (!t) return false;
    std::string full = t->name;
    ++generation_;
    types_.erase(full);
    order_.erase(std::remove(order_.begin(), order_.end(), full), order_.end());
    return true;
}

}  // namespace engine::lua::pb
