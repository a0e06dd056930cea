#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Value.h"

namespace engine {

// Whether two values are the same for a collection: equal numbers (an integer and a whole
// float alike), texts, booleans and value types, the same host object, or both nil. Lists and
// script tables are the same only as the same table.
bool SameValue(const Value& a, const Value& b);

// A list that host code and scripts share: what one side changes the other sees at once,
// where a list handed over as a script table would be a copy. Positions count from 1, as in
// Lua. Host objects in it are handles, so a destroyed one reads as nil.
class HostList : public Object {
    GH_TYPE_BODY(HostList)

public:
    HostList() = default;
    explicit HostList(ValueList items) : items_(std::move(items)) {}

    int64_t Count() const { return static_cast<int64_t>(items_.size()); }
    // Throw std::out_of_range naming the position and the count.
    Value Get(int64_t index) const;
    // Count + 1 appends, as t[#t + 1] = v does.
    void Set(int64_t index, const Value& value);
    void Add(const Value& value) { items_.push_back(value); }
    // 1 to Count + 1.
    void Insert(int64_t index, const Value& value);
    void RemoveAt(int64_t index);
    // The first equal item; false when there is none.
    bool Remove(const Value& value);
    bool Contains(const Value& value) const { return IndexOf(value) != 0; }
    // The position of the first equal item, 0 when there is none.
    int64_t IndexOf(const Value& value) const;
    void Clear() { items_.clear(); }
    const ValueList& Items() const { return items_; }

private:
    size_t Checked(int64_t index, int64_t last) const;
    ValueList items_;
};

// A dictionary that host code and scripts share, in the order its keys were first added. Keys
// are texts, numbers, booleans or host objects.
class HostDictionary : public Object {
    GH_TYPE_BODY(HostDictionary)

public:
    int64_t Count() const { return static_cast<int64_t>(entries_.size()); }
    // Nil when absent.
    Value Get(const Value& key) const;
    // Setting nil removes the key, as assigning nil to a table field does.
    void Set(const Value& key, const Value& value);
    // Throws std::invalid_argument when the key is there already.
    void Add(const Value& key, const Value& value);
    bool Remove(const Value& key);
    bool ContainsKey(const Value& key) const;
    bool ContainsValue(const Value& value) const;
    void Clear();
    // Copies, in order.
    ValueList Keys() const;
    ValueList Values() const;
    const std::vector<std::pair<Value, Value>>& Entries() const { return entries_; }

private:
    // One text per key, under which equal keys meet (1 and 1.0 alike).
    static std::string KeyText(const Value& key);
    std::vector<std::pair<Value, Value>> entries_;
    std::unordered_map<std::string, size_t> index_;
};

}  // namespace engine
