// What scripts see of the tween library: the tween types, the `Tweening` entry point, the
// constants, and the shortcuts on nodes, rectangles and graphics.
#include <stdexcept>

#include "engine/core/Node.h"
#include "engine/core/ScriptFunction.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// A tween handed to scripts: they hold it, so a tween they keep still answers IsActive() and
// its other questions after it was killed and the manager let go of it.
template <class T>
struct Held {
    // May be null, which reaches the script as an empty value.
    T* tween;
};
template <class T>
struct ValueTraits<Held<T>> {
    static constexpr const char* kName = "object";
    // shared_from_this() makes the script a further owner beside the manager. It works only on a
    // tween that a shared_ptr already holds, so a tween has to be made with make_shared, as
    // ScriptTo() does, before it is wrapped.
    static Value To(const Held<T>& h) {
        return h.tween ? Value::Owned(h.tween->shared_from_this()) : Value();
    }
};
namespace detail {
template <class T>
struct TypeNameOf<Held<T>> {
    // Names the tween type itself, so a signature that returns Held<Sequence> reads as returning a
    // Sequence and the wrapper stays invisible.
    static std::string Get() { return T::StaticType().FullName(); }
};
}  // namespace detail

namespace {

// Deduces T from the pointer, so the bindings need not spell it out. The static type counts: the
// settings of Tween return Tween*, so they give a Held<Tween> even when called on a Tweener.
template <class T>
Held<T> Hold(T* tween) {
    return {tween};
}

// Wraps a script function as a tween callback. A null function gives an empty callback, which
// Tween::Fire() skips, so passing null from a script clears the one set before.
TweenCallback Callback(ScriptFunctionRef fn) {
    if (!fn) return nullptr;
    return [fn] {
        // Asked at each call and not once at binding, because the function may stop being valid
        // while the tween still runs. The callback then does nothing, and the tween goes on.
        if (fn->IsValid()) fn->Call({});
    };
}

// A script value as a tweened value of `size` components (1: a number).
TweenValue ToTweenValue(const Value& v, int size) {
    // Each case converts in two steps: ValueTraits reads the script value as an engine type, then
    // TweenTraits spreads that type into float components. The default case serves size 4, the
    // largest that SizeOf() returns.
    switch (size) {
        case 1: return {{static_cast<float>(v.AsNumber())}, 1};
        case 2: return TweenTraits<Vector2>::To(ValueTraits<Vector2>::From(v));
        case 3: return TweenTraits<Vector3>::To(ValueTraits<Vector3>::From(v));
        default: return TweenTraits<Color>::To(ValueTraits<Color>::From(v));
    }
}

// The way back, used to hand each new value to a script's setter. The size stored in the value
// picks the type, so a setter gets the same kind of value that the end value had.
Value FromTweenValue(const TweenValue& t) {
    switch (t.size) {
        case 1: return Value(t.v[0]);
        case 2: return ValueTraits<Vector2>::To(TweenTraits<Vector2>::From(t));
        case 3: return ValueTraits<Vector3>::To(TweenTraits<Vector3>::From(t));
        default: return ValueTraits<Color>::To(TweenTraits<Color>::From(t));
    }
}

// Finds how many components to tween, from 1 to 4, and throws for an end value that fits no kind.
// A struct of another kind falls through the checks and also ends at the throw, unless it counts
// as a list.
int SizeOf(const Value& end) {
    if (end.IsNumber()) return 1;
    if (const ValueStruct* s = end.AsStruct()) {
        if (s->kind == ValueKind::Vector2) return 2;
        if (s->kind == ValueKind::Vector3) return 3;
        if (s->kind == ValueKind::Color) return 4;
    }
    // Lists stand in for vectors and colours: 2 entries give 2, 3 give 3, and 4 or more give 4. A
    // list of one entry is refused, as a single value has to be given as a number.
    if (end.IsList() && end.AsList().size() >= 2) return std::min<int>(end.AsList().size(), 4);
    throw std::invalid_argument("Tweening.To: the end value must be a number, a vector or a colour");
}

// The getter/setter tween of scripts: the kind of value follows the end value.
Tweener* ScriptTo(ScriptFunctionRef get, ScriptFunctionRef set, Value end, float duration) {
    // Checked here, so the mistake surfaces in the script's own call and not frames later, when
    // the tween first reads or writes its value.
    if (!get || !set) throw std::invalid_argument("Tweening.To needs a getter and a setter");
    // Fixed once from the end value and captured by the getter. With a Vector3 as the end,
    // whatever the script's getter returns is read as a Vector3 too.
    int size = SizeOf(end);
    auto tween = std::make_shared<Tweener>(
        [get, size](TweenValue& out) {
            // False reports that no value could be read, so `out` is left untouched.
            if (!get->IsValid()) return false;
            out = ToTweenValue(get->Call({}), size);
            return true;
        },
        [set](const TweenValue& v) {
            // With the function gone the new value is dropped silently; the setter has no way to
            // report failure.
            if (!set->IsValid()) return;
            Value args[] = {FromTweenValue(v)};
            set->Call(args);
        },
        ToTweenValue(end, size), duration);
    // The tween enters the manager only when fully built. The cast back is sound because the
    // object was made as a Tweener a few lines up.
    return static_cast<Tweener*>(TweenManager::Current().Add(std::move(tween)));
}

// Lets scripts call the rectangle shortcuts on a node directly. A null node gives null, and the
// result goes to the shortcut without a check here.
RectTransform* RectOf(Node* node) {
    return node ? node->GetComponent<RectTransform>() : nullptr;
}

// Shortcuts are written once, on the types they move; these run at start-up, after (or
// before) those types declare themselves.
[[maybe_unused]] const bool kNodeShortcuts = [] {
    // StaticType() hands out a const description, but adding methods needs a writable one. The
    // surrounding lambda runs as the initialiser of a constant that nothing reads; its value
    // serves only to make the registration happen at start-up.
    TypeBuilder<Node> t(const_cast<TypeInfo&>(Node::StaticType()));
    // The unary plus turns a lambda without captures into a plain function pointer, from which the
    // argument types can be read. All these shortcuts follow one pattern: target value, then the
    // time `d`, with the new tween handed out through Hold().
    t.Method("DOMove", +[](Node* n, Vector3 to, float d) { return Hold(DOMove(n, to, d)); });
    t.Method("DOMoveX", +[](Node* n, float to, float d) { return Hold(DOMoveX(n, to, d)); });
    t.Method("DOMoveY", +[](Node* n, float to, float d) { return Hold(DOMoveY(n, to, d)); });
    t.Method("DOMoveZ", +[](Node* n, float to, float d) { return Hold(DOMoveZ(n, to, d)); });
    t.Method("DOLocalMove", +[](Node* n, Vector3 to, float d) { return Hold(DOLocalMove(n, to, d)); });
    t.Method("DOLocalMoveX", +[](Node* n, float to, float d) { return Hold(DOLocalMoveX(n, to, d)); });
    t.Method("DOLocalMoveY", +[](Node* n, float to, float d) { return Hold(DOLocalMoveY(n, to, d)); });
    // One name is registered for two kinds of end value, a number here and a Vector3 below, so the
    // argument's type tells them apart.
    t.Method("DOScale", +[](Node* n, float to, float d) { return Hold(DOScale(n, to, d)); });
    t.Method("DOScale", +[](Node* n, Vector3 to, float d) { return Hold(DOScale(n, to, d)); });
    t.Method("DOScaleX", +[](Node* n, float to, float d) { return Hold(DOScaleX(n, to, d)); });
    t.Method("DOScaleY", +[](Node* n, float to, float d) { return Hold(DOScaleY(n, to, d)); });
    t.Method("DORotate", +[](Node* n, Vector3 to, float d) { return Hold(DORotate(n, to, d)); });
    // Function pointers carry no default arguments, so each optional argument needs an overload of
    // its own. The mode comes as an integer, one of the RotateMode constants declared further
    // down, and is cast without a range check.
    t.Method("DORotate", +[](Node* n, Vector3 to, float d, int mode) {
        return Hold(DORotate(n, to, d, static_cast<RotateMode>(mode)));
    });
    t.Method("DOLocalRotate",
             +[](Node* n, Vector3 to, float d) { return Hold(DOLocalRotate(n, to, d)); });
    t.Method("DOLocalRotate", +[](Node* n, Vector3 to, float d, int mode) {
        return Hold(DOLocalRotate(n, to, d, static_cast<RotateMode>(mode)));
    });
    // These four go through RectOf(), so a script that holds only the node need not fetch its
    // RectTransform. The same names are registered on RectTransform itself below.
    t.Method("DOAnchorPos",
             +[](Node* n, Vector2 to, float d) { return Hold(DOAnchorPos(RectOf(n), to, d)); });
    t.Method("DOAnchorPosX",
             +[](Node* n, float to, float d) { return Hold(DOAnchorPosX(RectOf(n), to, d)); });
    t.Method("DOAnchorPosY",
             +[](Node* n, float to, float d) { return Hold(DOAnchorPosY(RectOf(n), to, d)); });
    t.Method("DOSizeDelta",
             +[](Node* n, Vector2 to, float d) { return Hold(DOSizeDelta(RectOf(n), to, d)); });
    // The points arrive by value, as a list built for this call, so they can be moved on without a
    // copy. The overloads that follow add type, mode and resolution one by one.
    t.Method("DOPath", +[](Node* n, std::vector<Vector3> points, float d) {
        return Hold(DOPath(n, std::move(points), d));
    });
    t.Method("DOPath", +[](Node* n, std::vector<Vector3> points, float d, int type) {
        return Hold(DOPath(n, std::move(points), d, static_cast<PathType>(type)));
    });
    t.Method("DOLocalPath", +[](Node* n, std::vector<Vector3> points, float d) {
        return Hold(DOLocalPath(n, std::move(points), d));
    });
    t.Method("DOLocalPath", +[](Node* n, std::vector<Vector3> points, float d, int type) {
        return Hold(DOLocalPath(n, std::move(points), d, static_cast<PathType>(type)));
    });
    t.Method("DOPath", +[](Node* n, std::vector<Vector3> points, float d, int type, int mode) {
        return Hold(DOPath(n, std::move(points), d, static_cast<PathType>(type),
                           static_cast<PathMode>(mode)));
    });
    t.Method("DOLocalPath", +[](Node* n, std::vector<Vector3> points, float d, int type, int mode) {
        return Hold(DOLocalPath(n, std::move(points), d, static_cast<PathType>(type),
                                static_cast<PathMode>(mode)));
    });
    t.Method("DOPath", +[](Node* n, std::vector<Vector3> points, float d, int type, int mode,
                           int resolution) {
        PathTween* p = DOPath(n, std::move(points), d, static_cast<PathType>(type),
                              static_cast<PathMode>(mode));
        // The resolution is a setting of the finished path tween, not an argument of DOPath(), so
        // it is applied afterwards. The null test is needed because it calls a method on `p`; a
        // null then goes on to the script as an empty value.
        return Hold(p ? p->SetResolution(resolution) : p);
    });
    t.Method("DOLocalPath", +[](Node* n, std::vector<Vector3> points, float d, int type, int mode,
                                int resolution) {
        PathTween* p = DOLocalPath(n, std::move(points), d, static_cast<PathType>(type),
                                   static_cast<PathMode>(mode));
        return Hold(p ? p->SetResolution(resolution) : p);
    });
    t.Method("DOKill", +[](Node* n) { return DOKill(n); });
    t.Method("DOKill", +[](Node* n, bool complete) { return DOKill(n, complete); });
    return true;
}();

// The rectangle shortcuts again, for scripts that already hold the component. No lookup is needed,
// so the pointer is passed on directly.
[[maybe_unused]] const bool kRectShortcuts = [] {
    TypeBuilder<RectTransform> t(const_cast<TypeInfo&>(RectTransform::StaticType()));
    t.Method("DOAnchorPos",
             +[](RectTransform* r, Vector2 to, float d) { return Hold(DOAnchorPos(r, to, d)); });
    t.Method("DOAnchorPosX",
             +[](RectTransform* r, float to, float d) { return Hold(DOAnchorPosX(r, to, d)); });
    t.Method("DOAnchorPosY",
             +[](RectTransform* r, float to, float d) { return Hold(DOAnchorPosY(r, to, d)); });
    t.Method("DOSizeDelta",
             +[](RectTransform* r, Vector2 to, float d) { return Hold(DOSizeDelta(r, to, d)); });
    t.Method("DOKill", +[](RectTransform* r) { return DOKill(r); });
    t.Method("DOKill", +[](RectTransform* r, bool complete) { return DOKill(r, complete); });
    return true;
}();

// Colour and fade live on Graphic only; nodes get no overloads for them, unlike the rectangle
// shortcuts.
[[maybe_unused]] const bool kGraphicShortcuts = [] {
    TypeBuilder<Graphic> t(const_cast<TypeInfo&>(Graphic::StaticType()));
    t.Method("DOColor", +[](Graphic* g, Color to, float d) { return Hold(DOColor(g, to, d)); });
    t.Method("DOFade", +[](Graphic* g, float to, float d) { return Hold(DOFade(g, to, d)); });
    t.Method("DOKill", +[](Graphic* g) { return DOKill(g); });
    t.Method("DOKill", +[](Graphic* g, bool complete) { return DOKill(g, complete); });
    return true;
}();

// Enumerations reach scripts as classes of integer constants.
struct EaseNames {
    // An empty host type. Its constants are attached in the matching GH_TYPE block below, and the
    // same holds for the other Names structs.
    GH_STATIC_TYPE_BODY(EaseNames)
};
struct LoopTypeNames {
    GH_STATIC_TYPE_BODY(LoopTypeNames)
};
struct PathTypeNames {
    GH_STATIC_TYPE_BODY(PathTypeNames)
};
struct RotateModeNames {
    GH_STATIC_TYPE_BODY(RotateModeNames)
};
struct PathModeNames {
    GH_STATIC_TYPE_BODY(PathModeNames)
};
struct AxisConstraintNames {
    GH_STATIC_TYPE_BODY(AxisConstraintNames)
};

// Relies on Custom being the last enumerator. An ease added after it would be missing from the
// count and so from the scripts.
constexpr int kEaseCount = static_cast<int>(Ease::Custom) + 1;
// StaticField() takes an address, so each constant needs storage that outlives the registration;
// entry i holds i. The 33 numbers have to keep pace with kEaseCount: with a larger count the
// entries left out would be filled with 0, and their names would all select the ease numbered 0.
const int kEaseValues[kEaseCount] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                     11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                     22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
// Scripts pass these numbers to SetLoops(), which casts them straight to LoopType, so they have to
// equal the enumerators' values: 0, 1 and 2.
const int kRestart = 0, kYoyo = 1, kIncremental = 2;
// This line and the next two are cast in the same way, to PathType, RotateMode and PathMode in the
// shortcuts above. Renumbering an enumeration means changing its line here as well.
const int kLinear = 0, kCatmullRom = 1;
const int kFast = 0, kFastBeyond360 = 1;
const int kIgnore = 0, kFull3D = 1, kTopDown2D = 2, kSidescroller2D = 3;
// Copied from the engine's constants rather than written as numbers, so these follow a change
// there without an edit.
const int kAxisNone = AxisNone, kAxisX = AxisX, kAxisY = AxisY, kAxisZ = AxisZ;

}  // namespace

