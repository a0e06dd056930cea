/*
 * Checks that a package gives the same answers as a folder and as a zip archive, and that the URLs
 * built from it can be read. One fixed tree of names and contents is written out in both forms,
 * and the parameterized tests compare each query with that tree. The remaining tests make their
 * own files in a temporary directory and cover opening, URL errors, an archive replaced between
 * reads, and the process-wide current package. A failed open or read is expected as a
 * std::runtime_error whose text names the path or URL.
 */
#include "engine/io/Package.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "engine/io/IoTestFiles.h"

namespace {

using engine::Package;
using ::testing::HasSubstr;

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// The map iterates in name order, and the listing test uses that order as the expected result. The
// content of b.bin is built with an explicit length of 3 because it starts with a NUL: without the
// length the string would end there and be empty.
const std::map<std::string, std::string>& Tree() {
    static const std::map<std::string, std::string> tree = {
        {"assets/GameSetting.xml", "<GameSetting/>"},
        {"assets/ResFiles/a.txt", "alpha"},
        {"assets/ResFiles/sub/b.bin", std::string("\0b\0", 3)},
        {"build-settings.json", "{}"},
        {"resources/PreloadView.json", "{\"name\":\"PreloadView\"}"},
        {"scenes/0.json", "{\"root\":true}"},
    };
    return tree;
}

enum class Kind { Folder, Zip };

// Every query must answer the same for a package on disk and the same package zipped.
class PackageTest : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        if (GetParam() == Kind::Folder) {
            for (const auto& [name, content] : Tree())
                iotest::WriteFile(dir / ("pkg/" + name), content);
            package = Package::Open(dir / "pkg");
        } else {
            // Folder entries first, as "zip -r" writes them.
            std::vector<iotest::ZipItem> items = {{"assets/", ""}, {"assets/ResFiles/", ""}};
            // Only the two folders above get entries of their own. The folders "scenes",
            // "resources" and "assets/ResFiles/sub" exist in the archive just as parts of file
            // names.
            for (const auto& [name, content] : Tree()) items.push_back({name, content});
            iotest::WriteZip(dir / "pkg.zip", items);
            package = Package::Open(dir / "pkg.zip");
        }
    }

    // Declared before package, so the package is released first and the directory second.
    iotest::TempDir dir;
    std::shared_ptr<Package> package;
};

INSTANTIATE_TEST_SUITE_P(Kinds, PackageTest, ::testing::Values(Kind::Folder, Kind::Zip),
                         [](const auto& info) {
                             // The returned word becomes the suffix of the test name in place of
                             // an index, so a failure shows which form broke.
                             return info.param == Kind::Folder ? "Folder" : "Zip";
                         });

TEST_P(PackageTest, ReadsEveryFile) {
    EXPECT_EQ(package->IsZip(), GetParam() == Kind::Zip);
    for (const auto& [name, content] : Tree()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(package->ReadFile(name), Bytes(content));
        EXPECT_EQ(package->ReadText(name), content);
    }
    // A leading "./" and a doubled slash must lead to the same file as the plain name.
    EXPECT_EQ(package->ReadText("./scenes//0.json"), Tree().at("scenes/0.json"));
}

TEST_P(PackageTest, ExistsForFilesAndFoldersInside) {
    struct Case {
        const char* path;
        bool exists;
    };
    // "assets/Res" is the start of "assets/ResFiles" but no whole name, so comparing bare prefixes
    // would wrongly find it. "assets/ResFiles/sub" has no zip entry and must be inferred from
    // b.bin below it. "../pkg/scenes/0.json" leads to a real file in the folder form, yet has to
    // be absent because it leaves the package root.
    for (const Case& c : std::vector<Case>{{"scenes/0.json", true},
                                           {"assets", true},
                                           {"assets/ResFiles/", true},
                                           {"assets/ResFiles/sub", true},
                                           {"", true},
                                           {"assets/Res", false},
                                           {"scenes/1.json", false},
                                           {"../pkg/scenes/0.json", false},
                                           {"/etc/hostname", false}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(package->Exists(c.path), c.exists);
    }
}

TEST_P(PackageTest, ListsFilesBelowAFolderSorted) {
    // The listing descends into subfolders, gives names relative to the package root, and leaves
    // out the folder entries that the zip also holds.
    EXPECT_EQ(package->List("assets"),
              (std::vector<std::string>{"assets/GameSetting.xml", "assets/ResFiles/a.txt",
                                        "assets/ResFiles/sub/b.bin"}));
    EXPECT_EQ(package->List("assets/ResFiles/sub/"),
              std::vector<std::string>{"assets/ResFiles/sub/b.bin"});
    std::vector<std::string> all;
    for (const auto& entry : Tree()) all.push_back(entry.first);
    EXPECT_EQ(package->List(""), all);
    // A partial folder name gives an empty list, not an exception.
    EXPECT_TRUE(package->List("assets/Res").empty());
}

TEST_P(PackageTest, MissingFileErrorNamesPackageAndPath) {
    // "assets" exists but is a folder, so reading it must fail just like a missing file or a path
    // that leaves the package.
    for (const char* path : {"scenes/9.json", "assets", "../outside.txt"}) {
        SCOPED_TRACE(path);
        try {
            package->ReadFile(path);
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr(package->Path().string()));
            EXPECT_THAT(e.what(), HasSubstr(path));
        }
    }
}

