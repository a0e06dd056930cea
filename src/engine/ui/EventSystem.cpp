/*
 * Queues raw pointer input and replays it in order as handler calls on the nodes that raycasts
 * hit. Awake hooks ProcessQueued into the input phase; each action except a leave records the
 * position, finds the hit node, updates the hover chain and then dispatches through ExecuteEvents.
 * The event data made in Down is shared with Move and Up, carrying the press, click and drag
 * targets through the gesture, while Hover has data of its own. Handlers may change the tree, so
 * nodes are kept between actions as references that can turn null.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"

namespace engine {

GH_TYPE(EventSystem, "EventSystem") {
    t.Namespace("engine");
    t.Base<Behaviour>().Component();
    t.Field("dragThreshold", &EventSystem::dragThreshold);
    t.StaticProperty("current", &EventSystem::Current);
}

namespace {
// Weak, so that a system whose engine went away without destroy hooks is never handed out.
std::vector<Ref<EventSystem>>& Live() {
    static std::vector<Ref<EventSystem>> live;
    return live;
}
}  // namespace

EventSystem* EventSystem::Current() {
    // Dead references are dropped first because the loop dereferences each one it visits. Walking
    // backwards then makes the latest system to awake win, if it is enabled.
    std::erase_if(Live(), [](const Ref<EventSystem>& r) { return !r; });
    for (auto it = Live().rbegin(); it != Live().rend(); ++it)
        if ((*it)->IsActiveAndEnabled()) return it->Get();
    return nullptr;
}

void EventSystem::Awake() {
    Live().push_back(Ref<EventSystem>(this));
    // The hook captures a reference instead of this, so a call after the system is gone finds
    // null.
    Ref<EventSystem> self(this);
    hook_ = GetEngine().AddPhaseHook(FramePhase::Input, [self] {
        if (EventSystem* es = self.Get(); es && es->IsActiveAndEnabled()) es->ProcessQueued();
    });
}

void EventSystem::OnDestroy() {
    std::erase_if(Live(), [this](const Ref<EventSystem>& r) { return !r || r.Get() == this; });
    GetEngine().RemovePhaseHook(hook_);
}

void EventSystem::PointerDown(Vector2 p) {
    queue_.push_back({Action::Down, p, {}});
}
void EventSystem::PointerMove(Vector2 p) {
    queue_.push_back({Action::Move, p, {}});
}
void EventSystem::PointerUp(Vector2 p) {
    queue_.push_back({Action::Up, p, {}});
}

void EventSystem::PointerScroll(Vector2 p, Vector2 notches) {
    queue_.push_back({Action::Scroll, p, notches});
}
void EventSystem::PointerLeave() {
    queue_.push_back({Action::Leave, lastPosition_, {}});
}

void EventSystem::ProcessQueued() {
    // Taking the queue out first means that input queued by a handler waits for the next run and
    // does not disturb the vector being walked.
    auto queue = std::move(queue_);
    queue_.clear();
    for (const Input& in : queue) {
        if (in.action == Action::Down)
            Down(in.position);
        else if (in.action == Action::Move)
            Move(in.position);
        else if (in.action == Action::Up)
            Up(in.position);
        else if (in.action == Action::Scroll)
            Scroll(in.position, in.notches);
        else
            Hover(nullptr, in.position);
    }
}

Node* EventSystem::HitAt(Vector2 p) {
    auto hits = GraphicRaycaster::RaycastAll(GetEngine(), p);
    return hits.empty() ? nullptr : hits.front()->GetNode();
}

void EventSystem::Hover(Node* hit, Vector2 p) {
    std::vector<Node*> chain;
    // Ancestors count as being under the pointer too, so moving between two buttons of one panel
    // exits the first and enters the second while the panel hears nothing.
    for (Node* n = hit; n; n = n->GetParent()) chain.push_back(n);
    if (!hover_) hover_ = std::make_shared<PointerEventData>();
    // Keeps the data alive through the handlers, even if one of them destroys this system.
    auto keep = hover_;
    PointerEventData* e = hover_.get();
    e->position = p;
    e->pointerEnter = hit;
    std::vector<Node*> before;
    for (const Ref<Node>& r : hovered_)
        if (Node* n = r.Get()) before.push_back(n);
    // Stored before any handler runs, so a nested call compares against the new chain.
    hovered_.assign(chain.begin(), chain.end());
    auto has = [](const std::vector<Node*>& v, Node* n) {
        return std::find(v.begin(), v.end(), n) != v.end();
    };
    // Exits run from the innermost node outwards, and enters below from the outermost inwards.
    for (Node* n : before)
        if (!has(chain, n))
            ExecuteEvents::Execute<IPointerExitHandler>(n, [e](auto& h) { h.OnPointerExit(e); });
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (!has(before, *it))
            ExecuteEvents::Execute<IPointerEnterHandler>(*it,
                                                         [e](auto& h) { h.OnPointerEnter(e); });
}

void EventSystem::Scroll(Vector2 p, Vector2 notches) {
    lastPosition_ = p;
    Node* hit = HitAt(p);
    Hover(hit, p);
    auto data = std::make_shared<PointerEventData>();
    data->position = p;
    data->scrollDelta = notches;
    data->pointerEnter = hit;
    PointerEventData* e = data.get();
    // Over empty space the hit is null, which both helpers accept, so nothing is sent.
    ExecuteEvents::Execute<IScrollHandler>(ExecuteEvents::GetEventHandler<IScrollHandler>(hit),
                                           [e](auto& h) { h.OnScroll(e); });
}

void EventSystem::Down(Vector2 p) {
    lastPosition_ = p;
    // A press that arrives before the last one was released ends that one first, so its handlers
    // get their release and end of drag before pointer_ is replaced.
    if (pressed_) Up(p);
    lastPosition_ = p;
    pressFrame_ = GetNode() ? GetNode()->GetEngine().frameCount : 0;
    pointer_ = std::make_shared<PointerEventData>();
    PointerEventData* e = pointer_.get();
    e->position = e->pressPosition = p;
    e->eligibleForClick = true;
    e->clickTime = GetEngine().unscaledTime;
    Node* hit = HitAt(p);
    e->pointerEnter = e->pointerPressRaycast = hit;
    Hover(hit, p);
    pressed_ = true;
    Node* press = ExecuteEvents::GetEventHandler<IPointerDownHandler>(hit);
    e->pointerClick = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    // Without a press handler the click target stands in as the pressed node, but only a real
    // press handler is sent OnPointerDown.
    e->pointerPress = press ? press : e->pointerClick.Get();
    e->pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(hit);
    ExecuteEvents::Execute<IPointerDownHandler>(press, [e](auto& h) { h.OnPointerDown(e); });
}

void EventSystem::Move(Vector2 p) {
    lastPosition_ = p;
    Node* hit = HitAt(p);
    Hover(hit, p);
    if (!pressed_) return;
    PointerEventData* e = pointer_.get();
    // Taken before the position is overwritten: from (100, 50) to (104, 53) the delta is (4, 3).
    e->delta = p - e->position;
    e->position = p;
    e->pointerEnter = hit;
    Node* drag = e->pointerDrag.Get();
    if (!drag) return;
    if (!e->dragging) {
        Vector2 moved = p - e->pressPosition;
        // Measured from the press point, so small moves add up. At a threshold of 10, an offset of
        // (6, 7) is about 9.2 and waits, while (6, 8) is exactly 10 and starts the drag.
        if (std::hypot(moved.x, moved.y) < dragThreshold) return;
        e->dragging = true;
        ExecuteEvents::Execute<IBeginDragHandler>(drag, [e](auto& h) { h.OnBeginDrag(e); });
        // A drag taken by another node than the pressed one ends that press without a click.
        if (e->pointerPress.Get() != drag) {
            ExecuteEvents::Execute<IPointerUpHandler>(e->pointerPress.Get(),
                                                      [e](auto& h) { h.OnPointerUp(e); });
            // Together these two lines keep Up from sending that node a second release or a click.
            e->eligibleForClick = false;
            e->pointerPress = nullptr;
        }
    }
    // The move that crosses the threshold sends both the begin and the first drag.
    ExecuteEvents::Execute<IDragHandler>(drag, [e](auto& h) { h.OnDrag(e); });
}

void EventSystem::Up(Vector2 p) {
    lastPosition_ = p;
    if (!pressed_) return;
    // Cleared before any handler runs, so a nested Up returns early instead of releasing twice.
    pressed_ = false;
    lastPosition_ = p;
    releaseFrame_ = GetNode() ? GetNode()->GetEngine().frameCount : 0;
    // A handler may start a new press and replace pointer_; this keeps the current gesture's data
    // valid to the end.
    auto keep = pointer_;
    PointerEventData* e = pointer_.get();
    e->delta = p - e->position;
    e->position = p;
    Node* hit = HitAt(p);
    e->pointerEnter = hit;
    Hover(hit, p);
    ExecuteEvents::Execute<IPointerUpHandler>(e->pointerPress.Get(),
                                              [e](auto& h) { h.OnPointerUp(e); });
    Node* click = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    // The click target is looked up again at the release point and must be the one found at the
    // press.
    if (e->eligibleForClick && click && click == e->pointerClick.Get()) {
        ++e->clickCount;
        ExecuteEvents::Execute<IPointerClickHandler>(click, [e](auto& h) { h.OnPointerClick(e); });
    }
    // The drop target hears of the drop before the dragged node hears that its drag has ended.
    if (e->dragging) {
        ExecuteEvents::Execute<IDropHandler>(ExecuteEvents::GetEventHandler<IDropHandler>(hit),
                                             [e](auto& h) { h.OnDrop(e); });
        ExecuteEvents::Execute<IEndDragHandler>(e->pointerDrag.Get(),
                                                [e](auto& h) { h.OnEndDrag(e); });
        e->dragging = false;
    }
    e->pointerPress = nullptr;
}

}  // namespace engine
