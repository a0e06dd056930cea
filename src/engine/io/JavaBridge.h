#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Engine;

// What a Java method takes here: texts and 32-bit signed integers, in order.
using JavaArg = std::variant<std::string, int32_t>;
using JavaArgs = std::vector<JavaArg>;

// A Java exception thrown by a called method (or a method the object lacks), with its message.
struct JavaException : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A handle to a Java object; calls block until the method returns.
class JavaObject {
public:
    virtual ~JavaObject() = default;
    // Each throws JavaException when the method throws or does not exist.
    virtual void Call(const std::string& method, const JavaArgs& args) = 0;
    // A Java null result is nullopt.
    virtual std::optional<std::vector<uint8_t>> CallBytes(const std::string& method,
                                                          const JavaArgs& args) = 0;
    virtual std::optional<std::string> CallString(const std::string& method,
                                                  const JavaArgs& args) = 0;
};

// The device's Java layer. Only a device port installs one; on every other host Current() is
// null, and callers pick their desktop path.
class JavaBridge {
public:
    virtual ~JavaBridge() = default;
    // A static field of a class that holds an object ("currentActivity"); null when it holds
    // null. Throws JavaException when the class or the field does not exist.
    virtual std::shared_ptr<JavaObject> GetStaticObject(const std::string& className,
                                                        const std::string& field) = 0;

    static JavaBridge* Current();
    static void SetCurrent(std::shared_ptr<JavaBridge> bridge);

    // Native code's way back: calls the operation `method` with one text on the components of
    // the root object named `objectName`. Callable from any thread; the call happens on the
    // main thread, in DeliverMessages, in the order the messages were sent.
    static void SendMessage(const std::string& objectName, const std::string& method,
                            const std::string& text);
    // Delivers what was sent since the last delivery. A missing object or operation, or an
    // operation that throws, is logged and skipped.
    static void DeliverMessages(Engine& engine);
};

}  // namespace engine
