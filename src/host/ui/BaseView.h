#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Value.h"

namespace host {

// A view holding one data object: every change becomes a single CommitData, deferred until the
// view has started.
class BaseView : public engine::Behaviour {
    GH_TYPE_BODY(BaseView)

public:
    const engine::Value& GetData() const { return mData; }
    void SetData(engine::Value data);
    virtual void Invalidate();

    // The component of type T on the descendant at `subnode`, or null.
    template <class T>
    T* FindChild(const std::string& subnode) const {
        engine::Node* child = GetNode()->Find(subnode);
        return child ? child->GetComponent<T>() : nullptr;
    }
    engine::Component* FindChild(const std::string& subnode, const std::string& typeName) const;

protected:
    void Start() override;
    void OnDestroy() override {}
    virtual void CommitData() {}
    virtual void OnValidate();

    engine::Value mData;
    bool mIsStart = false;
    bool mInvalidate = false;
};

}  // namespace host
