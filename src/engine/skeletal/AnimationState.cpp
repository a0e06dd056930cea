/*
 * Advances and crossfades animations on numbered tracks and poses a skeleton from them. Playing an
 * animation makes a track entry; SetCurrent hangs the entry it replaces behind it on mixingFrom,
 * while entries waiting their turn hang on next. Update moves the clocks and promotes or retires
 * entries, then Apply poses from the resulting times and gathers the timeline events passed since
 * the last Apply, so a frame calls them in that order. Neither calls listeners midway:
 * notifications collect in queue_, and Drain delivers them once the tracks are settled.
 */
#include "engine/skeletal/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine::skeletal {
namespace {

// A track may be given by any script; tracks beyond this are refused rather than allocated.
constexpr int kMaxTracks = 64;

// Built on first use and shared by every state. Entries hold it as a raw pointer, so it has to
// live as long as the program.
Animation* EmptyAnimation() {
    static std::shared_ptr<Animation> empty = [] {
        auto a = std::make_shared<Animation>();
        a->SetName("<empty>");
        return a;
    }();
    return empty.get();
}

}  // namespace

// With a range of 1 to 3, a track time of 5 gives 1 + fmod(5, 2) = 2 when looping and min(6, 3) =
// 3 when not. A loop of zero length takes the second path, which avoids fmod by zero.
float TrackEntry::AnimationTimeAt(float t) const {
    float duration = animationEnd - animationStart;
    if (loop && duration > 0) return animationStart + std::fmod(t, duration);
    return std::min(animationStart + t, animationEnd);
}

AnimationState::AnimationState(std::shared_ptr<SkeletonData> data) : data_(std::move(data)) {}

// Grows the list on demand, leaving null slots for tracks not yet used. Callers check the range
// first, since a negative index is not caught here, and a later growth invalidates the returned
// reference.
std::shared_ptr<TrackEntry>& AnimationState::Track(int track) {
    if (track >= static_cast<int>(tracks_.size())) tracks_.resize(track + 1);
    return tracks_[track];
}

TrackEntry* AnimationState::GetCurrent(int track) const {
    return track >= 0 && track < static_cast<int>(tracks_.size()) ? tracks_[track].get() : nullptr;
}

bool AnimationState::SetMix(const std::string& from, const std::string& to, float duration) {
    Animation* a = data_->FindAnimation(from);
    Animation* b = data_->FindAnimation(to);
    if (!a || !b) return false;
    // The pair is ordered: a mix from walk to run says nothing about run to walk. NewEntry copies
    // the duration, so entries that already exist keep theirs.
    mixes.SetMix(a, b, duration);
    return true;
}

std::shared_ptr<TrackEntry> AnimationState::NewEntry(int track, Animation* animation, bool loop,
                                                     const TrackEntry* last) {
    auto e = std::make_shared<TrackEntry>();
    e->trackIndex = track;
    e->animation = animation;
    e->loop = loop;
    e->animationEnd = animation->duration;
    // With no earlier entry there is nothing to fade from, so the mix is zero and the animation
    // shows at full strength at once.
    e->mixDuration = last ? mixes.GetMix(last->animation, animation) : 0;
    return e;
}

namespace {
Animation* Lookup(const SkeletonData& data, const std::string& name, int track) {
    Animation* a = data.FindAnimation(name);
    if (!a)
        Log::Warning("skeleton '" + data.GetName() + "' has no animation '" + name +
                     "' to play on track " + std::to_string(track));
    return a;
}
// Has to pass before Track is called, because Track resizes to whatever number it is given.
bool TrackInRange(int track) {
    if (track >= 0 && track < kMaxTracks) return true;
    Log::Warning("animation track " + std::to_string(track) + " is outside 0 to " +
                 std::to_string(kMaxTracks - 1));
    return false;
}
}  // namespace

TrackEntry* AnimationState::SetAnimation(int track, const std::string& name, bool loop) {
    if (!TrackInRange(track)) return nullptr;
    Animation* a = Lookup(*data_, name, track);
    return a ? SetAnimation(track, a, loop) : nullptr;
}

