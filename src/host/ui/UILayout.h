#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/ScriptFunction.h"
#include "engine/ui/RectOffset.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace host {

// A virtualised list inside a scroll view: a fixed pool of renderers, instantiated from one
// template and sized by the viewport, shows any number of entries. As the content scrolls,
// renderers that drift more than half the pool's span from the viewport's centre jump by the
// whole span to the other end and are bound to their new entry through `onUpdate`. Scrolling
// never creates or destroys a node.
class UILayout : public engine::Behaviour {
    GH_TYPE_BODY(UILayout)

public:
    engine::ScriptFunctionRef onCreate;  // (renderer node)
    engine::ScriptFunctionRef onUpdate;  // (renderer node, 1-based index)
    engine::RectOffset padding;

    int GetDataCount() const { return mDataCount; }
    void SetDataCountOnly(int value) { mDataCount = value; }
    engine::Template* GetItemRenderer() const { return mItemRenderer.get(); }
    void SetItemRenderer(std::shared_ptr<engine::Template> value);
    // A template, nil, or the name of a built-in template.
    void SetItemRendererValue(const engine::Value& value);

    void SetDataCount(int value);
    void InvalidateBounds() { CalculateBounds(); }
    void InvalidateRender();
    void InvalidateData();
    void Rebuild();
    void Refresh();
    void Clear();

    const std::vector<engine::Ref<engine::RectTransform>>& Children() const { return mChildren; }

protected:
    void Start() override;
    void OnDestroy() override;

    virtual engine::Vector2 CalculateCenter();
    virtual int CalculateChindrenCount() = 0;
    virtual int CalculateIndex(engine::Vector2 pos) = 0;
    virtual float CalculateExtents() = 0;
    virtual void CalculateBounds() = 0;
    virtual void UpdateContent() = 0;
    virtual void ResetContent() = 0;
    virtual void RefreshContent() = 0;
    virtual void UpdateItem(engine::RectTransform* item, int index);

    // The concrete layout's axis and the anchors and pivot of its content and renderers.
    void SetupAxis(bool vertical, engine::Vector2 anchor);
    engine::Vector2 ViewportSize() const;
    // Puts renderer `item` at `pos` with the layout's anchors and pivot.
    void Place(engine::RectTransform* item, engine::Vector2 pos) const;
    // Back to the start of the list on the scroll axis, movement stopped.
    void ResetScrollPosition();
    int ChildCount() const { return static_cast<int>(mChildren.size()); }
    // The distance from one cell to the next; throws std::invalid_argument when it is 0 (or
    // not a number), where every cell index would come from a division by nothing.
    float CheckedStep(float step, const char* axis) const;

    engine::Ref<engine::ScrollRect> mScroll;
    engine::Ref<engine::RectTransform> mScrollTrans;
    engine::Ref<engine::RectTransform> mContent;
    int mDataCount = 0;
    std::shared_ptr<engine::Template> mItemRenderer;
    bool mIsStart = false;
    bool mInvalidateRender = false;
    bool mInvalidateData = false;
    std::vector<engine::Ref<engine::RectTransform>> mChildren;

private:
    void BaseStart();
    void RendererPass();
    void DataPass();
    void Cull();

    bool vertical_ = true;
    engine::Vector2 anchor_{0.5f, 1};
    int scrollListener_ = 0;
};

}  // namespace host
