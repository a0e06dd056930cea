#pragma once

#include <stdexcept>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Value.h"

namespace host {

// A widget's reference to another node: templates name it by its path below the widget's
// node (resolved on first use, once the tree is built), code and scripts hand the node.
class NodeRef {
public:
    engine::Node* Get(const engine::Node* owner) const {
        if (!path_.empty() && owner) {
            ref_ = owner->Find(path_);
            path_.clear();
        }
        return ref_.Get();
    }
    void Set(engine::Node* node) {
        ref_ = node;
        path_.clear();
    }
    void Set(const engine::Value& v) {
        if (v.IsString()) {
            path_ = v.AsString();
            return;
        }
        auto* node = dynamic_cast<engine::Node*>(v.IsObject() ? v.AsObject() : nullptr);
        if (!v.IsNil() && !node) throw std::invalid_argument("expected a path or a Node");
        Set(node);
    }
    bool IsSet() const { return !path_.empty() || ref_; }

private:
    mutable engine::Ref<engine::Node> ref_;
    mutable std::string path_;
};

}  // namespace host
