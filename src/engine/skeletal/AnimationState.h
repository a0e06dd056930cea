#pragma once

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/skeletal/Skeleton.h"

namespace engine::skeletal {

// One animation placed on a track: when it starts, how far it has played, how it mixes in.
class TrackEntry : public Object {
    GH_TYPE_BODY(TrackEntry)

public:
    Animation* animation = nullptr;
    int trackIndex = 0;
    bool loop = false;
    // Seconds of the previous entry's track time (or, first on a track, of real time) still to
    // wait before it starts.
    float delay = 0;
    float trackTime = 0;
    // Track time up to which it has been applied and its events fired; -1 before the first.
    float trackLast = -1;
    // Past this track time, an entry with nothing queued after it leaves its track.
    float trackEnd = std::numeric_limits<float>::max();
    float animationStart = 0, animationEnd = 0;
    float timeScale = 1;
    float alpha = 1;
    float mixTime = 0, mixDuration = 0;
    std::shared_ptr<TrackEntry> mixingFrom, next;

    // Where in its animation it is: wrapped for a loop, held at the end otherwise.
    float AnimationTime() const { return AnimationTimeAt(trackTime); }
    float AnimationTimeAt(float t) const;
    bool IsComplete() const { return trackTime >= animationEnd - animationStart; }

    Animation* GetAnimation() const { return animation; }
    TrackEntry* GetMixingFrom() const { return mixingFrom.get(); }
    TrackEntry* GetNext() const { return next.get(); }
};

// Crossfade durations between pairs of animations, with a default for the rest.
class AnimationStateData {
public:
    float defaultMix = 0;
    void SetMix(const Animation* from, const Animation* to, float duration) {
        mixes_[{from, to}] = duration;
    }
    float GetMix(const Animation* from, const Animation* to) const {
        auto it = mixes_.find({from, to});
        return it == mixes_.end() ? defaultMix : it->second;
    }

private:
    std::map<std::pair<const Animation*, const Animation*>, float> mixes_;
};

// Plays animations on numbered tracks over a skeleton. Higher tracks are applied over lower
// ones; a new animation on a track crossfades from the one it replaces over the mix
// duration. Notifications reach the listeners after the call that caused them, in the order
// start, event, complete, interrupt, end: an entry starts when it becomes current, is
// interrupted when another replaces it, and ends when it has been mixed out or cleared.
//
// Every Apply poses from the setup pose, so whatever no animation drives rests in its setup
// pose, and entries being mixed out fade what the new entry does not drive back to it.
class AnimationState : public Object {
    GH_TYPE_BODY(AnimationState)

public:
    enum class EventType { Start, Interrupt, End, Complete, Event, Dispose };
    using Listener = std::function<void(EventType, TrackEntry*, skeletal::Event*)>;

    explicit AnimationState(std::shared_ptr<SkeletonData> data);

    AnimationStateData mixes;
    float timeScale = 1;

    // Null, with a warning, for an unknown animation.
    TrackEntry* SetAnimation(int track, const std::string& name, bool loop);
    TrackEntry* SetAnimation(int track, Animation* animation, bool loop);
    // Queued after the last entry of the track: `delay` seconds after that entry starts, or,
    // for a delay of zero or less, that much after it ends (its current loop, for a loop),
    // less the mix duration.
    TrackEntry* AddAnimation(int track, const std::string& name, bool loop, float delay);
    TrackEntry* AddAnimation(int track, Animation* animation, bool loop, float delay);
    // An animation of nothing: the track fades out over `mixDuration` and then leaves.
    TrackEntry* SetEmptyAnimation(int track, float mixDuration);
    TrackEntry* AddEmptyAnimation(int track, float mixDuration, float delay);
    TrackEntry* GetCurrent(int track) const;
    void ClearTrack(int track);
    void ClearTracks();

    void Update(float delta);
    void Apply(Skeleton& skeleton);
    void ApplyTo(Skeleton* skeleton) {
        if (skeleton) Apply(*skeleton);
    }

    int AddListener(Listener listener);
    void RemoveListener(int id);

    SkeletonData* GetData() const { return data_.get(); }
    float GetDefaultMix() const { return mixes.defaultMix; }
    void SetDefaultMix(float seconds) { mixes.defaultMix = seconds; }
    int TrackCount() const { return static_cast<int>(tracks_.size()); }
    // Scripts' form of the mix table, by animation names; false when one is unknown.
    bool SetMix(const std::string& from, const std::string& to, float duration);

private:
    std::shared_ptr<TrackEntry> NewEntry(int track, Animation* animation, bool loop,
                                         const TrackEntry* last);
    void SetCurrent(int track, std::shared_ptr<TrackEntry> entry, bool interrupt);
    std::shared_ptr<TrackEntry>& Track(int track);
    void UpdateMixingFrom(TrackEntry& to, float delta);
    float ApplyMixingFrom(TrackEntry& to, Skeleton& skeleton);
    void QueueEntryEvents(const std::shared_ptr<TrackEntry>& entry, float from, float to);
    void Queue(EventType type, const std::shared_ptr<TrackEntry>& entry,
               skeletal::Event* event = nullptr);
    void QueueEnd(const std::shared_ptr<TrackEntry>& entry);
    void DisposeNext(TrackEntry& entry);
    void Drain();

    std::shared_ptr<SkeletonData> data_;
    std::vector<std::shared_ptr<TrackEntry>> tracks_;
    struct Queued {
        EventType type;
        std::shared_ptr<TrackEntry> entry;
        skeletal::Event* event;
    };
    std::vector<Queued> queue_;
    bool draining_ = false;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextListener_ = 1;
    std::vector<Event*> events_;  // scratch for one entry's fired events
};

}  // namespace engine::skeletal
