#include "engine/io/JavaBridge.h"

namespace engine {
namespace {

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

}  // namespace engine
