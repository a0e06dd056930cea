/*
 * Checks how AssetConfig turns "key|kind" lines into bundle names. Configuration text goes through
 * Parse into a map, BundleName matches an asset path against its keys, and the kind of the
 * matching key decides how much of the path goes into the lower-cased, underscore-joined name.
 * Broken lines must fail in Parse with the file and line, and AssetName is tested apart from the
 * map.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/resources/AssetConfig.h"

using host::AssetConfig;
using ::testing::HasSubstr;

namespace {

struct NameCase {
    const char* config;
    const char* path;
    const char* bundle;  // null: no key matches
};

TEST(AssetConfig, BundleNamesFollowTheKindOfTheMatchingKey) {
    // Kind 3 keeps at most three segments: "a/b|3" turns a/b/c/d/x.png into a_b_c, while in
    // a/b/x.png the third segment is the file itself and is left out. Under the one-segment key
    // "a|3", a/x.png has only two segments, so the file name is taken whole and its extension
    // stays in a_x.png.u3dres.
    const NameCase cases[] = {
        // kind 1: the folder, or the folder pair, is the bundle
        {"ui/main|1", "ui/main/panel.png", "ui_main.u3dres"},
        {"ui|1", "ui/main/panel.png", "ui.u3dres"},
        {"ui|1", "ui/panel.png", "ui.u3dres"},
        // kind 2: one bundle per file, cut at the first dot anywhere in the path
        {"Icons/Item|2", "Icons/Item/Sword.png", "icons_item_sword.u3dres"},
        {"Icons|2", "Icons/Item/Sword.png", "icons_item_sword.u3dres"},
        {"Icons|2", "Icons/v1.2/Sword.png", "icons_v1.u3dres"},
        {"Icons|2", "Icons/README", "icons_readme.u3dres"},
        // kind 3: one bundle per third-level folder
        {"a/b|3", "a/b/x.png", "a_b.u3dres"},
        {"a/b|3", "a/b/c/x.png", "a_b_c.u3dres"},
        {"a/b|3", "a/b/c/d/x.png", "a_b_c.u3dres"},
        {"a|3", "a/x.png", "a_x.png.u3dres"},
        {"a|3", "a/c/x.png", "a_c.u3dres"},
        // kind 4 behaves as kind 1; any other kind names the empty bundle
        {"ui/main|4", "ui/main/panel.png", "ui_main.u3dres"},
        {"ui|4", "ui/main/panel.png", "ui.u3dres"},
        {"ui|7", "ui/main/panel.png", ".u3dres"},
        {"ui/main|0", "ui/main/panel.png", ".u3dres"},
        // a two-segment key needs three segments; without it the folder key answers
        {"ui/main|1\nui|2", "ui/main", "ui_main.u3dres"},
        {"ui/main|3\nui|1", "ui/other/x.png", "ui.u3dres"},
        // keys compare with the path as written; only the result is lower-cased
        {"UI|1", "ui/x.png", nullptr},
        {"UI|1", "UI/x.png", "ui.u3dres"},
        {"ui|1", "sounds/x.wav", nullptr},
        // empty segments are kept
        {"|1", "/x.png", ".u3dres"},
        {"a/|1", "a//x.png", "a_.u3dres"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(std::string(c.config) + " / " + c.path);
        auto config = AssetConfig::Parse(c.config, "assetconfig");
        auto name = AssetConfig::BundleName(config, c.path, ".u3dres");
        // value_or turns a missing name into a readable mismatch instead of a dereference of an
        // empty optional. The other branch reads *name only when its check fails, which is when a
        // value exists.
        if (c.bundle)
            EXPECT_EQ(name.value_or("<none>"), c.bundle);
        else
            EXPECT_FALSE(name.has_value()) << *name;
    }
}

TEST(AssetConfig, KindThreeOnAOneSegmentPathIsAnError) {
    auto config = AssetConfig::Parse("fonts|3", "assetconfig");
    try {
        AssetConfig::BundleName(config, "fonts", ".u3dres");
        // Reached only if nothing was thrown; an exception of a type other than invalid_argument
        // leaves the test body and fails it as well.
        FAIL() << "expected an error";
    } catch (const std::invalid_argument& e) {
        EXPECT_THAT(e.what(), HasSubstr("'fonts'"));
        EXPECT_THAT(e.what(), HasSubstr("kind 3"));
    }
}

TEST(AssetConfig, ParsesKindsWithTheToleratedNoise) {
    // The carriage return, the spaces round 2, the third field and the final newline must all
    // vanish, while the sign of -3 must survive.
    auto config = AssetConfig::Parse("a|1\r\nb| 2 |ignored\nc/d|-3\n", "assetconfig");
    EXPECT_EQ(config, (AssetConfig::Map{{"a", 1}, {"b", 2}, {"c/d", -3}}));
    EXPECT_EQ(AssetConfig::Parse(AssetConfig::Format(config), "again"), config);
    EXPECT_TRUE(AssetConfig::Parse("", "empty").empty());
}

TEST(AssetConfig, BadLinesNameTheFileAndLine) {
    struct Bad {
        const char* text;
        const char* message;
    };
    const Bad cases[] = {
        {"a|1\nb", "cfg.txt:2: expected 'key|kind', found no '|'"},
        {"a|1\n\nb|2", "cfg.txt:2: expected 'key|kind'"},
        {"a|one", "cfg.txt:1: bundle kind 'one' is not an integer"},
        {"a|1.5", "cfg.txt:1: bundle kind '1.5' is not an integer"},
        {"a|", "cfg.txt:1: bundle kind '' is not an integer"},
        {"a|99999999999", "cfg.txt:1: bundle kind '99999999999' is not an integer"},
        {"a|1\nb|2\na|3", "cfg.txt:3: key 'a' appears twice"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            AssetConfig::Parse(c.text, "cfg.txt");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
    }
}

// The last dot ends the name here, so panel.prefab.bytes keeps .prefab; bundle kind 2 cuts at the
// first dot instead.
TEST(AssetConfig, AssetNameDropsFoldersAndTheLastExtension) {
    EXPECT_EQ(AssetConfig::AssetName("ui/main/panel.png"), "panel");
    EXPECT_EQ(AssetConfig::AssetName("ui/main/panel.prefab.bytes"), "panel.prefab");
    EXPECT_EQ(AssetConfig::AssetName("README"), "README");
}

}  // namespace
