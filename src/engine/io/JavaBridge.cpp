#include "engine/io/JavaBridge.h"

#include <mutex>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
namespace {

struct Message {
    std::string objectName;
    std::string method;
    std::string text;
};

std::mutex queueLock;
std::vector<Message>& Queue() {
    static std::vector<Message> queue;
    return queue;
}

void Deliver(Engine& engine, const Message& m) {
    Node* node = engine.Find(m.objectName);
    if (!node) {
        Log::Warning("native message " + m.method + " for a missing object " + m.objectName);
        return;
    }
    bool delivered = false;
    Value args[] = {Value(m.text)};
    for (const std::shared_ptr<Component>& c : node->Components()) {
        if (c->IsDestroyed() || !c->GetType().FindMethod(m.method)) continue;
        delivered = true;
        try {
            c->GetType().Invoke(m.method, c.get(), args);
        } catch (const std::exception& e) {
            Log::Error("native message " + m.objectName + "." + m.method + ": " + e.what());
        }
    }
    if (!delivered)
        Log::Warning("native message: " + m.objectName + " has no operation " + m.method);
}

std::shared_ptr<JavaBridge>& Installed() {
    static std::shared_ptr<JavaBridge> bridge;
    return bridge;
}

}  // namespace

JavaBridge* JavaBridge::Current() {
    return Installed().get();
}

void JavaBridge::SetCurrent(std::shared_ptr<JavaBridge> bridge) {
    Installed() = std::move(bridge);
}

void JavaBridge::SendMessage(const std::string& objectName, const std::string& method,
                             const std::string& text) {
    std::lock_guard lock(queueLock);
    Queue().push_back({objectName, method, text});
}

void JavaBridge::DeliverMessages(Engine& engine) {
    std::vector<Message> taken;
    {
        std::lock_guard lock(queueLock);
        taken.swap(Queue());
    }
    for (const Message& m : taken) Deliver(engine, m);
}

}  // namespace engine
