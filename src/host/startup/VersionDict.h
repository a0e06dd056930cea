#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace host {

// A version list's name -> digest map that remembers the order in which names first came,
// because downloads follow the order of the remote list.
class VersionDict {
public:
    using Entry = std::pair<std::string, std::string>;

    bool Contains(const std::string& name) const { return index_.count(name) > 0; }
    // Null when the name is not listed.
    const std::string* Find(const std::string& name) const;
    // A name set again keeps its place and takes the new digest.
    void Set(const std::string& name, std::string digest);
    const std::vector<Entry>& Entries() const { return entries_; }
    size_t Size() const { return entries_.size(); }
    void Clear();

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, size_t> index_;
};

using VersionSizes = std::unordered_map<std::string, uint64_t>;

}  // namespace host
