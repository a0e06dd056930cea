#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class TypeInfo;

// Base of everything the engine, templates and scripts can hold a handle to. Destruction is
// deferred: Destroy marks the object at once (host handles read it as absent from then on) and
// the engine removes it at the end of the frame; until then scripts, which see the scene as it
// stands, still find and read it.
class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    static const TypeInfo& StaticType();
    virtual const TypeInfo& GetType() const;

    const std::string& GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    uint64_t GetInstanceID() const { return id_; }
    bool IsDestroyed() const { return destroyed_; }
    // Destroyed and taken out of the scene. A node or component destroyed with Destroy stays
    // in its tree until the end of the frame: scripts still find, count and read it until
    // then, as the deferred destruction promises them.
    bool IsRemoved() const { return destroyed_ && !pendingRemoval_; }

    // Marks the object (a node with its subtree, or a component) and queues its removal for
    // the end of the frame. Safe to call twice.
    static void Destroy(Object* object);
    // The same after `delay` seconds of game time.
    static void Destroy(Object* object, float delay);
    // Removes at once; for tools and tests.
    static void DestroyImmediate(Object* object);

protected:
    friend class Engine;
    friend class Node;
    virtual void MarkDestroyed() { destroyed_ = true; }

    std::string name_;

private:
    uint64_t id_;
    bool destroyed_ = false;
    bool pendingRemoval_ = false;
};

// A weak handle: empty once the object is destroyed or marked for destruction.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {
        if (object) ptr_ = std::static_pointer_cast<T>(object->shared_from_this());
    }
    T* Get() const {
        auto strong = ptr_.lock();
        return strong && !strong->IsDestroyed() ? strong.get() : nullptr;
    }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
    std::weak_ptr<T> ptr_;
};

}  // namespace engine