// Takes over the track at once and drops whatever was queued behind the current entry. The local
// shared pointer keeps that entry alive while its slot is rewritten.
TrackEntry* AnimationState::SetAnimation(int track, Animation* animation, bool loop) {
    if (!animation || !TrackInRange(track)) return nullptr;
    bool interrupt = true;
    std::shared_ptr<TrackEntry> current = Track(track);
    if (current) {
        // trackLast stays at -1 until the first Apply, or until a takeover in Update, so a
        // negative value marks an entry that has not contributed to a pose.
        if (current->trackLast < 0) {
            // Never shown: nothing to mix from, it simply gives way to the new entry.
            tracks_[track] = current->mixingFrom;
            Queue(EventType::Interrupt, current);
            QueueEnd(current);
            DisposeNext(*current);
            current->mixingFrom = nullptr;
            current = tracks_[track];
            // The entry now back in the slot was already interrupted when the skipped one replaced
            // it; a second notice would be a duplicate.
            interrupt = false;
        } else {
            DisposeNext(*current);
        }
    }
    auto entry = NewEntry(track, animation, loop, current.get());
    SetCurrent(track, entry, interrupt);
    Drain();
    return entry.get();
}

TrackEntry* AnimationState::AddAnimation(int track, const std::string& name, bool loop,
                                         float delay) {
    if (!TrackInRange(track)) return nullptr;
    Animation* a = Lookup(*data_, name, track);
    return a ? AddAnimation(track, a, loop, delay) : nullptr;
}

TrackEntry* AnimationState::AddAnimation(int track, Animation* animation, bool loop,
                                         float delay) {
    if (!animation || !TrackInRange(track)) return nullptr;
    TrackEntry* last = Track(track).get();
    while (last && last->next) last = last->next.get();
    auto entry = NewEntry(track, animation, loop, last);
    if (!last) {
        SetCurrent(track, entry, true);
        // Set before Drain so that Start listeners already see the delay. Start goes out now, even
        // though Update and Apply hold the entry back until the delay has run down.
        entry->delay = std::max(0.0f, delay);
        Drain();
        return entry.get();
    }
    // Turns a delay relative to the last entry's end into one on its track time. A 2 second
    // animation with a 0.25 mix and a delay of 0 gives 2 - 0.25 = 1.75, so the fade finishes as
    // the old animation ends. A 1 second loop at track time 2.5 counts to the end of its current
    // pass, 1 * (1 + 2) = 3.
    if (delay <= 0) {
        float duration = last->animationEnd - last->animationStart;
        if (duration > 0)
            delay += last->loop ? duration * (1 + std::floor(last->trackTime / duration))
                                : std::max(duration, last->trackTime);
        else
            delay += last->trackTime;
        delay = std::max(0.0f, delay - entry->mixDuration);
    }
    entry->delay = delay;
    last->next = entry;
    return entry.get();
}

TrackEntry* AnimationState::SetEmptyAnimation(int track, float mixDuration) {
    TrackEntry* e = SetAnimation(track, EmptyAnimation(), false);
    // Replaces the duration taken from the mix table. Since trackEnd equals the fade length,
    // Update can retire the entry as soon as the fade is over and nothing is mixing out beneath
    // it.
    if (e) e->mixDuration = e->trackEnd = std::max(0.0f, mixDuration);
    return e;
}

TrackEntry* AnimationState::AddEmptyAnimation(int track, float mixDuration, float delay) {
    TrackEntry* e = AddAnimation(track, EmptyAnimation(), false, delay);
    if (e) e->mixDuration = e->trackEnd = std::max(0.0f, mixDuration);
    return e;
}

void AnimationState::SetCurrent(int track, std::shared_ptr<TrackEntry> entry, bool interrupt) {
    std::shared_ptr<TrackEntry> from = Track(track);
    tracks_[track] = entry;
    if (from) {
        if (interrupt) Queue(EventType::Interrupt, from);
        // The old entry's next may be the very entry that is about to own it through mixingFrom;
        // leaving both links would make a cycle of shared pointers that is never freed.
        from->next = nullptr;
        entry->mixingFrom = from;
        entry->mixTime = 0;
    }
    Queue(EventType::Start, entry);
}

// Ends the current entry and everything still mixing out beneath it, newest first. The slot is
// emptied before Drain, so a listener may start something new on the same track.
void AnimationState::ClearTrack(int track) {
    if (track < 0 || track >= static_cast<int>(tracks_.size()) || !tracks_[track]) return;
    std::shared_ptr<TrackEntry> current = std::move(tracks_[track]);
    QueueEnd(current);
    DisposeNext(*current);
    for (std::shared_ptr<TrackEntry> e = current; e->mixingFrom;) {
        std::shared_ptr<TrackEntry> from = std::move(e->mixingFrom);
        QueueEnd(from);
        e = from;
    }
    Drain();
}

void AnimationState::ClearTracks() {
    for (int i = 0; i < static_cast<int>(tracks_.size()); ++i) ClearTrack(i);
    tracks_.clear();
}

