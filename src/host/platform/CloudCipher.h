#pragma once

#include <string>

namespace host {

// How an account request travels: the body enciphered with TEA and signed with SHA-1 over
// the body and a shared secret, both as lower-case hexadecimal.
class CloudCipher {
public:
    // The body's ASCII bytes (a character outside ASCII becomes '?') enciphered under the 16
    // ASCII bytes of key. Throws std::invalid_argument when the key is not 16 bytes.
    static std::string Encipher(const std::string& data, const std::string& key);
    // SHA-1 over the UTF-8 body immediately followed by the secret.
    static std::string Sign(const std::string& data, const std::string& secret);
    // "data=<enciphered>&sign=<signature>", nothing escaped since both are hexadecimal.
    static std::string Query(const std::string& data, const std::string& key,
                             const std::string& secret);
    // One '?' per character outside ASCII: a UTF-8 sequence counts once, a stray byte too.
    static std::string ToAscii(const std::string& text);
};

}  // namespace host