// Has no state of its own: its functions ask TweenManager::Current() on each call. They therefore
// act on whichever engine is current at that moment, and throw when there is none.
struct Tweening {
    GH_STATIC_TYPE_BODY(Tweening)
};

GH_TYPE(EaseNames, "Ease") {
    t.Namespace("engine").Static();
    // Names come from EaseName() and values from the table, both by the same index, so the two
    // cannot get out of step.
    for (int i = 0; i < kEaseCount; ++i)
        t.StaticField(EaseName(static_cast<Ease>(i)), &kEaseValues[i]);
}

GH_TYPE(LoopTypeNames, "LoopType") {
    t.Namespace("engine").Static();
    t.StaticField("Restart", &kRestart);
    t.StaticField("Yoyo", &kYoyo);
    t.StaticField("Incremental", &kIncremental);
}

GH_TYPE(PathTypeNames, "PathType") {
    t.Namespace("engine").Static();
    t.StaticField("Linear", &kLinear);
    t.StaticField("CatmullRom", &kCatmullRom);
}

GH_TYPE(RotateModeNames, "RotateMode") {
    t.Namespace("engine").Static();
    t.StaticField("Fast", &kFast);
    t.StaticField("FastBeyond360", &kFastBeyond360);
}

GH_TYPE(PathModeNames, "PathMode") {
    t.Namespace("engine").Static();
    t.StaticField("Ignore", &kIgnore);
    t.StaticField("Full3D", &kFull3D);
    t.StaticField("TopDown2D", &kTopDown2D);
    t.StaticField("Sidescroller2D", &kSidescroller2D);
}

