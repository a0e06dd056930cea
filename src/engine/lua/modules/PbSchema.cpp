/*
 * Parses a binary protobuf descriptor set into indexed type tables and answers lookups by name and
 * number. PbSchema::Load works in two stages: a Loader turns the bytes into its own lists of types
 * and extensions, and the schema's maps are touched once that has succeeded. PbType::Index has to
 * run after a change to a type's fields or values, since the lookups read the tables it builds.
 * Raising the schema's generation makes the type pointers cached in fields stale, so Resolve looks
 * them up again.
 */
#include "engine/lua/modules/PbSchema.h"

#include <algorithm>
#include <cstring>

#include "engine/lua/modules/PbWire.h"

namespace engine::lua::pb {

namespace {

// Field numbers below this are found by direct index in dense_, the rest by hash in sparse_. The
// cap bounds the array: a field numbered 1023 costs 1024 ints, one numbered 1024 goes to the hash
// map.
constexpr int kDenseLimit = 1024;

// One pass over a descriptor message: calls `fn(field, wireType, reader)` for each field;
// the callback reads the value or skips it. A tag that cannot be read marks where it began.
template <class Fn>
bool ForEach(Reader r, const uint8_t*& failAt, Fn&& fn) {
    while (!r.AtEnd()) {
        const uint8_t* at = r.p;
        uint64_t tag = 0;
        if (!r.Varint(tag)) {
            // No text is set here: for an unreadable tag, a caller further up supplies the
            // message.
            if (!failAt) failAt = at;
            return false;
        }
        int field = static_cast<int>(tag >> 3);
        int wt = static_cast<int>(tag & 7);
        if (!fn(field, wt, r)) return false;
    }
    return true;
}

// Holds the results of a parse apart from the schema, so a load that fails halfway can be dropped
// with nothing to undo. Its readers point into the caller's buffer, while strings are copied out.
struct Loader {
    std::vector<std::unique_ptr<PbType>> types;
    std::vector<std::pair<std::string, PbField>> extensions;  // extendee, field
    std::string error;
    // Where the first value that could not be read begins: what the load reports.
    const uint8_t* failedAt = nullptr;

    // The first text and the first position win, so the innermost cause survives as a failure
    // climbs through the enclosing messages: "malformed string" is kept when Message then reports
    // "malformed message descriptor".
    bool Fail(const uint8_t* at, const std::string& what) {
        if (error.empty()) error = what;
        if (!failedAt) failedAt = at;
        return false;
    }

    bool String(int wt, Reader& r, std::string& out) {
        // Taken before the read, because Bytes moves the cursor past the length even when it then
        // fails.
        const uint8_t* at = r.p;
        Reader sub{};
        if (wt != kBytes || !r.Bytes(sub)) return Fail(at, "malformed string");
        out.assign(reinterpret_cast<const char*>(sub.p), sub.Left());
        return true;
    }

    bool Int(int wt, Reader& r, int64_t& out) {
        const uint8_t* at = r.p;
        uint64_t v = 0;
        if (wt != kVarint || !r.Varint(v)) return Fail(at, "malformed integer");
        out = static_cast<int64_t>(v);
        return true;
    }

    bool Sub(int wt, Reader& r, Reader& sub) {
        const uint8_t* at = r.p;
        if (wt != kBytes || !r.Bytes(sub)) return Fail(at, "malformed sub-message");
        return true;
    }

    bool Skip(int wt, int field, Reader& r) {
        const uint8_t* at = r.p;
        if (!r.Skip(wt, field)) return Fail(at, "malformed unknown field");
        return true;
    }

