#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace host {

// Detached Ed25519 signatures over what the resource server hands out (the remote
// configuration and the version lists), so that a plain-HTTP server, or anything between it
// and the device, cannot change what the host trusts. A signature file holds the 64-byte
// signature as 128 lower-case hexadecimal digits; a public key is 64 of them. Private keys are
// PEM (PKCS #8) files.
class UpdateSignature {
public:
    // The reason `signature` is not a valid signature of `content` by `publicKeyHex`; empty
    // when it is.
    static std::string Verify(const std::string& publicKeyHex, std::string_view content,
                              std::string_view signature);

    // Throw std::runtime_error naming the key file.
    static std::string Sign(const std::filesystem::path& privateKey, std::string_view content);
    static std::string PublicKeyOf(const std::filesystem::path& privateKey);
    // Writes a new private key, readable by its owner only, and returns its public key.
    static std::string Generate(const std::filesystem::path& privateKey);

    // Where the signature of the file at `url` (or path) is served: beside it.
    static std::string SignatureName(const std::string& name) { return name + ".sig"; }
};

}  // namespace host
