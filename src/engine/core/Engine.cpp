/*
 * Runs the frame loop and manages the life of nodes and components, from waking to destruction and
 * scene changes. Root nodes are held by shared ownership, while the component list and the start,
 * build and destroy queues hold weak references that are locked before use. Step fixes the order
 * of a frame: input, fixed updates, starts, updates, due tasks, late updates, rendering,
 * end-of-frame tasks, destruction and then a requested scene load. Component hooks run through
 * Guarded, so one that throws a std::exception is logged and the frame goes on.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"

namespace engine {

Engine* Engine::current_ = nullptr;

// Engines nest: the new one becomes current and remembers the one it displaced, for the destructor
// to restore.
Engine::Engine() : previous_(current_), tasks_(*this) {
    current_ = this;
}

Engine::~Engine() {
    // Hooks of the last objects may still ask for the current engine.
    Engine* saved = current_;
    current_ = this;
    extensions_.clear();
    while (!roots_.empty()) DestroyNow(roots_.back().get());
    tasks_.StopAll(nullptr);
    // If another engine was current when this one began to close, that one stays current.
    current_ = saved == this ? previous_ : saved;
}

Engine* Engine::Current() {
    return current_;
}

// The log entry names the hook, the type and the node's path. Only std::exception is caught;
// anything else thrown passes through to the caller.
template <class F>
void Engine::Guarded(Component* component, const char* hook, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Exception(std::string(hook) + " of " + component->GetType().name + " on '" +
                   (component->GetNode() ? component->GetNode()->GetPath() : "?") +
                   "' failed: " + e.what());
    }
}

// --- lifecycle -------------------------------------------------------------------------------

void Engine::Register(Component* component) {
    components_.push_back(std::static_pointer_cast<Component>(component->shared_from_this()));
    // During a build waking is put off until the tree is complete, so an Awake hook can find nodes
    // and components created after its own.
    if (buildDepth_ > 0) {
        buildQueue_.push_back(components_.back());
        return;
    }
    if (component->GetNode()->IsActiveInHierarchy()) Wake(component);
}

void Engine::Wake(Component* component) {
    if (component->awoken_ || component->IsDestroyed()) return;
    // Set before the hook runs, so a nested activation cannot run Awake twice.
    component->awoken_ = true;
    Guarded(component, "Awake", [&] { component->Awake(); });
    // Tested after Awake, which may itself have disabled or destroyed the component or deactivated
    // its node.
    if (component->IsEnabledSelf() && !component->IsDestroyed() &&
        component->GetNode()->IsActiveInHierarchy())
        SetEnabledHook(component, true);
}

void Engine::SetEnabledHook(Component* component, bool enabled) {
    // Keeps OnEnable and OnDisable alternating: a repeated state does nothing, and an OnDisable
    // without an earlier OnEnable is dropped.
    if (component->enabledHookRan_ == enabled) return;
    component->enabledHookRan_ = enabled;
    // Becoming enabled on an active node is exactly what makes a component due to start.
    if (enabled && !component->started_)
        pendingStart_.push_back(std::static_pointer_cast<Component>(component->shared_from_this()));
    if (enabled)
        Guarded(component, "OnEnable", [&] { component->OnEnable(); });
    else
        Guarded(component, "OnDisable", [&] { component->OnDisable(); });
}

void Engine::PropagateActivation(Node* node, bool nowActive) {
    // Copies: hooks may add components or children.
    auto components = node->components_;
    for (auto& c : components) {
        if (c->IsDestroyed()) continue;
        if (nowActive) {
            if (!c->awoken_)
                Wake(c.get());
            else if (c->IsEnabledSelf())
                SetEnabledHook(c.get(), true);
        } else {
            SetEnabledHook(c.get(), false);
        }
    }
    // A child switched off by its own flag was inactive before and stays so, so its subtree is
    // skipped.
    auto children = node->children_;
    for (auto& child : children)
        if (child->activeSelf_ && !child->IsDestroyed())
            PropagateActivation(child.get(), nowActive);
}

void Engine::BeginBuild() {
    ++buildDepth_;
}

void Engine::EndBuild() {
    // Builds nest, and only the outermost end wakes the queue. A BeginBuild without its EndBuild
    // would leave later components asleep.
    if (--buildDepth_ > 0) return;
    // Taken out first, because an Awake hook may open a build of its own and queue more.
    auto queue = std::move(buildQueue_);
    buildQueue_.clear();
    for (auto& weak : queue)
        if (auto c = weak.lock())
            if (c->GetNode() && c->GetNode()->IsActiveInHierarchy()) Wake(c.get());
}

void Engine::AddRoot(std::shared_ptr<Node> node) {
    roots_.push_back(std::move(node));
}

std::shared_ptr<Node> Engine::DetachRoot(Node* node) {
    auto it = std::find_if(roots_.begin(), roots_.end(),
                           [node](const auto& r) { return r.get() == node; });
    if (it == roots_.end()) return nullptr;
    // Holds the node through the erase and hands its ownership to the caller.
    auto self = *it;
    roots_.erase(it);
    return self;
}

void Engine::DontDestroyOnLoad(Node* node) {
    // The flag goes on the topmost node because scene loading destroys whole roots, so keeping a
    // child keeps its entire tree.
    if (node) node->GetRoot()->dontDestroyOnLoad_ = true;
}

// --- destruction -----------------------------------------------------------------------------

void Engine::MarkPendingRemoval(Object* object) {
    object->pendingRemoval_ = true;
    if (auto* node = dynamic_cast<Node*>(object)) {
        for (auto& c : node->components_) c->pendingRemoval_ = true;
        for (auto& child : node->children_) MarkPendingRemoval(child.get());
    }
}

void Engine::QueueDestroy(Object* object) {
    // The object counts as destroyed at once, but its hooks and its removal from the tree wait for
    // FlushDestroyed.
    object->MarkDestroyed();
    MarkPendingRemoval(object);
    destroyQueue_.push_back(object->shared_from_this());
}

void Engine::DestroyNow(Object* object) {
    // Removal from the parent or from roots_ may drop the last other reference, so this one keeps
    // the object alive until the function returns.
    auto keep = object->shared_from_this();
    object->MarkDestroyed();
    object->pendingRemoval_ = false;
    componentsDirty_ = true;
    if (auto* component = dynamic_cast<Component*>(object)) {
        // OnDisable precedes OnDestroy, which only a component that woke receives. Clearing
        // awoken_ afterwards keeps a second DestroyNow from running it again.
        SetEnabledHook(component, false);
        if (component->awoken_) Guarded(component, "OnDestroy", [&] { component->OnDestroy(); });
        component->awoken_ = false;
        tasks_.StopAll(component);
        if (Node* node = component->node_) {
            auto& list = node->components_;
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [component](const auto& c) { return c.get() == component; }),
                       list.end());
        }
        return;
    }
    auto* node = dynamic_cast<Node*>(object);
    // Any other object is only marked. For a node, children go before its own components, last
    // first; each nested call removes its object from the list, which ends the loops.
    if (!node) return;
    while (!node->children_.empty()) DestroyNow(node->children_.back().get());
    while (!node->components_.empty()) DestroyNow(node->components_.back().get());
    tasks_.StopAll(node);
    if (node->parent_) {
        auto& siblings = node->parent_->children_;
        siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                      [node](const auto& c) { return c.get() == node; }),
                       siblings.end());
        node->parent_ = nullptr;
    } else {
        DetachRoot(node);
    }
}

void Engine::FlushDestroyed() {
    // Repeats because OnDestroy hooks may queue further objects.
    while (!destroyQueue_.empty()) {
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& weak : queue)
            if (auto object = weak.lock()) DestroyNow(object.get());
    }
    // Dead entries are dropped here and not in DestroyNow, so positions stay put while ForEachLive
    // walks the list.
    auto dead = [](const std::weak_ptr<Component>& w) {
        auto c = w.lock();
        return !c || c->IsDestroyed();
    };
    components_.erase(std::remove_if(components_.begin(), components_.end(), dead),
                      components_.end());
}

// --- the frame -------------------------------------------------------------------------------

void Engine::ForEachLive(const std::function<void(Component&)>& fn) {
    // The count is taken up front, so components added by a hook wait for the next pass. Indexes
    // are used because such an addition may reallocate the vector.
    size_t count = components_.size();
    for (size_t i = 0; i < count && i < components_.size(); ++i) {
        auto c = components_[i].lock();
        if (c && c->started_ && c->IsActiveAndEnabled()) fn(*c);
    }
}

void Engine::RunStarts() {
    // A component enabled by a Start hook lands in the emptied queue and starts in the next frame.
    auto pending = std::move(pendingStart_);
    pendingStart_.clear();
    for (auto& weak : pending) {
        auto c = weak.lock();
        // One disabled since it was queued comes back when it is enabled again.
        if (!c || c->started_ || !c->awoken_ || !c->IsActiveAndEnabled()) continue;
        c->started_ = true;
        Guarded(c.get(), "Start", [&] { c->Start(); });
    }
}

void Engine::RunPhase(FramePhase phase) {
    // Copied so that a hook may add or remove hooks; the change counts from the next phase run.
    auto hooks = hooks_;
    for (auto& h : hooks)
        if (h.phase == phase) h.fn();
}

void Engine::Step(float unscaledDelta) {
    Log::DispatchQueued();
    inFrame_ = true;
    ++frameCount;
    // A negative interval counts as 0, and a long stall is cut to the maximum, which limits the
    // fixed steps that follow.
    unscaledDeltaTime = std::clamp(unscaledDelta, 0.0f, maximumDeltaTime);
    deltaTime = unscaledDeltaTime * timeScale;
    time += deltaTime;
    unscaledTime += unscaledDeltaTime;

    inInput_ = true;
    {
        // Cleared even when a hook throws, so later reports are not taken for this frame's.
        struct InputPhase {
            bool& flag;
            ~InputPhase() { flag = false; }
        } phase{inInput_};
        RunPhase(FramePhase::Input);
    }

    // The remainder carries over: with a step of 0.02, a frame of 0.05 runs FixedUpdate twice and
    // leaves about 0.01.
    fixedAccumulator_ += deltaTime;
    while (fixedDeltaTime > 0 && fixedAccumulator_ >= fixedDeltaTime) {
        fixedAccumulator_ -= fixedDeltaTime;
        ForEachLive([this](Component& c) { Guarded(&c, "FixedUpdate", [&] { c.FixedUpdate(); }); });
    }

    // Placed after the fixed steps and before Update, so a component gets its first Update in the
    // frame of its Start but no FixedUpdate until a later one.
    RunStarts();
    ForEachLive([this](Component& c) { Guarded(&c, "Update", [&] { c.Update(); }); });
    RunPhase(FramePhase::AfterUpdate);
    tasks_.RunDue();
    ForEachLive([this](Component& c) { Guarded(&c, "LateUpdate", [&] { c.LateUpdate(); }); });
    RunPhase(FramePhase::UiLayoutAndRender);
    tasks_.RunEndOfFrame();

    FlushDestroyed();
    // Still inside the frame, so a LoadScene call made by a hook during this load is kept for the
    // end of the next frame.
    if (pendingScene_ >= 0) LoadPendingScene();
    inFrame_ = false;
}

void Engine::RunFixedFrames(int frames) {
    for (int i = 0; i < frames && !quitRequested_; ++i) Step(FixedStep());
}

void Engine::RunFixedSeconds(float seconds) {
    // Adding 0.5 rounds to the nearest frame: at a step of 1/60, 0.11 seconds is 6.6 steps and
    // gives 7 frames.
    int frames = static_cast<int>(seconds / FixedStep() + 0.5f);
    RunFixedFrames(std::max(frames, 1));
}

void Engine::RunRealtime(const std::function<bool()>& stop) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (!quitRequested_ && !(stop && stop())) {
        auto frameStart = Clock::now();
        Step(std::chrono::duration<float>(frameStart - last).count());
        last = frameStart;
        // The display already holds the loop back here, and sleeping as well would wait twice.
        if (vSyncCount > 0 && pacedByDisplay) continue;
        auto budget = std::chrono::duration<float>(FixedStep());
        // Counted from the frame's start, so work is deducted: a 16 ms budget with 5 ms of work
        // sleeps about 11 ms.
        std::this_thread::sleep_until(frameStart +
                                      std::chrono::duration_cast<Clock::duration>(budget));
    }
}

// --- scenes ----------------------------------------------------------------------------------

void Engine::LoadScene(int index) {
    // A later request in the same frame replaces an earlier one.
    pendingScene_ = index;
    if (!inFrame_) LoadPendingScene();
}

void Engine::LoadPendingScene() {
    int index = pendingScene_;
    // Cleared before anything can throw, so a failed load is not tried again every frame.
    pendingScene_ = -1;
    if (!sceneSource_)
        throw std::logic_error("LoadScene(" + std::to_string(index) + ") without a scene source");
    // Fetched before anything is destroyed, so the old scene is still whole if the source throws.
    std::string text = sceneSource_(index);
    // A copy, because DestroyNow erases from roots_.
    auto roots = roots_;
    for (auto& root : roots)
        if (!root->dontDestroyOnLoad_) DestroyNow(root.get());
    FlushDestroyed();
    SceneLoader::BuildScene(text, *this, "scenes/" + std::to_string(index) + ".json");
    activeScene_ = index;
    auto handlers = sceneHandlers_;
    for (auto& h : handlers) h.fn(index);
}

int Engine::AddSceneLoadedHandler(SceneLoadedHandler handler) {
    sceneHandlers_.push_back({nextId_, std::move(handler)});
    return nextId_++;
}

void Engine::RemoveSceneLoadedHandler(int id) {
    std::erase_if(sceneHandlers_, [id](const auto& h) { return h.id == id; });
}

Node* Engine::FindWithTag(const std::string& tag) const {
    // Depth first, a node before its children, so the first match in tree order wins. Inactive
    // nodes are found too, while a removed one hides its subtree.
    std::function<Node*(Node*)> search = [&](Node* n) -> Node* {
        if (n->IsRemoved()) return nullptr;
        if (n->GetTag() == tag) return n;
        for (const auto& c : n->Children())
            if (Node* hit = search(c.get())) return hit;
        return nullptr;
    };
    for (const auto& root : roots_)
        if (Node* hit = search(root.get())) return hit;
    return nullptr;
}

Node* Engine::Find(const std::string& path) const {
    size_t slash = path.find('/');
    // "Menu/Buttons/Play" seeks a root named Menu and passes it "Buttons/Play"; if that fails,
    // later roots of the same name are tried. Without a slash the whole path is the root's name.
    std::string first = path.substr(0, slash);
    for (const auto& root : roots_) {
        if (root->IsRemoved() || root->GetName() != first) continue;
        if (slash == std::string::npos) return root.get();
        if (Node* hit = root->Find(std::string_view(path).substr(slash + 1))) return hit;
    }
    return nullptr;
}

// --- hooks and pause -------------------------------------------------------------------------

int Engine::AddPhaseHook(FramePhase phase, std::function<void()> hook) {
    hooks_.push_back({nextId_, phase, std::move(hook)});
    return nextId_++;
}

void Engine::RemovePhaseHook(int id) {
    std::erase_if(hooks_, [id](const auto& h) { return h.id == id; });
}

void Engine::SetApplicationPaused(bool paused) {
    paused_ = paused;
    // Copied because a hook may add components. Unlike ForEachLive, this also reaches disabled
    // components and inactive nodes, as long as the component has woken.
    auto list = components_;
    for (auto& weak : list)
        if (auto c = weak.lock())
            if (c->awoken_ && !c->IsDestroyed())
                Guarded(c.get(), "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
}

}  // namespace engine
