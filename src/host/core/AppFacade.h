#pragma once

#include <map>
#include <stdexcept>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/TypeRegistry.h"
#include "engine/mvc/Facade.h"
#include "host/core/IManager.h"

namespace host {

// The one application facade, and the manager registry: every manager is a component on the
// root object, registered under its class name.
class AppFacade : public engine::mvc::Facade {
    GH_STATIC_TYPE_BODY(AppFacade)

public:
    static AppFacade* Instance();

    void Startup(engine::Node* main);
    engine::Node* MainObject() const { return mMainObject.Get(); }

    template <class T>
    T* AddManager() {
        const std::string& key = T::StaticType().name;
        if (T* existing = Registered<T>(key)) return existing;
        engine::Node* root = MainObject();
        if (!root)
            throw std::logic_error("AddManager<" + key +
                                   "> before Startup: there is no root object");
        T* manager = root->AddComponent<T>();  // its creation hook runs inside
        mManagers[key] = engine::Ref<engine::Component>(manager);
        return manager;
    }

    template <class T>
    T* GetManager() const {
        return Registered<T>(T::StaticType().name);
    }

    template <class T>
    void RemoveManager() {
        auto it = mManagers.find(T::StaticType().name);
        if (it == mManagers.end()) return;
        engine::Object::Destroy(it->second.Get());
        mManagers.erase(it);
    }

    // By registered class name, for callers that only have the name (scripts).
    IManager* GetManagerByName(const std::string& name) const;

protected:
    friend class engine::mvc::Facade;
    AppFacade() = default;

private:
    template <class T>
    T* Registered(const std::string& key) const {
        auto it = mManagers.find(key);
        if (it == mManagers.end()) return nullptr;
        engine::Component* component = it->second.Get();
        if (!component) return nullptr;
        T* typed = dynamic_cast<T*>(component);
        if (!typed)
            throw std::logic_error("manager registered as '" + key + "' is a " +
                                   component->GetType().name);
        return typed;
    }

    engine::Ref<engine::Node> mMainObject;
    std::map<std::string, engine::Ref<engine::Component>> mManagers;
};

}  // namespace host