GH_TYPE(AxisConstraintNames, "AxisConstraint") {
    t.Namespace("engine").Static();
    t.StaticField("None", &kAxisNone);
    t.StaticField("X", &kAxisX);
    t.StaticField("Y", &kAxisY);
    t.StaticField("Z", &kAxisZ);
}

// The settings and controls shared by all tween types; the types below name Tween as their base.
// Settings go through Hold() so that scripts can chain them, while the controls return nothing and
// mostly bind the member directly.
GH_TYPE(Tween, "Tween") {
    t.Namespace("engine");
    t.Base<Object>();
    t.Field("timeScale", &Tween::timeScale);
    t.Method("SetEase", +[](Tween* w, int e) { return Hold(w->SetEase(static_cast<Ease>(e))); });
    t.Method("SetEase", +[](Tween* w, int e, float overshoot) {
        return Hold(w->SetEase(static_cast<Ease>(e), overshoot));
    });
    t.Method("SetEase", +[](Tween* w, int e, float amplitude, float period) {
        return Hold(w->SetEase(static_cast<Ease>(e), amplitude, period));
    });
    // Takes a script function as the curve. Scripts can use the same name for a built-in ease, as
    // the overloads above take an integer first.
    t.Method("SetEase", +[](Tween* w, ScriptFunctionRef curve) {
        // Null takes a curve away again: Unset makes EasedAt() use the tween's default ease.
        if (!curve) return Hold(w->SetEase(Ease::Unset));
        return Hold(w->SetEase([curve](float x) -> float {
            Value args[] = {Value(x)};
            // A curve that is no longer valid returns its input, which is a linear ease, so the
            // tween still reaches its end value. The input lies in 0..1, as EasedAt() clamps it,
            // but the result may go beyond.
            return curve->IsValid() ? static_cast<float>(curve->Call(args).AsNumber()) : x;
        }));
    });
    t.Method("SetLoops", +[](Tween* w, int loops) { return Hold(w->SetLoops(loops)); });
    t.Method("SetLoops", +[](Tween* w, int loops, int type) {
        return Hold(w->SetLoops(loops, static_cast<LoopType>(type)));
    });
    t.Method("SetDelay", +[](Tween* w, float v) { return Hold(w->SetDelay(v)); });
    t.Method("SetId", +[](Tween* w, std::string id) { return Hold(w->SetId(std::move(id))); });
    t.Method("SetId", +[](Tween* w, double id) {
        // Scripts use numbers and strings alike as ids; 7 and "7" name the same tweens.
        double whole = static_cast<double>(static_cast<int64_t>(id));
        // A whole number loses its fraction, so 7.0 becomes "7". Others use the fixed six decimals
        // of std::to_string: 1.5 becomes "1.500000", and a kill by id has to use that same text.
        return Hold(w->SetId(whole == id ? std::to_string(static_cast<int64_t>(id)) : std::to_string(id)));
    });
    t.Method("SetTarget", +[](Tween* w, Object* v) { return Hold(w->SetTarget(v)); });
    // Without an argument the three switches here mean true, so SetRelative() turns the setting
    // on. SetUpdate() has no such short form.
    t.Method("SetAutoKill", +[](Tween* w) { return Hold(w->SetAutoKill(true)); });
    t.Method("SetAutoKill", +[](Tween* w, bool v) { return Hold(w->SetAutoKill(v)); });
    t.Method("SetRelative", +[](Tween* w) { return Hold(w->SetRelative(true)); });
    t.Method("SetRelative", +[](Tween* w, bool v) { return Hold(w->SetRelative(v)); });
    t.Method("SetSpeedBased", +[](Tween* w) { return Hold(w->SetSpeedBased(true)); });
    t.Method("SetSpeedBased", +[](Tween* w, bool v) { return Hold(w->SetSpeedBased(v)); });
    t.Method("SetUpdate", +[](Tween* w, bool v) { return Hold(w->SetUpdate(v)); });
    t.Method("OnStart", +[](Tween* w, ScriptFunctionRef f) { return Hold(w->OnStart(Callback(f))); });
    t.Method("OnPlay", +[](Tween* w, ScriptFunctionRef f) { return Hold(w->OnPlay(Callback(f))); });
    t.Method("OnUpdate", +[](Tween* w, ScriptFunctionRef f) { return Hold(w->OnUpdate(Callback(f))); });
    t.Method("OnStepComplete",
             +[](Tween* w, ScriptFunctionRef f) { return Hold(w->OnStepComplete(Callback(f))); });
    t.Method("OnComplete",
             +[](Tween* w, ScriptFunctionRef f) { return Hold(w->OnComplete(Callback(f))); });
    t.Method("OnKill", +[](Tween* w, ScriptFunctionRef f) { return Hold(w->OnKill(Callback(f))); });
    t.Method("Play", &Tween::Play);
    t.Method("Pause", &Tween::Pause);
    t.Method("TogglePause", &Tween::TogglePause);
    // The short forms use the C++ defaults: Restart() waits for the delay again, Kill() does not
    // jump to the end first, and Goto(s) leaves the tween paused.
    t.Method("Restart", +[](Tween* w) { w->Restart(); });
    t.Method("Restart", &Tween::Restart);
    t.Method("Rewind", &Tween::Rewind);
    t.Method("Complete", &Tween::Complete);
    t.Method("Kill", +[](Tween* w) { w->Kill(); });
    t.Method("Kill", &Tween::Kill);
    t.Method("Goto", +[](Tween* w, float s) { w->Goto(s); });
    t.Method("Goto", &Tween::Goto);
    t.Method("IsActive", &Tween::IsActive);
    t.Method("IsPlaying", &Tween::IsPlaying);
    t.Method("IsComplete", &Tween::IsComplete);
    // Counts all loops by default, so an endless tween answers -1; Duration(false) gives the
    // length of one loop.
    t.Method("Duration", +[](Tween* w) { return w->Duration(); });
    t.Method("Duration", &Tween::Duration);
    t.Method("Elapsed", +[](Tween* w) { return w->Elapsed(); });
    t.Method("Elapsed", &Tween::Elapsed);
    t.Method("CompletedLoops", &Tween::CompletedLoops);
    t.Method("Loops", &Tween::Loops);
    t.Method("Delay", &Tween::GetDelay);
    // Both properties are registered with a getter alone; scripts change them through SetId() and
    // SetTarget(). The target reads as null once the object is destroyed, even while the tween
    // itself is still held.
    t.Property("id", &Tween::GetId);
    t.Property("target", &Tween::GetTarget);
}

