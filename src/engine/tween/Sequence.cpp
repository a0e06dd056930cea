/*
 * Plays child tweens and callbacks on a common time line. The building methods record a start and
 * a length for each child and stretch duration_ to cover it; Apply turns the eased fraction into
 * seconds, and Render moves the play head there, giving each child it reaches its own local time.
 * A head of -1 stands before every item, which tells the start of a pass from time 0. When the
 * loop number changes, Apply finishes the old pass before it begins the new one.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

Sequence::Sequence() = default;

bool Sequence::Adopt(Tween* tween) {
    if (!tween || tween == this || tween->parent_ || !tween->IsActive() || tween->started_) {
        Log::Warning("Sequence: a tween that is absent, killed, started or already in a "
                     "sequence cannot be added");
        return false;
    }
    tween->parent_ = this;
    // An endless child would have no finite length to place on the time line, so it plays once.
    if (tween->loops_ < 0) tween->loops_ = 1;
    tween->playing_ = true;
    return true;
}

Sequence* Sequence::Place(float at, Tween* tween) {
    if (!Adopt(tween)) return this;
    at = std::max(at, 0.0f);
    Item item;
    item.tween = std::static_pointer_cast<Tween>(tween->shared_from_this());
    item.start = at + tween->delay_;
    item.length = tween->Duration(true);
    items_.push_back(std::move(item));
    // Kept without the child's delay, so a joined tween adds only its own: placed at 2 with delay
    // 0.5, this child starts at 2.5, while Join begins from 2.
    lastPlaced_ = at;
    duration_ = std::max(duration_, items_.back().start + items_.back().length);
    return this;
}

Sequence* Sequence::Append(Tween* tween) {
    return Place(duration_, tween);
}

Sequence* Sequence::Join(Tween* tween) {
    return Place(lastPlaced_, tween);
}

Sequence* Sequence::Insert(float atPosition, Tween* tween) {
    return Place(atPosition, tween);
}

Sequence* Sequence::Prepend(Tween* tween) {
    if (!Adopt(tween)) return this;
    float shift = tween->delay_ + tween->Duration(true);
    for (Item& item : items_) item.start += shift;
    Item item;
    item.tween = std::static_pointer_cast<Tween>(tween->shared_from_this());
    item.start = tween->delay_;
    item.length = tween->Duration(true);
    items_.insert(items_.begin(), std::move(item));
    duration_ += shift;
    // A Join that follows goes alongside the tween just prepended.
    lastPlaced_ = 0;
    return this;
}

Sequence* Sequence::AppendInterval(float seconds) {
    duration_ += std::max(seconds, 0.0f);
    return this;
}

Sequence* Sequence::PrependInterval(float seconds) {
    seconds = std::max(seconds, 0.0f);
    for (Item& item : items_) item.start += seconds;
    duration_ += seconds;
    return this;
}

Sequence* Sequence::AppendCallback(TweenCallback cb) {
    return InsertCallback(duration_, std::move(cb));
}

Sequence* Sequence::InsertCallback(float atPosition, TweenCallback cb) {
    Item item;
    item.callback = std::move(cb);
    item.start = std::max(atPosition, 0.0f);
    items_.push_back(std::move(item));
    duration_ = std::max(duration_, items_.back().start);
    return this;
}

void Sequence::Render(float from, float to) {
    // Items added by a callback during the render wait for the next one.
    size_t count = items_.size();
    if (to >= from) {
        // A callback may kill the sequence, so this is checked again before each item.
        for (size_t i = 0; i < count && !killed_; ++i) {
            Item& item = items_[i];
            if (!item.tween) {
                // `from` is excluded and `to` included, so a callback at 1 fires on the step from
                // 0.9 to 1 and not again on the step from 1 to 1.1.
                if (from < item.start && item.start <= to) Fire(item.callback);
                continue;
            }
            float end = item.start + item.length;
            // A child that ends between `from` and `to` is clamped to its full length, so a long
            // step still leaves it finished.
            if (item.start > to || (from >= 0 && end <= from)) continue;
            item.tween->RenderAsChild(std::clamp(to - item.start, 0.0f, item.length));
        }
        return;
    }
    // Going back runs in reverse order, so where children share a value the one added first writes
    // last.
    for (size_t i = count; i-- > 0 && !killed_;) {
        Item& item = items_[i];
        if (!item.tween || !item.tween->started_) continue;
        if (item.start + item.length < to || item.start > from) continue;
        item.tween->RenderAsChild(std::clamp(to - item.start, 0.0f, item.length));
    }
}

void Sequence::Apply(float eased, int loop) {
    float to = eased * duration_;
    if (loop != headLoop_) {
        bool wasForward = loopType_ != LoopType::Yoyo || headLoop_ % 2 == 0;
        // The pass that ended is played out first, so nothing on it is skipped.
        Render(head_, wasForward ? duration_ : 0);
        if (killed_) return;
        if (loopType_ != LoopType::Yoyo) {
            ResetToStart();
        } else {
            // A yoyo turns round where it stands: at the end for the way back, or before time 0
            // for the next way forward.
            head_ = wasForward ? duration_ : -1;
        }
        // Set last, because ResetToStart puts headLoop_ back to 0.
        headLoop_ = loop;
    }
    Render(head_, to);
    head_ = to;
}

void Sequence::ResetToStart() {
    for (size_t i = items_.size(); i-- > 0;)
        if (items_[i].tween && items_[i].tween->started_) items_[i].tween->RenderAsChild(0);
    head_ = -1;
    headLoop_ = 0;
}

}  // namespace engine
