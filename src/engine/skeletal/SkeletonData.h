#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace engine::skeletal {

class Skeleton;
class Event;

enum class BlendMode { Normal, Additive, Multiply, Screen };

class BoneData : public Object {
    GH_TYPE_BODY(BoneData)

public:
    int index = 0;
    BoneData* parent = nullptr;
    float length = 0;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    // A bone that does not inherit rotation (or scale) keeps its own orientation (or size)
    // whatever its parents do; its position still follows them.
    bool inheritRotation = true;
    bool inheritScale = true;

    BoneData* GetParent() const { return parent; }
};

class SlotData : public Object {
    GH_TYPE_BODY(SlotData)

public:
    int index = 0;
    BoneData* bone = nullptr;
    Color color;
    std::string attachmentName;  // empty: nothing shown in the setup pose
    BlendMode blendMode = BlendMode::Normal;

    BoneData* GetBoneData() const { return bone; }
    const std::string& GetAttachmentName() const { return attachmentName; }
};

class EventData : public Object {
    GH_TYPE_BODY(EventData)

public:
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

// One firing of an event key: its own values, which default to the event data's.
class Event : public Object {
    GH_TYPE_BODY(Event)

public:
    EventData* data = nullptr;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;

    EventData* GetData() const { return data; }
};

// --- attachments ------------------------------------------------------------------------------

class Bone;
class Slot;

// Something a slot shows. Vertices are computed in skeleton space, which is the space of the
// graphic that draws the skeleton.
struct Attachment {
    enum class Kind { Region, Mesh };
    explicit Attachment(Kind k) : kind(k) {}
    virtual ~Attachment() = default;
    Kind kind;
    std::string name;
    std::string path;  // the atlas region it samples
    Color color;
    // Texture coordinates per vertex (u, v with v upwards), ready for the mesh.
    std::vector<float> uvs;
    std::vector<uint16_t> triangles;
    int VertexCount() const { return static_cast<int>(uvs.size() / 2); }
};

struct RegionAttachment : Attachment {
    RegionAttachment() : Attachment(Kind::Region) {}
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    // The four corners in bone space, computed once: lower-left, upper-left, upper-right,
    // lower-right.
    float offset[8] = {};
    void UpdateOffset();
    void ComputeWorldVertices(const Bone& bone, float* out) const;
};

struct MeshAttachment : Attachment {
    MeshAttachment() : Attachment(Kind::Mesh) {}
    // Unweighted: x, y per vertex in bone space. Weighted: for each vertex, its bone count in
    // `bones`, then per bone an index in `bones` and (x, y, weight) in `vertices`.
    std::vector<int> bones;
    std::vector<float> vertices;
    bool weighted = false;
    int hullLength = 0;
    // Deform offsets (from a deform timeline) are added to `vertices` entry by entry.
    void ComputeWorldVertices(const Slot& slot, const std::vector<float>& deform,
                              float* out) const;
};

class Skin : public Object {
    GH_TYPE_BODY(Skin)

public:
    Attachment* GetAttachment(int slotIndex, const std::string& name) const;
    void SetAttachment(int slotIndex, const std::string& name, std::shared_ptr<Attachment> a);
    const std::map<std::pair<int, std::string>, std::shared_ptr<Attachment>>& Attachments()
        const {
        return attachments_;
    }

private:
    std::map<std::pair<int, std::string>, std::shared_ptr<Attachment>> attachments_;
};

// --- animations -------------------------------------------------------------------------------

// How the value between two keys moves: straight, held until the next key, or along a cubic
// Bézier whose control points are given in the unit square of the interval.
struct Curve {
    enum class Type : uint8_t { Linear, Stepped, Bezier };
    Type type = Type::Linear;
    float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;
    // The eased fraction for a time fraction in [0, 1].
    float Percent(float t) const;
};

class Timeline {
public:
    virtual ~Timeline() = default;
    // Poses `skeleton` at `time`, `alpha` of the way from its current pose. Discrete timelines
    // (attachments, draw order) ignore alpha. Event timelines add the events in (lastTime,
    // time] to `events` instead.
    virtual void Apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event*>* events,
                       float alpha) const = 0;
    // Which property it drives: two timelines with one id fight over one value.
    virtual int64_t PropertyId() const = 0;
    virtual bool IsDiscrete() const { return false; }
    float Duration() const { return times.empty() ? 0 : times.back(); }

    std::vector<float> times;

protected:
    // The key at or before `time`; -1 before the first.
    int KeyAt(float time) const;
};

// Keys of `stride` numbers each, interpolated channel by channel.
class CurveTimeline : public Timeline {
public:
    explicit CurveTimeline(int stride) : stride(stride) {}
    int stride;
    std::vector<float> values;
    std::vector<Curve> curves;  // per key: how it moves to the next
    // False before the first key.
    bool Sample(float time, float* out) const;
};

