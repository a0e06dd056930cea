/*
 * Plays and draws one skeleton inside a UI node. Setting the data rebuilds the skeleton and its
 * animation state together; Update then advances the state, applies it to the skeleton and
 * refreshes the world matrices. Mesh building and bounds share one walk over the draw order, which
 * computes vertices from those matrices. Subscribers are held by the graphic, not the state, and
 * get its events through one forwarding listener.
 */
#include "engine/skeletal/SkeletonGraphic.h"

#include <algorithm>
#include <limits>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"

namespace engine::skeletal {

void SkeletonGraphic::SetSkeletonDataValue(const Value& value) {
    // A string is resolved as a bundle reference; one that finds nothing logs a warning and clears
    // the graphic, as nil does. Other values that are not a SkeletonData throw and leave the
    // current data in place.
    if (value.IsString()) {
        auto data = std::dynamic_pointer_cast<SkeletonData>(
            AssetBundle::ResolveReference(value.AsString(), &SkeletonData::StaticType()));
        if (!data) Log::Warning("no loaded bundle has the skeleton '" + value.AsString() + "'");
        SetSkeletonData(std::move(data));
        return;
    }
    Object* object = value.IsObject() ? value.AsObject() : nullptr;
    auto* data = dynamic_cast<SkeletonData*>(object);
    if (!value.IsNil() && !data) throw std::invalid_argument("expected a SkeletonData");
    SetSkeletonData(data ? std::static_pointer_cast<SkeletonData>(data->shared_from_this())
                         : nullptr);
}

void SkeletonGraphic::SetSkeletonData(std::shared_ptr<SkeletonData> data) {
    data_ = std::move(data);
    Initialize();
}

void SkeletonGraphic::Initialize() {
    // Both are dropped before the null check, so null data leaves neither, and later code can test
    // one for both.
    skeleton_.reset();
    state_.reset();
    if (!data_) return;
    skeleton_ = std::make_shared<Skeleton>(data_);
    if (!initialSkinName.empty() && !skeleton_->SetSkin(initialSkinName))
        Log::Warning("skeleton '" + data_->GetName() + "' has no skin '" + initialSkinName + "'");
    state_ = std::make_shared<AnimationState>(data_);
    // Forwarding through the graphic keeps subscribers when the data is replaced.
    state_->AddListener([this](AnimationState::EventType type, TrackEntry* entry, Event* event) {
        // Iterating a copy lets a listener subscribe or unsubscribe during the call; one removed
        // midway still gets this event.
        auto listeners = listeners_;
        for (auto& [id, fn] : listeners) fn(type, entry, event);
    });
    if (!startingAnimation.empty()) state_->SetAnimation(0, startingAnimation, startingLoop);
    // Posing now gives usable world matrices before the first Update, even with no starting
    // animation.
    state_->Apply(*skeleton_);
    skeleton_->UpdateWorldTransform();
}

void SkeletonGraphic::SetStartingAnimation(std::string name) {
    startingAnimation = std::move(name);
    // Without a state the name is only stored, for Initialize to play later. An empty name does
    // not stop the current animation.
    if (state_ && !startingAnimation.empty()) {
        state_->SetAnimation(0, startingAnimation, startingLoop);
        state_->Apply(*skeleton_);
        skeleton_->UpdateWorldTransform();
    }
}

int SkeletonGraphic::AddStateListener(AnimationState::Listener listener) {
    listeners_.emplace_back(nextListener_, std::move(listener));
    return nextListener_++;
}

void SkeletonGraphic::RemoveStateListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void SkeletonGraphic::Advance(float delta) {
    if (!skeleton_) return;
    // Time moves first, then the local pose, then the matrices built from it. Freeze and timeScale
    // act in Update, so a direct call ignores them.
    state_->Update(delta);
    state_->Apply(*skeleton_);
    skeleton_->UpdateWorldTransform();
}

void SkeletonGraphic::Update() {
    if (freeze || !skeleton_) return;
    Engine& engine = GetEngine();
    Advance((unscaledTime ? engine.unscaledDeltaTime : engine.deltaTime) * timeScale);
}

Texture2D* SkeletonGraphic::GetMainTexture() const {
    return data_ ? data_->texture.get() : nullptr;
}

template <class F>
void SkeletonGraphic::ForEachAttachment(F&& fn) const {
    if (!skeleton_) return;
    for (const Slot* slot : skeleton_->drawOrder) {
        const Attachment* a = slot->attachment;
        if (!a) continue;
        // One buffer serves every slot, so fn must use the vertices before it returns and must not
        // start another walk. Its size is two floats per vertex, like the texture coordinates.
        scratch_.resize(a->uvs.size());
        if (a->kind == Attachment::Kind::Region)
            static_cast<const RegionAttachment*>(a)->ComputeWorldVertices(*slot->bone,
                                                                          scratch_.data());
        else
            static_cast<const MeshAttachment*>(a)->ComputeWorldVertices(*slot, slot->deform,
                                                                        scratch_.data());
        fn(*slot, *a, scratch_.data());
    }
}

void SkeletonGraphic::OnPopulateMesh(VertexHelper& vh) {
    const Color& sk = skeleton_ ? skeleton_->color : color;
    ForEachAttachment([&](const Slot& slot, const Attachment& a, const float* world) {
        Color tint{color.r * sk.r * slot.color.r * a.color.r, color.g * sk.g * slot.color.g * a.color.g,
                   color.b * sk.b * slot.color.b * a.color.b, color.a * sk.a * slot.color.a * a.color.a};
        if (tint.a <= 0) return;
        // Triangles count from the attachment's own first vertex. After two drawn regions of 4
        // vertices base is 8, so index 2 becomes 10.
        int base = static_cast<int>(vh.vertices.size());
        for (int i = 0, n = a.VertexCount(); i < n; ++i)
            vh.vertices.push_back({{world[i * 2], world[i * 2 + 1]}, {a.uvs[i * 2], a.uvs[i * 2 + 1]}, tint});
        for (uint16_t t : a.triangles) vh.indices.push_back(base + t);
    });
}

Rect SkeletonGraphic::Bounds() const {
    float inf = std::numeric_limits<float>::infinity();
    float minX = inf, minY = inf, maxX = -inf, maxY = -inf;
    // Fully transparent attachments count here, though the mesh leaves them out.
    ForEachAttachment([&](const Slot&, const Attachment& a, const float* world) {
        for (int i = 0, n = a.VertexCount(); i < n; ++i) {
            minX = std::min(minX, world[i * 2]);
            maxX = std::max(maxX, world[i * 2]);
            minY = std::min(minY, world[i * 2 + 1]);
            maxY = std::max(maxY, world[i * 2 + 1]);
        }
    });
    // With no vertices the infinities are untouched, so minX still exceeds maxX.
    if (minX > maxX) return {};
    return {minX, minY, maxX - minX, maxY - minY};
}

bool SkeletonGraphic::ContainsWorldPoint(Vector2 p) const {
    if (!GetNode() || !skeleton_) return false;
    Rect b = Bounds();
    if (b.width <= 0 || b.height <= 0) return false;
    // The bounds are in the graphic's local space, so the point is brought there first; points on
    // the edge count as inside.
    Vector3 local = RectTransform::InverseTransformPoint(GetNode(), {p.x, p.y, 0});
    return local.x >= b.x && local.x <= b.x + b.width && local.y >= b.y &&
           local.y <= b.y + b.height;
}

}  // namespace engine::skeletal
