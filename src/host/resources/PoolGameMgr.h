#pragma once

#include <any>
#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "host/core/GameMgr.h"
#include "host/resources/ObjectPool.h"
#include "host/resources/SceneObjectPool.h"

namespace host {

// Keeps reusable instances so that objects shown again and again are not made and destroyed
// each time: named pools of scene objects, and pools of plain objects keyed by their type.
// A service for host code; scripts do not see it.
class PoolGameMgr : public GameMgr {
    GH_TYPE_BODY(PoolGameMgr)

public:
    // "ObjectPool" under the manager, made on first use; it holds the inactive pooled objects.
    engine::Node* PoolRootObject();

    // Replaces any pool of that name; the old pool's objects stay where they are.
    std::shared_ptr<SceneObjectPool> CreatePool(const std::string& poolName, int32_t initSize,
                                                int32_t maxSize,
                                                std::shared_ptr<engine::Template> prefab);
    std::shared_ptr<SceneObjectPool> GetPool(const std::string& poolName) const;
    engine::Node* Get(const std::string& poolName);
    void Release(const std::string& poolName, engine::Node* go);

    template <class T>
    std::shared_ptr<ObjectPool<T>> CreatePool(typename ObjectPool<T>::Action actionOnGet,
                                              typename ObjectPool<T>::Action actionOnRelease) {
        auto pool =
            std::make_shared<ObjectPool<T>>(std::move(actionOnGet), std::move(actionOnRelease));
        mObjectPools[PoolKey<T>()] = pool;
        return pool;
    }
    template <class T>
    std::shared_ptr<ObjectPool<T>> GetPool() const {
        const std::string key = PoolKey<T>();
        auto it = mObjectPools.find(key);
        if (it == mObjectPools.end()) return nullptr;
        auto* pool = std::any_cast<std::shared_ptr<ObjectPool<T>>>(&it->second);
        if (!pool)
            throw std::logic_error("object pool '" + key + "' holds another type of the same name");
        return *pool;
    }
    template <class T>
    std::shared_ptr<T> Get() {
        auto pool = GetPool<T>();
        return pool ? pool->Get() : nullptr;
    }
    template <class T>
    void Release(std::shared_ptr<T> obj) {
        if (auto pool = GetPool<T>()) pool->Release(std::move(obj));
    }

    // The key of T's pool. A type the type registry knows goes by its registered name, as it
    // does in the manager registry and in every message. A class that does not declare itself
    // would inherit its base's registered name and share the base's pool, so it goes, like any
    // other type, by its C++ name without namespaces; template arguments stay, so that two
    // instantiations of one template never share a pool.
    template <class T>
    static std::string PoolKey() {
        if constexpr (requires {
                          { &T::GetType } -> std::same_as<const engine::TypeInfo& (T::*)() const>;
                      })
            return T::StaticType().name;
        else
            return SimpleName(typeid(T));
    }

private:
    static std::string SimpleName(const std::type_info& type);

    engine::Ref<engine::Node> mPoolRootObject;
    // Each value holds the std::shared_ptr<ObjectPool<T>> of its key's type.
    std::map<std::string, std::any> mObjectPools;
    std::map<std::string, std::shared_ptr<SceneObjectPool>> mSceneObjectPools;
};

}  // namespace host
