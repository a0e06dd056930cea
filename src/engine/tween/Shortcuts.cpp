#include "engine/tween/Shortcuts.h"

#include "engine/core/Node.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

Engine& EngineOf(Node* node) {
    return node->GetEngine();
}
Engine& EngineOf(Component* component) {
    return component->GetEngine();
}

// A tweener of one property of `owner`, read and written through `get` and `set`; it reads
// as gone once the owner is destroyed.
template <class T, class O, class G, class S>
Tweener* Make(O* owner, G get, S set, T to, float duration) {
    if (!owner) return nullptr;
    Ref<O> ref(owner);
    auto tween = std::make_shared<Tweener>(
        [ref, get](TweenValue& out) {
            O* o = ref.Get();
            if (!o) return false;
            out = TweenTraits<T>::To(get(*o));
            return true;
        },
        [ref, set](const TweenValue& v) {
            if (O* o = ref.Get()) set(*o, TweenTraits<T>::From(v));
        },
        TweenTraits<T>::To(to), duration);
    tween->SetTarget(owner);
    return static_cast<Tweener*>(TweenManager::Of(EngineOf(owner)).Add(std::move(tween)));
}

Vector3 WorldPosition(Node& n) {
    return RectTransform::TransformPoint(&n, {0, 0, 0});
}
Vector3 LocalPosition(Node& n) {
    return RectTransform::LocalPositionOf(&n);
}
Vector3 ParentAngles(const Node& n) {
    Vector3 sum{};
    for (const Node* p = n.GetParent(); p; p = p->GetParent()) sum = sum + p->localEulerAngles;
    return sum;
}

Tweener* Rotate(Node* node, Vector3 to, float duration, RotateMode mode, bool world) {
    Tweener* t = world ? Make<Vector3>(
                             node,
                             [](Node& n) { return n.localEulerAngles + ParentAngles(n); },
                             [](Node& n, Vector3 v) { n.localEulerAngles = v - ParentAngles(n); },
                             to, duration)
                       : Make<Vector3>(
                             node, [](Node& n) { return n.localEulerAngles; },
                             [](Node& n, Vector3 v) { n.localEulerAngles = v; }, to, duration);
    if (t) t->SetShortestAngles(mode == RotateMode::Fast);
    return t;
}

PathTween* Path(Node* node, std::vector<Vector3> points, float duration, PathType type,
                PathMode mode, bool world) {
    if (!node) return nullptr;
    Ref<Node> ref(node);
    auto tween = std::make_shared<PathTween>(
        [ref, world](Vector3& out) {
            Node* n = ref.Get();
            if (!n) return false;
            out = world ? WorldPosition(*n) : LocalPosition(*n);
            return true;
        },
        [ref, world](Vector3 p) {
            if (Node* n = ref.Get())
                world ? RectTransform::SetWorldPositionOf(n, p)
                      : RectTransform::SetLocalPositionOf(n, p);
        },
        std::move(points), duration, type, mode);
    tween->worldSpace = world;
    tween->SetTarget(node);
    return static_cast<PathTween*>(TweenManager::Of(node->GetEngine()).Add(std::move(tween)));
}

}  // namespace

Tweener* DOMove(Node* node, Vector3 to, float duration) {
    return Make<Vector3>(
        node, WorldPosition, [](Node& n, Vector3 v) { RectTransform::SetWorldPositionOf(&n, v); },
        to, duration);
}

Tweener* DOMoveX(Node* node, float to, float duration) {
    return Make<float>(
        node, [](Node& n) { return WorldPosition(n).x; },
        [](Node& n, float x) {
            Vector3 p = WorldPosition(n);
            RectTransform::SetWorldPositionOf(&n, {x, p.y, p.z});
        },
        to, duration);
}

Tweener* DOMoveY(Node* node, float to, float duration) {
    return Make<float>(
        node, [](Node& n) { return WorldPosition(n).y; },
        [](Node& n, float y) {
            Vector3 p = WorldPosition(n);
            RectTransform::SetWorldPositionOf(&n, {p.x, y, p.z});
        },
        to, duration);
}

Tweener* DOMoveZ(Node* node, float to, float duration) {
    return Make<float>(
        node, [](Node& n) { return WorldPosition(n).z; },
        [](Node& n, float z) {
            Vector3 p = WorldPosition(n);
            RectTransform::SetWorldPositionOf(&n, {p.x, p.y, z});
        },
        to, duration);
}

Tweener* DOLocalMove(Node* node, Vector3 to, float duration) {
    return Make<Vector3>(
        node, LocalPosition, [](Node& n, Vector3 v) { RectTransform::SetLocalPositionOf(&n, v); },
        to, duration);
}

Tweener* DOLocalMoveX(Node* node, float to, float duration) {
    return Make<float>(
        node, [](Node& n) { return LocalPosition(n).x; },
        [](Node& n, float x) {
            Vector3 p = LocalPosition(n);
            RectTransform::SetLocalPositionOf(&n, {x, p.y, p.z});
        },
        to, duration);
}