GH_TYPE(Tweener, "Tweener") {
    t.Namespace("engine");
    t.Base<Tween>();
    t.Method("From", +[](Tweener* w) { return Hold(w->From()); });
    t.Method("From", +[](Tweener* w, bool relative) { return Hold(w->From(relative)); });
}

GH_TYPE(PathTween, "PathTween") {
    t.Namespace("engine");
    t.Base<Tween>();
    // Scripts turn the path's own node.
    t.Method("SetLookAt", +[](PathTween* p, float lookAhead) {
        // The node to turn is the tween's target. The cast gives null when there is no target,
        // when it was destroyed or when it is not a Node, and that null is passed on. SetTarget()
        // with another node before this call therefore changes which node turns.
        return Hold(LookAlongPath(p, dynamic_cast<Node*>(p->GetTarget()), lookAhead));
    });
    t.Method("SetLookAt", +[](PathTween* p, float lookAhead, Vector3 forward) {
        return Hold(LookAlongPath(p, dynamic_cast<Node*>(p->GetTarget()), lookAhead, forward));
    });
    t.Method("SetLookAt", +[](PathTween* p, float lookAhead, Vector3 forward, Vector3 up) {
        return Hold(LookAlongPath(p, dynamic_cast<Node*>(p->GetTarget()), lookAhead, forward, up));
    });
    // The first argument selects the way of looking: a number looks ahead along the path, a
    // Vector3 looks at a fixed point and a Node looks at that node. Each way has three lengths,
    // without axes, with forward, and with forward and up, so the C++ defaults fill in what is
    // left out.
    t.Method("SetLookAt", +[](PathTween* p, Vector3 point) {
        return Hold(LookAtPoint(p, dynamic_cast<Node*>(p->GetTarget()), point));
    });
    t.Method("SetLookAt", +[](PathTween* p, Vector3 point, Vector3 forward) {
        return Hold(LookAtPoint(p, dynamic_cast<Node*>(p->GetTarget()), point, forward));
    });
    t.Method("SetLookAt", +[](PathTween* p, Vector3 point, Vector3 forward, Vector3 up) {
        return Hold(LookAtPoint(p, dynamic_cast<Node*>(p->GetTarget()), point, forward, up));
    });
    t.Method("SetLookAt", +[](PathTween* p, Node* target) {
        return Hold(LookAtNode(p, dynamic_cast<Node*>(p->GetTarget()), target));
    });
    t.Method("SetLookAt", +[](PathTween* p, Node* target, Vector3 forward) {
        return Hold(LookAtNode(p, dynamic_cast<Node*>(p->GetTarget()), target, forward));
    });
    t.Method("SetLookAt", +[](PathTween* p, Node* target, Vector3 forward, Vector3 up) {
        return Hold(LookAtNode(p, dynamic_cast<Node*>(p->GetTarget()), target, forward, up));
    });
    t.Method("SetOptions", +[](PathTween* p, bool closed) { return Hold(p->SetOptions(closed)); });
    // The locks are handed over as plain integers, without a cast.
    t.Method("SetOptions", +[](PathTween* p, bool closed, int lockPosition) {
        return Hold(p->SetOptions(closed, lockPosition));
    });
    t.Method("SetOptions", +[](PathTween* p, bool closed, int lockPosition, int lockRotation) {
        return Hold(p->SetOptions(closed, lockPosition, lockRotation));
    });
    t.Method("PathLength", &PathTween::Length);
    t.Method("PathGetPoint", &PathTween::PointAt);
}

