/*
 * Checks how textures, materials and bundle manifests are read from bytes or JSON text, with both
 * good and damaged input. Good input is parsed and its values compared, including what a lookup of
 * an absent name returns. Damaged input runs through tables of cases, each of which must throw a
 * runtime_error that starts with the source name passed in, so that a bad asset can be traced to
 * its bundle.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AssetTestFiles.h"
#include "engine/assets/Material.h"
#include "engine/assets/Texture2D.h"

namespace engine {
namespace {

using namespace assettest;
using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(Texture2D, ProbeReadsTheHeaderAloneWhileDecodeNeedsTheData) {
    Bytes png = SolidPng(7, 5, {9, 9, 9, 255});
    // The signature takes 8 bytes and IHDR 25: length 4, type 4, fields 13 and checksum 4.
    Bytes headerOnly(png.begin(), png.begin() + 33);  // signature and IHDR
    auto size = Texture2D::Probe(headerOnly, "t.png");
    // An ordered object compares its keys in sequence, so width has to come before height.
    EXPECT_EQ(size, (nlohmann::ordered_json{{"width", 7}, {"height", 5}}));
    EXPECT_THROW(Texture2D::Decode(headerOnly, "t.png"), std::runtime_error);

    Bytes jpeg = SolidJpeg(6, 3, {0, 0, 0, 255});
    EXPECT_EQ(Texture2D::Probe(jpeg, "t.jpg")["width"], 6);
}

TEST(Texture2D, RefusesBytesThatAreNotPngOrJpeg) {
    // A TGA header is loose enough for a general decoder to accept many a damaged file.
    Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 0, 1, 2, 3, 4};
    // The TGA is a complete 1x1 image, an 18-byte header and one 4-byte pixel, so it must be
    // refused for its format and not for being cut short.
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {{"empty", {}}, {"text", ToBytes("hello")}, {"tga", tga}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool probe : {false, true}) {
            try {
                // The casts give both branches the same type and discard the results, since only
                // the exception matters.
                probe ? (void)Texture2D::Probe(c.bytes, "b.u3dres:x.png")
                      : (void)Texture2D::Decode(c.bytes, "b.u3dres:x.png");
                ADD_FAILURE() << "no exception";
            } catch (const std::runtime_error& e) {
                EXPECT_THAT(e.what(), StartsWith("b.u3dres:x.png: "));
            }
        }
    }
}

TEST(Material, ParsesItsSectionsAndNamesTheSourceOfBadOnes) {
    std::vector<std::string> asked;
    auto material = Material::Parse(
        R"({"shader": "S", "floats": {"_A": 2}, "colors": {"_C": [0.1, 0.2, 0.3, 0.4]},
            "textures": {"_T": "t.png"}})",
        "m.mat", [&](const std::string& path) {
            // Records each path the parser asks for. Returning null shows that a texture which
            // cannot be supplied does not stop the parse.
            asked.push_back(path);
            return nullptr;
        });
    EXPECT_EQ(asked, std::vector<std::string>{"t.png"});
    EXPECT_EQ(material->GetColor("_C"), (Color{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(material->GetFloat("_Missing"), 0);
    EXPECT_EQ(material->GetColor("_Missing"), (Color{0, 0, 0, 0}));
    // Checked after the two reads above, so it also shows that reading an absent property does not
    // create it.
    EXPECT_FALSE(material->HasProperty("_Missing"));
    material->SetFloat("_New", 3);
    // Reuses the name of an existing float on purpose, and the float must still read 2 afterwards.
    material->SetColor("_A", {1, 1, 1, 1});
    EXPECT_TRUE(material->HasProperty("_New"));
    EXPECT_EQ(material->GetFloat("_A"), 2) << "floats and colours are separate namespaces";

    // Each case breaks one rule, and the message must name the property, section or line at fault.
    // 1e300 is valid JSON but beyond the range of a float, about 3.4e38, so it is refused rather
    // than turned into infinity.
    const struct {
        const char* text;
        const char* message;
    } bad[] = {
        {"{\n\"shader\": }", "line 2"},
        {R"({"floats": {"_A": "x"}})", "float _A"},
        {R"({"floats": {"_A": 1e300}})", "float _A"},
        {R"({"colors": {"_C": [1, 2]}})", "colour _C"},
        {R"({"textures": {"_T": 3}})", "texture _T"},
        {R"({"textures": []})", "\"textures\""},
        {R"([])", "must be an object"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.text);
        try {
            // No case holds a usable texture path, so the loader can be null.
            Material::Parse(c.text, "b.u3dres:m.mat", nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), StartsWith("b.u3dres:m.mat: "));
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
    }
}

TEST(Material, ReferencedPathsListEachTextureOnce) {
    auto payload = nlohmann::json::parse(
        R"({"textures": {"_B": "b.png", "_A": "a.png", "_Again": "b.png"}, "floats": {}})");
    // Two properties name b.png, yet it is listed once. A material with no textures section gives
    // an empty list and not an error.
    EXPECT_EQ(Material::ReferencedPaths(payload), (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_TRUE(Material::ReferencedPaths(nlohmann::json::parse(R"({"shader": "S"})")).empty());
}

TEST(AssetBundleManifest, KeepsStoredOrderAndWritesTheSameTextForTheSameContent) {
    auto manifest = AssetBundleManifest::Parse(
        R"({"bundles": {"ui.u3dres": {"dependencies": ["font.u3dres", "atlas.u3dres"]},
                        "atlas.u3dres": {"dependencies": []}, "font.u3dres": {}}})",
        "index.u3dres:AssetBundleManifest");
    // Bundle names come back sorted although the text starts with ui.u3dres, while the
    // dependencies below keep the order they were stored in.
    EXPECT_EQ(manifest->GetAllAssetBundles(),
              (std::vector<std::string>{"atlas.u3dres", "font.u3dres", "ui.u3dres"}));
    EXPECT_EQ(manifest->GetAllDependencies("ui.u3dres"),
              (std::vector<std::string>{"font.u3dres", "atlas.u3dres"}));
    // An unknown bundle has no dependencies and does not throw.
    EXPECT_TRUE(manifest->GetAllDependencies("other.u3dres").empty());

    AssetBundleManifest built;
    // Added in a different order from the parsed text, and atlas and font get empty lists although
    // the text leaves font's out. Neither difference may show in the JSON.
    built.Set("font.u3dres", {});
    built.Set("ui.u3dres", {"font.u3dres", "atlas.u3dres"});
    built.Set("atlas.u3dres", {});
    EXPECT_EQ(built.ToJson(), manifest->ToJson());
    auto again = AssetBundleManifest::Parse(built.ToJson(), "again");
    EXPECT_EQ(again->GetAllDependencies("ui.u3dres"), manifest->GetAllDependencies("ui.u3dres"));

    // Covers a syntax error on the second line, a missing top-level section, a string in place of
    // a list, and a list holding a number.
    const struct {
        const char* text;
        const char* message;
    } bad[] = {
        {"{\"bundles\": {\n\"a\": [}", "line 2"},
        {R"({"other": {}})", "\"bundles\""},
        {R"({"bundles": {"a": {"dependencies": "b"}}})", "dependencies of 'a'"},
        {R"({"bundles": {"a": {"dependencies": [1]}}})", "dependencies of 'a'"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.text);
        try {
            AssetBundleManifest::Parse(c.text, "index.u3dres:AssetBundleManifest");
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            // The prefix must be the whole source name, followed by the detail for the case.
            EXPECT_THAT(e.what(), StartsWith("index.u3dres:AssetBundleManifest: "));
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
    }
}

}  // namespace
}  // namespace engine
