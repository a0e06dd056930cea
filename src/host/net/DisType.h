#pragma once

namespace host {

// Why a connection ended: an error (a local close included) or the server closing it.
enum class DisType { Exception = 0, Disconnect = 1 };

}  // namespace host
