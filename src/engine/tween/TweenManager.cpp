/*
 * Owns the tweens of an engine and advances them once per frame from a phase hook. Update() walks
 * tweens_ while callbacks may add, kill or adopt tweens, so Add() diverts new ones to pending_
 * during the walk, and Sweep() alone removes entries, after it. The calls by target or id go
 * through ForMatching(), which looks at both lists.
 */
#include "engine/tween/TweenManager.h"

#include <stdexcept>

namespace engine {

TweenManager::TweenManager(Engine& engine) : engine_(engine) {
    // The hook captures `this`, so the destructor has to remove it.
    hook_ = engine.AddPhaseHook(FramePhase::AfterUpdate, [this] {
        Update(engine_.deltaTime, engine_.unscaledDeltaTime);
    });
}

TweenManager::~TweenManager() {
    engine_.RemovePhaseHook(hook_);
}

TweenManager& TweenManager::Current() {
    Engine* engine = Engine::Current();
    if (!engine) throw std::logic_error("a tween needs an engine");
    return Of(*engine);
}

Sequence* TweenManager::NewSequence() {
    return static_cast<Sequence*>(Add(std::make_shared<Sequence>()));
}

Tween* TweenManager::Add(std::shared_ptr<Tween> tween) {
    Tween* raw = tween.get();
    (updating_ ? pending_ : tweens_).push_back(std::move(tween));
    return raw;
}

namespace {

// Returns how many tweens matched when the call began, even if an earlier action's callback has
// since killed some. Children are passed over, as their sequence drives them.
template <class List, class Match, class Action>
int ForMatching(const List& a, const List& b, Match match, Action action) {
    // Copies: an action's callbacks may make or kill tweens.
    std::vector<std::shared_ptr<Tween>> hits;
    for (const List* list : {&a, &b})
        for (const auto& t : *list)
            if (t->IsActive() && !t->IsInSequence() && match(*t)) hits.push_back(t);
    for (const auto& t : hits) action(*t);
    return static_cast<int>(hits.size());
}

}  // namespace

int TweenManager::Kill(const Object* target, bool complete) {
    // GetTarget() is null for a tween without a target, so null would otherwise match all of
    // those.
    if (!target) return 0;
    return ForMatching(
        tweens_, pending_, [target](const Tween& t) { return t.GetTarget() == target; },
        [complete](Tween& t) { t.Kill(complete); });
}

int TweenManager::Kill(const std::string& id, bool complete) {
    return ForMatching(
        tweens_, pending_, [&id](const Tween& t) { return t.GetId() == id; },
        [complete](Tween& t) { t.Kill(complete); });
}

int TweenManager::KillAll(bool complete) {
    return ForMatching(
        tweens_, pending_, [](const Tween&) { return true; },
        [complete](Tween& t) { t.Kill(complete); });
}

int TweenManager::Pause(const Object* target) {
    return ForMatching(
        tweens_, pending_, [target](const Tween& t) { return t.GetTarget() == target; },
        [](Tween& t) { t.Pause(); });
}

int TweenManager::Play(const Object* target) {
    return ForMatching(
        tweens_, pending_, [target](const Tween& t) { return t.GetTarget() == target; },
        [](Tween& t) { t.Play(); });
}

int TweenManager::Complete(const Object* target) {
    return ForMatching(
        tweens_, pending_, [target](const Tween& t) { return t.GetTarget() == target; },
        [](Tween& t) { t.Complete(); });
}

// The pointers do not own: a tween killed later may be freed by the next Sweep().
std::vector<Tween*> TweenManager::TweensOf(const Object* target) const {
    std::vector<Tween*> out;
    for (const auto* list : {&tweens_, &pending_})
        for (const auto& t : *list)
            if (t->IsActive() && !t->IsInSequence() && (!target || t->GetTarget() == target))
                out.push_back(t.get());
    return out;
}

int TweenManager::ActiveCount() const {
    return static_cast<int>(TweensOf(nullptr).size());
}

void TweenManager::Update(float scaledDelta, float unscaledDelta) {
    updating_ = true;
    for (size_t i = 0; i < tweens_.size(); ++i) {
        std::shared_ptr<Tween> t = tweens_[i];  // a callback may drop the last other owner
        // Checked at each tween's turn, since a callback earlier in the walk may have killed,
        // paused or adopted it.
        if (t->killed_ || t->parent_ || !t->playing_) continue;
        if (t->TargetGone()) {
            t->Kill(false);
            continue;
        }
        float dt = (t->unscaled_ ? unscaledDelta : scaledDelta) * timeScale * t->timeScale;
        t->Advance(dt);
    }
    updating_ = false;
    Sweep();
}

void TweenManager::Sweep() {
    // A tween that joined a sequence leaves the list here, or it would be advanced twice.
    std::erase_if(tweens_, [](const auto& t) { return t->killed_ || t->parent_; });
    // Moved over in order, so tweens keep running in the order they were made.
    for (auto& t : pending_) tweens_.push_back(std::move(t));
    pending_.clear();
}

}  // namespace engine
