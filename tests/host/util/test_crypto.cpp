/*
 * Checks the digest, random string and GUID helpers of Util. Digests are compared with known
 * values, and file digests with the digest of the same content held in memory, including large
 * files, unreadable ones and a whole list at once. The random helpers have no fixed answer, so
 * their tests draw many results and check which characters, shapes and repeats occur.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "CryptoTestSupport.h"
#include "host/util/Util.h"

namespace {

using crypto_test::Bytes;
using crypto_test::TempDir;
using crypto_test::ToHex;
using host::Util;

// The last row is one letter stored as two UTF-8 bytes, and the digest is taken over those bytes.
TEST(UtilDigest, Md5OfUtf8Text) {
    struct Case {
        std::string text, digest;
    } const cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {"\xc3\xa9", "66ddcd97cfdeabb2f6fb8a999b4bc76f"},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::MD5(c.text), c.digest) << c.text;
}

TEST(UtilDigest, HexIsLowerCaseHighDigitFirst) {
    EXPECT_EQ(Util::HEX({}), "");
    EXPECT_EQ(Util::HEX(Bytes("abc")), "616263");
    // 0x0F must keep its leading zero, and together with 0xF0 it shows the order of the two
    // digits.
    EXPECT_EQ(Util::HEX({0x00, 0x0F, 0xF0, 0xFF, 0xA5}), "000ff0ffa5");
}

// The suffix is simply hashed after the data, so "a" with "b" equals "ab" with nothing, and
// swapping the two changes the digest.
TEST(UtilDigest, Sha1OfDataThenSuffix) {
    EXPECT_EQ(ToHex(Util::SHA1("a", "b")), "da23614e02469a0d7c7bd1bdab5c9c474b1904dc");
    EXPECT_EQ(Util::SHA1("a", "b"), Util::SHA1("ab", ""));
    EXPECT_EQ(ToHex(Util::SHA1("", "abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_NE(Util::SHA1("a", "b"), Util::SHA1("b", "a"));
}

TEST(UtilDigest, Md5FileMatchesTheDigestOfTheContent) {
    TempDir dir;
    EXPECT_EQ(Util::MD5File(dir.Write("abc", Bytes("abc"))), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Util::MD5File(dir.Write("empty", {})), "d41d8cd98f00b204e9800998ecf8427e");

    // Larger than the read size and not a multiple of it, so chunk boundaries count.
    std::string big(3 * 1024 * 1024 + 5, '\0');
    // The product alone repeats every 256 bytes; the shifted term adds one more after each 4096
    // bytes, so neighbouring stretches differ.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 + (i >> 12));
    EXPECT_EQ(Util::MD5File(dir.Write("big", Bytes(big))), Util::MD5(big));
}

TEST(UtilDigest, Md5FileErrorsNameTheCause) {
    TempDir dir;
    struct Case {
        std::string file;
        int error;
    } const cases[] = {
        {dir.File("missing"), ENOENT},
        {dir.File(""), EISDIR},  // opening a directory works; reading it does not
    };
    for (const Case& c : cases) {
        try {
            Util::MD5File(c.file);
            // Records the failure without throwing, so the remaining case still runs.
            ADD_FAILURE() << "no error for " << c.file;
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind("md5file() fail, error:", 0), 0u) << message;
            // The expected text comes from strerror, so the test does not depend on the wording of
            // the platform.
            EXPECT_NE(message.find(std::strerror(c.error)), std::string::npos) << message;
        }
    }
}

// Digested several at a time, yet each answer stays beside its own file: sizes differ so that
// the threads finish out of order, and an unreadable file in the middle spoils only its own.
TEST(UtilDigest, Md5FilesAnswersEachFileInItsPlace) {
    TempDir dir;
    std::vector<std::string> files, contents;
    for (int i = 0; i < 24; ++i) {
        // Sizes run from 0 to about 1.2 million bytes and drop back every five files: number 4 has
        // 1200004 bytes and number 5 has 5. Entry 13 gets content as well, which keeps both lists
        // on the same index.
        contents.push_back(std::string((i % 5) * 300000 + i, static_cast<char>('a' + i)));
        files.push_back(i == 13 ? dir.File("missing")
                                : dir.Write("f" + std::to_string(i), Bytes(contents.back())));
    }
    std::vector<Util::FileDigest> digests = Util::MD5Files(files);
    ASSERT_EQ(digests.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        // The failure is reported in the entry itself, with an empty digest and the reason, and
        // the call does not throw.
        if (i == 13) {
            EXPECT_EQ(digests[i].md5, "");
            EXPECT_NE(digests[i].error.find(std::strerror(ENOENT)), std::string::npos);
        } else {
            EXPECT_EQ(digests[i].md5, Util::MD5(contents[i]));
            EXPECT_EQ(digests[i].error, "");
        }
    }
    EXPECT_TRUE(Util::MD5Files({}).empty());
}

const std::string kDigits = "0123456789";
const std::string kLower = "abcdefghijklmnopqrstuvwxyz";
const std::string kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Thirty marks; the double quote and the backslash are left out.
const std::string kMarks = "!#$%&'()*+,-./:;<=>?@[]^_`{|}~";

// A set drops order and repeats, so two strings compare equal when they use the same characters.
std::set<char> CharsOf(const std::string& s) {
    return {s.begin(), s.end()};
}

TEST(UtilRandomString, DrawsFromTheEnabledSetsOnly) {
    struct Case {
        bool num, low, upp, spe;
        std::string alphabet;
    } const cases[] = {
        {true, true, true, true, kDigits + kLower + kUpper + kMarks},
        {true, false, false, false, kDigits},
        {false, true, false, false, kLower},
        {false, false, true, false, kUpper},
        {false, false, false, true, kMarks},
        {true, false, true, false, kDigits + kUpper},
    };
    // 10 digits, 26 lower-case letters, 26 capitals and 30 marks make 92.
    ASSERT_EQ(cases[0].alphabet.size(), 92u);
    for (const Case& c : cases) {
        // Enough draws that missing any one character is practically impossible.
        const std::string s = Util::RandomString(20000, c.num, c.low, c.upp, c.spe);
        ASSERT_EQ(s.size(), 20000u);
        EXPECT_EQ(CharsOf(s), CharsOf(c.alphabet)) << c.alphabet;
    }
    // Called with the length alone, all four sets are enabled.
    EXPECT_EQ(CharsOf(Util::RandomString(20000)), CharsOf(cases[0].alphabet));
}

TEST(UtilRandomString, LengthsAndAnEmptyAlphabet) {
    EXPECT_EQ(Util::RandomString(0), "");
    EXPECT_EQ(Util::RandomString(-3), "");
    EXPECT_EQ(Util::RandomString(8).size(), 8u);
    // No character has to be drawn for length 0, so the empty alphabet is accepted here and
    // refused from length 1 on.
    EXPECT_EQ(Util::RandomString(0, false, false, false, false), "");
    EXPECT_THROW(Util::RandomString(1, false, false, false, false), std::invalid_argument);
    // Each call is seeded afresh from the random source.
    EXPECT_NE(Util::RandomString(32), Util::RandomString(32));
}

// 8-4-4-4-12 lower-case hex; version nibble 4, variant bits 10.
bool IsVersion4Guid(const std::string& s) {
    if (s.size() != 36) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Each dash follows its group: 8, then 8 + 1 + 4 = 13, then 18 and 23.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = s[i];
        // One comparison rejects both a missing dash and a dash in the wrong place.
        if (dash != (c == '-')) return false;
        if (!dash && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    // Index 14 opens the third group and holds the version. Index 19 opens the fourth, where 8, 9,
    // a and b are the digits whose top two bits are 10.
    return s[14] == '4' && std::string("89ab").find(s[19]) != std::string::npos;
}

TEST(UtilNewGuid, RandomVersion4InLowerCaseGroups) {
    // The checker is tried on bad input first, a wrong variant and capital letters, since one that
    // accepted everything would make the loop below worthless.
    ASSERT_FALSE(IsVersion4Guid("0123abcd-0123-4abc-cabc-0123456789ab"));  // variant 110
    ASSERT_FALSE(IsVersion4Guid("0123ABCD-0123-4abc-8abc-0123456789ab"));
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string guid = Util::NewGuid();
        ASSERT_TRUE(IsVersion4Guid(guid)) << guid;
        seen.insert(guid);
    }
    // A version 4 GUID has 122 random bits, so a repeat among 1000 would point to a broken source,
    // not to chance.
    EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
