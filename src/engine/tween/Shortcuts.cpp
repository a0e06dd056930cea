/*
 * Builds ready-made tweens for the usual properties of nodes, rects and graphics. The public
 * functions mostly just choose a property and a space; the helpers above them wrap it in a getter
 * and a setter, make the owner the tween's target and hand the tween to the manager of the owner's
 * engine. The closures hold the owner through a Ref, so once it is gone the getter returns false
 * and the setter does nothing. The look functions add an orientation setter to a path tween that
 * already exists, and DOKill finds tweens by their target.
 */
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
    // Checked first, since the owner is needed below to reach its engine.
    if (!owner) return nullptr;
    // Both closures copy this Ref and ask it again on each call, because the tween may outlive the
    // owner.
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
    // The world position is the node's own origin put through its transform.
    return RectTransform::TransformPoint(&n, {0, 0, 0});
}
Vector3 LocalPosition(Node& n) {
    return RectTransform::LocalPositionOf(&n);
}
Vector3 PositionIn(Node& n, bool world) { return world ? WorldPosition(n) : LocalPosition(n); }
void SetPositionIn(Node& n, Vector3 p, bool world) {
    world ? RectTransform::SetWorldPositionOf(&n, p) : RectTransform::SetLocalPositionOf(&n, p);
}

// A tweener of a plain field of the owner, or of one component of it.
template <class T, class O>
Tweener* Field(O* owner, T O::*field, T to, float duration) {
    // T is named outright because it selects the TweenTraits that convert the field to and from a
    // TweenValue.
    return Make<T>(
        owner, [field](O& o) { return o.*field; }, [field](O& o, T v) { o.*field = v; }, to,
        duration);
}
// Reads and writes one member of a compound field and leaves the rest alone, so tweens of x and y
// on the same vector can run together without undoing each other.
template <class V, class O>
Tweener* FieldPart(O* owner, V O::*field, float V::*part, float to, float duration) {
    return Make<float>(
        owner, [field, part](O& o) { return (o.*field).*part; },
        [field, part](O& o, float v) { (o.*field).*part = v; }, to, duration);
}

Tweener* Move(Node* node, Vector3 to, float duration, bool world) {
    return Make<Vector3>(
        node, [world](Node& n) { return PositionIn(n, world); },
        [world](Node& n, Vector3 v) { SetPositionIn(n, v, world); }, to, duration);
}
Tweener* MoveAlong(Node* node, float Vector3::*axis, float to, float duration, bool world) {
    return Make<float>(
        node, [axis, world](Node& n) { return PositionIn(n, world).*axis; },
        [axis, world](Node& n, float v) {
            // The whole position is read afresh at each step and only one axis replaced, so other
            // tweens may move the remaining axes meanwhile. With the node at (1, 2, 3), an x value
            // of 5 writes (5, 2, 3).
            Vector3 p = PositionIn(n, world);
            p.*axis = v;
            SetPositionIn(n, p, world);
        },
        to, duration);
}

// Adds up the local angles of all ancestors, axis by axis, without the node's own: ancestors at z
// 30 and z 15 give 45. A node without a parent gets zero.
Vector3 ParentAngles(const Node& n) {
    Vector3 sum{};
    for (const Node* p = n.GetParent(); p; p = p->GetParent()) sum = sum + p->localEulerAngles;
    return sum;
}

Tweener* Rotate(Node* node, Vector3 to, float duration, RotateMode mode, bool world) {
    // The world form adds the ancestors' angles on reading and takes them off on writing. With
    // ancestors at z 45, a world angle of 90 is stored as a local 45. The sum is taken anew at
    // each write, so a parent that turns during the tween is allowed for.
    Tweener* t = world ? Make<Vector3>(
                             node,
                             [](Node& n) { return n.localEulerAngles + ParentAngles(n); },
                             [](Node& n, Vector3 v) { n.localEulerAngles = v - ParentAngles(n); },
                             to, duration)
                       : Field(node, &Node::localEulerAngles, to, duration);
    // A null node has made t null, hence the check.
    if (t) t->SetShortestAngles(mode == RotateMode::Fast);
    return t;
}

// Follows the pattern of Make, but a PathTween takes closures on a plain Vector3 and a list of
// points instead of one end value, so it is built here directly.
PathTween* Path(Node* node, std::vector<Vector3> points, float duration, PathType type,
                PathMode mode, bool world) {
    if (!node) return nullptr;
    Ref<Node> ref(node);
    auto tween = std::make_shared<PathTween>(
        [ref, world](Vector3& out) {
            Node* n = ref.Get();
            if (!n) return false;
            out = PositionIn(*n, world);
            return true;
        },
        [ref, world](Vector3 p) {
            if (Node* n = ref.Get()) SetPositionIn(*n, p, world);
        },
        std::move(points), duration, type, mode);
    // LookAtNode reads this later to bring its target into the same space as the points.
    tween->worldSpace = world;
    tween->SetTarget(node);
    return static_cast<PathTween*>(TweenManager::Of(node->GetEngine()).Add(std::move(tween)));
}

}  // namespace

