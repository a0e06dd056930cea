#include "host/platform/DeviceMacAddress.h"

#include "engine/io/Device.h"

namespace host {

std::string DeviceMacAddress() {
    std::string result;
    for (const engine::NetworkInterfaceInfo& info : engine::Device::Interfaces()) {
        result = info.hardwareAddress;
        if (info.description == "en0" || !result.empty()) break;
    }
    return result;
}

}  // namespace host
