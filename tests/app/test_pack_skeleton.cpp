/*
 * Packs a skeleton, its atlas and a texture from a temporary source tree with ContentPacker, then
 * loads the resulting bundles back or checks the error the pack stops with. SetUp writes the atlas
 * and texture to disk but keeps the skeleton text in memory. A test can therefore alter that text
 * before Run writes it out and packs. The source and output folders share one root, which is
 * cleared before and after each test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "app/ContentPacker.h"
#include "engine/assets/AssetBundle.h"
#include "engine/io/FileUtil.h"
#include "engine/skeletal/SkeletonData.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// A source tree with the two-bone fixture under assets/hero/ and its texture under
// assets/art/, so that the skeleton's bundle depends on the texture's.
class PackSkeleton : public ::testing::Test {
protected:
    void SetUp() override {
        src = fs::temp_directory_path() / ("gh-pack-skel-" + std::to_string(::getpid()));
        fs::remove_all(src);
        fs::create_directories(src / "assets/hero");
        fs::create_directories(src / "assets/art");
        engine::file::WriteAtomic(src / "assetconfig.txt", "hero|1\nart|1");
        fs::path fixtures = fs::path(GH_FIXTURES) / "skeletal";
        // Kept as text and written only by Run, so a test spoils the skeleton by assigning to this
        // member first.
        skeleton = engine::file::ReadText(fixtures / "twobone.skel.json");
        nlohmann::json atlas = nlohmann::json::parse(engine::file::ReadText(fixtures / "twobone.atlas.json"));
        // The path is relative to the atlas's own folder: from assets/hero, "../art/twobone.png"
        // leads to assets/art/twobone.png, which puts the texture in the other bundle.
        atlas["texture"] = "../art/twobone.png";
        engine::file::WriteAtomic(src / "assets/hero/twobone.atlas.json", atlas.dump());
        fs::copy_file(fixtures / "twobone.png", src / "assets/art/twobone.png");
    }
    void TearDown() override { fs::remove_all(src); }

    app::ContentPacker::Report Run() {
        engine::file::WriteAtomic(src / "assets/hero/twobone.skel.json", skeleton);
        return app::ContentPacker({src, src / "out"}).Run();
    }

    fs::path src;
    std::string skeleton;
};

TEST_F(PackSkeleton, SkeletonAndAtlasBecomeOneAssetBesideItsTexture) {
    auto report = Run();
    fs::path game = report.gameFolder;
    // Loaded before hero and unloaded after it, because hero's skeleton takes its texture from
    // this bundle.
    auto art = engine::AssetBundle::LoadFromFile(game / "art.u3dres");
    auto hero = engine::AssetBundle::LoadFromFile(game / "hero.u3dres");
    EXPECT_EQ(hero->GetAllAssetNames(), std::vector<std::string>{"twobone"}) << "the atlas is folded in";
    auto data = hero->LoadAsset<engine::skeletal::SkeletonData>("twobone");
    ASSERT_NE(data, nullptr);
    EXPECT_NE(data->FindAnimation("swing"), nullptr);
    ASSERT_NE(data->texture, nullptr) << "the texture comes from the bundle it depends on";
    EXPECT_EQ(data->texture->width(), 64);
    // Compares pointers, not contents: the source path must lead to the asset already loaded, so a
    // second copy would fail.
    EXPECT_EQ(engine::AssetBundle::ResolveReference("hero/twobone.skel.json").get(), data.get());
    hero->Unload(true);
    art->Unload(true);
    EXPECT_THAT(engine::file::ReadText(src / "out/server/res/android/filever.txt"), HasSubstr("hero.u3dres|"));
}

TEST_F(PackSkeleton, MalformedSkeletonsStopThePackNamingFileAndPath) {
    auto spoiled = nlohmann::json::parse(skeleton);
    spoiled["slots"][1]["bone"] = "tail";
    skeleton = spoiled.dump();
    try {
        Run();
        FAIL() << "packed";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("assets/hero/twobone.skel.json: slots[1].bone: no bone 'tail'"));
    }
    // With the atlas gone, the pack must name the missing file and not whatever an empty skeleton
    // might raise.
    fs::remove(src / "assets/hero/twobone.atlas.json");
    skeleton = "{}";
    try {
        Run();
        FAIL() << "packed";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("twobone.atlas.json is missing"));
    }
}

}  // namespace
