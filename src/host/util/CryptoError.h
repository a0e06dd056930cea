#pragma once

#include <openssl/err.h>

#include <stdexcept>

namespace host {

// The library's own reason ("bad decrypt", "invalid key length") is what a caller can act on;
// the numeric code and the module name only add noise.
[[noreturn]] inline void ThrowCryptoError(const char* fallback) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    const char* reason = code ? ERR_reason_error_string(code) : nullptr;
    throw std::runtime_error(reason ? reason : fallback);
}

}  // namespace host
