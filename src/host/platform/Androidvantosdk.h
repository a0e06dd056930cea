#pragma once

#include <memory>
#include <string>

#include "engine/io/JavaBridge.h"
#include "host/platform/INativevantosdk.h"

namespace host {

// The native layer of a device: the methods of the current activity, reached through the
// engine's Java bridge. A call that throws is logged and has no other effect.
class Androidvantosdk : public INativevantosdk {
public:
    // The class whose static "currentActivity" field holds the running activity.
    static constexpr const char* kPlayerClass = "org.gamehost.engine.Player";

    using INativevantosdk::Call;

    // The streaming-assets folder followed by "/", as it was when first asked for.
    static const std::string& STREAM_PATH();

    void Initialize() override;
    void Call(const std::string& method, const NativeArgs& args) override;
    NativeValue CallTyped(const std::string& method, NativeType type,
                          const NativeArgs& args) override;

    std::shared_ptr<engine::JavaObject> mAcitivy;

private:
    engine::JavaObject& Activity() const;
};

}  // namespace host
