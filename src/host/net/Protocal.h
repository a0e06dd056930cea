#pragma once

namespace host {

// Event codes the socket client hands to the network manager; scripts may inject them too.
struct Protocal {
    static constexpr int Connect = 101;
    static constexpr int Exception = 102;
    static constexpr int Disconnect = 103;
    static constexpr int Message = 104;
    static constexpr int ConnectFailed = 105;
};

}  // namespace host
