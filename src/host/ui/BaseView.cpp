#include "host/ui/BaseView.h"

namespace host {

GH_TYPE(BaseView, "BaseView") {
    t.Base<engine::Behaviour>().Component();
    t.Property("Data", &BaseView::GetData, &BaseView::SetData);
    t.Method("Invalidate", &BaseView::Invalidate);
    t.Method(
        "FindChild",
        static_cast<engine::Component* (BaseView::*)(const std::string&, const std::string&) const>(
            &BaseView::FindChild));
}

void BaseView::SetData(engine::Value data) {
    mData = std::move(data);
    Invalidate();
}

void BaseView::Invalidate() {
    mInvalidate = true;
    if (mIsStart) OnValidate();
}

void BaseView::OnValidate() {
    if (!mInvalidate) return;
    mInvalidate = false;
    CommitData();
}

void BaseView::Start() {
    mIsStart = true;
    OnValidate();
}

engine::Component* BaseView::FindChild(const std::string& subnode,
                                       const std::string& typeName) const {
    engine::Node* child = GetNode()->Find(subnode);
    return child ? child->GetComponentByTypeName(typeName) : nullptr;
}

}  // namespace host
