/*
 * Checks how bundles fail. One test hands LoadFromFile a table of bad files and expects an
 * exception that starts with the path and contains the fault. The other opens a bundle whose table
 * of contents is sound but whose payloads are not, and expects null results and logged errors
 * instead. The split follows the load path: the archive and its bundle.json are examined on
 * opening, a payload when its asset is asked for. Open bundles are global state, so both tests
 * finish with none open.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "engine/assets/AssetTestFiles.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Log.h"
#include "support/LogCapture.h"

namespace engine {
namespace {

using namespace assettest;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Wraps records in a valid version 1 table, so a case built with it can fail only on the records
// or the archive's entries. Several records must already be joined by commas.
std::string Toc(const std::string& assets) {
    return R"({"format": 1, "assets": [)" + assets + "]}";
}

// Rows keep their other parts valid where a second fault could mask the intended one: the
// duplicate row packs a.txt, since a missing entry is an error of its own. Indexes in the messages
// count from 0, so the second of two equal records is asset 1.
TEST(BundleErrors, OpeningABadFileNamesItAndTheFault) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        const char* message;
    };
    const std::string good = R"({"name": "a", "type": "TextAsset", "entry": "a.txt"})";
    const Case cases[] = {
        {"missing file", [](const auto&) {}, "No such file"},
        {"not a zip", [](const auto& f) { iotest::WriteFile(f, "plain text, not an archive"); },
         "not a readable bundle"},
        {"truncated zip",
         [](const auto& f) {
             BundleWriter writer;
             writer.Add(Record("a", "TextAsset", "a.txt"), ToBytes(iotest::Pattern(4000)));
             writer.Write(f);
             // The record that ends a zip takes at least 22 bytes, so dropping 30 removes it and
             // the archive cannot be opened.
             std::filesystem::resize_file(f, std::filesystem::file_size(f) - 30);
         },
         "not a readable bundle"},
        {"no bundle.json",
         [](const auto& f) {
             iotest::WriteZip(f, {{"a.txt", "alpha"}});
         },
         "no bundle.json"},
        {"syntax error",
         [](const auto& f) {
             iotest::WriteZip(f, {{"bundle.json",
                                   "{\n  \"format\": 1,\n  \"assets\": [\n"
                                   "    {\"name\" \"a\"}\n  ]\n}"}});
         },
         "line 4, column 15"},
        {"record without entry",
         [](const auto& f) {
             iotest::WriteZip(f, {{"bundle.json", Toc(R"({"name": "a", "type": "TextAsset"})")}});
         },
         "asset 0 'a': no \"entry\""},
        {"entry not in the archive",
         [&](const auto& f) {
             iotest::WriteZip(f, {{"bundle.json", Toc(good)}});
         },
         "entry 'a.txt' is not in the archive"},
        {"unknown type",
         [](const auto& f) {
             iotest::WriteZip(
                 f, {{"bundle.json", Toc(R"({"name": "m", "type": "Mesh", "entry": "m.obj"})")},
                     {"m.obj", "v 0 0 0"}});
         },
         "asset 0 'm': unknown type 'Mesh'"},
        {"duplicate name and type",
         [&](const auto& f) {
             iotest::WriteZip(f, {{"bundle.json", Toc(good + "," + good)}, {"a.txt", "alpha"}});
         },
         "asset 1 'a': another asset is already named 'a' with type TextAsset"},
        {"sub-asset that is not a sprite of a texture",
         [](const auto& f) {
             iotest::WriteZip(
                 f, {{"bundle.json",
                      Toc(R"({"name": "a", "type": "TextAsset", "entry": "a.txt", "subassets":
                              [{"name": "s", "type": "Sprite", "meta": {"rect": [0, 0, 1, 1]}}]})")},
                     {"a.txt", "alpha"}});
         },
         "sub-asset 0 's'"},
        {"sprite without a rectangle",
         [](const auto& f) {
             iotest::WriteZip(
                 f, {{"bundle.json",
                      Toc(R"({"name": "t", "type": "Texture2D", "entry": "t.png", "subassets":
                              [{"name": "s", "type": "Sprite", "meta": {"pivot": [0, 0]}}]})")},
                     {"t.png", "png"}});
         },
         "sub-asset 0 's': sprite needs a \"rect\""},
        {"another format version",
         [](const auto& f) {
             iotest::WriteZip(f, {{"bundle.json", R"({"format": 2, "assets": []})"}});
         },
         "\"format\" must be 1"},
    };
    iotest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A file name per case keeps the missing-file row from finding a file that another row
        // wrote.
        auto file = dir / (std::string(c.what) + ".u3dres");
        c.make(file);
        try {
            AssetBundle::LoadFromFile(file);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), StartsWith(file.string() + ": "));
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
        // A failed open must not leave a half-built bundle in the global list.
        EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
    }
}

using testsupport::LogCapture;

TEST(BundleErrors, ADamagedPayloadIsLoggedAndTheRestStillLoads) {
    iotest::TempDir dir;
    Bytes png = SolidPng(4, 4, {1, 2, 3, 255});
    // A PNG signature takes 8 bytes and the IHDR chunk 25, so the cut falls 7 bytes into the next
    // chunk.
    Bytes damaged(png.begin(), png.begin() + 40);  // the signature and header, without the data
    BundleWriter writer;
    auto broken = Record("broken", "Texture2D", "ui/broken.png");
    broken.subassets = {SpriteMeta("piece", {0, 0, 1, 1})};
    writer.Add(broken, damaged);
    writer.Add(Record("good", "TextAsset", "good.txt"), ToBytes("fine"));
    auto small = Record("small", "Texture2D", "ui/small2.png");
    // The rectangle runs from 2 to 6 on both axes of a 4x4 texture. Opening still succeeds; the
    // error appears when the sprite is loaded.
    small.subassets = {SpriteMeta("outside", {2, 2, 4, 4})};
    writer.Add(small, png);
    auto file = dir / "damaged.u3dres";
    writer.Write(file);
    auto bundle = AssetBundle::LoadFromFile(file);

    // Created after the bundle is open, so the single expected error belongs to the LoadAsset call
    // below.
    LogCapture log;
    EXPECT_EQ(bundle->LoadAsset("broken"), nullptr);
    ASSERT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    EXPECT_THAT(log.Texts(LogLevel::Error)[0], HasSubstr(file.string()));
    EXPECT_THAT(log.Texts(LogLevel::Error)[0], HasSubstr("ui/broken.png"));
    EXPECT_EQ(bundle->LoadAsset<Sprite>("piece"), nullptr) << "its texture cannot be decoded";
    EXPECT_EQ(bundle->LoadAsset<Sprite>("outside"), nullptr);
    EXPECT_THAT(log.Texts(LogLevel::Error).back(), HasSubstr("rect lies outside"));
    EXPECT_THAT(log.Texts(LogLevel::Error).back(), HasSubstr("ui/small2.png"));

    auto good = bundle->LoadAsset<TextAsset>("good");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->text(), "fine");
    // No fixture cleans up here, so the test itself closes the bundle and sweeps the store.
    bundle->Unload(true);
    AssetStore::UnloadUnusedAssets();
}

}  // namespace
}  // namespace engine
