#pragma once

#include <string>

namespace host {

// The device's hardware address as the network manager reports it: upper-case hexadecimal
// pairs without separators, empty when no interface has one. The SDK bridge hands it out as
// the device identifier, so it must stay the same between runs.
std::string DeviceMacAddress();

}  // namespace host