class BoneTimeline : public CurveTimeline {
public:
    enum class Kind { Rotate, Translate, Scale, Shear };
    BoneTimeline(Kind kind, int boneIndex)
        : CurveTimeline(kind == Kind::Rotate ? 1 : 2), kind(kind), boneIndex(boneIndex) {}
    Kind kind;
    int boneIndex;
    void Apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event*>* events,
               float alpha) const override;
    int64_t PropertyId() const override {
        return (int64_t(1 + static_cast<int>(kind)) << 32) | boneIndex;
    }
};

class ColorTimeline : public CurveTimeline {
public:
    explicit ColorTimeline(int slotIndex) : CurveTimeline(4), slotIndex(slotIndex) {}
    int slotIndex;
    void Apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event*>* events,
               float alpha) const override;
    int64_t PropertyId() const override { return (int64_t(5) << 32) | slotIndex; }
};

class AttachmentTimeline : public Timeline {
public:
    explicit AttachmentTimeline(int slotIndex) : slotIndex(slotIndex) {}
    int slotIndex;
    std::vector<std::string> names;  // empty: nothing shown
    void Apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event*>* events,
               float alpha) const override;
    int64_t PropertyId() const override { return (int64_t(6) << 32) | slotIndex; }
    bool IsDiscrete() const override { return true; }
};

// Offsets for every vertex entry of one mesh, interpolated whole.
class DeformTimeline : public Timeline {
public:
    DeformTimeline(int slotIndex, const MeshAttachment* mesh) : slotIndex(slotIndex), mesh(mesh) {}
    int slotIndex;
    const MeshAttachment* mesh;
    std::vector<std::vector<float>> offsets;
    std::vector<Curve> curves;
    void Apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event*>* events,
               float alpha) const override;
    int64_t PropertyId() const override { return (int64_t(7) << 32) | slotIndex; }
};

class DrawOrderTimeline : public Timeline {
public:
    // Per key, the slot indices in draw order; empty: the setup order.
    std::vector<std::vector<int>> orders;
    void Apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event*>* events,
               float alpha) const override;
    int64_t PropertyId() const override { return int64_t(8) << 32; }
    bool IsDiscrete() const override { return true; }
};

class EventTimeline : public Timeline {
public:
    std::vector<std::shared_ptr<Event>> events;  // one per key, in time order
    // The events keyed in (lastTime, time].
    void Collect(float lastTime, float time, std::vector<Event*>& out) const;
    void Apply(Skeleton& skeleton, float lastTime, float time, std::vector<Event*>* events,
               float alpha) const override;
    int64_t PropertyId() const override { return int64_t(9) << 32; }
    bool IsDiscrete() const override { return true; }
};

class Animation : public Object {
    GH_TYPE_BODY(Animation)

public:
    float duration = 0;
    std::vector<std::unique_ptr<Timeline>> timelines;
    // Property ids of the timelines, sorted, so that a mix can ask which values both animations
    // drive.
    std::vector<int64_t> properties;
    const EventTimeline* events = nullptr;

    void Finish();
    bool Drives(int64_t property) const;
    float GetDuration() const { return duration; }
};

// --- the whole -------------------------------------------------------------------------------

class SkeletonData : public Object {
    GH_TYPE_BODY(SkeletonData)

public:
    std::vector<std::shared_ptr<BoneData>> bones;  // parents before children
    std::vector<std::shared_ptr<SlotData>> slots;  // setup draw order
    std::vector<std::shared_ptr<Skin>> skins;
    std::vector<std::shared_ptr<EventData>> events;
    std::vector<std::shared_ptr<Animation>> animations;
    Skin* defaultSkin = nullptr;
    float width = 0, height = 0;
    // The atlas page every attachment samples.
    std::shared_ptr<Texture2D> texture;

    BoneData* FindBone(const std::string& name) const;
    SlotData* FindSlot(const std::string& name) const;
    Skin* FindSkin(const std::string& name) const;
    EventData* FindEvent(const std::string& name) const;
    Animation* FindAnimation(const std::string& name) const;
    int BoneIndex(const std::string& name) const;
    // Scripts' lists.
    std::vector<BoneData*> GetBones() const { return Plain(bones); }
    std::vector<SlotData*> GetSlots() const { return Plain(slots); }
    std::vector<Skin*> GetSkins() const { return Plain(skins); }
    std::vector<EventData*> GetEvents() const { return Plain(events); }
    std::vector<Animation*> GetAnimations() const { return Plain(animations); }
    Skin* GetDefaultSkin() const { return defaultSkin; }
    int SlotIndex(const std::string& name) const;

private:
    template <class T>
    static std::vector<T*> Plain(const std::vector<std::shared_ptr<T>>& list) {
        std::vector<T*> out;
        out.reserve(list.size());
        for (const auto& item : list) out.push_back(item.get());
        return out;
    }
};

}  // namespace engine::skeletal