    bool File(Reader r) {
        std::string package, syntax;
        // Kept as sub-readers until the pass ends, since names and packing depend on the package
        // and syntax, which may come later: in field order, messages are field 4 and syntax is
        // field 12.
        std::vector<Reader> messages, enums, exts;
        bool ok = ForEach(r, failedAt, [&](int field, int wt, Reader& in) {
            Reader sub{};
            switch (field) {
                case 2:
                    return String(wt, in, package);
                case 12:
                    return String(wt, in, syntax);
                case 4:
                case 5:
                case 7:
                    if (!Sub(wt, in, sub)) return false;
                    (field == 4 ? messages : field == 5 ? enums : exts).push_back(sub);
                    return true;
                default:
                    return Skip(wt, field, in);
            }
        });
        if (!ok) return Fail(r.p, "malformed file descriptor");
        // Scopes carry a leading dot: package pkg gives .pkg and then .pkg.Msg, while no package
        // gives an empty scope and .Msg.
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

    // Sorts the message's parts into lists in one pass, then reads the fields, and after them the
    // nested types and extensions with this message's full name as scope. Inner inside .pkg.Outer
    // thus becomes .pkg.Outer.Inner. A parent is appended before its children, which sets their
    // order in the schema's name list.
    bool Message(Reader r, const std::string& scope, bool proto3) {
        auto type = std::make_unique<PbType>();
        type->proto3 = proto3;
        std::vector<Reader> fields, nested, enums, exts;
        bool ok = ForEach(r, failedAt, [&](int field, int wt, Reader& in) {
            Reader sub{};
            switch (field) {
                case 1:
                    return String(wt, in, type->basename);
                case 2:
                case 3:
                case 4:
                case 6:
                    if (!Sub(wt, in, sub)) return false;
                    (field == 2   ? fields
                     : field == 3 ? nested
                     : field == 4 ? enums
                                  : exts)
                        .push_back(sub);
                    return true;
                case 7:
                    if (!Sub(wt, in, sub)) return false;
                    return MessageOptions(sub, *type);
                case 8: {
                    if (!Sub(wt, in, sub)) return false;
                    std::string name;
                    bool named = ForEach(sub, failedAt, [&](int f, int w, Reader& o) {
                        return f == 1 ? String(w, o, name) : Skip(w, f, o);
                    });
                    // Pushed even when the name is empty, since fields refer to a oneof by its
                    // position in this list.
                    type->oneofs.push_back(name);
                    return named;
                }
                default:
                    return Skip(wt, field, in);
            }
        });
        if (!ok) return Fail(r.p, "malformed message descriptor");
        // The parts are read before the name is checked, so that a load stops at the first
        // bytes it cannot read, wherever they are.
        type->name = scope + "." + type->basename;
        for (const Reader& f : fields) {
            PbField pf;
            if (!Field(f, type->name, proto3, pf)) return false;
            // Checked here and not in Field, because the list of oneofs is complete once the whole
            // message has been read. With two oneofs, 0 and 1 pass and 2 fails; -1 means no oneof
            // and passes.
            if (pf.oneof >= static_cast<int>(type->oneofs.size()))
                return Fail(f.p, "field '" + pf.name + "' of " + type->name +
                                     " names a missing oneof");
            type->fields.push_back(std::move(pf));
        }
        // Copied out because the type is moved into the list below while its nested parts still
        // need the name.
        std::string name = type->name;
        bool named = !type->basename.empty();
        types.push_back(std::move(type));
        for (const Reader& n : nested)
            if (!Message(n, name, proto3)) return false;
        for (const Reader& e : enums)
            if (!Enum(e, name)) return false;
        for (const Reader& x : exts)
            if (!Extension(x, name, proto3)) return false;
        if (!named) return Fail(r.p, "message descriptor without a name");
        return true;
    }

    bool MessageOptions(Reader r, PbType& type) {
        return ForEach(r, failedAt, [&](int field, int wt, Reader& in) {
            if (field != 7 || wt != kVarint) return Skip(wt, field, in);
            int64_t v = 0;
            if (!Int(wt, in, v)) return false;
            type.isMap = v != 0;
            return true;
        });
    }

    // A field without a type loads (it is unknown, and an error once used); one without a
    // name or with a bad number does not.
    bool Field(Reader r, const std::string& owner, bool proto3, PbField& f) {
        // Values for absent entries: optional label, unknown type, no oneof. Number 0 is out of
        // range, so a field without a number is refused below.
        int64_t number = 0, label = 1, type = 0, oneof = -1;
        bool explicitPacked = false;
        bool ok = ForEach(r, failedAt, [&](int field, int wt, Reader& in) {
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
                    if (!Sub(wt, in, sub)) return false;
                    return ForEach(sub, failedAt, [&](int o, int w, Reader& opt) {
                        if (o != 2 || w != kVarint) return Skip(w, o, opt);
                        int64_t p = 0;
                        if (!Int(w, opt, p)) return false;
                        // Records that the option was present, so that an explicit false is not
                        // overridden by the proto3 default below.
                        explicitPacked = true;
                        f.packed = p != 0;
                        return true;
                    });
                default:
                    return Skip(wt, field, in);
            }
        });
        if (!ok) return Fail(r.p, "malformed field descriptor in " + owner);
        if (f.name.empty()) return Fail(r.end, "field without a name in " + owner);
        // The upper bound is 2^29 - 1. Shifted left by three and joined with a wire type it still
        // fits 32 bits, so the tag takes at most five varint bytes, the size of tagBytes.
        if (number < 1 || number > 536870911)
            return Fail(r.end, "field '" + f.name + "' of " + owner + " has a bad number");
        if (label < 1 || label > 3 || type < 0 || type > TSint64)
            return Fail(r.end, "field '" + f.name + "' of " + owner + " has a bad type or label");
        if (!f.typeName.empty() && f.typeName[0] != '.') f.typeName = "." + f.typeName;
        f.number = static_cast<int32_t>(number);
        f.label = static_cast<int>(label);
        f.type = static_cast<int>(type);
        f.oneof = oneof < 0 || oneof > 65535 ? -1 : static_cast<int>(oneof);
        f.explicitPresence = f.oneof >= 0 || f.proto3Optional;
        // Without the option, proto3 packs repeated scalars: a repeated int32 is packed there and
        // not in proto2. The next line clears the flag where packing is impossible, as for a
        // repeated string or a singular int32, even if the option asked for it.
        if (!explicitPacked) f.packed = proto3 && f.Repeated() && IsPackable(f.type);
        if (!f.Repeated() || !IsPackable(f.type)) f.packed = false;
        return true;
    }

