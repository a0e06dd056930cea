#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace host {

// AES for host code: texts and byte ranges with AES-256-ECB and PKCS#7 fill, files and streams
// with AES-256-CBC under a PBKDF2-HMAC-SHA1 key and zero fill.
//
// Key texts are UTF-8; their length is counted in UTF-16 code units, the unit the scripts'
// texts are measured in, so a non-ASCII key text is cut and filled where a script expects.
// Cryptography errors (a key text whose UTF-8 form is not 32 bytes, a broken fill, ...) come
// out as std::runtime_error carrying the cryptography library's reason text.
class AesTool {
public:
    static constexpr int32_t AESKeyLength = 32;
    static constexpr char AESFillChar = 'Y';
    static constexpr int KeyIvIterations = 1000;
    static constexpr std::size_t SaltLength = 8;
    using Salt = std::array<uint8_t, SaltLength>;

    // UTF-8 text in, standard Base64 (with '=' fill) out, and back.
    static std::string Encrypt(const std::string& str, const std::string& key);
    static std::string Decrypt(const std::string& str, const std::string& key);
    // `length` bytes from `offset`; std::out_of_range if the range leaves the array.
    static std::vector<uint8_t> Encrypt(std::span<const uint8_t> array, int offset, int length,
                                        const std::string& key);
    static std::vector<uint8_t> Decrypt(std::span<const uint8_t> array, int offset, int length,
                                        const std::string& key);

    // `buff` is the work buffer: its length is the size of each read. Decrypting keeps the zero
    // fill, so a 20-byte file comes back as 32 bytes. Need the salt (SetSalt) first.
    static void AESEncrypt(const std::string& input, const std::string& output,
                           std::span<uint8_t> buff, const std::string& secret);
    static void AESDecrypt(const std::string& input, const std::string& output,
                           std::span<uint8_t> buff, const std::string& secret);
    // Reads `input` to its end; an input file stream is closed afterwards, as the cipher stream
    // owns it. `output` is flushed and left open.
    static void AESDecrypt(std::istream& input, std::ostream& output, std::span<uint8_t> buff,
                           const std::string& secret);

    // The file salt is a build setting of the package, so the boot hands it over; it is never
    // written in source. Files made under one salt open only under the same salt.
    static void SetSalt(const Salt& salt);
    static std::optional<Salt> GetSalt();
    // Back to the state before boot (tests, switching packages).
    static void ClearSalt();

    // PBKDF2 with HMAC-SHA1 (RFC 2898): the file key is bytes 0..31, the IV bytes 32..47 of one
    // 48-byte derivation from the formatted secret and the salt.
    static std::vector<uint8_t> Pbkdf2HmacSha1(std::span<const uint8_t> password,
                                               std::span<const uint8_t> salt, int iterations,
                                               std::size_t length);

private:
    // Filled with AESFillChar or cut to AESKeyLength UTF-16 code units; returns UTF-8.
    static std::string FmtPassword(const std::string& s);
    static void EncryptStream(std::istream& input, std::ostream& output, std::span<uint8_t> buff,
                              const std::string& secret);
};

}  // namespace host
