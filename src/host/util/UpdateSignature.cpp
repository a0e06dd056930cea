/*
 * Makes and checks Ed25519 signatures with OpenSSL, passing keys and signatures in and out as
 * lower-case hex. Verify reports a failure as a returned reason, while the functions that work on
 * a private key file throw. Sign and PublicKeyOf load the PEM text through ReadPrivateKey, and
 * Generate writes a file in the form that function reads. OpenSSL objects sit in owning pointers,
 * so an early return or a throw still frees them.
 */
#include "host/util/UpdateSignature.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/io/FileUtil.h"

namespace host {

namespace {

constexpr size_t kKeyBytes = 32;
constexpr size_t kSignatureBytes = 64;

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
struct ContextFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

// Two digits for each byte, high half first, so 32 key bytes give 64 digits.
std::string Hex(const unsigned char* data, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text += digits[data[i] >> 4];
        text += digits[data[i] & 0xF];
    }
    return text;
}

// Lower-case digits only, so that a signature or key has one spelling.
bool FromHex(std::string_view text, std::vector<unsigned char>& out) {
    // Yields -1 for anything but 0-9 and a-f, which the loop below turns into a refusal; "a7"
    // becomes 10 << 4 | 7 = 167.
    auto value = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    if (text.size() % 2 != 0) return false;
    // A refusal in the loop leaves the bytes decoded so far in out, so callers must look at the
    // result before using it.
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = value(text[i]), low = value(text[i + 1]);
        if (high < 0 || low < 0) return false;
        out.push_back(static_cast<unsigned char>(high << 4 | low));
    }
    return true;
}

// Lets a signature file end in a line break. Verify applies it to the signature only; a public key
// must come without trailing blanks.
std::string_view TrimEnd(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.remove_suffix(1);
    return text;
}

Key ReadPrivateKey(const std::filesystem::path& file) {
    std::string pem = engine::file::ReadText(file);
    // The BIO reads pem's own memory and makes no copy, so pem has to outlive it; being declared
    // first, it is destroyed last.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), int(pem.size())),
                                                  &BIO_free);
    Key key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    // PEM can hold other key types, such as RSA, and they would load without an error, hence the
    // check of the type.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        throw std::runtime_error("'" + file.string() + "' holds no Ed25519 private key");
    return key;
}

std::string PublicHex(EVP_PKEY* key) {
    unsigned char raw[kKeyBytes];
    // Goes in as the room in raw and comes back as the number of bytes written.
    size_t size = sizeof raw;
    if (EVP_PKEY_get_raw_public_key(key, raw, &size) != 1 || size != kKeyBytes)
        throw std::runtime_error("cannot read the public half of an Ed25519 key");
    return Hex(raw, size);
}

}  // namespace

std::string UpdateSignature::Verify(const std::string& publicKeyHex, std::string_view content,
                                    std::string_view signature) {
    std::vector<unsigned char> key, sig;
    // The length is tested after decoding, so key holds exactly the 32 bytes that the raw key call
    // is given.
    if (!FromHex(publicKeyHex, key) || key.size() != kKeyBytes)
        return "the public key is not 64 lower-case hexadecimal digits";
    if (!FromHex(TrimEnd(signature), sig) || sig.size() != kSignatureBytes)
        return "the signature is not 128 lower-case hexadecimal digits";
    Key publicKey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
    Context ctx(EVP_MD_CTX_new());
    // The digest argument is null because Ed25519 does its own hashing; naming a digest here makes
    // the call fail.
    if (!publicKey || !ctx ||
        EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1)
        return "the public key is not usable";
    // Ed25519 takes the content in one call, not in pieces. The result is 1 for a match, 0 for a
    // mismatch and may be negative for other errors, so only a comparison with 1 will do.
    int verdict =
        EVP_DigestVerify(ctx.get(), sig.data(), sig.size(),
                         reinterpret_cast<const unsigned char*>(content.data()), content.size());
    return verdict == 1 ? std::string() : "the signature does not match the content";
}

std::string UpdateSignature::Sign(const std::filesystem::path& privateKey,
                                  std::string_view content) {
    Key key = ReadPrivateKey(privateKey);
    Context ctx(EVP_MD_CTX_new());
    unsigned char sig[kSignatureBytes];
    // Must hold the room in sig before signing; OpenSSL replaces it with the length written.
    size_t size = sizeof sig;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), sig, &size,
                       reinterpret_cast<const unsigned char*>(content.data()), content.size()) != 1)
        throw std::runtime_error("cannot sign with '" + privateKey.string() + "'");
    return Hex(sig, size);
}

std::string UpdateSignature::PublicKeyOf(const std::filesystem::path& privateKey) {
    // The temporary key lives until the end of the full expression, so the raw pointer stays valid
    // throughout PublicHex.
    return PublicHex(ReadPrivateKey(privateKey).get());
}

std::string UpdateSignature::Generate(const std::filesystem::path& privateKey) {
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    if (!key) throw std::runtime_error("cannot make an Ed25519 key");
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    // No cipher is named, so the PEM carries no passphrase and ReadPrivateKey can load it without
    // one.
    if (!bio ||
        PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        throw std::runtime_error("cannot write an Ed25519 key");
    char* data = nullptr;
    // data points into the BIO's buffer, so bio must stay alive until the file is written.
    long size = BIO_get_mem_data(bio.get(), &data);
    // Owner-only from the start: the key must never sit readable by others, even briefly.
    mode_t old = ::umask(077);
    // The umask belongs to the whole process, so it has to be put back when the write throws as
    // well; otherwise files created later would lose their group and other permissions.
    try {
        engine::file::WriteAtomic(privateKey, std::string_view(data, static_cast<size_t>(size)));
    } catch (...) {
        ::umask(old);
        throw;
    }
    ::umask(old);
    ::chmod(privateKey.c_str(), 0600);
    return PublicHex(key.get());
}

}  // namespace host