    bool Enum(Reader r, const std::string& scope) {
        auto type = std::make_unique<PbType>();
        type->isEnum = true;
        bool ok = ForEach(r, failedAt, [&](int field, int wt, Reader& in) {
            Reader sub{};
            if (field == 1) return String(wt, in, type->basename);
            if (field != 2) return Skip(wt, field, in);
            if (!Sub(wt, in, sub)) return false;
            PbEnumValue value;
            int64_t number = 0;
            bool good = ForEach(sub, failedAt, [&](int f, int w, Reader& v) {
                if (f == 1) return String(w, v, value.name);
                if (f == 2) return Int(w, v, number);
                return Skip(w, f, v);
            });
            // Negative numbers arrive as 64-bit varints; the cast keeps the low 32 bits, so -1
            // stays -1.
            value.number = static_cast<int32_t>(number);
            type->values.push_back(std::move(value));
            return good;
        });
        if (!ok) return Fail(r.p, "malformed enum descriptor");
        if (type->basename.empty()) return Fail(r.end, "enum descriptor without a name");
        type->name = scope + "." + type->basename;
        types.push_back(std::move(type));
        return true;
    }

    // Walks the same bytes twice: once for the extendee, which Field skips, then through Field for
    // the rest. The result is queued and not attached, because the extendee may be in a later file
    // of the set or already in the schema.
    bool Extension(Reader r, const std::string& scope, bool proto3) {
        std::string extendee;
        bool ok = ForEach(r, failedAt, [&](int field, int wt, Reader& in) {
            return field == 2 ? String(wt, in, extendee) : Skip(wt, field, in);
        });
        if (!ok) return Fail(r.p, "malformed extension in " + scope);
        PbField f;
        if (!Field(r, extendee, proto3, f)) return false;
        if (extendee.empty()) return Fail(r.end, "extension without an extendee in " + scope);
        if (extendee[0] != '.') extendee = "." + extendee;
        f.oneof = -1;
        f.isExtension = true;
        extensions.emplace_back(extendee, std::move(f));
        return true;
    }
};

}  // namespace

// The table is indexed by FieldType, so its order must follow the enum: 9 gives "string" and 14
// gives "enum".
const char* TypeName(int type) {
    static const char* const names[] = {"<unknown>", "double",   "float",   "int64",  "uint64",
                                        "int32",    "fixed64",  "fixed32", "bool",   "string",
                                        "group",    "message",  "bytes",   "uint32", "enum",
                                        "sfixed32", "sfixed64", "sint32",  "sint64"};
    return type >= 0 && type <= TSint64 ? names[type] : "<unknown>";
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

// Groups need their own test because their wire type is kGroupStart, not kBytes. Type 0 fails the
// range check, so a field of unknown type is not packable.
bool IsPackable(int type) {
    return type >= TDouble && type <= TSint64 && WireTypeOf(type) != kBytes && type != TGroup;
}

// The map holds positions in fields, so it must have been rebuilt by Index since the last change.
// The returned pointer does not outlive the next change to that vector.
const PbField* PbType::FieldByName(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &fields[it->second];
}

// Reached for numbers outside the dense array. A small number above the highest dense one lands
// here too and gives null.
const PbField* PbType::FieldBySparseNumber(int32_t number) const {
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

// Rebuilds from scratch what is derived from the fields and values. The tables store positions, so
// an insert or erase leaves them stale until this runs again, and a changed field type leaves its
// tag stale. The raised version tells holders of cached data, such as the script table of names,
// that it is out of date.
void PbType::Index() {
    ++version;
    hasRepeated = std::any_of(fields.begin(), fields.end(),
                              [](const PbField& f) { return f.Repeated(); });
    byName_.clear();
    dense_.clear();
    sparse_.clear();
    for (size_t i = 0; i < fields.size(); ++i) {
        // Field 1 of type string gives (1 << 3) | 2 = 10, one byte 0x0A; field 16 of type int32
        // gives 128, two bytes 0x80 0x01.
        uint64_t tag = (static_cast<uint64_t>(fields[i].number) << 3) | WireTypeOf(fields[i].type);
        std::string bytes;
        PutVarint(bytes, tag);
        std::memcpy(fields[i].tagBytes, bytes.data(), bytes.size());
        fields[i].tagSize = static_cast<uint8_t>(bytes.size());
        fields[i].wire = static_cast<uint8_t>(WireTypeOf(fields[i].type));
        int t = fields[i].type;
        fields[i].numeric = !fields[i].Repeated() && t >= TDouble && t <= TSint64 && t != TBool &&
                            t != TEnum && t != TString && t != TBytes && t != TMessage && t != TGroup;
        byName_[fields[i].name] = i;
        int32_t n = fields[i].number;
        if (n < kDenseLimit) {
            // Gaps are filled with -1, which FieldByNumber reads as no field: fields numbered 1
            // and 3 leave dense_ as -1, 0, -1, 1.
            if (static_cast<int32_t>(dense_.size()) <= n) dense_.resize(n + 1, -1);
            dense_[n] = static_cast<int>(i);
        } else {
            sparse_[n] = i;
        }
    }
    writeOrder_.resize(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) writeOrder_[i] = i;
    // Sorts positions and leaves fields in declared order; fields with equal numbers keep that
    // order as well.
    std::stable_sort(writeOrder_.begin(), writeOrder_.end(),
                     [&](size_t a, size_t b) { return fields[a].number < fields[b].number; });
    valueByName_.clear();
    valueByNumber_.clear();
    for (size_t i = 0; i < values.size(); ++i) {
        valueByName_[values[i].name] = i;
        valueByNumber_[values[i].number] = i;  // of aliases, the last names the number
    }
}

// The order of the merge matters. Types go in first, so that type names resolve against old and
// new types together and an extension finds an extendee that came in the same set.
bool PbSchema::Load(const uint8_t* data, size_t size, std::string& error, size_t& offset) {
    Loader loader;
    Reader r{data, data + size};
    bool ok = ForEach(r, loader.failedAt, [&](int field, int wt, Reader& in) {
        if (field != 1) return loader.Skip(wt, field, in);
        Reader file{};
        if (!loader.Sub(wt, in, file)) return false;
        return loader.File(file);
    });
    if (!ok) {
        error = loader.error.empty() ? "malformed descriptor set" : loader.error;
        // Sub-readers point into the same buffer as data, so this is the offset in the whole set
        // even for an error deep in a nested message.
        offset = loader.failedAt ? static_cast<size_t>(loader.failedAt - data) : 0;
        return false;
    }
    // Makes Resolve look its cached pointers up again, as the types behind them may be freed
    // below.
    ++generation_;
    for (auto& t : loader.types) {
        std::string name = t->name;
        removed_.erase(name);
        // A new name is added to order_, while a known one keeps its place there. Of two types
        // with the same name in one set, the later stays.
        auto& slot = types_[name];
        if (!slot) {
            order_.push_back(name);
        } else {
            // Extensions stay with a type that is loaded again, or loaded after them.
            for (PbField& f : slot->fields)
                if (f.isExtension && !t->FieldByNumber(f.number) && !t->FieldByName(f.name))
                    t->fields.push_back(std::move(f));
        }
        t->id = nextId_++;
        t->Index();
        // Has to come before the move, which frees the old type and with it the record of its
        // reference.
        if (slot) Retire(*slot);
        slot = std::move(t);
    }
    // A descriptor may name a field's type without saying whether it is a message or an
    // enum; the loaded types tell.
    for (auto& [name, t] : types_) {
        bool changed = false;
        for (PbField& f : t->fields) {
            if (f.type != 0 || f.typeName.empty()) continue;
            const PbType* target = Find(f.typeName);
            f.type = target && target->isEnum ? TEnum : TMessage;
            changed = true;
        }
        // The type decides the wire type and tag, so both are rebuilt: field 1 goes from tag 8 as
        // type 0 to tag 10 as a message.
        if (changed) t->Index();
    }
    for (auto& entry : loader.extensions) {
        const std::string& extendee = entry.first;
        PbField& field = entry.second;
        auto& slot = types_[extendee];
        // An extendee that is not loaded gets a placeholder to hold its extensions. Its basename
        // is what follows the last dot: .pkg.Msg gives Msg.
        if (!slot) {
            slot = std::make_unique<PbType>();
            slot->name = extendee;
            slot->basename = extendee.substr(extendee.rfind('.') + 1);
            slot->id = nextId_++;
            order_.push_back(extendee);
        }
        auto& fields = slot->fields;
        // A field with the same number or name gives way first, so loading an extension again
        // replaces it.
        fields.erase(std::remove_if(fields.begin(), fields.end(),
                                    [&](const PbField& f) {
                                        return f.number == field.number || f.name == field.name;
                                    }),
                     fields.end());
        fields.push_back(std::move(field));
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
    // resolvedAt starts at 0 and the generation at 1, so the first call does the lookup. A name
    // that is not found is cached as null until the generation moves on.
    if (f.resolvedAt != generation_) {
        f.resolved = f.typeName.empty() ? nullptr : Find(f.typeName);
        f.resolvedAt = generation_;
    }
    return f.resolved;
}

// Called before a type is freed: its reference, if it has one, is queued for the caller to
// release. Resetting it to -2 keeps it from being queued twice.
void PbSchema::Retire(const PbType& t) {
    if (t.namesRef >= 0) deadRefs_.push_back(t.namesRef);
    t.namesRef = -2;
}

std::vector<int> PbSchema::TakeDeadRefs() {
    // The swap empties the queue, so a queued reference is handed out once.
    std::vector<int> out;
    out.swap(deadRefs_);
    return out;
}

std::vector<int> PbSchema::AllRefs() const {
    std::vector<int> out = deadRefs_;
    for (const auto& [name, t] : types_)
        if (t->namesRef >= 0) out.push_back(t->namesRef);
    return out;
}

// The id counter and the queue survive, so ids are not reused and TakeDeadRefs can still return
// what the types held. WasRemoved forgets its names.
void PbSchema::Clear() {
    ++generation_;
    for (const auto& [name, t] : types_) Retire(*t);
    types_.clear();
    order_.clear();
    removed_.clear();
}

bool PbSchema::Remove(const std::string& name) {
    const PbType* t = Find(name);
    if (!t) return false;
    // A copy, because the erase below frees the type that owns the string.
    std::string full = t->name;
    ++generation_;
    Retire(*t);
    types_.erase(full);
    // Stored with the leading dot, the form in which WasRemoved compares names.
    removed_.insert(full);
    order_.erase(std::remove(order_.begin(), order_.end(), full), order_.end());
    return true;
}

bool PbSchema::RemoveField(const std::string& type, const std::string& field) {
    const PbType* found = Find(type);
    if (!found) return false;
    PbType& t = *types_[found->name];
    auto it = std::find_if(t.fields.begin(), t.fields.end(),
                           [&](const PbField& f) { return f.name == field; });
    if (it == t.fields.end()) return false;
    // Erasing shifts the later fields down, so pointers into the vector go stale; Index then
    // corrects the stored positions.
    ++generation_;
    t.fields.erase(it);
    t.Index();
    return true;
}

bool PbSchema::WasRemoved(const std::string& name) const {
    return removed_.count(name) != 0;
}

}  // namespace engine::lua::pb
