#pragma once

#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/TaskScheduler.h"

namespace engine {

// Extra work slotted into the fixed frame order by other engine parts (input dispatch, value
// tweens right after the components' update, UI layout and rendering).
enum class FramePhase { Input, AfterUpdate, UiLayoutAndRender };

// Owns the scene graph and runs the frame:
//  1 time, 2 input, 3 fixed steps, 4 start hooks, 5 update, 6 frame tasks and invocations,
//  7 late update, 8 UI layout and rendering, 9 end-of-frame tasks, 10 deferred destruction and
//  a pending scene load.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine the static helpers (Time, Object::Destroy, Node::Create) act on: the most
    // recently constructed one that is still alive.
    static Engine* Current();

    // --- the loop -------------------------------------------------------------------------
    // One frame whose real duration was `unscaledDelta` seconds.
    void Step(float unscaledDelta);
    // Frames as fast as possible with a fixed step of 1/targetFrameRate.
    void RunFixedFrames(int frames);
    void RunFixedSeconds(float seconds);
    // Real time at the target frame rate until Quit or `stop` answers true.
    void RunRealtime(const std::function<bool()>& stop = {});
    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    // --- time -----------------------------------------------------------------------------
    float deltaTime = 0;          // clamped step × timeScale
    float unscaledDeltaTime = 0;  // clamped step
    float time = 0;               // sum of deltaTime
    float unscaledTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int frameCount = 0;
    int targetFrameRate = 60;
    // Refreshes of the display a frame waits for, 0 for none. Only a window's display can
    // pace frames; it says so in `pacedByDisplay`, and real-time runs then leave the pacing
    // to it instead of to the target frame rate.
    int vSyncCount = 0;
    bool pacedByDisplay = false;
    int qualityLevel = 0;
    float FixedStep() const {
        return 1.0f / static_cast<float>(targetFrameRate > 0 ? targetFrameRate : 60);
    }

    // --- device-facing settings the host applies at boot ----------------------------------
    static constexpr int kSleepNever = -1;
    int sleepTimeout = -2;  // -2 follows the system setting
    bool multiTouchEnabled = true;

    // --- scenes ---------------------------------------------------------------------------
    // Supplies the JSON text of scene N; throws when there is none.
    using SceneSource = std::function<std::string(int index)>;
    void SetSceneSource(SceneSource source) { sceneSource_ = std::move(source); }
    // Loads at the end of the current frame (or at once when called outside a frame).
    void LoadScene(int index);
    int ActiveSceneIndex() const { return activeScene_; }
    using SceneLoadedHandler = std::function<void(int index)>;
    int AddSceneLoadedHandler(SceneLoadedHandler handler);
    void RemoveSceneLoadedHandler(int id);
    static void DontDestroyOnLoad(Node* node);

    const std::vector<std::shared_ptr<Node>>& Roots() const { return roots_; }
    Node* FindWithTag(const std::string& tag) const;
    // A root or descendant by path from the roots ("Main/Canvas").
    Node* Find(const std::string& path) const;

    // --- tasks and invocations ------------------------------------------------------------
    TaskScheduler& Tasks() { return tasks_; }

    // --- hooks for other engine parts -----------------------------------------------------
    int AddPhaseHook(FramePhase phase, std::function<void()> hook);
    // True while the input phase runs: what is reported then belongs to this frame.
    bool InInputPhase() const { return inInput_; }
    void RemovePhaseHook(int id);

    // --- application pause ----------------------------------------------------------------
    void SetApplicationPaused(bool paused);
    bool IsApplicationPaused() const { return paused_; }

    // Per-engine state of another engine part (the tween manager), made on first use with the
    // engine and destroyed with it, before the scene graph goes.
    template <class T>
    T& Extension() {
        auto& slot = extensions_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>(*this);
        return *static_cast<T*>(slot.get());
    }
    template <class T>
    T* FindExtension() const {
        auto it = extensions_.find(std::type_index(typeid(T)));
        return it == extensions_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // Nodes and components created since BeginBuild get their creation hooks at EndBuild, so a
    // template's components see the whole tree when they wake.
    void BeginBuild();
    void EndBuild();

private:
    friend class Node;
    friend class Object;
    friend class Component;
    friend class Behaviour;

    void AddRoot(std::shared_ptr<Node> node);
    std::shared_ptr<Node> DetachRoot(Node* node);
    void Register(Component* component);
    void Wake(Component* component);
    void SetEnabledHook(Component* component, bool enabled);
    void PropagateActivation(Node* node, bool nowActive);
    template <class F>
    void Guarded(Component* component, const char* hook, F&& fn);
    void QueueDestroy(Object* object);
    void MarkPendingRemoval(Object* object);
    void DestroyNow(Object* object);
    void FlushDestroyed();
    void RunStarts();
    void ForEachLive(const std::function<void(Component&)>& fn);
    void LoadPendingScene();
    void RunPhase(FramePhase phase);

    static Engine* current_;
    Engine* previous_ = nullptr;

    std::vector<std::shared_ptr<Node>> roots_;
    std::vector<std::weak_ptr<Component>> components_;  // creation order
    std::vector<std::weak_ptr<Component>> pendingStart_;
    std::vector<std::weak_ptr<Object>> destroyQueue_;
    std::vector<std::weak_ptr<Component>> buildQueue_;
    int buildDepth_ = 0;
    bool componentsDirty_ = false;

    TaskScheduler tasks_;
    SceneSource sceneSource_;
    int pendingScene_ = -1;
    int activeScene_ = -1;
    bool inFrame_ = false;
    bool inInput_ = false;
    bool quitRequested_ = false;
    bool paused_ = false;
    float fixedAccumulator_ = 0;

    struct Hook {
        int id;
        FramePhase phase;
        std::function<void()> fn;
    };
    std::vector<Hook> hooks_;
    struct SceneHandler {
        int id;
        SceneLoadedHandler fn;
    };
    std::vector<SceneHandler> sceneHandlers_;
    int nextId_ = 1;
    std::map<std::type_index, std::shared_ptr<void>> extensions_;
};

// Time of the current engine.
struct Time {
    static float deltaTime() { return Engine::Current()->deltaTime; }
    static float unscaledDeltaTime() { return Engine::Current()->unscaledDeltaTime; }
    static float time() { return Engine::Current()->time; }
    static float unscaledTime() { return Engine::Current()->unscaledTime; }
    static int frameCount() { return Engine::Current()->frameCount; }
};

}  // namespace engine