Tweener* DOLocalMoveY(Node* node, float to, float duration) {
    return Make<float>(
        node, [](Node& n) { return LocalPosition(n).y; },
        [](Node& n, float y) {
            Vector3 p = LocalPosition(n);
            RectTransform::SetLocalPositionOf(&n, {p.x, y, p.z});
        },
        to, duration);
}

Tweener* DOScale(Node* node, Vector3 to, float duration) {
    return Make<Vector3>(
        node, [](Node& n) { return n.localScale; }, [](Node& n, Vector3 v) { n.localScale = v; },
        to, duration);
}

Tweener* DOScale(Node* node, float to, float duration) {
    return DOScale(node, Vector3{to, to, to}, duration);
}

Tweener* DOScaleX(Node* node, float to, float duration) {
    return Make<float>(
        node, [](Node& n) { return n.localScale.x; }, [](Node& n, float v) { n.localScale.x = v; },
        to, duration);
}

Tweener* DOScaleY(Node* node, float to, float duration) {
    return Make<float>(
        node, [](Node& n) { return n.localScale.y; }, [](Node& n, float v) { n.localScale.y = v; },
        to, duration);
}

Tweener* DORotate(Node* node, Vector3 to, float duration, RotateMode mode) {
    return Rotate(node, to, duration, mode, true);
}

Tweener* DOLocalRotate(Node* node, Vector3 to, float duration, RotateMode mode) {
    return Rotate(node, to, duration, mode, false);
}

Tweener* DOAnchorPos(RectTransform* rect, Vector2 to, float duration) {
    return Make<Vector2>(
        rect, [](RectTransform& r) { return r.anchoredPosition; },
        [](RectTransform& r, Vector2 v) { r.anchoredPosition = v; }, to, duration);
}

Tweener* DOAnchorPosX(RectTransform* rect, float to, float duration) {
    return Make<float>(
        rect, [](RectTransform& r) { return r.anchoredPosition.x; },
        [](RectTransform& r, float v) { r.anchoredPosition.x = v; }, to, duration);
}

Tweener* DOAnchorPosY(RectTransform* rect, float to, float duration) {
    return Make<float>(
        rect, [](RectTransform& r) { return r.anchoredPosition.y; },
        [](RectTransform& r, float v) { r.anchoredPosition.y = v; }, to, duration);
}

Tweener* DOSizeDelta(RectTransform* rect, Vector2 to, float duration) {
    return Make<Vector2>(
        rect, [](RectTransform& r) { return r.sizeDelta; },
        [](RectTransform& r, Vector2 v) { r.sizeDelta = v; }, to, duration);
}

Tweener* DOColor(Graphic* graphic, Color to, float duration) {
    return Make<Color>(
        graphic, [](Graphic& g) { return g.color; }, [](Graphic& g, Color c) { g.color = c; }, to,
        duration);
}

Tweener* DOFade(Graphic* graphic, float alpha, float duration) {
    return Make<float>(
        graphic, [](Graphic& g) { return g.color.a; }, [](Graphic& g, float a) { g.color.a = a; },
        alpha, duration);
}

PathTween* DOPath(Node* node, std::vector<Vector3> points, float duration, PathType type,
                  PathMode mode) {
    return Path(node, std::move(points), duration, type, mode, true);
}

PathTween* DOLocalPath(Node* node, std::vector<Vector3> points, float duration, PathType type,
                       PathMode mode) {
    return Path(node, std::move(points), duration, type, mode, false);
}

namespace {

PathTween::Orient TurnNode(Node* node) {
    return [ref = Ref<Node>(node)](Vector3 angles, int locked) {
        Node* n = ref.Get();
        if (!n) return;
        Vector3& e = n->localEulerAngles;
        if (!(locked & AxisX)) e.x = angles.x;
        if (!(locked & AxisY)) e.y = angles.y;
        if (!(locked & AxisZ)) e.z = angles.z;
    };
}

}  // namespace

PathTween* LookAlongPath(PathTween* path, Node* node, float lookAhead, Vector3 forward, Vector3 up) {
    if (!path || !node) return path;
    return path->SetLookAt(lookAhead, TurnNode(node), forward, up);
}

PathTween* LookAtPoint(PathTween* path, Node* node, Vector3 point, Vector3 forward, Vector3 up) {
    if (!path || !node) return path;
    return path->SetLookAt(point, TurnNode(node), forward, up);
}

PathTween* LookAtNode(PathTween* path, Node* node, Node* target, Vector3 forward, Vector3 up) {
    if (!path || !node || !target) return path;
    bool world = path->worldSpace;
    // The target is seen in the space the path's points live in.
    auto where = [world, self = Ref<Node>(node), other = Ref<Node>(target)](Vector3& out) {
        Node* n = self.Get();
        Node* t = other.Get();
        if (!n || !t) return false;
        out = WorldPosition(*t);
        if (!world && n->GetParent()) out = RectTransform::InverseTransformPoint(n->GetParent(), out);
        return true;
    };
    return path->SetLookAt(PathTween::Getter(where), TurnNode(node), forward, up);
}

int DOKill(Object* target, bool complete) {
    Engine* engine = Engine::Current();
    return engine ? TweenManager::Of(*engine).Kill(target, complete) : 0;
}

}  // namespace engine
