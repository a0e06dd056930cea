// The hashing, hex and random-text members of Util. They stand apart from the rest of Util so
// that they need nothing but the cryptography library.
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>

#include "host/util/Util.h"

#include "engine/io/Fd.h"
#include "host/util/CryptoError.h"

namespace host {

namespace {

// Large reads keep the digest, not the system calls, the bottleneck on big bundle files.
constexpr std::size_t kMd5FileChunk = std::size_t{1} << 20;

constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kLower = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Every printable ASCII mark except the double quote and the backslash, which would need
// escaping wherever the text ends up quoted.
constexpr std::string_view kMarks = "!#$%&'()*+,-./:;<=>?@[]^_`{|}~";

std::string Hex(const uint8_t* data, std::size_t n) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(n * 2, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        out[2 * i] = kHex[data[i] >> 4];
        out[2 * i + 1] = kHex[data[i] & 0x0F];
    }
    return out;
}

std::vector<uint8_t> Digest(const EVP_MD* md, std::string_view a, std::string_view b = {}) {
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    std::vector<uint8_t> out(EVP_MAX_MD_SIZE);
    unsigned int n = 0;
    if (!ctx || !EVP_DigestInit_ex(ctx.get(), md, nullptr) ||
        !EVP_DigestUpdate(ctx.get(), a.data(), a.size()) ||
        !EVP_DigestUpdate(ctx.get(), b.data(), b.size()) ||
        !EVP_DigestFinal_ex(ctx.get(), out.data(), &n)) {
        ThrowCryptoError("digest failed");
    }
    out.resize(n);
    return out;
}

void RandomBytes(uint8_t* out, std::size_t n) {
    if (RAND_bytes(out, static_cast<int>(n)) != 1) ThrowCryptoError("no random bytes available");
}

[[noreturn]] void ThrowMd5FileError(const char* what, const std::string& file) {
    throw std::runtime_error("md5file() fail, error:" + std::string(what) + " '" + file +
                             "': " + std::strerror(errno));
}

}  // namespace

std::string Util::MD5(const std::string& source) {
    const std::vector<uint8_t> digest = Digest(EVP_md5(), source);
    return Hex(digest.data(), digest.size());
}

std::string Util::MD5File(const std::string& file) {
    engine::file::Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) ThrowMd5FileError("cannot open", file);
    // Only a hint: the digest is right whether or not the kernel reads ahead.
    (void)::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || !EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr)) {
        ThrowCryptoError("digest failed");
    }
    const std::unique_ptr<uint8_t[]> buffer(new uint8_t[kMd5FileChunk]);
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer.get(), kMd5FileChunk);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowMd5FileError("cannot read", file);
        }
        if (!EVP_DigestUpdate(ctx.get(), buffer.get(), static_cast<std::size_t>(n))) {
            ThrowCryptoError("digest failed");
        }
    }
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!EVP_DigestFinal_ex(ctx.get(), digest, &len)) ThrowCryptoError("digest failed");
    return Hex(digest, len);
}

// One thread digests at the speed of one core, while the page cache and a flash disk serve
// several readers as fast as one; a few threads make a repair pass over many files that much
// shorter.
std::vector<Util::FileDigest> Util::MD5Files(const std::vector<std::string>& files) {
    constexpr std::size_t kMaxDigesters = 4;
    std::vector<FileDigest> digests(files.size());
    std::atomic<std::size_t> next{0};
    auto digest = [&] {
        for (std::size_t i = next++; i < files.size(); i = next++) {
            try {
                digests[i].md5 = MD5File(files[i]);
            } catch (const std::exception& e) {
                digests[i].error = e.what();
            }
        }
    };
    std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    std::size_t helpers = std::min({kMaxDigesters, cores, files.size()});
    std::vector<std::thread> threads;
    // A system short of threads digests with those it could start, this one at least.
    try {
        for (std::size_t i = 1; i < helpers; ++i) threads.emplace_back(digest);
    } catch (const std::system_error&) {
    }
    digest();
    for (std::thread& t : threads) t.join();
    return digests;
}

std::string Util::HEX(const std::vector<uint8_t>& bytes) {
    return Hex(bytes.data(), bytes.size());
}

std::vector<uint8_t> Util::SHA1(const std::string& data, const std::string& suffix) {
    return Digest(EVP_sha1(), data, suffix);
}

std::string Util::RandomString(int length, bool useNum, bool useLow, bool useUpp, bool useSpe) {
    if (length <= 0) return {};
    std::string alphabet;
    if (useNum) alphabet += kDigits;
    if (useLow) alphabet += kLower;
    if (useUpp) alphabet += kUpper;
    if (useSpe) alphabet += kMarks;
    if (alphabet.empty()) {
        throw std::invalid_argument(
            "RandomString needs at least one character set enabled to draw " +
            std::to_string(length) + " characters.");
    }

    // The seed is a signed 32-bit number read little-endian from the random source; the
    // generator takes its bit pattern.
    uint8_t seedBytes[4];
    RandomBytes(seedBytes, sizeof seedBytes);
    const auto seed =
        static_cast<int32_t>(uint32_t{seedBytes[0]} | uint32_t{seedBytes[1]} << 8 |
                             uint32_t{seedBytes[2]} << 16 | uint32_t{seedBytes[3]} << 24);
    std::mt19937 generator(static_cast<uint32_t>(seed));
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);

    std::string out(static_cast<std::size_t>(length), '\0');
    for (char& c : out) c = alphabet[pick(generator)];
    return out;
}

std::string Util::NewGuid() {
    uint8_t b[16];
    RandomBytes(b, sizeof b);
    b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4: random
    b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // the RFC 4122 variant
    const std::string hex = Hex(b, sizeof b);
    return hex.substr(0, 8) + '-' + hex.substr(8, 4) + '-' + hex.substr(12, 4) + '-' +
           hex.substr(16, 4) + '-' + hex.substr(20, 12);
}

}  // namespace host
