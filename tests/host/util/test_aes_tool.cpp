/*
 * Checks the AES helper against fixed known answers and against its own inverse. The first group
 * covers the in-memory calls, where bytes or Base64 text are enciphered in ECB mode with PKCS#7
 * fill and the key text is brought to 32 units. The AesToolFiles group covers files and streams,
 * which use CBC with a key derived from a secret and a salt, and complete the last block with
 * zeros. That salt is static state of AesTool, so the fixture sets it before each test and clears
 * it afterwards.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "CryptoTestSupport.h"
#include "host/util/AesTool.h"

namespace {

using crypto_test::Bytes;
using crypto_test::FromHex;
using crypto_test::TempDir;
using crypto_test::ToHex;
using host::AesTool;

// Gives back the message of an E, or a fixed text if nothing was thrown. An exception of another
// type passes through and fails the test, so the type is checked as well as the text.
template <class E = std::exception, class Fn>
std::string ErrorOf(Fn&& fn) {
    try {
        fn();
    } catch (const E& e) {
        return e.what();
    }
    return "(no error)";
}

// FIPS-197 C.3: key 00..1f is all ASCII control characters, so it passes as a 32-unit key
// text unchanged.
std::string Fips197Key() {
    std::string key;
    for (int i = 0; i < 32; ++i) key += static_cast<char>(i);
    return key;
}

TEST(AesTool, EcbMatchesFips197WithPkcs7Fill) {
    const std::vector<uint8_t> plain = FromHex("00112233445566778899aabbccddeeff");
    // The plain block sits between marker bytes, two before and one after, so a wrong offset or
    // count would change the result.
    std::vector<uint8_t> framed = {0xEE, 0xEE};
    framed.insert(framed.end(), plain.begin(), plain.end());
    framed.push_back(0xEE);

    const std::vector<uint8_t> out = AesTool::Encrypt(framed, 2, 16, Fips197Key());
    // The second block is a whole block of fill (sixteen 0x10 enciphered).
    EXPECT_EQ(ToHex(out),
              "8ea2b7ca516745bfeafc49904b496089"
              "9f3b7504926f8bd36e3118e903a4cd4a");
    // Decryption gets a stray byte in front for the same reason. All 32 bytes go in and 16 come
    // out, since the fill block is removed.
    std::vector<uint8_t> padded = {0x00};
    padded.insert(padded.end(), out.begin(), out.end());
    EXPECT_EQ(AesTool::Decrypt(padded, 1, 32, Fips197Key()), plain);
}

// The length counted is that of the UTF-8 bytes. "hello" fits one block, which is 24 Base64
// characters; the second text has 17 bytes, so it needs two blocks and 44 characters.
TEST(AesTool, TextFormsUseBase64AndUtf8) {
    struct Case {
        std::string plain, base64;
    } const cases[] = {
        {"hello", "tPjDn9zjml5H43Eo7AtQMQ=="},
        {"h\xc3\xa9llo w\xc3\xb6rld \xe2\x9c\x93", "hvle5+Ar39sblWf02b1lARORA32y1rfOruqCEzIUins="},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AesTool::Encrypt(c.plain, "key"), c.base64);
        EXPECT_EQ(AesTool::Decrypt(c.base64, "key"), c.plain);
    }
}

// ECB takes no random input, so equal ciphertexts show that two key texts lead to the same key.
// "abcde" is completed with 27 letters Y to reach 32; the longer text loses everything after its
// 32nd character.
TEST(AesTool, ShortKeysAreFilledAndLongKeysCut) {
    const std::string y27(27, 'Y');
    const std::string k32 = "0123456789abcdefghijklmnopqrstuv";
    struct Case {
        std::string key, effective;
    } const cases[] = {
        {"abcde", "abcde" + y27},
        {k32 + "EXTRA-CHR", k32},
        {"", std::string(32, 'Y')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AesTool::Encrypt("payload", c.key), AesTool::Encrypt("payload", c.effective))
            << c.key;
    }
    // Filled keys are really different keys.
    EXPECT_NE(AesTool::Encrypt("payload", "abcde"), AesTool::Encrypt("payload", "abcdf"));
}

TEST(AesTool, CryptoErrorsCarryTheLibraryReason) {
    // One UTF-16 unit but two UTF-8 bytes: 32 units make a 33-byte key.
    EXPECT_EQ(ErrorOf<std::runtime_error>([] { AesTool::Encrypt("x", "\xc3\xa9"); }),
              "invalid key length");
    // A wrong key shows up through the fill check alone, which by chance could accept garbage. The
    // fixed text and keys make the outcome the same on each run.
    const std::string sealed = AesTool::Encrypt("some text", "right key");
    EXPECT_EQ(ErrorOf<std::runtime_error>([&] { AesTool::Decrypt(sealed, "wrong key"); }),
              "bad decrypt");
    const std::vector<uint8_t> partial(15, 0);
    EXPECT_THROW(AesTool::Decrypt(partial, 0, 15, "key"), std::runtime_error);
    // The first text uses characters outside the Base64 alphabet, the second has a length that is
    // not a multiple of four.
    for (const char* bad : {"@@@@", "abc"}) {
        EXPECT_THROW(AesTool::Decrypt(bad, "key"), std::runtime_error) << bad;
    }
    // Offset 10 plus 6 ends at 16, one past the 15 bytes, and this is reported as a range error
    // and not as a crypto error.
    EXPECT_THROW(AesTool::Encrypt(partial, 10, 6, "key"), std::out_of_range);
}

TEST(AesTool, Pbkdf2MatchesRfc6070) {
    struct Case {
        std::string password, salt;
        int iterations;
        const char* derived;
    } const cases[] = {
        {"password", "salt", 1, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096,
         "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const Case& c : cases) {
        // The wanted length follows from the hex text, two digits a byte. The rows ask for 20, 25
        // and 16 bytes; 25 is more than one SHA-1 result of 20, so a second block has to be
        // derived and cut. The strings with a zero byte are built with an explicit length, as a
        // plain literal would end there.
        const std::string expected = c.derived;
        EXPECT_EQ(ToHex(AesTool::Pbkdf2HmacSha1(Bytes(c.password), Bytes(c.salt), c.iterations,
                                                expected.size() / 2)),
                  expected);
    }
}

// The salt outlives a test because it is static, so TearDown clears it even when the test has
// replaced it or already removed it.
class AesToolFiles : public ::testing::Test {
protected:
    void SetUp() override { AesTool::SetSalt({1, 2, 3, 4, 5, 6, 7, 8}); }
    void TearDown() override { AesTool::ClearSalt(); }

    // Each call writes over the same two files in dir, so compare the returned bytes, not the
    // files, when a test calls it twice.
    std::vector<uint8_t> EncryptBytes(const std::vector<uint8_t>& plain, const std::string& secret,
                                      std::size_t buffSize = 4096) {
        const std::string in = dir.Write("plain", plain);
        std::vector<uint8_t> buff(buffSize);
        AesTool::AESEncrypt(in, dir.File("sealed"), buff, secret);
        return TempDir::Read(dir.File("sealed"));
    }

    TempDir dir;
};

// Expected files come from a PBKDF2 and AES-256-CBC run outside this code (salt 01..08, the
// 20-byte text below completed with 12 zero bytes).
TEST_F(AesToolFiles, CbcFileMatchesKnownAnswers) {
    const std::vector<uint8_t> plain = Bytes("0123456789abcdefghij");
    struct Case {
        std::string secret;
        const char* sealed;
    } const cases[] = {
        {"secret", "65da61665d5275d3505336e23d0f64f72f5a21cc65912d5805a5da43b48d2242"},
        // Four Cyrillic letters: 4 units (8 bytes) plus 28 fill.
        {"\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87",
         "5d04ba38ef9a1f4c7dec77bbd7a262af29771dbb31c47e0538f62a3082826f2d"},
        // One emoji: a surrogate pair, so 2 units plus 30 fill.
        {"\xf0\x9f\x98\x80", "89a9fd2fbb4becbe57bafd488362dbbb3840f9bc50381fecea139c18d7f2e292"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToHex(EncryptBytes(plain, c.secret)), c.sealed);
}

// Nothing in the sealed file records the plain length, so 20 bytes come back as 32 with 12 zeros
// at the end. The input has no zero bytes, which makes that tail easy to tell apart. The work
// buffer of 7 is smaller than a block on purpose.
TEST_F(AesToolFiles, DecryptKeepsTheZeroFill) {
    std::vector<uint8_t> plain(20);
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(0xA0 + i);
    std::vector<uint8_t> buff(7);
    AesTool::AESEncrypt(dir.Write("plain", plain), dir.File("sealed"), buff, "pw");
    AesTool::AESDecrypt(dir.File("sealed"), dir.File("opened"), buff, "pw");

    std::vector<uint8_t> expected = plain;
    expected.resize(32, 0);
    EXPECT_EQ(TempDir::Read(dir.File("sealed")).size(), 32u);
    EXPECT_EQ(TempDir::Read(dir.File("opened")), expected);
}

TEST_F(AesToolFiles, OutputDoesNotDependOnTheWorkBufferSize) {
    std::vector<uint8_t> plain(1000);
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 7);
    const std::vector<uint8_t> reference = EncryptBytes(plain, "k", 4096);
    // 1000 bytes are completed to the next multiple of 16, which is 63 * 16 = 1008.
    EXPECT_EQ(reference.size(), 1008u);
    // The sizes cover single bytes, one below, at and above a block, and 999, which leaves one
    // byte for the second read.
    for (std::size_t size : {1u, 15u, 16u, 17u, 999u}) {
        EXPECT_EQ(EncryptBytes(plain, "k", size), reference) << size;
    }
    // An aligned length gets no fill at all.
    EXPECT_EQ(EncryptBytes(std::vector<uint8_t>(32, 1), "k").size(), 32u);
    EXPECT_EQ(EncryptBytes({}, "k").size(), 0u);
}

TEST_F(AesToolFiles, SecretsAreCutInUtf16Units) {
    const std::vector<uint8_t> plain = Bytes("cut me where a script would");
    const std::string e = "\xc3\xa9";  // one unit, two bytes
    std::string e40, e32;
    for (int i = 0; i < 40; ++i) e40 += e;
    for (int i = 0; i < 32; ++i) e32 += e;
    // The letter is one unit but two bytes, so 32 of them take 64 bytes. Equal results for 40 and
    // 32 letters show that the cut counts units.
    EXPECT_EQ(EncryptBytes(plain, e40), EncryptBytes(plain, e32));
    // 62 bytes are 31 letters. The different result shows that the 32nd unit still belongs to the
    // key.
    EXPECT_NE(EncryptBytes(plain, e32), EncryptBytes(plain, e32.substr(0, 62)));

    // A pair that straddles unit 32 leaves its high half, which becomes U+FFFD in UTF-8.
    const std::string a31(31, 'a');
    EXPECT_EQ(EncryptBytes(plain, a31 + "\xf0\x9f\x98\x80"),
              EncryptBytes(plain, a31 + "\xef\xbf\xbd"));
}

// The nine bytes of text come back with seven zeros, one full block. Being able to write the "!"
// afterwards shows that the output was left usable, while the file input has been closed by the
// call.
TEST_F(AesToolFiles, StreamDecryptClosesAFileInputAndKeepsTheOutputOpen) {
    std::vector<uint8_t> buff(5);
    AesTool::AESEncrypt(dir.Write("plain", Bytes("stream me")), dir.File("sealed"), buff, "s");

    std::ifstream in(dir.File("sealed"), std::ios::binary);
    std::ostringstream out;
    AesTool::AESDecrypt(in, out, buff, "s");
    EXPECT_FALSE(in.is_open());
    out << "!";
    EXPECT_EQ(out.str(), std::string("stream me") + std::string(7, '\0') + "!");

    // The same bytes from memory take the path of an input that is not a file stream and must give
    // the same text.
    const std::vector<uint8_t> sealed = TempDir::Read(dir.File("sealed"));
    std::istringstream memory(std::string(sealed.begin(), sealed.end()));
    std::ostringstream again;
    AesTool::AESDecrypt(memory, again, buff, "s");
    EXPECT_EQ(again.str(), std::string("stream me") + std::string(7, '\0'));
}

TEST_F(AesToolFiles, FileErrors) {
    std::vector<uint8_t> buff(64);
    const std::string missing = dir.File("missing");
    const std::string message = ErrorOf<std::runtime_error>(
        [&] { AesTool::AESDecrypt(missing, dir.File("out"), buff, "s"); });
    EXPECT_NE(message.find(missing), std::string::npos) << message;
    EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
    // A missing input must be noticed before the output is created, or a failed call would leave
    // an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.File("out")));

    // A file that is not whole blocks cannot be CBC output.
    const std::string ragged = dir.Write("ragged", std::vector<uint8_t>(20, 3));
    EXPECT_THROW(AesTool::AESDecrypt(ragged, dir.File("out"), buff, "s"), std::runtime_error);

    // An empty work buffer could never make progress, so it is refused as a bad argument. The
    // 20-byte file is no obstacle here, since encryption accepts any length.
    std::vector<uint8_t> none;
    EXPECT_THROW(AesTool::AESEncrypt(ragged, dir.File("out"), none, "s"), std::invalid_argument);
}

TEST_F(AesToolFiles, FilesNeedTheSaltBuildSetting) {
    EXPECT_TRUE(AesTool::GetSalt().has_value());
    // Undoes the SetUp salt, so both the file and the stream calls below have to refuse, the
    // former without creating its output.
    AesTool::ClearSalt();
    EXPECT_FALSE(AesTool::GetSalt().has_value());

    std::vector<uint8_t> buff(64);
    const std::string in = dir.Write("plain", Bytes("x"));
    const std::string message =
        ErrorOf<std::runtime_error>([&] { AesTool::AESEncrypt(in, dir.File("out"), buff, "s"); });
    EXPECT_NE(message.find("salt"), std::string::npos) << message;
    EXPECT_NE(message.find("build settings"), std::string::npos) << message;
    EXPECT_FALSE(std::filesystem::exists(dir.File("out")));

    // Sixteen characters make one whole block, so the length cannot be the cause of the error.
    std::istringstream stream("0123456789abcdef");
    std::ostringstream out;
    EXPECT_THROW(AesTool::AESDecrypt(stream, out, buff, "s"), std::runtime_error);
}

TEST_F(AesToolFiles, TheSaltChangesTheFile) {
    const std::vector<uint8_t> plain = Bytes("salted");
    const std::vector<uint8_t> first = EncryptBytes(plain, "s");
    // Replaces the salt from SetUp while the text and secret stay the same, so the salt is the
    // sole cause of a different result.
    AesTool::SetSalt({8, 7, 6, 5, 4, 3, 2, 1});
    EXPECT_NE(EncryptBytes(plain, "s"), first);
}

}  // namespace
