#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/skeletal/SkeletonData.h"

namespace engine::skeletal {

class Skeleton;

// A bone's pose: local values set by animations, and the world transform derived from them
// and its parents. World space is the skeleton's space (that of the graphic drawing it).
class Bone : public Object {
    GH_TYPE_BODY(Bone)

public:
    Bone(BoneData* data, Skeleton* skeleton, Bone* parent);

    BoneData* data;
    Skeleton* skeleton;
    Bone* parent;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    // World transform: [a b; c d] and the origin.
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;

    void SetToSetupPose();
    // Parents first: the skeleton calls it in bone order.
    void UpdateWorldTransform();
    // Degrees of the bone's x axis in world space.
    float WorldRotationX() const;
    Vector2 LocalToWorld(Vector2 local) const;
    // Where the bone's far end lies in world space.
    Vector2 TipPosition() const { return LocalToWorld({data->length, 0}); }

    BoneData* GetData() const { return data; }
    Bone* GetParent() const { return parent; }
};

class Slot {
public:
    Slot(SlotData* data, Bone* bone) : data(data), bone(bone) {}
    SlotData* data;
    Bone* bone;
    Color color;
    Attachment* attachment = nullptr;
    // Offsets of a deform key for the shown mesh; empty when not deformed.
    std::vector<float> deform;

    void SetAttachment(Attachment* a) {
        if (a != attachment) deform.clear();
        attachment = a;
    }
};

// One instance of a skeleton: its bones' poses, its slots and their draw order.
class Skeleton : public Object {
    GH_TYPE_BODY(Skeleton)

public:
    explicit Skeleton(std::shared_ptr<SkeletonData> data);

    std::shared_ptr<SkeletonData> data;
    std::vector<std::shared_ptr<Bone>> bones;
    std::vector<Slot> slots;
    std::vector<Slot*> drawOrder;
    Skin* skin = nullptr;
    Color color;
    float x = 0, y = 0;
    // Negative scales flip the skeleton.
    float scaleX = 1, scaleY = 1;

    void UpdateWorldTransform();
    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    // False (nothing is changed) when there is no such skin.
    bool SetSkin(const std::string& name);
    // The skin first, then the default skin.
    Attachment* GetAttachment(int slotIndex, const std::string& name) const;
    // False when slot or attachment is unknown; an empty name hides the slot's attachment.
    bool SetAttachment(const std::string& slot, const std::string& attachment);
    Bone* FindBone(const std::string& name) const;
    Slot* FindSlot(const std::string& name);

    bool GetFlipX() const { return scaleX < 0; }
    bool GetFlipY() const { return scaleY < 0; }
    void SetFlipX(bool flip);
    void SetFlipY(bool flip);

    SkeletonData* GetData() const { return data.get(); }
    Skin* GetSkin() const { return skin; }
    std::vector<Bone*> GetBones() const {
        std::vector<Bone*> out;
        for (const auto& b : bones) out.push_back(b.get());
        return out;
    }
    Bone* GetRootBone() const { return bones.empty() ? nullptr : bones[0].get(); }
    // Scripts' forms.
    bool SetSkinByName(const std::string& name) { return SetSkin(name); }
};

}  // namespace engine::skeletal
