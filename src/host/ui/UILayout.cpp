#include "host/ui/UILayout.h"

#include <cmath>
#include <stdexcept>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Resources.h"
#include "engine/core/Node.h"
#include "host/ui/ScriptCall.h"
#include "host/util/Util.h"

namespace host {

GH_TYPE(UILayout, "UILayout") {
    t.Base<engine::Behaviour>();
    t.Field("onCreate", &UILayout::onCreate);
    t.Field("onUpdate", &UILayout::onUpdate);
    t.Field("padding", &UILayout::padding);
    t.Property("DataCount", &UILayout::GetDataCount, &UILayout::SetDataCountOnly);
    t.Property("ItemRenderer", &UILayout::GetItemRenderer, &UILayout::SetItemRendererValue);
    t.Method("InvalidateBounds", &UILayout::InvalidateBounds);
    t.Method("InvalidateRender", &UILayout::InvalidateRender);
    t.Method("InvalidateData", &UILayout::InvalidateData);
    t.Method("Refresh", &UILayout::Refresh);
    t.Method("Rebuild", &UILayout::Rebuild);
    t.Method("Clear", &UILayout::Clear);
    t.Method("SetDataCount", &UILayout::SetDataCount);
}

void UILayout::SetItemRenderer(std::shared_ptr<engine::Template> value) {
    if (value == mItemRenderer) return;
    mItemRenderer = std::move(value);
    InvalidateRender();
}

void UILayout::SetItemRendererValue(const engine::Value& value) {
    if (value.IsString()) {
        // An asset path of a loaded bundle, as templates refer to assets, else a built-in one.
        const std::string& name = value.AsString();
        auto tmpl = std::dynamic_pointer_cast<engine::Template>(
            engine::AssetBundle::ResolveReference(name, &engine::Template::StaticType()));
        if (!tmpl) tmpl = engine::Resources::LoadTemplate(name);
        if (!tmpl)
            throw std::invalid_argument("no template \"" + name + "\" is loaded or built in");
        SetItemRenderer(tmpl);
        return;
    }
    auto* tmpl = dynamic_cast<engine::Template*>(value.IsObject() ? value.AsObject() : nullptr);
    if (!value.IsNil() && !tmpl) throw std::invalid_argument("expected a Template");
    SetItemRenderer(tmpl ? std::static_pointer_cast<engine::Template>(tmpl->shared_from_this())
                         : nullptr);
}

void UILayout::SetDataCount(int value) {
    mDataCount = value;
    mInvalidateData = true;
    if (mIsStart) DataPass();
}

void UILayout::InvalidateRender() {
    mInvalidateRender = true;
    if (mIsStart) RendererPass();
}

void UILayout::InvalidateData() {
    mInvalidateData = true;
    if (mIsStart) DataPass();
}

void UILayout::Rebuild() {
    Cull();
    CalculateBounds();
    ResetContent();
}

void UILayout::Refresh() {
    Cull();
    CalculateBounds();
    RefreshContent();
}

void UILayout::Clear() {
    mDataCount = 0;
    Cull();
}

void UILayout::Start() {
    BaseStart();
}

void UILayout::BaseStart() {
    engine::Node* node = GetNode();
    mScroll = node->GetComponentInParent<engine::ScrollRect>();
    mContent = node->GetComponent<engine::RectTransform>();
    if (mScroll) {
        if (!mScroll->GetContent()) mScroll->SetContent(mContent.Get());
        mScrollTrans = mScroll->GetViewport();
        engine::Ref<UILayout> self(this);
        scrollListener_ = mScroll->onValueChanged.AddListener([self](engine::Vector2) {
            if (UILayout* layout = self.Get()) layout->UpdateContent();
        });
    }
    mIsStart = true;
    if (mInvalidateRender) RendererPass();
    if (mInvalidateData) DataPass();
}

void UILayout::OnDestroy() {
    if (mScroll) mScroll->onValueChanged.RemoveListener(scrollListener_);
    onCreate = nullptr;
    onUpdate = nullptr;
}

void UILayout::RendererPass() {
    mInvalidateRender = false;
    for (auto& child : mChildren)
        if (child) engine::Object::Destroy(child->GetNode());
    mChildren.clear();
    if (!mItemRenderer || !mContent) return;
    int count = CalculateChindrenCount();
    for (int i = 0; i < count; ++i) {
        engine::Node* item = Util::AddChild(mContent->GetNode(), mItemRenderer.get());
        item->SetActive(i < mDataCount);
        auto* rect = item->GetComponent<engine::RectTransform>();
        if (!rect) rect = item->AddComponent<engine::RectTransform>();
        mChildren.push_back(rect);
        ScriptCall(onCreate, item);
    }
}

void UILayout::DataPass() {
    mInvalidateData = false;
    Cull();
    CalculateBounds();
    ResetContent();
}

void UILayout::Cull() {
    for (int k = 0; k < ChildCount(); ++k)
        if (mChildren[k]) mChildren[k]->GetNode()->SetActive(k < mDataCount);
}

void UILayout::UpdateItem(engine::RectTransform* item, int index) {
    if (mDataCount != 0 && index < mDataCount && onUpdate)
        ScriptCall(onUpdate, item->GetNode(), index + 1);
}

engine::Vector2 UILayout::CalculateCenter() {
    if (!mScrollTrans || !mContent) return {};
    engine::Vector2 size = mScrollTrans->GetSize(), p = mScrollTrans->pivot;
    engine::Node* view = mScrollTrans->GetNode();
    engine::Node* content = mContent->GetNode();
    auto toContent = [&](engine::Vector3 local) {
        return engine::RectTransform::InverseTransformPoint(
            content, engine::RectTransform::TransformPoint(view, local));
    };
    engine::Vector3 tl = toContent({-size.x * p.x, size.y * (1 - p.y), 0});
    engine::Vector3 br = toContent({size.x * (1 - p.x), -size.y * p.y, 0});
    return {(tl.x + br.x) / 2, (tl.y + br.y) / 2};
}

engine::Vector2 UILayout::ViewportSize() const {
    return mScrollTrans ? mScrollTrans->GetSize() : engine::Vector2{};
}

void UILayout::SetupAxis(bool vertical, engine::Vector2 anchor) {
    vertical_ = vertical;
    anchor_ = anchor;
    if (auto* scroll = GetNode()->GetComponentInParent<engine::ScrollRect>()) {
        scroll->vertical = vertical;
        scroll->horizontal = !vertical;
    }
    // Keep the content's size while its anchors move to the layout's corner.
    auto* content = GetNode()->GetComponent<engine::RectTransform>();
    if (!content) return;
    engine::Vector2 size = content->GetSize();
    content->anchorMin = content->anchorMax = content->pivot = anchor;
    content->sizeDelta = size;
}

void UILayout::Place(engine::RectTransform* item, engine::Vector2 pos) const {
    item->anchorMin = item->anchorMax = item->pivot = anchor_;
    item->anchoredPosition = pos;
}

void UILayout::ResetScrollPosition() {
    if (mContent) {
        if (vertical_)
            mContent->anchoredPosition.y = 0;
        else
            mContent->anchoredPosition.x = 0;
    }
    if (mScroll) mScroll->StopMovement();
}

float UILayout::CheckedStep(float step, const char* axis) const {
    if (!(step != 0) || !std::isfinite(step))
        throw std::invalid_argument(GetType().name + ": the cell size plus the spacing" + axis +
                                    " is " + std::to_string(step) + "; cells need room");
    return step;
}

}  // namespace host
