#include "host/platform/Androidvantosdk.h"

#include "host/core/GameConst.h"
#include "host/util/Util.h"

namespace host {
namespace {

void LogFailure(const std::string& method, const std::exception& e) {
    Util::LogError("Call Native Failed: " + method + "\n" + e.what());
}

void RemoveAll(std::string& text, const std::string& part) {
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
}

// The activity wants a path relative to the streaming-assets folder.
NativeArgs RelativeAssetArgs(NativeArgs args) {
    const std::string& stream = Androidvantosdk::STREAM_PATH();
    // Without a package the folder is "/" alone, and stripping it would mangle every path.
    if (stream.size() <= 1 || args.empty()) return args;
    if (std::string* path = std::get_if<std::string>(&args[0])) RemoveAll(*path, stream);
    return args;
}

}  // namespace

const std::string& Androidvantosdk::STREAM_PATH() {
    static const std::string path = GameConst::StreamPath();
    return path;
}

void Androidvantosdk::Initialize() {
    engine::JavaBridge* bridge = engine::JavaBridge::Current();
    if (!bridge) {
        Util::LogError("Androidvantosdk: this host has no Java bridge");
        return;
    }
    try {
        mAcitivy = bridge->GetStaticObject(kPlayerClass, "currentActivity");
    } catch (const std::exception& e) {
        Util::LogError(std::string("Androidvantosdk: no current activity: ") + e.what());
    }
}

engine::JavaObject& Androidvantosdk::Activity() const {
    if (!mAcitivy) throw engine::JavaException("there is no current activity");
    return *mAcitivy;
}

void Androidvantosdk::Call(const std::string& method, const NativeArgs& args) {
    try {
        Activity().Call(method, args);
    } catch (const std::exception& e) {
        LogFailure(method, e);
    }
}

NativeValue Androidvantosdk::CallTyped(const std::string& method, NativeType type,
                                       const NativeArgs& args) {
    try {
        const NativeArgs& sent = method == "loadAsset" ? RelativeAssetArgs(args) : args;
        if (type == NativeType::Bytes) {
            if (auto bytes = Activity().CallBytes(method, sent)) return std::move(*bytes);
        } else if (auto text = Activity().CallString(method, sent)) {
            return std::move(*text);
        }
    } catch (const std::exception& e) {
        LogFailure(method, e);
    }
    return {};
}

}  // namespace host
