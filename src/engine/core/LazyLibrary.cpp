#include "engine/core/LazyLibrary.h"

#include <dlfcn.h>

#include <map>
#include <stdexcept>

namespace engine {

void* LazyLibrary::Address(size_t index) {
    std::call_once(once_, [this] { Load(); });
    if (!failure_.empty()) throw std::runtime_error(failure_);
    return addresses_.at(index);
}

void LazyLibrary::Load() {
    // The handles are never closed: a sound card's thread or a late destructor may still call in
    // while the process ends.
    std::map<std::string, void*> handles;
    std::vector<void*> addresses;
    for (const Symbol& symbol : symbols_) {
        void*& handle = handles[symbol.library];
        if (!handle) handle = ::dlopen(symbol.library, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            failure_ = std::string("cannot load ") + symbol.library + ": " + (why ? why : "");
            return;
        }
        void* address = ::dlsym(handle, symbol.name);
        if (!address) {
            failure_ = std::string(symbol.library) + " has no function " + symbol.name;
            return;
        }
        addresses.push_back(address);
    }
    addresses_ = std::move(addresses);
}

}  // namespace engine