// --- time ------------------------------------------------------------------------------------

void AnimationState::Update(float delta) {
    // From here on delta is in the state's own time; each entry's timeScale is applied on top of
    // it.
    delta *= timeScale;
    for (int i = 0; i < static_cast<int>(tracks_.size()); ++i) {
        std::shared_ptr<TrackEntry> current = tracks_[i];
        if (!current) continue;
        float currentDelta = delta * current->timeScale;
        if (current->delay > 0) {
            current->delay -= currentDelta;
            if (current->delay > 0) continue;
            // Time left over after the wait is played, not lost: a delay of 0.1 and a step of 0.3
            // start the entry 0.2 seconds in.
            currentDelta = -current->delay;
            current->delay = 0;
        }
        if (std::shared_ptr<TrackEntry> next = current->next) {
            // next->delay is measured on the current entry's track time, so both sides of the
            // comparison are on the same clock.
            float reached = current->trackTime + currentDelta;
            if (reached >= next->delay) {
                // The queued entry takes over at its delay; the time beyond it is its own
                // head start, and the old entry's events up to that point still fire.
                QueueEntryEvents(current, current->trackLast, next->delay);
                current->trackLast = next->delay;
                // Dividing undoes the old entry's speed. At timeScale 2, reaching 2.4 against a
                // delay of 2 is an excess of 0.2 seconds, which the new entry then scales by its
                // own speed.
                float excess = current->timeScale == 0 ? 0 : (reached - next->delay) / current->timeScale;
                next->delay = 0;
                next->trackTime = excess * next->timeScale;
                current->trackTime = reached;
                SetCurrent(i, next, true);
                next->mixTime = excess;
                // A mix shorter than the excess, or of zero length, is already over, so the old
                // entry is ended now and not posed again.
                if (next->mixTime >= next->mixDuration) UpdateMixingFrom(*next, 0);
                continue;
            }
        } else if (current->trackTime >= current->trackEnd && !current->mixingFrom) {
            // Tested before the time is advanced, so the step that crosses trackEnd can still be
            // posed and the entry leaves on a later Update.
            tracks_[i] = nullptr;
            QueueEnd(current);
            continue;
        }
        // Passes the state's delta, not the entry's, so the length of a crossfade does not depend
        // on how fast the new animation plays.
        if (current->mixingFrom) UpdateMixingFrom(*current, delta);
        current->trackTime += currentDelta;
    }
    Drain();
}

// Works from the oldest fade to the newest. Once a fade is complete, the whole chain beneath it is
// ended together, even if older fades in it were unfinished.
void AnimationState::UpdateMixingFrom(TrackEntry& to, float delta) {
    std::shared_ptr<TrackEntry> from = to.mixingFrom;
    if (from->mixingFrom) UpdateMixingFrom(*from, delta);
    to.mixTime += delta;
    if (to.mixTime >= to.mixDuration) {
        // Mixed in: the older entries have nothing left to give.
        for (std::shared_ptr<TrackEntry> e = from; e; e = e->mixingFrom) QueueEnd(e);
        // Runs after the End notices are queued, because that walk needs the links. The queue
        // keeps the entries alive, and listeners then find each one's mixingFrom empty.
        for (std::shared_ptr<TrackEntry> e = std::move(to.mixingFrom); e;)
            e = std::move(e->mixingFrom);
        return;
    }
    from->trackTime += delta * from->timeScale;
}

// --- posing ----------------------------------------------------------------------------------

void AnimationState::Apply(Skeleton& skeleton) {
    skeleton.SetToSetupPose();
    for (const std::shared_ptr<TrackEntry>& entry : tracks_) {
        if (!entry || entry->delay > 0) continue;
        float mix = entry->mixingFrom ? ApplyMixingFrom(*entry, skeleton) : 1;
        float alpha = entry->alpha * mix;
        float time = entry->AnimationTime();
        // The event timeline is left out because it fires through QueueEntryEvents, which covers
        // the span of time since the last Apply.
        for (const auto& timeline : entry->animation->timelines)
            if (timeline.get() != entry->animation->events)
                timeline->Apply(skeleton, -1, time, nullptr, alpha);
        if (entry->trackTime != entry->trackLast)
            QueueEntryEvents(entry, entry->trackLast, entry->trackTime);
        entry->trackLast = entry->trackTime;
    }
    // Listeners may add or clear tracks, which would break the loop above if they ran inside it.
    Drain();
}

