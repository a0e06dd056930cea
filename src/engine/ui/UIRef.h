#pragma once

#include <stdexcept>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Value.h"

namespace engine {

// A control's reference to a part of itself (a slider's fill, a scroll view's content). A
// template names the part by its path below the control's node; code and scripts hand over
// the component itself. A path is resolved when the part is first used.
template <class T>
class UIRef {
public:
    T* Get(const Node* owner) const {
        if (!path_.empty() && owner) {
            Node* n = owner->Find(path_);
            ref_ = n ? n->GetComponent<T>() : nullptr;
            path_.clear();
        }
        return ref_.Get();
    }
    void Set(T* value) {
        ref_ = value;
        path_.clear();
    }
    void Set(const Value& value) {
        if (value.IsString()) {
            path_ = value.AsString();
            return;
        }
        Object* o = value.IsObject() ? value.AsObject() : nullptr;
        T* t = dynamic_cast<T*>(o);
        if (!value.IsNil() && !t)
            throw std::invalid_argument("expected a path or a " + T::StaticType().name);
        Set(t);
    }

private:
    mutable Ref<T> ref_;
    mutable std::string path_;
};

}  // namespace engine
