/*
 * Implements two containers that host code and scripts hold as one object: a list addressed from 1
 * and a dictionary that keeps insertion order. The list turns script positions into vector indexes
 * through Checked. The dictionary keeps its pairs in a vector, beside a map from key text to the
 * pair's position there, and a change to one must be matched in the other. SameValue compares
 * stored values, while dictionary keys are compared by the text that KeyText makes of them.
 */
#include "engine/core/Collections.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace engine {

bool SameValue(const Value& a, const Value& b) {
    if (a.IsNil() || b.IsNil()) return a.IsNil() && b.IsNil();
    if (a.IsNumber() && b.IsNumber()) {
        // Two integers are compared as integers, because beyond 2^53 neighbouring ones can round
        // to the same double. A mixed pair goes through double, so 1 equals 1.0.
        if (a.IsInteger() && b.IsInteger()) return a.AsInteger() == b.AsInteger();
        return a.AsNumber() == b.AsNumber();
    }
    if (a.IsBool() && b.IsBool()) return a.AsBool() == b.AsBool();
    if (a.IsString() && b.IsString()) return a.AsString() == b.AsString();
    if (a.IsObject() && b.IsObject()) return a.AsObject() == b.AsObject();
    if (const ValueStruct* x = a.AsStruct()) {
        const ValueStruct* y = b.AsStruct();
        // Structs of different kinds differ even when their numbers agree. Count tells how many
        // entries of f the kind uses, and the rest are not compared.
        if (!y || x->kind != y->kind) return false;
        for (int i = 0; i < ValueStruct::Count(x->kind); ++i)
            if (x->f[i] != y->f[i]) return false;
        return true;
    }
    // The types are checked first because any_cast to a reference throws on a mismatch. Two tables
    // with equal contents but different handles are not the same.
    if (a.IsOpaque() && b.IsOpaque() && a.AsOpaque().type() == typeid(ScriptTable) &&
        b.AsOpaque().type() == typeid(ScriptTable))
        return std::any_cast<const ScriptTable&>(a.AsOpaque()).handle ==
               std::any_cast<const ScriptTable&>(b.AsOpaque()).handle;
    return false;
}

// --- list --------------------------------------------------------------------------------------

size_t HostList::Checked(int64_t index, int64_t last) const {
    // The caller passes the highest position it allows: Count() where an item must exist, Count()
    // + 1 where one may be appended. In a list of 3, Get(4) throws while Set(4, v) stores v at
    // index 3.
    if (index < 1 || index > last)
        throw std::out_of_range("position " + std::to_string(index) + " is outside 1.." +
                                std::to_string(last) + " of a list of " + std::to_string(Count()));
    return static_cast<size_t>(index - 1);
}

Value HostList::Get(int64_t index) const {
    return items_[Checked(index, Count())];
}

void HostList::Set(int64_t index, const Value& value) {
    size_t at = Checked(index, Count() + 1);
    if (at == items_.size())
        items_.push_back(value);
    else
        items_[at] = value;
}

void HostList::Insert(int64_t index, const Value& value) {
    size_t at = Checked(index, Count() + 1);
    // Items from this position on move up by one; Count() + 1 gives end() and so appends.
    items_.insert(items_.begin() + static_cast<ptrdiff_t>(at), value);
}

void HostList::RemoveAt(int64_t index) {
    size_t at = Checked(index, Count());
    items_.erase(items_.begin() + static_cast<ptrdiff_t>(at));
}

bool HostList::Remove(const Value& value) {
    int64_t at = IndexOf(value);
    // Positions begin at 1, which leaves 0 free to mean not found. Later items equal to the
    // removed one stay.
    if (at == 0) return false;
    RemoveAt(at);
    return true;
}

int64_t HostList::IndexOf(const Value& value) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (SameValue(items_[i], value)) return static_cast<int64_t>(i + 1);
    return 0;
}

GH_TYPE(HostList, "List") {
    t.Namespace("engine").Base<Object>().Creatable();
    t.Constructor<ValueList>();
    t.Params({"items"});
    t.Property("Count", &HostList::Count);
    t.Method("Get", &HostList::Get);
    t.Params({"index"});
    t.Method("Set", &HostList::Set);
    t.Params({"index", "value"});
    t.Method("Add", &HostList::Add);
    t.Params({"value"});
    t.Method("Insert", &HostList::Insert);
    t.Params({"index", "value"});
    t.Method("RemoveAt", &HostList::RemoveAt);
    t.Params({"index"});
    t.Method("Remove", &HostList::Remove);
    t.Params({"value"});
    t.Method("Contains", &HostList::Contains);
    t.Params({"value"});
    t.Method("IndexOf", &HostList::IndexOf);
    t.Params({"value"});
    t.Method("Clear", &HostList::Clear);
    t.Method("ToTable", &HostList::Items);
}

