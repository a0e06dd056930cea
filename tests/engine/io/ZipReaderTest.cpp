#include "engine/io/ZipReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "engine/io/IoTestFiles.h"

namespace {

using engine::ZipEntry;
using engine::ZipReader;
using ::testing::HasSubstr;

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

class ZipReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        iotest::WriteZip(file, {
                                   {"a.txt", "alpha\n"},
                                   {"dir/", ""},
                                   {"dir/b.bin", std::string("b\0\xff\0", 4), true},
                                   {"big.bin", big},
                                   {"../escape.txt", "raw"},
                               });
    }

    iotest::TempDir dir;
    std::filesystem::path file = dir / "test.zip";
    std::string big = iotest::Pattern(1024 * 1024 + 17);
};

TEST_F(ZipReaderTest, ListsEntriesWithTheirSizesKindsAndMethods) {
    auto zip = ZipReader::Open(file);
    const auto& entries = zip->Entries();
    ASSERT_EQ(entries.size(), 5u);
    std::vector<std::string> names;
    for (const ZipEntry& entry : entries) names.push_back(entry.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"a.txt", "dir/", "dir/b.bin", "big.bin", "../escape.txt"}));
    EXPECT_TRUE(entries[1].isDirectory);
    EXPECT_FALSE(entries[2].isDirectory);
    EXPECT_EQ(entries[2].size, 4u);
    EXPECT_EQ(entries[2].method, ZIP_CM_STORE);
    EXPECT_EQ(entries[2].compressedSize, 4u);
    EXPECT_EQ(entries[3].size, big.size());
    EXPECT_EQ(entries[3].method, ZIP_CM_DEFLATE);
    EXPECT_LT(entries[3].compressedSize, entries[3].size);
}

TEST_F(ZipReaderTest, FindsEntriesByTheirExactName) {
    auto zip = ZipReader::Open(file);
    ASSERT_NE(zip->Find("dir/b.bin"), nullptr);
    EXPECT_EQ(zip->Find("dir/b.bin")->index, 2u);
    EXPECT_NE(zip->Find("../escape.txt"), nullptr);
    EXPECT_EQ(zip->Find("dir"), nullptr);
    EXPECT_EQ(zip->Find("A.TXT"), nullptr);
    EXPECT_EQ(zip->Find("escape.txt"), nullptr);
}

TEST_F(ZipReaderTest, ReadsEntriesWhole) {
    auto zip = ZipReader::Open(file);
    EXPECT_EQ(zip->Read("a.txt"), Bytes("alpha\n"));
    EXPECT_EQ(zip->Read("dir/b.bin"), Bytes(std::string("b\0\xff\0", 4)));
    EXPECT_EQ(zip->Read(*zip->Find("big.bin")), Bytes(big));
    try {
        zip->Read("nope.txt");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("nope.txt"));
        EXPECT_THAT(e.what(), HasSubstr(file.string()));
    }
}

TEST_F(ZipReaderTest, ReadsLargeEntriesInPieces) {
    auto zip = ZipReader::Open(file);
    const ZipEntry& entry = *zip->Find("big.bin");

    std::string joined;
    size_t pieces = 0;
    zip->ReadChunks(
        entry,
        [&](std::span<const uint8_t> chunk) {
            EXPECT_LE(chunk.size(), 65536u);
            joined.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
            ++pieces;
        },
        65536);
    EXPECT_EQ(joined, big);
    EXPECT_GE(pieces, big.size() / 65536);

    // Two streams of one archive interleaved, as two threads taking turns would.
    auto first = zip->OpenStream(entry);
    auto second = zip->OpenStream(*zip->Find("a.txt"));
    std::vector<uint8_t> buffer(1000);
    ASSERT_EQ(first.Read(buffer), 1000u);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), big.substr(0, 1000));
    ASSERT_EQ(second.Read(buffer), 6u);
    EXPECT_EQ(second.Read(buffer), 0u);
    ASSERT_EQ(first.Read(buffer), 1000u);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), big.substr(1000, 1000));
}

TEST_F(ZipReaderTest, OpenRejectsWhatIsNotAWholeZipAndNamesTheFile) {
    std::ifstream in(file, std::ios::binary);
    std::string whole((std::istreambuf_iterator<char>(in)), {});
    iotest::WriteFile(dir / "truncated.zip", whole.substr(0, whole.size() / 2));
    iotest::WriteFile(dir / "text.zip", "just some text, long enough to look for a directory");
    iotest::WriteFile(dir / "empty.zip", "");

    for (const char* name : {"missing.zip", "truncated.zip", "text.zip", "empty.zip"}) {
        SCOPED_TRACE(name);
        try {
            ZipReader::Open(dir / name);
            ADD_FAILURE() << "opened";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr((dir / name).string()));
        }
    }
}

TEST_F(ZipReaderTest, DamagedEntryDataFailsTheReadNamingTheEntry) {
    // Flip one byte inside the stored entry's data: only the CRC can tell.
    std::ifstream in(file, std::ios::binary);
    std::string whole((std::istreambuf_iterator<char>(in)), {});
    size_t at = whole.find(std::string("b\0\xff\0", 4));
    ASSERT_NE(at, std::string::npos);
    whole[at] = 'c';
    iotest::WriteFile(file, whole);

    auto zip = ZipReader::Open(file);
    EXPECT_EQ(zip->Read("a.txt"), Bytes("alpha\n"));
    try {
        zip->Read("dir/b.bin");
        FAIL() << "damage not noticed";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("dir/b.bin"));
        EXPECT_THAT(e.what(), HasSubstr(file.string()));
    }
}

}  // namespace
