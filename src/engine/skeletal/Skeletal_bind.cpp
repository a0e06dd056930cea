// What scripts see of the skeletal runtime, under the engine namespace. Names that the engine's
// other animation systems could also want ("Animation", "AnimationState", "Event") carry the
// skeleton's name for scripts.
#include "engine/core/Node.h"
#include "engine/skeletal/AnimationState.h"
#include "engine/skeletal/SkeletonGraphic.h"

namespace engine::skeletal {

// The transform values are bound as plain fields, while the parent goes through a getter with no
// setter, so scripts are given no way here to rearrange the hierarchy.
GH_TYPE(BoneData, "BoneData") {
    t.Namespace("engine");
    t.Base<Object>();
    t.Field("index", &BoneData::index);
    t.Property("parent", &BoneData::GetParent);
    t.Field("length", &BoneData::length);
    t.Field("x", &BoneData::x);
    t.Field("y", &BoneData::y);
    t.Field("rotation", &BoneData::rotation);
    t.Field("scaleX", &BoneData::scaleX);
    t.Field("scaleY", &BoneData::scaleY);
    t.Field("shearX", &BoneData::shearX);
    t.Field("shearY", &BoneData::shearY);
    t.Field("inheritRotation", &BoneData::inheritRotation);
    t.Field("inheritScale", &BoneData::inheritScale);
}

GH_TYPE(SlotData, "SlotData") {
    t.Namespace("engine");
    t.Base<Object>();
    t.Field("index", &SlotData::index);
    t.Property("boneData", &SlotData::GetBoneData);
    t.Field("color", &SlotData::color);
    t.Field("attachmentName", &SlotData::attachmentName);
}

GH_TYPE(EventData, "EventData") {
    t.Namespace("engine");
    t.Base<Object>();
    t.Field("intValue", &EventData::intValue);
    t.Field("floatValue", &EventData::floatValue);
    t.Field("stringValue", &EventData::stringValue);
}

// Carries the same three value names as EventData, so a script has to choose between the event's
// own intValue and the one on its data.
GH_TYPE(Event, "SkeletonEvent") {
    t.Namespace("engine");
    t.Base<Object>();
    t.Property("data", &Event::GetData);
    t.Field("time", &Event::time);
    t.Field("intValue", &Event::intValue);
    t.Field("floatValue", &Event::floatValue);
    t.Field("stringValue", &Event::stringValue);
}

// Bound without members of its own: scripts can hold and pass on a skin, but its contents are not
// exposed.
GH_TYPE(Skin, "Skin") {
    t.Namespace("engine");
    t.Base<Object>();
}

// Only the duration is exposed. The timelines that AnimationState walks in Apply stay on the C++
// side.
GH_TYPE(Animation, "SkeletonAnimation") {
    t.Namespace("engine");
    t.Base<Object>();
    t.Property("duration", &Animation::GetDuration);
}

GH_TYPE(SkeletonData, "SkeletonData") {
    t.Namespace("engine");
    t.Base<Object>();
    t.Field("width", &SkeletonData::width);
    t.Field("height", &SkeletonData::height);
    t.Property("bones", &SkeletonData::GetBones);
    t.Property("slots", &SkeletonData::GetSlots);
    t.Property("skins", &SkeletonData::GetSkins);
    t.Property("events", &SkeletonData::GetEvents);
    t.Property("animations", &SkeletonData::GetAnimations);
    t.Property("defaultSkin", &SkeletonData::GetDefaultSkin);
    t.Method("FindBone", &SkeletonData::FindBone);
    t.Method("FindSlot", &SkeletonData::FindSlot);
    t.Method("FindSkin", &SkeletonData::FindSkin);
    t.Method("FindEvent", &SkeletonData::FindEvent);
    // Gives null for an unknown name without logging anything, so a script can test for an
    // animation before playing it; SetAnimation would log a warning.
    t.Method("FindAnimation", &SkeletonData::FindAnimation);
}

// Shares its local transform names with BoneData, so x or rotation means something different
// depending on which of the two objects a script holds.
GH_TYPE(Bone, "Bone") {
    t.Namespace("engine");
    t.Base<Object>();
    t.Property("data", &Bone::GetData);
    t.Property("parent", &Bone::GetParent);
    t.Field("x", &Bone::x);
    t.Field("y", &Bone::y);
    t.Field("rotation", &Bone::rotation);
    t.Field("scaleX", &Bone::scaleX);
    t.Field("scaleY", &Bone::scaleY);
    t.Field("shearX", &Bone::shearX);
    t.Field("shearY", &Bone::shearY);
    t.Field("worldX", &Bone::worldX);
    t.Field("worldY", &Bone::worldY);
    t.Property("worldRotationX", &Bone::WorldRotationX);
    t.Property("tipPosition", &Bone::TipPosition);
    t.Method("LocalToWorld", &Bone::LocalToWorld);
    t.Method("SetToSetupPose", &Bone::SetToSetupPose);
}

GH_TYPE(Skeleton, "Skeleton") {
    t.Namespace("engine");
    t.Base<Object>();
    t.Property("data", &Skeleton::GetData);
    t.Property("skin", &Skeleton::GetSkin);
    t.Property("bones", &Skeleton::GetBones);
    t.Property("rootBone", &Skeleton::GetRootBone);
    t.Field("x", &Skeleton::x);
    t.Field("y", &Skeleton::y);
    t.Field("scaleX", &Skeleton::scaleX);
    t.Field("scaleY", &Skeleton::scaleY);
    t.Field("color", &Skeleton::color);
    // Bound through a getter and a setter, unlike the plain scale fields above.
    t.Property("flipX", &Skeleton::GetFlipX, &Skeleton::SetFlipX);
    t.Property("flipY", &Skeleton::GetFlipY, &Skeleton::SetFlipY);
    t.Method("UpdateWorldTransform", &Skeleton::UpdateWorldTransform);
    t.Method("SetToSetupPose", &Skeleton::SetToSetupPose);
    t.Method("SetBonesToSetupPose", &Skeleton::SetBonesToSetupPose);
    t.Method("SetSlotsToSetupPose", &Skeleton::SetSlotsToSetupPose);
    // The script name differs from the C++ one: this is the form that takes a skin's name.
    t.Method("SetSkin", &Skeleton::SetSkinByName);
    t.Method("SetAttachment", &Skeleton::SetAttachment);
    t.Method("FindBone", &Skeleton::FindBone);
}

// Update and Apply read these fields afresh on each call, so a script's change takes effect at the
// next one. trackLast and the animation's start and end are not bound.
GH_TYPE(TrackEntry, "TrackEntry") {
    t.Namespace("engine");
    t.Base<Object>();
    t.Property("animation", &TrackEntry::GetAnimation);
    // AnimationState finds entries by their slot, not by this number, so writing it does not move
    // an entry to another track.
    t.Field("trackIndex", &TrackEntry::trackIndex);
    t.Field("loop", &TrackEntry::loop);
    // For a queued entry this is the track time of the entry before it at which it takes over, so
    // changing it reschedules the switch.
    t.Field("delay", &TrackEntry::delay);
    // Moving it back fires no events on the next Apply, which only records the new position;
    // playing on from there fires the later events again.
    t.Field("trackTime", &TrackEntry::trackTime);
    t.Field("trackEnd", &TrackEntry::trackEnd);
    t.Field("timeScale", &TrackEntry::timeScale);
    t.Field("alpha", &TrackEntry::alpha);
    t.Field("mixTime", &TrackEntry::mixTime);
    t.Field("mixDuration", &TrackEntry::mixDuration);
    t.Property("animationTime", &TrackEntry::AnimationTime);
    // Compares track time with the length of one pass, so for a looping entry it turns true after
    // the first pass and stays true as it plays on.
    t.Property("isComplete", &TrackEntry::IsComplete);
    // The members are shared pointers; the getters hand out plain ones, null when nothing is
    // mixing out or waiting.
    t.Property("mixingFrom", &TrackEntry::GetMixingFrom);
    t.Property("next", &TrackEntry::GetNext);
}

GH_TYPE(AnimationState, "SkeletonAnimationState") {
    using S = AnimationState;
    t.Namespace("engine");
    t.Base<Object>();
    t.Field("timeScale", &S::timeScale);
    // Used for pairs that have no duration of their own in the mix table, and only by entries
    // created after the change.
    t.Property("defaultMix", &S::GetDefaultMix, &S::SetDefaultMix);
    t.Property("data", &S::GetData);
    // The cast picks the overload that takes a name; the one taking an Animation pointer is left
    // to C++ callers. An unknown name or a track outside the range returns null.
    t.Method("SetAnimation",
             static_cast<TrackEntry* (S::*)(int, const std::string&, bool)>(&S::SetAnimation));
    t.Method("AddAnimation",
             static_cast<TrackEntry* (S::*)(int, const std::string&, bool, float)>(&S::AddAnimation));
    t.Method("SetEmptyAnimation", &S::SetEmptyAnimation);
    t.Method("AddEmptyAnimation", &S::AddEmptyAnimation);
    t.Method("GetCurrent", &S::GetCurrent);
    t.Method("ClearTrack", &S::ClearTrack);
    t.Method("ClearTracks", &S::ClearTracks);
    t.Method("SetMix", &S::SetMix);
    // Only moves time and tracks. The pose changes when Apply is called afterwards.
    t.Method("Update", &S::Update);
    // Bound to the pointer form, which does nothing for a null skeleton, because Apply itself
    // takes a reference.
    t.Method("Apply", &S::ApplyTo);
}

GH_TYPE(SkeletonGraphic, "SkeletonGraphic") {
    using G = SkeletonGraphic;
    t.Namespace("engine");
    t.Base<Graphic>().Component();
    t.Property("skeletonDataAsset", &G::GetSkeletonData, &G::SetSkeletonDataValue);
    t.Property("startingAnimation", &G::GetStartingAnimation, &G::SetStartingAnimation);
    t.Field("startingLoop", &G::startingLoop);
    t.Field("initialSkinName", &G::initialSkinName);
    t.Field("freeze", &G::freeze);
    t.Field("unscaledTime", &G::unscaledTime);
    // A separate value from the timeScale on the animation state, which scripts reach through the
    // AnimationState property below.
    t.Field("timeScale", &G::timeScale);
    t.Property("skeleton", &G::GetSkeleton);
    t.Property("AnimationState", &G::GetAnimationState);
    t.Method("Initialize", &G::Initialize);
}

}  // namespace engine::skeletal
