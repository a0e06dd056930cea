#include "host/startup/VersionDict.h"

namespace host {

const std::string* VersionDict::Find(const std::string& name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

void VersionDict::Set(const std::string& name, std::string digest) {
    auto [it, added] = index_.emplace(name, entries_.size());
    if (added) {
        entries_.emplace_back(name, std::move(digest));
    } else {
        entries_[it->second].second = std::move(digest);
    }
}

void VersionDict::Clear() {
    entries_.clear();
    index_.clear();
}

}  // namespace host