// The last argument picks the space: true for world, false for the parent's space in the DOLocal
// forms.
Tweener* DOMove(Node* node, Vector3 to, float duration) { return Move(node, to, duration, true); }
Tweener* DOMoveX(Node* node, float to, float duration) {
    return MoveAlong(node, &Vector3::x, to, duration, true);
}
Tweener* DOMoveY(Node* node, float to, float duration) {
    return MoveAlong(node, &Vector3::y, to, duration, true);
}
Tweener* DOMoveZ(Node* node, float to, float duration) {
    return MoveAlong(node, &Vector3::z, to, duration, true);
}
Tweener* DOLocalMove(Node* node, Vector3 to, float duration) {
    return Move(node, to, duration, false);
}
Tweener* DOLocalMoveX(Node* node, float to, float duration) {
    return MoveAlong(node, &Vector3::x, to, duration, false);
}
Tweener* DOLocalMoveY(Node* node, float to, float duration) {
    return MoveAlong(node, &Vector3::y, to, duration, false);
}

Tweener* DOScale(Node* node, Vector3 to, float duration) {
    return Field(node, &Node::localScale, to, duration);
}
// One number scales all three axes alike, through the vector form, so it also overwrites what a
// DOScaleX running at the same time sets.
Tweener* DOScale(Node* node, float to, float duration) {
    return DOScale(node, Vector3{to, to, to}, duration);
}
Tweener* DOScaleX(Node* node, float to, float duration) {
    return FieldPart(node, &Node::localScale, &Vector3::x, to, duration);
}
Tweener* DOScaleY(Node* node, float to, float duration) {
    return FieldPart(node, &Node::localScale, &Vector3::y, to, duration);
}

Tweener* DORotate(Node* node, Vector3 to, float duration, RotateMode mode) {
    return Rotate(node, to, duration, mode, true);
}
Tweener* DOLocalRotate(Node* node, Vector3 to, float duration, RotateMode mode) {
    return Rotate(node, to, duration, mode, false);
}

// The target of the rect tweens is the RectTransform and not its node, so DOKill has to be given
// the rect to find them. The same goes for the graphic tweens below.
Tweener* DOAnchorPos(RectTransform* rect, Vector2 to, float duration) {
    return Field(rect, &RectTransform::anchoredPosition, to, duration);
}
Tweener* DOAnchorPosX(RectTransform* rect, float to, float duration) {
    return FieldPart(rect, &RectTransform::anchoredPosition, &Vector2::x, to, duration);
}
Tweener* DOAnchorPosY(RectTransform* rect, float to, float duration) {
    return FieldPart(rect, &RectTransform::anchoredPosition, &Vector2::y, to, duration);
}
Tweener* DOSizeDelta(RectTransform* rect, Vector2 to, float duration) {
    return Field(rect, &RectTransform::sizeDelta, to, duration);
}

Tweener* DOColor(Graphic* graphic, Color to, float duration) {
    return Field(graphic, &Graphic::color, to, duration);
}
// Touches only the alpha, so the other channels can change during a fade. DOColor writes the whole
// colour, alpha included.
Tweener* DOFade(Graphic* graphic, float alpha, float duration) {
    return FieldPart(graphic, &Graphic::color, &Color::a, alpha, duration);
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

// Makes the orientation setter that the look functions share. Locked axes are skipped, not written
// back, so they keep whatever value they have at that moment: with AxisX and AxisY locked (2 | 4 =
// 6) only z is turned.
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
    // A null path is passed through, so the result of DOPath for a null node can be given here
    // unchecked. `node` is the one that turns; nothing here requires it to be the one the path
    // moves.
    if (!path || !node) return path;
    return path->SetLookAt(lookAhead, TurnNode(node), forward, up);
}

// The point is taken as it stands and must be in the path's own space: world for DOPath, the
// parent's for DOLocalPath.
PathTween* LookAtPoint(PathTween* path, Node* node, Vector3 point, Vector3 forward, Vector3 up) {
    if (!path || !node) return path;
    return path->SetLookAt(point, TurnNode(node), forward, up);
}

PathTween* LookAtNode(PathTween* path, Node* node, Node* target, Vector3 forward, Vector3 up) {
    if (!path || !node || !target) return path;
    // Copied into the closure below, so changing worldSpace afterwards does not affect this
    // look-at.
    bool world = path->worldSpace;
    // The target is seen in the space the path's points live in.
    auto where = [world, self = Ref<Node>(node), other = Ref<Node>(target)](Vector3& out) {
        Node* n = self.Get();
        Node* t = other.Get();
        // If either node is gone this returns false, and PathTween::Turn then leaves the
        // orientation as it is.
        if (!n || !t) return false;
        out = WorldPosition(*t);
        // The target may hang under another parent, so its world position is brought into the
        // space of this node's parent. Without a parent no conversion is needed.
        if (!world && n->GetParent()) out = RectTransform::InverseTransformPoint(n->GetParent(), out);
        return true;
    };
    // Naming the Getter type picks the overload that reads the point at every step, so a moving
    // target is followed.
    return path->SetLookAt(PathTween::Getter(where), TurnNode(node), forward, up);
}

// Here the engine is the current one, not one asked of the target as when a tween is made. Without
// a current engine nothing is killed and the count is 0.
int DOKill(Object* target, bool complete) {
    Engine* engine = Engine::Current();
    return engine ? TweenManager::Of(*engine).Kill(target, complete) : 0;
}

}  // namespace engine