TEST_P(PackageTest, AssetDirectoryIsReadableAsAUrl) {
    std::string assets = package->AssetDirectory();
    if (GetParam() == Kind::Zip) {
        // The form is the archive's path, then "!/", then the name inside. There is no slash at
        // the end, so callers append "/" and a file name.
        EXPECT_EQ(assets, "jar:file://" + (dir / "pkg.zip").string() + "!/assets");
        EXPECT_TRUE(Package::IsJarUrl(assets));
    } else {
        EXPECT_EQ(assets, (dir / "pkg/assets").string());
        EXPECT_FALSE(Package::IsJarUrl(assets));
    }
    // The same concatenation works for both forms, so a caller need not know which kind of package
    // is open.
    EXPECT_EQ(Package::ReadUrl(assets + "/ResFiles/a.txt"), Bytes("alpha"));
    EXPECT_EQ(Package::ReadUrl(assets + "/ResFiles/sub/b.bin"),
              Bytes(Tree().at("assets/ResFiles/sub/b.bin")));

    std::string streamed;
    // The sink may get the file in several pieces, so it appends each one. The return value has to
    // equal the sum of their sizes.
    uint64_t total = Package::StreamUrl(assets + "/GameSetting.xml", [&](auto chunk) {
        streamed.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    });
    EXPECT_EQ(streamed, Tree().at("assets/GameSetting.xml"));
    EXPECT_EQ(total, streamed.size());
}

TEST(Package, OpenRejectsWhatIsNeitherAFolderNorAZip) {
    iotest::TempDir dir;
    iotest::WriteFile(dir / "notes.txt", "not a package");
    for (const char* name : {"missing", "notes.txt"}) {
        SCOPED_TRACE(name);
        try {
            Package::Open(dir / name);
            ADD_FAILURE() << "opened";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr((dir / name).string()));
        }
    }
}

TEST(Package, ReadUrlErrorsNameTheUrl) {
    iotest::TempDir dir;
    auto zip = dir / "p.zip";
    iotest::WriteZip(zip, {{"assets/", ""}, {"assets/a.txt", "a"}});
    std::string jar = "jar:file://" + zip.string();
    // In order: an absent entry, a folder with and without its slash, a jar URL lacking the "!"
    // separator, an absent archive, a jar URL over http, and an absent loose file as URL and as
    // path.
    for (const std::string& url :
         {jar + "!/assets/missing.txt", jar + "!/assets/", jar + "!/assets", jar + "/assets/a.txt",
          "jar:file://" + (dir / "none.zip").string() + "!/a.txt",
          std::string("jar:http://127.0.0.1/p.zip!/a.txt"), "file://" + (dir / "none.txt").string(),
          (dir / "none.txt").string()}) {
        SCOPED_TRACE(url);
        try {
            Package::ReadUrl(url);
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& e) {
            // The quotes make the match exact: without them the message for ".../assets/" would
            // also satisfy the check for ".../assets".
            EXPECT_THAT(e.what(), HasSubstr("'" + url + "'"));
        }
    }
}

TEST(Package, ReadUrlAcceptsFileUrlsAndPlainPaths) {
    iotest::TempDir dir;
    // A percent sign not followed by two hex digits shows that file URLs are taken literally, with
    // no percent-decoding.
    iotest::WriteFile(dir / "100%.txt", "literal");
    EXPECT_EQ(Package::ReadUrl("file://" + (dir / "100%.txt").string()), Bytes("literal"));
    EXPECT_EQ(Package::ReadUrl((dir / "100%.txt").string()), Bytes("literal"));
}

TEST(Package, ReadUrlSeesAZipReplacedOnDisk) {
    iotest::TempDir dir;
    auto zip = dir / "p.zip";
    std::string url = "jar:file://" + zip.string() + "!/v.txt";
    iotest::WriteZip(zip, {{"v.txt", "one"}});
    // This first read matters: an index of the archive kept from it must not serve the second
    // read. The new content has 11 bytes instead of 3, so a stale size would show too.
    EXPECT_EQ(Package::ReadUrl(url), Bytes("one"));
    // As an update does: a new archive renamed over the old one.
    iotest::WriteZip(dir / "next.zip", {{"v.txt", "two, longer"}, {"w.txt", "new"}});
    std::filesystem::rename(dir / "next.zip", zip);
    EXPECT_EQ(Package::ReadUrl(url), Bytes("two, longer"));
}

TEST(Package, StreamUrlLetsTheSinksOwnErrorThrough) {
    iotest::TempDir dir;
    iotest::WriteZip(dir / "p.zip", {{"a.txt", "a"}});
    // Not derived from std::exception, so the test passes only if the sink's exception arrives
    // with its own type and is not wrapped in another.
    struct DiskFull {};
    EXPECT_THROW(Package::StreamUrl("jar:file://" + (dir / "p.zip").string() + "!/a.txt",
                                    [](auto) { throw DiskFull{}; }),
                 DiskFull);
}

TEST(Package, CurrentIsWhatWasSet) {
    iotest::TempDir dir;
    std::filesystem::create_directories(dir / "pkg");
    auto package = Package::Open(dir / "pkg");
    Package::SetCurrent(package);
    EXPECT_EQ(Package::Current(), package.get());
    // Also clears the process-wide pointer, so that no later test finds this package.
    Package::SetCurrent(nullptr);
    EXPECT_EQ(Package::Current(), nullptr);
}

}  // namespace