// Entries being mixed out keep their pose but give up attachments, draw order and events to
// the entry that replaces them.
float AnimationState::ApplyMixingFrom(TrackEntry& to, Skeleton& skeleton) {
    TrackEntry& from = *to.mixingFrom;
    // Recursing first lays down the oldest pose before the newer ones are blended over it.
    float fromMix = from.mixingFrom ? ApplyMixingFrom(from, skeleton) : 1;
    float mix = to.mixDuration > 0 ? std::min(1.0f, to.mixTime / to.mixDuration) : 1;
    float time = from.AnimationTime();
    for (const auto& timeline : from.animation->timelines) {
        if (timeline->IsDiscrete()) continue;
        // A property the new animation also drives stays at full strength, since the new pose is
        // blended over it; fading both would let it sag towards the setup pose midway. With 0.1 of
        // a 0.4 second mix done, mix is 0.25 and any other property is kept at 0.75.
        float keep = to.animation->Drives(timeline->PropertyId()) ? 1 : 1 - mix;
        timeline->Apply(skeleton, -1, time, nullptr, from.alpha * fromMix * keep);
    }
    from.trackLast = from.trackTime;
    return mix;
}

void AnimationState::QueueEntryEvents(const std::shared_ptr<TrackEntry>& entry, float from,
                                      float to) {
    if (to <= from) return;
    const EventTimeline* timeline = entry->animation->events;
    float start = entry->animationStart, end = entry->animationEnd, duration = end - start;
    // An entry not yet applied starts from -1, so that events at time zero are included.
    float last = from < 0 ? -1 : entry->AnimationTimeAt(from);
    float now = entry->AnimationTimeAt(to);
    auto fire = [&](float after, float upTo) {
        if (!timeline) return;
        events_.clear();
        timeline->Collect(after, upTo, events_);
        for (skeletal::Event* e : events_) Queue(EventType::Event, entry, e);
    };
    if (entry->loop && duration > 0) {
        float loopsBefore = from < 0 ? 0 : std::floor(from / duration);
        // Crossing a loop's end splits the span. For a 2 second loop going from 1.5 to 2.5, events
        // from 1.5 to 2 fire, then Complete, then those up to 0.5; starting that last part at
        // start - 1 takes in events at the very start. Complete is queued once, however many
        // passes the step covers.
        if (std::floor(to / duration) > loopsBefore) {
            fire(last, end);
            Queue(EventType::Complete, entry);
            fire(start - 1, now);
        } else {
            fire(last, now);
        }
        return;
    }
    fire(last, now);
    // Testing both sides reports completion only on the step that reaches the end, not on each
    // later one while the last pose is held.
    if (now >= end && last < end) Queue(EventType::Complete, entry);
}

// --- notifications ---------------------------------------------------------------------------

void AnimationState::Queue(EventType type, const std::shared_ptr<TrackEntry>& entry,
                           skeletal::Event* event) {
    queue_.push_back({type, entry, event});
}

void AnimationState::QueueEnd(const std::shared_ptr<TrackEntry>& entry) {
    Queue(EventType::End, entry);
    Queue(EventType::Dispose, entry);
}

// Entries that never became current get Dispose alone, with no End, because no Start was sent for
// them.
void AnimationState::DisposeNext(TrackEntry& entry) {
    for (std::shared_ptr<TrackEntry> n = std::move(entry.next); n; n = std::move(n->next))
        Queue(EventType::Dispose, n);
}

int AnimationState::AddListener(Listener listener) {
    listeners_.emplace_back(nextListener_, std::move(listener));
    return nextListener_++;
}

void AnimationState::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

// Listeners may play, queue or clear animations; what they cause is queued behind what is
// being delivered and delivered by the same loop.
void AnimationState::Drain() {
    // A listener that plays or clears something lands here again; returning leaves its notices to
    // the outer loop, which rereads the queue's size on each pass.
    if (draining_) return;
    draining_ = true;
    for (size_t i = 0; i < queue_.size(); ++i) {
        // Copied because a listener's call can grow queue_ and move its elements. The listener
        // list is copied for the same reason, so adding or removing one takes effect from the next
        // notification.
        Queued q = queue_[i];
        auto listeners = listeners_;
        for (auto& [id, fn] : listeners) {
            try {
                fn(q.type, q.entry.get(), q.event);
            } catch (const std::exception& e) {
                Log::Error(std::string("animation listener failed: ") + e.what());
            }
        }
        // A disposed entry reads as absent to anyone who kept it.
        if (q.type == EventType::Dispose) Object::Destroy(q.entry.get());
    }
    queue_.clear();
    draining_ = false;
}

}  // namespace engine::skeletal
