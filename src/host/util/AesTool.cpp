/*
 * Encrypts and decrypts with AES-256 through OpenSSL in two separate formats. Texts and byte
 * ranges use ECB with PKCS#7 padding and the formatted password itself as the key, and texts are
 * carried as Base64. Files and streams use CBC, with the key and IV derived from the formatted
 * password and a salt shared by the whole process, and are filled up with zeros instead of padded.
 * The salt must be set before a file or stream is processed; the text functions do not use it.
 * Failures are thrown as exceptions.
 */
#include "host/util/AesTool.h"

#include "engine/core/Utf16.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <istream>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>

#include "host/util/CryptoError.h"

namespace host {

namespace {

constexpr std::size_t kBlock = 16;
constexpr std::size_t kKeyBytes = 32;

// Call it straight after the failed operation, because errno holds only the latest error.
[[noreturn]] void ThrowFileError(const char* what, const std::string& path) {
    throw std::runtime_error(std::string(what) + " '" + path + "': " + std::strerror(errno));
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// One cipher pass. Padding is the library's PKCS#7 or none at all; zero fill is added by hand.
class Cipher {
public:
    Cipher(const EVP_CIPHER* cipher, std::span<const uint8_t> key, const uint8_t* iv, bool encrypt,
           bool pkcs7)
        : ctx_(EVP_CIPHER_CTX_new()) {
        if (!ctx_) ThrowCryptoError("cannot create a cipher context");
        // Old entries in the thread's OpenSSL error queue are dropped, so that what is found there
        // after a failure belongs to this setup.
        ERR_clear_error();
        const int enc = encrypt ? 1 : 0;
        // Setting the length before the key lets the library judge a key of the wrong size
        // instead of reading past it.
        if (!EVP_CipherInit_ex(ctx_.get(), cipher, nullptr, nullptr, nullptr, enc) ||
            !EVP_CIPHER_CTX_set_key_length(ctx_.get(), static_cast<int>(key.size())) ||
            !EVP_CipherInit_ex(ctx_.get(), nullptr, nullptr, key.data(), iv, enc) ||
            !EVP_CIPHER_CTX_set_padding(ctx_.get(), pkcs7 ? 1 : 0)) {
            ThrowCryptoError("cannot set up the cipher");
        }
    }

    // `out` must have room for n + one block.
    std::size_t Update(const uint8_t* in, std::size_t n, uint8_t* out) {
        // The count written can differ from n: the cipher holds back an incomplete block until
        // more input comes, and when decrypting with padding it also holds back the last full
        // block. The length is passed as an int, so n must fit one.
        int written = 0;
        if (!EVP_CipherUpdate(ctx_.get(), out, &written, in, static_cast<int>(n))) {
            ThrowCryptoError("cipher update failed");
        }
        return static_cast<std::size_t>(written);
    }

    // `out` must have room for one block.
    std::size_t Final(uint8_t* out) {
        int written = 0;
        // With padding on, encryption writes its last block here and decryption checks and removes
        // the padding. With padding off nothing is written, and leftover bytes of a partial block
        // are an error.
        if (!EVP_CipherFinal_ex(ctx_.get(), out, &written)) {
            ThrowCryptoError("cipher final failed");
        }
        return static_cast<std::size_t>(written);
    }

private:
    CtxPtr ctx_;
};

std::vector<uint8_t> RunCipher(Cipher& cipher, std::span<const uint8_t> in) {
    // One extra block is enough for the padding. Encrypting 20 bytes gives 16 from Update and 16
    // from Final, 32 in a buffer of 36, which is then cut to size.
    std::vector<uint8_t> out(in.size() + kBlock);
    std::size_t n = cipher.Update(in.data(), in.size(), out.data());
    n += cipher.Final(out.data() + n);
    out.resize(n);
    return out;
}

std::span<const uint8_t> Slice(std::span<const uint8_t> array, int offset, int length) {
    // The length is compared with what remains after the offset, so no sum can overflow. An offset
    // equal to the array's size is allowed with length 0.
    if (offset < 0 || length < 0 || static_cast<std::size_t>(offset) > array.size() ||
        array.size() - static_cast<std::size_t>(offset) < static_cast<std::size_t>(length)) {
        throw std::out_of_range("AES range " + std::to_string(offset) + "+" +
                                std::to_string(length) + " is outside an array of " +
                                std::to_string(array.size()) + " bytes.");
    }
    return array.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

std::span<const uint8_t> Bytes(const std::string& s) {
    // This is a view, not a copy: the string must live as long as the span is in use.
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::vector<uint8_t> EcbTransform(std::span<const uint8_t> in, const std::string& key,
                                  bool encrypt) {
    // ECB takes no IV, hence the null pointer. The key must be exactly 32 bytes long; the Cipher
    // constructor throws on any other length.
    Cipher cipher(EVP_aes_256_ecb(), Bytes(key), nullptr, encrypt, true);
    return RunCipher(cipher, in);
}

std::string Base64Encode(std::span<const uint8_t> in) {
    // Each started group of 3 bytes becomes 4 characters, and the encoder adds a terminating zero.
    // For 5 bytes this reserves 4 * 2 + 1 = 9, and the returned length of 8 cuts the zero off
    // again.
    std::string out(4 * ((in.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), in.data(),
                                  static_cast<int>(in.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::vector<uint8_t> Base64Decode(const std::string& in) {
    std::unique_ptr<EVP_ENCODE_CTX, void (*)(EVP_ENCODE_CTX*)> ctx(EVP_ENCODE_CTX_new(),
                                                                   EVP_ENCODE_CTX_free);
    if (!ctx) ThrowCryptoError("cannot create a Base64 context");
    std::vector<uint8_t> out(in.size() / 4 * 3 + 3 + 80);
    // The decoder's update returns 0 when it has seen the end of the text, which is no error, so
    // only negative results are treated as failure below.
    int n = 0, tail = 0;
    EVP_DecodeInit(ctx.get());
    // The decoder keeps no error of its own, so the message is ours.
    if (EVP_DecodeUpdate(ctx.get(), out.data(), &n, reinterpret_cast<const uint8_t*>(in.data()),
                         static_cast<int>(in.size())) < 0 ||
        EVP_DecodeFinal(ctx.get(), out.data() + n, &tail) < 0) {
        throw std::runtime_error("The input is not a valid Base64 text.");
    }
    out.resize(static_cast<std::size_t>(n + tail));
    return out;
}

// --- file salt -----------------------------------------------------------------------------

std::mutex gSaltMutex;
// Empty until SetSalt is called; read and written only under gSaltMutex.
std::optional<AesTool::Salt> gSalt;

// Returns a copy, so a stream already under way keeps its salt if another thread sets or clears
// the shared one.
AesTool::Salt RequireSalt() {
    std::optional<AesTool::Salt> salt = AesTool::GetSalt();
    if (!salt) {
        throw std::runtime_error(
            "AES file salt is missing: the package's build settings must provide it before "
            "files are encrypted or decrypted.");
    }
    return *salt;
}

// Splits one 48-byte derivation into key and IV. Key and Iv return pointers into bytes, so the
// struct must outlive the cipher's setup.
struct FileKeys {
    std::vector<uint8_t> bytes;  // key 0..31, IV 32..47
    std::span<const uint8_t> Key() const { return {bytes.data(), kKeyBytes}; }
    const uint8_t* Iv() const { return bytes.data() + kKeyBytes; }
};

// With an empty buffer ReadSome would return 0 at once, and the read loops would take that for the
// end of the input.
void RequireBuffer(std::span<uint8_t> buff) {
    if (buff.empty()) throw std::invalid_argument("AES work buffer must not be empty.");
}

std::size_t ReadSome(std::istream& in, std::span<uint8_t> buff) {
    in.read(reinterpret_cast<char*>(buff.data()), static_cast<std::streamsize>(buff.size()));
    // The last read usually falls short and sets the end and fail flags, which is normal. Only a
    // bad stream is an error, and a count of 0 tells the caller that the input has ended.
    if (in.bad()) throw std::runtime_error("AES input stream failed while reading.");
    return static_cast<std::size_t>(in.gcount());
}

void WriteAll(std::ostream& out, const uint8_t* data, std::size_t n) {
    if (n == 0) return;
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(n));
    if (!out) throw std::runtime_error("AES output stream failed while writing.");
}

// The cipher stream owns its input once it is handed over; a plain istream cannot be closed.
void CloseInput(std::istream& in) {
    // Only file streams can be closed; other kinds, such as string streams, are left as they are.
    if (auto* file = dynamic_cast<std::ifstream*>(&in)) {
        file->close();
    } else if (auto* both = dynamic_cast<std::fstream*>(&in)) {
        both->close();
    }
}

}  // namespace

// --- texts and byte ranges ------------------------------------------------------------------

std::string AesTool::Encrypt(const std::string& str, const std::string& key) {
    return Base64Encode(EcbTransform(Bytes(str), FmtPassword(key), true));
}

std::string AesTool::Decrypt(const std::string& str, const std::string& key) {
    // Reverses Encrypt step by step. Text that is not Base64, or whose padding does not check out
    // after decryption, throws instead of returning a partial result.
    const std::vector<uint8_t> plain = EcbTransform(Base64Decode(str), FmtPassword(key), false);
    return std::string(plain.begin(), plain.end());
}

std::vector<uint8_t> AesTool::Encrypt(std::span<const uint8_t> array, int offset, int length,
                                      const std::string& key) {
    return EcbTransform(Slice(array, offset, length), FmtPassword(key), true);
}

std::vector<uint8_t> AesTool::Decrypt(std::span<const uint8_t> array, int offset, int length,
                                      const std::string& key) {
    return EcbTransform(Slice(array, offset, length), FmtPassword(key), false);
}

// --- files and streams ----------------------------------------------------------------------

namespace {

// The input is opened first so that a missing input leaves no empty output behind.
struct FilePair {
    FilePair(const std::string& input, const std::string& outputPath)
        : in(input, std::ios::binary), output(outputPath) {
        if (!in) ThrowFileError("cannot open", input);
        out.open(outputPath, std::ios::binary | std::ios::trunc);
        if (!out) ThrowFileError("cannot create", outputPath);
    }
    // Closing flushes the remaining output, so a full disk may show only now; this is why the
    // stream is tested after close. If the work throws before this call, the destructors close
    // both files and the part already written stays on disk.
    void Finish() {
        in.close();
        out.close();
        if (!out) ThrowFileError("cannot write", output);
    }
    std::ifstream in;
    std::ofstream out;
    std::string output;
};

}  // namespace

void AesTool::AESEncrypt(const std::string& input, const std::string& output,
                         std::span<uint8_t> buff, const std::string& secret) {
    // Salt and buffer are checked before the files are opened, because opening truncates an
    // existing output.
    RequireSalt();
    RequireBuffer(buff);
    FilePair files(input, output);
    EncryptStream(files.in, files.out, buff, secret);
    files.Finish();
}

void AesTool::AESDecrypt(const std::string& input, const std::string& output,
                         std::span<uint8_t> buff, const std::string& secret) {
    RequireSalt();
    RequireBuffer(buff);
    FilePair files(input, output);
    AESDecrypt(files.in, files.out, buff, secret);
    // The stream overload has already closed the input. Closing it again only sets its fail flag,
    // and Finish tests the output alone.
    files.Finish();
}

void AesTool::EncryptStream(std::istream& input, std::ostream& output, std::span<uint8_t> buff,
                            const std::string& secret) {
    const Salt salt = RequireSalt();
    // The formatted password is a temporary that lives until the end of this statement, long
    // enough for the derivation that reads it through a span. 48 bytes are the 32 of the key and
    // the 16 of the IV.
    const FileKeys keys{Pbkdf2HmacSha1(Bytes(FmtPassword(secret)), salt, KeyIvIterations, 48)};
    Cipher cipher(EVP_aes_256_cbc(), keys.Key(), keys.Iv(), true, false);

    std::vector<uint8_t> out(buff.size() + kBlock);
    std::size_t total = 0;
    // The buffer need not be a multiple of 16 bytes, since the cipher keeps a partial block from
    // one update to the next. The total is counted to find the fill needed at the end.
    while (std::size_t n = ReadSome(input, buff)) {
        total += n;
        // The cipher fills out while the arguments are evaluated, so the bytes are in place before
        // WriteAll runs. The vector is never resized, so the pointer stays valid.
        WriteAll(output, out.data(), cipher.Update(buff.data(), n, out.data()));
    }
    // Zero fill completes the last block only; an aligned length gets nothing extra.
    if (const std::size_t rest = total % kBlock) {
        // A total of 20 leaves a rest of 4, so 12 zeros are added and the output is 32 bytes long.
        const uint8_t zeros[kBlock] = {};
        WriteAll(output, out.data(), cipher.Update(zeros, kBlock - rest, out.data()));
    }
    // The input is now whole blocks and padding is off, so this writes nothing and only completes
    // the cipher.
    WriteAll(output, out.data(), cipher.Final(out.data()));
    output.flush();
    if (!output) throw std::runtime_error("AES output stream failed while writing.");
}

void AesTool::AESDecrypt(std::istream& input, std::ostream& output, std::span<uint8_t> buff,
                         const std::string& secret) {
    const Salt salt = RequireSalt();
    RequireBuffer(buff);
    const FileKeys keys{Pbkdf2HmacSha1(Bytes(FmtPassword(secret)), salt, KeyIvIterations, 48)};
    Cipher cipher(EVP_aes_256_cbc(), keys.Key(), keys.Iv(), false, false);

    std::vector<uint8_t> out(buff.size() + kBlock);
    // The zero fill is not removed, because it cannot be told from zeros in the data: an input of
    // 20 bytes comes back as 32, and a caller that needs the exact length must keep it elsewhere.
    while (std::size_t n = ReadSome(input, buff)) {
        WriteAll(output, out.data(), cipher.Update(buff.data(), n, out.data()));
    }
    // A length that is not a whole number of blocks fails here with the library's reason.
    WriteAll(output, out.data(), cipher.Final(out.data()));
    // Reached only on success; if decryption throws, the input stays open for its owner to close.
    CloseInput(input);
    // Flushing brings out write errors that buffering has hidden so far, so the test below can
    // report them.
    output.flush();
    if (!output) throw std::runtime_error("AES output stream failed while writing.");
}

// --- salt and key derivation ----------------------------------------------------------------

void AesTool::SetSalt(const Salt& salt) {
    std::lock_guard lock(gSaltMutex);
    gSalt = salt;
}

std::optional<AesTool::Salt> AesTool::GetSalt() {
    std::lock_guard lock(gSaltMutex);
    // The copy is made while the lock is held, so no reader sees a salt that is half written.
    return gSalt;
}

void AesTool::ClearSalt() {
    std::lock_guard lock(gSaltMutex);
    // From here on new file and stream calls throw until a salt is set again, while text calls go
    // on working.
    gSalt.reset();
}

std::vector<uint8_t> AesTool::Pbkdf2HmacSha1(std::span<const uint8_t> password,
                                             std::span<const uint8_t> salt, int iterations,
                                             std::size_t length) {
    std::vector<uint8_t> out(length);
    ERR_clear_error();
    // An empty password has no storage to point at; the library takes it by length alone.
    static const char kEmpty = '\0';
    const char* pass = password.empty() ? &kEmpty : reinterpret_cast<const char*>(password.data());
    if (!PKCS5_PBKDF2_HMAC_SHA1(pass, static_cast<int>(password.size()), salt.data(),
                                static_cast<int>(salt.size()), iterations, static_cast<int>(length),
                                out.data())) {
        ThrowCryptoError("key derivation failed");
    }
    return out;
}

// Brings a password to a fixed count of UTF-16 units, cutting a longer one and filling a shorter
// one with AESFillChar. Passwords that differ only after the cut give the same key. Both formats
// pass through here, so changing the length or the fill makes existing data undecryptable.
std::string AesTool::FmtPassword(const std::string& s) {
    std::u16string units = engine::ToUtf16(s);
    // Cutting may split a surrogate pair; the lone high half becomes U+FFFD in UTF-8.
    units.resize(static_cast<std::size_t>(AESKeyLength), static_cast<char16_t>(AESFillChar));
    return engine::ToUtf8(units);
}

}  // namespace host