// --- dictionary --------------------------------------------------------------------------------

std::string HostDictionary::KeyText(const Value& key) {
    if (key.IsNil()) throw std::invalid_argument("a dictionary key cannot be nil");
    // The leading letter keeps the kinds apart: the text "1" becomes "s1" and the number 1 becomes
    // "n1".
    if (key.IsString()) return "s" + key.AsString();
    if (key.IsNumber()) {
        double d = key.AsNumber();
        // NaN differs even from itself, yet its printed text would match, so it is refused.
        if (std::isnan(d)) throw std::invalid_argument("a dictionary key cannot be NaN");
        char text[40];
        // 17 significant digits tell any two different doubles apart, and 1 and 1.0 both print as
        // "n1". The longest finite result, such as -1.7976931348623157e+308, has 24 characters and
        // fits with room for the prefix.
        std::snprintf(text, sizeof text, "n%.17g", d);
        return text;
    }
    if (key.IsBool()) return key.AsBool() ? "bt" : "bf";
    if (key.IsObject()) {
        char text[32];
        // The address stands for identity, so two objects with equal contents are separate keys.
        std::snprintf(text, sizeof text, "o%p", static_cast<const void*>(key.AsObject()));
        return text;
    }
    throw std::invalid_argument(std::string("a dictionary key is a string, a number, a boolean "
                                            "or a host object, not ") +
                                key.KindName());
}

Value HostDictionary::Get(const Value& key) const {
    auto it = index_.find(KeyText(key));
    return it == index_.end() ? Value() : entries_[it->second].second;
}

void HostDictionary::Set(const Value& key, const Value& value) {
    // Remove also runs the key through KeyText, so a nil or NaN key throws here as well.
    if (value.IsNil()) {
        Remove(key);
        return;
    }
    // entries_.size() is where a new pair is about to land. For a known key try_emplace changes
    // nothing and returns the stored position, so the value is replaced and the key keeps its
    // place in the order.
    auto [it, added] = index_.try_emplace(KeyText(key), entries_.size());
    if (added)
        entries_.emplace_back(key, value);
    else
        entries_[it->second].second = value;
}

void HostDictionary::Add(const Value& key, const Value& value) {
    // Tested first because Set would quietly overwrite the old value.
    if (ContainsKey(key)) throw std::invalid_argument("the key is there already");
    Set(key, value);
}

bool HostDictionary::Remove(const Value& key) {
    auto it = index_.find(KeyText(key));
    if (it == index_.end()) return false;
    // Copied out before the erase, which invalidates the iterator.
    size_t at = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(at));
    // Pairs behind the removed one have moved down, so their positions must follow: when position
    // 1 of 0, 1 and 2 goes, the pair at 2 is now at 1. Removal therefore takes time in proportion
    // to the size.
    for (auto& [text, position] : index_)
        if (position > at) --position;
    return true;
}

bool HostDictionary::ContainsKey(const Value& key) const {
    return index_.count(KeyText(key)) != 0;
}

bool HostDictionary::ContainsValue(const Value& value) const {
    for (const auto& entry : entries_)
        if (SameValue(entry.second, value)) return true;
    return false;
}

void HostDictionary::Clear() {
    // Both are emptied together, or a leftover position would point past the end of the pairs.
    entries_.clear();
    index_.clear();
}

ValueList HostDictionary::Keys() const {
    ValueList keys;
    for (const auto& entry : entries_) keys.push_back(entry.first);
    return keys;
}

ValueList HostDictionary::Values() const {
    ValueList values;
    for (const auto& entry : entries_) values.push_back(entry.second);
    return values;
}

GH_TYPE(HostDictionary, "Dictionary") {
    t.Namespace("engine").Base<Object>().Creatable();
    t.Property("Count", &HostDictionary::Count);
    t.Property("Keys", &HostDictionary::Keys);
    t.Property("Values", &HostDictionary::Values);
    t.Method("Get", &HostDictionary::Get);
    t.Params({"key"});
    t.Method("Set", &HostDictionary::Set);
    t.Params({"key", "value"});
    t.Method("Add", &HostDictionary::Add);
    t.Params({"key", "value"});
    t.Method("Remove", &HostDictionary::Remove);
    t.Params({"key"});
    t.Method("ContainsKey", &HostDictionary::ContainsKey);
    t.Params({"key"});
    t.Method("ContainsValue", &HostDictionary::ContainsValue);
    t.Params({"value"});
    t.Method("Clear", &HostDictionary::Clear);
}

}  // namespace engine