GH_TYPE(Sequence, "Sequence") {
    t.Namespace("engine");
    t.Base<Tween>();
    // The building calls hand the sequence back, so a script can chain them into one timeline.
    t.Method("Append", +[](Sequence* s, Tween* w) { return Hold(s->Append(w)); });
    t.Method("Prepend", +[](Sequence* s, Tween* w) { return Hold(s->Prepend(w)); });
    t.Method("Join", +[](Sequence* s, Tween* w) { return Hold(s->Join(w)); });
    t.Method("Insert", +[](Sequence* s, float at, Tween* w) { return Hold(s->Insert(at, w)); });
    t.Method("AppendInterval", +[](Sequence* s, float v) { return Hold(s->AppendInterval(v)); });
    t.Method("PrependInterval", +[](Sequence* s, float v) { return Hold(s->PrependInterval(v)); });
    // The function passes through Callback(), so a step whose function is no longer valid is
    // skipped quietly when its time comes.
    t.Method("AppendCallback",
             +[](Sequence* s, ScriptFunctionRef f) { return Hold(s->AppendCallback(Callback(f))); });
    t.Method("InsertCallback", +[](Sequence* s, float at, ScriptFunctionRef f) {
        return Hold(s->InsertCallback(at, Callback(f)));
    });
}

