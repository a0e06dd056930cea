#include "host/ui/UIScrollPage.h"

#include <algorithm>
#include <cmath>

#include "engine/tween/Shortcuts.h"
#include "host/ui/ScriptCall.h"

namespace host {

GH_TYPE(UIScrollPage, "UIScrollPage") {
    t.Base<engine::Behaviour>().Component();
    t.Method("MoveToPage", &UIScrollPage::MoveToPage);
    t.Method("OnBeginDrag", &UIScrollPage::OnBeginDrag);
    t.Method("OnEndDrag", &UIScrollPage::OnEndDrag);
    t.Field("currentPage", &UIScrollPage::currentPage);
    t.Field("nextPageThreshold", &UIScrollPage::nextPageThreshold);
    t.Field("springStrength", &UIScrollPage::springStrength);
    t.Field("offset", &UIScrollPage::offset);
    t.Field("isAbsolute", &UIScrollPage::isAbsolute);
    t.Field("onBegin", &UIScrollPage::onBegin);
    t.Field("onEnd", &UIScrollPage::onEnd);
    t.Field("onFinish", &UIScrollPage::onFinish);
}

void UIScrollPage::Start() {
    target_ = GetNode()->GetComponent<engine::ScrollRect>();
    if (auto* rect = GetNode()->GetComponent<engine::RectTransform>()) viewWidth = rect->sizeDelta.x;
}

engine::RectTransform* UIScrollPage::Content() const {
    engine::ScrollRect* scroll = target_.Get();
    return scroll ? scroll->GetContent() : nullptr;
}

int UIScrollPage::GetMaxPage() const {
    engine::RectTransform* content = Content();
    if (!content || viewWidth <= 0) return 1;
    return static_cast<int>(std::ceil(content->GetSize().x / viewWidth));
}

void UIScrollPage::Move() {
    engine::RectTransform* content = Content();
    if (!content) return;
    if (engine::ScrollRect* scroll = target_.Get()) scroll->StopMovement();
    engine::DOKill(content);
    engine::DOAnchorPos(content, {position.x, position.y}, springStrength);
}

void UIScrollPage::PageDown() {
    if (currentPage >= GetMaxPage()) return;
    position.x = isAbsolute ? -(viewWidth + offset) * static_cast<float>(currentPage)
                            : position.x - viewWidth - offset;
    ++currentPage;
    Move();
    ScriptCall(onFinish, currentPage);
}

void UIScrollPage::PageUp() {
    if (currentPage < 2) return;
    position.x = isAbsolute ? -(viewWidth + offset) * static_cast<float>(currentPage - 2)
                            : position.x + viewWidth + offset;
    --currentPage;
    Move();
    ScriptCall(onFinish, currentPage);
}

void UIScrollPage::PageBack() {
    Move();
}

void UIScrollPage::MoveToPage(int page) {
    page = std::clamp(page, 1, std::max(1, GetMaxPage()));
    if (page == currentPage) return;
    engine::RectTransform* content = Content();
    position = {-(viewWidth + offset) * static_cast<float>(page - 1),
                content ? content->anchoredPosition.y : 0, 0};
    Move();
    currentPage = page;
    ScriptCall(onFinish, page);
}

void UIScrollPage::OnBeginDrag(engine::PointerEventData*) {
    if (engine::RectTransform* content = Content())
        position = {content->anchoredPosition.x, content->anchoredPosition.y, 0};
    ScriptCall(onBegin);
}

void UIScrollPage::OnEndDrag(engine::PointerEventData* eventdata) {
    float dx = eventdata ? eventdata->position.x - eventdata->pressPosition.x : 0;
    if (std::fabs(dx) <= nextPageThreshold)
        PageBack();
    else if (dx > 0)
        PageUp();
    else
        PageDown();
    ScriptCall(onEnd);
}

}  // namespace host
