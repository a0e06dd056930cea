#include "host/resources/PoolGameMgr.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace host {

// A service for host code only: scripts get no class table, and the instance shows them
// nothing of its own.
GH_TYPE(PoolGameMgr, "PoolGameMgr") {
    t.Base<GameMgr>().Component().HiddenFromScripts();
}

engine::Node* PoolGameMgr::PoolRootObject() {
    if (!mPoolRootObject) {
        mPoolRootObject = engine::Node::Create("ObjectPool", GetNode());
    }
    return mPoolRootObject.Get();
}

std::shared_ptr<SceneObjectPool> PoolGameMgr::CreatePool(const std::string& poolName,
                                                         int32_t initSize, int32_t maxSize,
                                                         std::shared_ptr<engine::Template> prefab) {
    auto pool = std::make_shared<SceneObjectPool>(poolName, std::move(prefab), initSize, maxSize,
                                                  PoolRootObject());
    mSceneObjectPools[poolName] = pool;
    return pool;
}

std::shared_ptr<SceneObjectPool> PoolGameMgr::GetPool(const std::string& poolName) const {
    auto it = mSceneObjectPools.find(poolName);
    return it == mSceneObjectPools.end() ? nullptr : it->second;
}

engine::Node* PoolGameMgr::Get(const std::string& poolName) {
    auto pool = GetPool(poolName);
    if (!pool) {
        engine::Log::Error("Invalid pool name specified: " + poolName);
        return nullptr;
    }
    engine::Node* po = pool->NextAvailableObject();
    if (!po)
        engine::Log::Warning("No object available in pool. Consider setting fixedSize to false.: " +
                             poolName);
    return po;
}

void PoolGameMgr::Release(const std::string& poolName, engine::Node* go) {
    auto pool = GetPool(poolName);
    if (!pool) {
        engine::Log::Warning("No pool available with name: " + poolName);
        return;
    }
    pool->ReturnObjectToPool(go, poolName);
}

std::string PoolGameMgr::SimpleName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 ? demangled : type.name();
    std::free(demangled);
    // The qualification ends at the last "::" outside template arguments and parentheses.
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i + 1 < name.size(); ++i) {
        char c = name[i];
        if (c == '<' || c == '(')
            ++depth;
        else if (c == '>' || c == ')')
            --depth;
        else if (depth == 0 && c == ':' && name[i + 1] == ':')
            start = i + 2;
    }
    return name.substr(start);
}

}  // namespace host
