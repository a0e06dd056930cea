#pragma once

#include <functional>
#include <map>
#include <string>

#include "host/platform/INativevantosdk.h"

namespace host {

// The native layer of a host without the device SDK: the clipboard, files read from disk and
// the hardware address as device identifier. Every other method is ignored, so the account
// and store calls do nothing and no message ever comes back for them.
class Defaultvantosdk : public INativevantosdk {
public:
    using INativevantosdk::Call;

    void Initialize() override;
    void Call(const std::string& method, const NativeArgs& args) override;
    NativeValue CallTyped(const std::string& method, NativeType type,
                          const NativeArgs& args) override;

    std::map<std::string, std::function<NativeValue(const NativeArgs&)>> mDict;
};

}  // namespace host
