/*
 * Poses a skeleton from keyed timelines and looks up skeleton parts by name. A pose timeline finds
 * the key at or before the given time, leaves the skeleton alone if there is none, and otherwise
 * writes to a bone, a slot or the draw order. Continuous values are eased between keys by a curve
 * and then mixed by alpha from whatever the skeleton holds now, so the order in which animations
 * are applied affects the result. Finish has to run once the timelines are in place, because
 * Drives searches the sorted list it builds.
 */
#include <algorithm>
#include <cmath>

#include "engine/skeletal/Skeleton.h"

namespace engine::skeletal {
namespace {

float Lerp(float from, float to, float alpha) {
    return from + (to - from) * alpha;
}

// The shorter way round, so that a mix between 170° and -170° passes 180°, not 0°.
float Wrap180(float degrees) {
    // From 170 to -170 the difference is -340; fmod keeps the sign, and adding 360 gives 20.
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180) degrees -= 360;
    if (degrees < -180) degrees += 360;
    return degrees;
}

// A cubic with its ends fixed at 0 and 1, so the first term vanishes; it serves for x and y alike.
float Bezier(float t, float p1, float p2) {
    float u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

}  // namespace

// Turns the fraction of time passed between two keys into the fraction of the value change.
// Stepped returns 0, which holds the earlier key's value until the next key is reached.
float Curve::Percent(float t) const {
    switch (type) {
        case Type::Linear:
            return t;
        case Type::Stepped:
            return 0;
        case Type::Bezier:
            break;
    }
    // x(s) rises monotonically for control points inside the unit square (the reader checks
    // their x), so halving finds s to float precision in a fixed number of steps.
    float lo = 0, hi = 1;
    // Twenty halvings narrow s to an interval of 1/1048576.
    for (int i = 0; i < 20; ++i) {
        float mid = (lo + hi) / 2;
        (Bezier(mid, cx1, cx2) < t ? lo : hi) = mid;
    }
    return Bezier((lo + hi) / 2, cy1, cy2);
}

// Index of the last key not later than `time`, or -1 before the first. With times 0, 1, 2, a time
// of 0.5 gives 0 and 1 gives 1. The times must be ascending; of equal ones the last wins.
int Timeline::KeyAt(float time) const {
    auto it = std::upper_bound(times.begin(), times.end(), time);
    return static_cast<int>(it - times.begin()) - 1;
}

bool CurveTimeline::Sample(float time, float* out) const {
    int k = KeyAt(time);
    if (k < 0) return false;
    // Values lie flat, `stride` floats per key.
    const float* v0 = &values[static_cast<size_t>(k) * stride];
    // Past the last key its values hold, and no curve is read.
    if (k + 1 >= static_cast<int>(times.size())) {
        std::copy_n(v0, stride, out);
        return true;
    }
    const float* v1 = v0 + stride;
    float span = times[k + 1] - times[k];
    // Curve k covers the stretch from key k to k + 1. Linear keys at 1 and 3 with values 10 and
    // 20, sampled at 1.5, give p = 0.25 and 12.5.
    float p = curves[k].Percent(span > 0 ? (time - times[k]) / span : 1);
    for (int i = 0; i < stride; ++i) out[i] = Lerp(v0[i], v1[i], p);
    return true;
}

// Rotation, translation and shear keys are offsets from the setup pose; scale keys multiply it.
void BoneTimeline::Apply(Skeleton& skeleton, float, float time, std::vector<Event*>*,
                         float alpha) const {
    // Sample writes `stride` floats, so a bone timeline's stride must not exceed 2.
    float v[2];
    if (!Sample(time, v)) return;
    Bone& bone = *skeleton.bones[boneIndex];
    const BoneData& setup = *bone.data;
    switch (kind) {
        case Kind::Rotate: {
            float target = setup.rotation + v[0];
            // A full mix takes the target exactly. A partial one turns the shorter way: from 170
            // to -170 at alpha 0.5 gives 180.
            bone.rotation = alpha >= 1 ? target : bone.rotation + Wrap180(target - bone.rotation) * alpha;
            break;
        }
        case Kind::Translate:
            bone.x = Lerp(bone.x, setup.x + v[0], alpha);
            bone.y = Lerp(bone.y, setup.y + v[1], alpha);
            break;
        case Kind::Scale:
            bone.scaleX = Lerp(bone.scaleX, setup.scaleX * v[0], alpha);
            bone.scaleY = Lerp(bone.scaleY, setup.scaleY * v[1], alpha);
            break;
        case Kind::Shear:
            bone.shearX = Lerp(bone.shearX, setup.shearX + v[0], alpha);
            bone.shearY = Lerp(bone.shearY, setup.shearY + v[1], alpha);
            break;
    }
}

void ColorTimeline::Apply(Skeleton& skeleton, float, float time, std::vector<Event*>*,
                          float alpha) const {
    float v[4];
    if (!Sample(time, v)) return;
    // Colour keys replace the slot's colour; unlike bone keys they are not relative to the setup
    // pose.
    Color& c = skeleton.slots[slotIndex].color;
    c = {Lerp(c.r, v[0], alpha), Lerp(c.g, v[1], alpha), Lerp(c.b, v[2], alpha),
         Lerp(c.a, v[3], alpha)};
}

void AttachmentTimeline::Apply(Skeleton& skeleton, float, float time, std::vector<Event*>*,
                               float) const {
    int k = KeyAt(time);
    if (k < 0) return;
    Slot& slot = skeleton.slots[slotIndex];
    // An attachment cannot be blended, so alpha is ignored; an empty name clears the slot.
    slot.SetAttachment(names[k].empty() ? nullptr : skeleton.GetAttachment(slotIndex, names[k]));
}

void DeformTimeline::Apply(Skeleton& skeleton, float, float time, std::vector<Event*>*,
                           float alpha) const {
    Slot& slot = skeleton.slots[slotIndex];
    // The offsets fit this one mesh, so nothing happens while the slot shows another attachment.
    if (slot.attachment != mesh) return;
    int k = KeyAt(time);
    if (k < 0) return;
    const std::vector<float>& v0 = offsets[k];
    size_t n = v0.size();
    // A size mismatch restarts from zero offsets, so the mix begins at the undeformed mesh.
    if (slot.deform.size() != n) slot.deform.assign(n, 0);
    float p = 0;
    const std::vector<float>* v1 = nullptr;
    if (k + 1 < static_cast<int>(times.size())) {
        float span = times[k + 1] - times[k];
        p = curves[k].Percent(span > 0 ? (time - times[k]) / span : 1);
        v1 = &offsets[k + 1];
    }
    for (size_t i = 0; i < n; ++i) {
        float target = v1 ? Lerp(v0[i], (*v1)[i], p) : v0[i];
        slot.deform[i] = Lerp(slot.deform[i], target, alpha);
    }
}

void DrawOrderTimeline::Apply(Skeleton& skeleton, float, float time, std::vector<Event*>*,
                              float) const {
    int k = KeyAt(time);
    if (k < 0) return;
    skeleton.drawOrder.clear();
    // An empty order stands for the slots' own order. The list holds pointers into skeleton.slots,
    // not copies.
    if (orders[k].empty())
        for (Slot& s : skeleton.slots) skeleton.drawOrder.push_back(&s);
    else
        for (int i : orders[k]) skeleton.drawOrder.push_back(&skeleton.slots[i]);
}

// The start is excluded and the end included, so consecutive steps 0.5 to 1 and 1 to 1.5 report an
// event at 1 once. An event at 0 needs a negative lastTime.
void EventTimeline::Collect(float lastTime, float time, std::vector<Event*>& out) const {
    for (const auto& e : events)
        if (e->time > lastTime && e->time <= time) out.push_back(e.get());
}

void EventTimeline::Apply(Skeleton&, float lastTime, float time, std::vector<Event*>* out,
                          float) const {
    if (out) Collect(lastTime, time, *out);
}

// Rebuilds everything derived from the timelines, so it can be called again after they change. The
// duration is that of the longest timeline, and `events` points into the list without owning
// anything.
void Animation::Finish() {
    properties.clear();
    duration = 0;
    events = nullptr;
    for (const auto& t : timelines) {
        if (auto* e = dynamic_cast<const EventTimeline*>(t.get())) events = e;
        properties.push_back(t->PropertyId());
        duration = std::max(duration, t->Duration());
    }
    // Drives uses a binary search, which needs this order.
    std::sort(properties.begin(), properties.end());
}

bool Animation::Drives(int64_t property) const {
    return std::binary_search(properties.begin(), properties.end(), property);
}

// --- lookups ----------------------------------------------------------------------------------

Attachment* Skin::GetAttachment(int slotIndex, const std::string& name) const {
    // Null when the skin has nothing under this slot and name; otherwise the skin still owns the
    // result.
    auto it = attachments_.find({slotIndex, name});
    return it == attachments_.end() ? nullptr : it->second.get();
}

void Skin::SetAttachment(int slotIndex, const std::string& name, std::shared_ptr<Attachment> a) {
    // An attachment already stored under the same slot and name is replaced.
    attachments_[{slotIndex, name}] = std::move(a);
}

namespace {
template <class T>
T* ByName(const std::vector<std::shared_ptr<T>>& list, const std::string& name) {
    // A linear scan in which the first match wins; the pointer stays owned by the list.
    for (const auto& item : list)
        if (item->GetName() == name) return item.get();
    return nullptr;
}
template <class T>
int IndexByName(const std::vector<std::shared_ptr<T>>& list, const std::string& name) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->GetName() == name) return static_cast<int>(i);
    // No match gives -1, which callers must check before indexing.
    return -1;
}
}  // namespace

BoneData* SkeletonData::FindBone(const std::string& name) const {
    return ByName(bones, name);
}
SlotData* SkeletonData::FindSlot(const std::string& name) const {
    return ByName(slots, name);
}
Skin* SkeletonData::FindSkin(const std::string& name) const {
    return ByName(skins, name);
}
EventData* SkeletonData::FindEvent(const std::string& name) const {
    return ByName(events, name);
}
Animation* SkeletonData::FindAnimation(const std::string& name) const {
    return ByName(animations, name);
}
int SkeletonData::BoneIndex(const std::string& name) const {
    return IndexByName(bones, name);
}
int SkeletonData::SlotIndex(const std::string& name) const {
    return IndexByName(slots, name);
}

}  // namespace engine::skeletal
