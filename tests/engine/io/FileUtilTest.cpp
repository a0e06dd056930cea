/*
 * Tests the file helpers against real files in temporary folders that are deleted with each test.
 * Content is compared byte for byte, NUL bytes included, and each failure must name both the path
 * and the system's reason. The expected reasons are fragments of the Linux error texts.
 */
#include "engine/io/FileUtil.h"

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/io/IoTestFiles.h"

namespace {

using ::testing::HasSubstr;
using namespace engine;

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(FileUtil, WriteAtomicReplacesContentAndLeavesOnlyTheFile) {
    iotest::TempDir dir;
    auto file = dir / "state.bin";
    std::string first = iotest::Pattern(100000);
    // The explicit length keeps the NUL and the 'y', since a plain literal would end at the NUL.
    // At 3 bytes after 100000, any leftover of the first content would show.
    std::string second("x\0y", 3);
    file::WriteAtomic(file, Bytes(first));
    file::WriteAtomic(file, std::string_view(second));

    EXPECT_EQ(file::ReadAll(file), Bytes(second));
    EXPECT_EQ(file::ReadText(file), second);
    // A default-made iterator marks the end, so this lists the whole folder. Any temporary file
    // left by either write would appear as an extra entry.
    std::vector<std::filesystem::path> entries(std::filesystem::directory_iterator(dir.path()), {});
    EXPECT_EQ(entries, std::vector{file});
}

TEST(FileUtil, ErrorsNameThePathAndTheReason) {
    iotest::TempDir dir;
    auto missing = dir / "missing.txt";
    iotest::WriteFile(dir / "plain", "not a folder");
    // The parent is a regular file, so nothing can be created below it, whatever the user's
    // permissions.
    auto underFile = dir / "plain" / "x.txt";

    struct Case {
        const char* what;
        std::function<void()> run;
        // The path the caller passed in, which the message must contain even when the obstacle is
        // its parent.
        std::filesystem::path named;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"ReadAll", [&] { file::ReadAll(missing); }, missing, "No such file"},
        {"ReadText", [&] { file::ReadText(missing); }, missing, "No such file"},
        {"ReadAll of a folder", [&] { file::ReadAll(dir.path()); }, dir.path(), "Is a directory"},
        {"WriteAtomic", [&] { file::WriteAtomic(underFile, "x"); }, underFile, "Not a directory"},
        {"CreateDirectories", [&] { file::CreateDirectories(underFile); }, underFile,
         "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.run();
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.named.string()));
            EXPECT_THAT(e.what(), HasSubstr(c.reason));
        }
    }
}

TEST(FileUtil, ReadChunksDeliversTheFileInOrderInBoundedPieces) {
    iotest::TempDir dir;
    auto file = dir / "big.bin";
    // The size is no multiple of the 4096 limit: 244 full pieces hold 999424 bytes and leave 579,
    // so a lost last piece would show in both the joined content and the total.
    std::string content = iotest::Pattern(1000003);
    iotest::WriteFile(file, content);

    std::string joined;
    size_t pieces = 0, largest = 0;
    uint64_t total = file::ReadChunks(
        file,
        [&](std::span<const uint8_t> chunk) {
            joined.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
            largest = std::max(largest, chunk.size());
            ++pieces;
        },
        4096);
    EXPECT_EQ(joined, content);
    EXPECT_EQ(total, content.size());
    EXPECT_LE(largest, 4096u);
    EXPECT_GT(pieces, 1u);
}

TEST(FileUtil, CreateDirectoriesMakesParentsAndAcceptsAnExistingFolder) {
    iotest::TempDir dir;
    auto nested = dir / "a/b/c";
    file::CreateDirectories(nested);
    // The second call meets an existing folder and must return without throwing.
    file::CreateDirectories(nested);
    EXPECT_TRUE(std::filesystem::is_directory(nested));
}

}  // namespace
