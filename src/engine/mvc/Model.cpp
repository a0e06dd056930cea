/*
 * Keeps one proxy per name and runs the hooks after the table has been updated, so a hook that
 * looks the name up sees the new state.
 */
#include "engine/mvc/Model.h"

#include <stdexcept>
#include <utility>

namespace engine::mvc {

void Model::RegisterProxy(std::shared_ptr<Proxy> proxy) {
    if (!proxy) throw std::invalid_argument("RegisterProxy: null proxy");
    // Adds an empty slot when the name is new, so a null slot means nothing is displaced.
    std::shared_ptr<Proxy>& slot = proxies_[proxy->GetProxyName()];
    if (slot == proxy) return;
    proxy->InitializeNotifier(facade_);
    std::shared_ptr<Proxy> displaced = std::exchange(slot, proxy);
    if (displaced) displaced->OnRemove();
    proxy->OnRegister();
}

std::shared_ptr<Proxy> Model::RetrieveProxy(const std::string& name) const {
    auto it = proxies_.find(name);
    return it == proxies_.end() ? nullptr : it->second;
}

std::shared_ptr<Proxy> Model::RemoveProxy(const std::string& name) {
    auto it = proxies_.find(name);
    if (it == proxies_.end()) return nullptr;
    std::shared_ptr<Proxy> removed = std::move(it->second);
    proxies_.erase(it);
    removed->OnRemove();
    return removed;
}

}  // namespace engine::mvc
