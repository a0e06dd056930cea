#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/ScriptFunction.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/ScrollRect.h"

namespace host {

// Horizontal pages in the scroll view on its node: page n (from 1) has its left edge at
// content x = −(viewWidth + offset) × (n − 1). A drag farther than nextPageThreshold turns a
// page, a shorter one springs back; each move glides there in springStrength seconds. The
// scroll view's own drag handling still runs; its glide is stopped where a page move begins.
class UIScrollPage : public engine::Behaviour,
                     public engine::IBeginDragHandler,
                     public engine::IEndDragHandler {
    GH_TYPE_BODY(UIScrollPage)

public:
    engine::Vector3 position;
    float viewWidth = 0;
    int currentPage = 1;
    float nextPageThreshold = 100;
    float springStrength = 0.3f;
    float offset = 0;
    bool isAbsolute = false;
    engine::ScriptFunctionRef onBegin, onEnd, onFinish;

    void MoveToPage(int page);
    void OnBeginDrag(engine::PointerEventData* eventdata) override;
    void OnEndDrag(engine::PointerEventData* eventdata) override;
    void PageUp();
    void PageDown();
    void PageBack();
    int GetMaxPage() const;

protected:
    void Start() override;

private:
    engine::RectTransform* Content() const;
    void Move();

    engine::Ref<engine::ScrollRect> target_;
};

}  // namespace host
