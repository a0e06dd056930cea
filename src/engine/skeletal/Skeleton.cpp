/*
 * Poses one skeleton instance and turns the pose into vertex positions. Bones and slots start from
 * values in the shared data; once those local values change, UpdateWorldTransform walks the bones,
 * parents first, to derive their world matrices. Attachments read these matrices, so vertices
 * computed before that walk still show the previous pose. Slots find attachments through the
 * current skin, then the default one, and the draw order is a list of pointers into the slot
 * array.
 */
#include "engine/skeletal/Skeleton.h"

#include <cmath>
#include <numbers>

namespace engine::skeletal {
namespace {

constexpr float kDegRad = std::numbers::pi_v<float> / 180;

float Sign(float v) {
    return v < 0 ? -1.0f : 1.0f;
}

}  // namespace

Bone::Bone(BoneData* data, Skeleton* skeleton, Bone* parent)
    : data(data), skeleton(skeleton), parent(parent) {
    SetToSetupPose();
}

void Bone::SetToSetupPose() {
    x = data->x;
    y = data->y;
    rotation = data->rotation;
    scaleX = data->scaleX;
    scaleY = data->scaleY;
    shearX = data->shearX;
    shearY = data->shearY;
}

void Bone::UpdateWorldTransform() {
    // The columns (la, lc) and (lb, ld) are the bone's x and y axes, each with its own shear and
    // scale. Rotation 90 with no shear and scale 1 gives (0, 1) and (-1, 0), up to rounding.
    float rx = (rotation + shearX) * kDegRad, ry = (rotation + 90 + shearY) * kDegRad;
    float la = std::cos(rx) * scaleX, lb = std::cos(ry) * scaleY;
    float lc = std::sin(rx) * scaleX, ld = std::sin(ry) * scaleY;
    if (!parent) {
        // A root applies the skeleton's scale after its own rotation, so a flip mirrors the
        // finished pose: rotation 30 with scaleX -1 points the x axis at 150 degrees.
        float sx = skeleton->scaleX, sy = skeleton->scaleY;
        a = la * sx;
        b = lb * sx;
        c = lc * sy;
        d = ld * sy;
        worldX = x * sx + skeleton->x;
        worldY = y * sy + skeleton->y;
        return;
    }
    float pa = parent->a, pb = parent->b, pc = parent->c, pd = parent->d;
    // The origin needs the parent's full matrix, so it is computed before the blocks below rewrite
    // pa to pd.
    worldX = pa * x + pb * y + parent->worldX;
    worldY = pc * x + pd * y + parent->worldY;
    if (!data->inheritScale) {
        // Unit columns keep the parent's orientation, reflections included, without its size.
        float s1 = std::hypot(pa, pc), s2 = std::hypot(pb, pd);
        // A parent scaled to zero has no direction to keep; its column stays zero instead of
        // becoming NaN.
        if (s1 > 0) pa /= s1, pc /= s1;
        if (s2 > 0) pb /= s2, pd /= s2;
    }
    if (!data->inheritRotation) {
        // The parent's size along the skeleton's axes; the skeleton's flips still apply.
        float s1 = std::hypot(pa, pc), s2 = std::hypot(pb, pd);
        // With only this flag off and no flip, a parent turned by 90 with scales 2 and 1 leaves
        // the diagonal 2, 1. With both flags off, nonzero columns are already of length 1 here.
        pa = s1 * Sign(skeleton->scaleX);
        pb = 0;
        pc = 0;
        pd = s2 * Sign(skeleton->scaleY);
    }
    a = pa * la + pb * lc;
    b = pa * lb + pb * ld;
    c = pc * la + pd * lc;
    d = pc * lb + pd * ld;
}

float Bone::WorldRotationX() const {
    return std::atan2(c, a) / kDegRad;
}

Vector2 Bone::LocalToWorld(Vector2 p) const {
    return {p.x * a + p.y * b + worldX, p.x * c + p.y * d + worldY};
}

Skeleton::Skeleton(std::shared_ptr<SkeletonData> d) : data(std::move(d)) {
    bones.reserve(data->bones.size());
    // A parent is looked up among the bones built so far, so the data must list parents before
    // children, with each index equal to the list position.
    for (const auto& bd : data->bones)
        bones.push_back(std::make_shared<Bone>(
            bd.get(), this, bd->parent ? bones[bd->parent->index].get() : nullptr));
    slots.reserve(data->slots.size());
    for (const auto& sd : data->slots) slots.emplace_back(sd.get(), bones[sd->bone->index].get());
    // Set before the pose reset, which looks up the setup attachments through it.
    skin = data->defaultSkin;
    SetToSetupPose();
}

void Skeleton::UpdateWorldTransform() {
    for (auto& bone : bones) bone->UpdateWorldTransform();
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
    for (auto& bone : bones) bone->SetToSetupPose();
}

void Skeleton::SetSlotsToSetupPose() {
    drawOrder.clear();
    for (Slot& slot : slots) {
        // These pointers refer into the slots vector, so growing it later could leave them
        // dangling.
        drawOrder.push_back(&slot);
        slot.color = slot.data->color;
        slot.SetAttachment(slot.data->attachmentName.empty()
                               ? nullptr
                               : GetAttachment(slot.data->index, slot.data->attachmentName));
        // SetAttachment drops the offsets only when the attachment changes; this covers a slot
        // already showing its setup attachment.
        slot.deform.clear();
    }
}

bool Skeleton::SetSkin(const std::string& name) {
    Skin* s = data->FindSkin(name);
    if (!s) return false;
    skin = s;
    // Replaces the old skin's attachments, but also resets slot colours, deforms and draw order;
    // bone poses are kept.
    SetSlotsToSetupPose();
    return true;
}

Attachment* Skeleton::GetAttachment(int slotIndex, const std::string& name) const {
    if (skin)
        if (Attachment* a = skin->GetAttachment(slotIndex, name)) return a;
    return data->defaultSkin && data->defaultSkin != skin
               ? data->defaultSkin->GetAttachment(slotIndex, name)
               : nullptr;
}

bool Skeleton::SetAttachment(const std::string& slotName, const std::string& name) {
    Slot* slot = FindSlot(slotName);
    if (!slot) return false;
    if (name.empty()) {
        slot->SetAttachment(nullptr);
        return true;
    }
    Attachment* a = GetAttachment(slot->data->index, name);
    if (!a) return false;
    slot->SetAttachment(a);
    return true;
}

Bone* Skeleton::FindBone(const std::string& name) const {
    int i = data->BoneIndex(name);
    return i < 0 ? nullptr : bones[i].get();
}

Slot* Skeleton::FindSlot(const std::string& name) {
    int i = data->SlotIndex(name);
    return i < 0 ? nullptr : &slots[i];
}

void Skeleton::SetFlipX(bool flip) {
    // The magnitude is taken first, so repeated calls agree: -2 becomes 2 with flip off and stays
    // -2 with it on.
    scaleX = std::fabs(scaleX) * (flip ? -1.0f : 1.0f);
}

void Skeleton::SetFlipY(bool flip) {
    scaleY = std::fabs(scaleY) * (flip ? -1.0f : 1.0f);
}

// --- attachments' vertices -------------------------------------------------------------------

void RegionAttachment::UpdateOffset() {
    // Scales, rotates, then shifts. For a 4 by 2 region at (10, 0), scale 1, turned by 90, the
    // lower-left corner (-2, -1) ends at (11, -2).
    float hw = width / 2 * scaleX, hh = height / 2 * scaleY;
    float r = rotation * kDegRad, cs = std::cos(r), sn = std::sin(r);
    const float corners[8] = {-hw, -hh, -hw, hh, hw, hh, hw, -hh};
    for (int i = 0; i < 8; i += 2) {
        float px = corners[i], py = corners[i + 1];
        offset[i] = px * cs - py * sn + x;
        offset[i + 1] = px * sn + py * cs + y;
    }
}

void RegionAttachment::ComputeWorldVertices(const Bone& bone, float* out) const {
    for (int i = 0; i < 8; i += 2) {
        float ox = offset[i], oy = offset[i + 1];
        out[i] = ox * bone.a + oy * bone.b + bone.worldX;
        out[i + 1] = ox * bone.c + oy * bone.d + bone.worldY;
    }
}

void MeshAttachment::ComputeWorldVertices(const Slot& slot, const std::vector<float>& deform,
                                          float* out) const {
    bool deformed = !deform.empty();
    if (!weighted) {
        const Bone& bone = *slot.bone;
        for (size_t i = 0; i + 1 < vertices.size(); i += 2) {
            float vx = vertices[i] + (deformed ? deform[i] : 0);
            float vy = vertices[i + 1] + (deformed ? deform[i + 1] : 0);
            out[i] = vx * bone.a + vy * bone.b + bone.worldX;
            out[i + 1] = vx * bone.c + vy * bone.d + bone.worldY;
        }
        return;
    }
    const auto& skeletonBones = slot.bone->skeleton->bones;
    size_t v = 0, b = 0, f = 0;  // vertex entries, bone list, deform offsets
    for (int w = 0, n = VertexCount(); w < n; ++w) {
        int count = bones[b++];
        float wx = 0, wy = 0;
        // Deform offsets carry no weight, so f steps by 2 while v steps by 3. A vertex with two
        // bones uses 3 entries of bones, 6 of vertices and 4 of deform.
        for (int k = 0; k < count; ++k, v += 3, f += 2) {
            const Bone& bone = *skeletonBones[bones[b++]];
            float vx = vertices[v] + (deformed ? deform[f] : 0);
            float vy = vertices[v + 1] + (deformed ? deform[f + 1] : 0);
            float weight = vertices[v + 2];
            wx += (vx * bone.a + vy * bone.b + bone.worldX) * weight;
            wy += (vx * bone.c + vy * bone.d + bone.worldY) * weight;
        }
        out[w * 2] = wx;
        out[w * 2 + 1] = wy;
    }
}

}  // namespace engine::skeletal
