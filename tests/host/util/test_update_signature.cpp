/*
 * Checks signature verification against a fixed vector, then a full cycle with a generated key.
 * Verify returns an empty string on success and a reason otherwise, so the tests compare text
 * instead of a flag. In the cycle, Generate writes the private key file and returns the public
 * key, which must match what PublicKeyOf derives from that file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "host/util/UpdateSignature.h"

namespace {

namespace fs = std::filesystem;
using host::UpdateSignature;

// The first test vector of the Ed25519 definition: an empty message.
const std::string kVectorKey = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
const std::string kVectorSignature =
    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9"
    "b46bd25bf5f0595bbe24655141438e7a100b";

TEST(UpdateSignature, VerifiesTheStandardVectorAndRefusesEverythingElse) {
    // A line end after the signature is accepted.
    EXPECT_EQ(UpdateSignature::Verify(kVectorKey, "", kVectorSignature + "\n"), "");
    std::string flipped = kVectorSignature;
    // The first digit changes from e to f, still lower-case hex, so the format check passes and
    // only the match can fail.
    flipped[0] = 'f';
    struct Case {
        std::string key, content, signature, why;
    } cases[] = {
        {kVectorKey, "x", kVectorSignature, "does not match"},
        {kVectorKey, "", flipped, "does not match"},
        {kVectorKey, "", "", "not 128 lower-case"},
        {kVectorKey, "", std::string(128, 'E'), "not 128 lower-case"},
        {"abc", "", kVectorSignature, "public key is not 64"},
    };
    for (const Case& c : cases)
        EXPECT_NE(UpdateSignature::Verify(c.key, c.content, c.signature).find(c.why),
                  std::string::npos)
            << c.why;
}

TEST(UpdateSignature, AGeneratedKeySignsWhatItsPublicKeyVerifies) {
    fs::path key = fs::temp_directory_path() / ("gh-key-" + std::to_string(::getpid()) + ".pem");
    std::string publicKey = UpdateSignature::Generate(key);
    struct stat st {};
    ASSERT_EQ(::stat(key.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "a private key is for its owner only";
    EXPECT_EQ(UpdateSignature::PublicKeyOf(key), publicKey);
    std::string signature = UpdateSignature::Sign(key, "a|0123|4\n");
    EXPECT_EQ(UpdateSignature::Verify(publicKey, "a|0123|4\n", signature), "");
    EXPECT_NE(UpdateSignature::Verify(publicKey, "a|0123|5\n", signature), "");
    fs::remove(key);
    // With the key file gone, signing throws instead of returning an empty signature.
    EXPECT_THROW(UpdateSignature::Sign(key, "x"), std::runtime_error);
}

}  // namespace