GH_TYPE(Tweening, "Tweening") {
    t.Namespace("engine").Static();
    t.StaticFunction<Held<Sequence>()>("Sequence",
                                        [] { return Hold(TweenManager::Current().NewSequence()); });
    // Checks on the arguments happen in ScriptTo(), so a missing function or an unusable end value
    // throws before a tween is made.
    t.StaticFunction<Held<Tweener>(ScriptFunctionRef, ScriptFunctionRef, Value, float)>(
        "To", [](ScriptFunctionRef get, ScriptFunctionRef set, Value end, float duration) {
            return Hold(ScriptTo(std::move(get), std::move(set), std::move(end), duration));
        });
    // Kill takes an object or an id string under one name. The count of matching tweens comes
    // back; a null object matches none and gives 0.
    t.StaticFunction<int(Object*)>("Kill",
                                   [](Object* o) { return TweenManager::Current().Kill(o); });
    t.StaticFunction<int(Object*, bool)>(
        "Kill", [](Object* o, bool c) { return TweenManager::Current().Kill(o, c); });
    t.StaticFunction<int(std::string)>(
        "Kill", [](std::string id) { return TweenManager::Current().Kill(id); });
    t.StaticFunction<int(std::string, bool)>(
        "Kill", [](std::string id, bool c) { return TweenManager::Current().Kill(id, c); });
    t.StaticFunction<int()>("KillAll", [] { return TweenManager::Current().KillAll(); });
    t.StaticFunction<int(bool)>("KillAll",
                                [](bool c) { return TweenManager::Current().KillAll(c); });
    // The count covers the live tweens of the object, including those already paused. Play and
    // Complete count in the same way, so a tween that had finished but was kept alive is included
    // although nothing changes for it.
    t.StaticFunction<int(Object*)>("Pause",
                                   [](Object* o) { return TweenManager::Current().Pause(o); });
    t.StaticFunction<int(Object*)>("Play",
                                   [](Object* o) { return TweenManager::Current().Play(o); });
    t.StaticFunction<int(Object*)>("Complete",
                                   [](Object* o) { return TweenManager::Current().Complete(o); });
    // True for paused tweens too, and for finished ones whose auto-kill is off, as it asks only
    // whether a tween was killed.
    t.StaticFunction<bool(Object*)>(
        "IsTweening", [](Object* o) { return TweenManager::Current().IsTweening(o); });
    // A sequence counts as one, whatever it contains. Tweens made during the current tween phase
    // are included, although they have yet to move.
    t.StaticFunction<int()>("TotalActiveTweens",
                            [] { return TweenManager::Current().ActiveCount(); });
    // Reads and writes the manager's factor, not a copy. It multiplies with each tween's own
    // timeScale: 0.5 here and 2 on a tween cancel out. Unlike the engine's time scale, it also
    // slows tweens that run on unscaled time.
    t.StaticComputed<float>(
        "timeScale", [] { return TweenManager::Current().timeScale; },
        [](float s) { TweenManager::Current().timeScale = s; });
}

}  // namespace engine
