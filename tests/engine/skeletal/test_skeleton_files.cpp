/*
 * Feeds damaged skeleton and atlas files to their readers and checks that each error names the
 * file and the place of the damage, then reads the good fixture to check texture coordinates and
 * loaded data. The skeleton cases edit a parsed copy of the fixture, while the atlas cases carry
 * their own text. Both kinds are tables run in a loop, with the thrown message caught as a string
 * and compared.
 */
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "SkeletalFixture.h"
#include "engine/io/FileUtil.h"
#include "engine/skeletal/SkeletonJson.h"

namespace {

using engine::skeletal::Atlas;
using engine::skeletal::SkeletonJson;
using json = nlohmann::json;

// Parses the file anew on each call, so what one case spoils never reaches the next.
json FixtureJson(const std::string& name) {
    return json::parse(engine::file::ReadText(skeltest::FixtureFile(name)));
}

// Turns an exception into text to compare. Only std::runtime_error is caught, and the JSON
// library's exceptions do not derive from it, so a parse error has to be rethrown by the reader as
// a runtime_error with the file's name in front. When nothing is thrown the result is a text that
// no case expects, so the case fails.
std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

// Each case spoils the fixture in one place; the error must name the file and that place.
TEST(SkeletonFiles, MalformedSkeletonsNameTheFileAndPath) {
    // A spoil function changes the parsed fixture in place, and message is only a part of the
    // expected error, so the wording after it can change without touching the table.
    struct Case {
        const char* what;
        std::function<void(json&)> spoil;
        const char* message;
    };
    // Several cases sit just past a limit. A triangle index of 6 is the first one beyond six
    // vertices, and 1e300 is valid JSON that fits a double but not a float. The key order case
    // changes two times, 0.7 before 0, so that the second key is the one blamed. A new case should
    // break one rule only, or another check may report first.
    const Case cases[] = {
        // structure
        {"no bones", [](json& j) { j["bones"] = json::array(); }, "bones: a skeleton needs at least one bone"},
        {"bones not a list", [](json& j) { j["bones"] = 3; }, "bones: expected a list"},
        {"unknown parent", [](json& j) { j["bones"][1]["parent"] = "hip"; }, "bones[1].parent: no bone 'hip'"},
        {"second root", [](json& j) { j["bones"][1].erase("parent"); }, "bones[1]: only the first bone"},
        {"text for a number", [](json& j) { j["bones"][1]["length"] = "long"; }, "bones[1].length: expected a number"},
        {"huge number", [](json& j) { j["bones"][1]["x"] = 1e300; }, "bones[1].x: the number is out of range"},
        {"slot on no bone", [](json& j) { j["slots"][0]["bone"] = "leg"; }, "slots[0].bone: no bone 'leg'"},
        {"bad blend", [](json& j) { j["slots"][0]["blend"] = "glow"; }, "slots[0].blend: expected normal"},
        {"bad colour", [](json& j) { j["slots"][0]["color"] = "ff00zz00"; }, "slots[0].color: expected a colour"},
        {"setup attachment missing", [](json& j) { j["slots"][1]["attachment"] = "claw"; }, "slots[1].attachment: no attachment 'claw'"},
        // attachments
        {"region not in atlas", [](json& j) { j["skins"][0]["attachments"]["body"]["body"]["path"] = "torso"; },
         "skins[0].attachments.body.body.path: no region 'torso' in the atlas"},
        {"triangle out of range", [](json& j) { j["skins"][0]["attachments"]["arm"]["arm"]["triangles"][3] = 6; },
         "skins[0].attachments.arm.arm.triangles[3]: not a vertex index below 6"},
        {"weight on no bone", [](json& j) { j["skins"][0]["attachments"]["arm"]["arm"]["vertices"][1] = 9; },
         "skins[0].attachments.arm.arm.vertices[1]: not a bone index"},
        {"weights cut short", [](json& j) { j["skins"][0]["attachments"]["arm"]["arm"]["vertices"].erase(30); },
         "skins[0].attachments.arm.arm.vertices"},
        {"unknown attachment type", [](json& j) { j["skins"][0]["attachments"]["body"]["body"]["type"] = "path"; },
         "skins[0].attachments.body.body.type: expected region or mesh"},
        // animations
        {"keys out of order", [](json& j) { j["animations"]["swing"]["bones"]["arm"]["rotate"][1]["time"] = -0; j["animations"]["swing"]["bones"]["arm"]["rotate"][0]["time"] = 0.7; },
         "animations.swing.bones.arm.rotate[1].time: keys must be in time order"},
        {"unknown event", [](json& j) { j["animations"]["swing"]["events"][0]["name"] = "boom"; }, "animations.swing.events[0].name: no event 'boom'"},
        {"bad curve", [](json& j) { j["animations"]["swing"]["bones"]["arm"]["rotate"][0]["curve"] = json::array({2, 0, 0, 1}); },
         "animations.swing.bones.arm.rotate[0].curve: the control points' times"},
        {"unknown timeline", [](json& j) { j["animations"]["swing"]["bones"]["arm"]["spin"] = json::array(); },
         "animations.swing.bones.arm.spin: expected rotate"},
        {"deform too long", [](json& j) { j["animations"]["wiggle"]["deform"]["default"]["arm"]["arm"][1]["offset"] = 15; },
         "animations.wiggle.deform.default.arm.arm[1]: the offsets run past"},
        {"draw order clash", [](json& j) { j["animations"]["wiggle"]["drawOrder"][0]["offsets"][0]["offset"] = 5; },
         "animations.wiggle.drawOrder[0].offsets[0].offset"},
        {"unknown attachment key", [](json& j) { j["animations"]["wiggle"]["slots"]["body"]["attachment"][0]["name"] = "hat"; },
         "animations.wiggle.slots.body.attachment[0].name: no skin has attachment 'hat'"},
    };
    // Parsed once from the undamaged file and shared by the cases, so an error can only come from
    // the skeleton text.
    Atlas atlas = Atlas::Parse(engine::file::ReadText(skeltest::FixtureFile("twobone.atlas.json")), "twobone.atlas.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json j = FixtureJson("twobone.skel.json");
        c.spoil(j);
        // The name passed here differs from the fixture's real file name, which shows that the
        // message uses the name the caller gave.
        std::string error = ErrorOf([&] { SkeletonJson::Read(j.dump(), "hero.skel.json", atlas); });
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the error begins with the file name.
        EXPECT_EQ(error.rfind("hero.skel.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(SkeletonFiles, MalformedAtlasesAndTextNameTheirPlace) {
    // Holds raw text, not an edit of parsed JSON, because some cases must fail before there is any
    // JSON value to edit.
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    // "99e9999" is well-formed JSON but too large for a double, so it fails as out of range and
    // not as a syntax error. The outside region starts at x 4 and is 8 wide, so it would end at 12
    // on a texture 8 wide. The messages here include the file name, so one search checks both
    // parts.
    const Case cases[] = {
        {"not JSON", "{\"texture\": ", "hero.atlas.json: [json.exception.parse_error"},
        {"number too large to read", "99e9999", "hero.atlas.json: [json.exception.out_of_range"},
        {"no texture", R"({"size": [8, 8], "regions": []})", "hero.atlas.json: texture: expected a string"},
        {"bad size", R"({"texture": "a.png", "size": [8], "regions": []})", "hero.atlas.json: size: expected [width, height]"},
        {"region outside", R"({"texture": "a.png", "size": [8, 8], "regions": [{"name": "r", "rect": [4, 4, 8, 2]}]})",
         "hero.atlas.json: regions[0].rect: the rectangle leaves the 8x8 texture"},
        {"twice", R"({"texture": "a.png", "size": [8, 8], "regions": [{"name": "r", "rect": [0, 0, 1, 1]}, {"name": "r", "rect": [0, 0, 1, 1]}]})",
         "hero.atlas.json: regions[1].name: region 'r' appears twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error = ErrorOf([&] { Atlas::Parse(c.text, "hero.atlas.json"); });
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(SkeletonFiles, AtlasRegionsBecomeTextureCoordinatesWithVUpwards) {
    Atlas atlas = Atlas::Parse(engine::file::ReadText(skeltest::FixtureFile("twobone.atlas.json")), "a");
    // The arm's region takes the right half of the texture over its full height: u runs from 0.5
    // to 1 and v from 0 to 1.
    const Atlas::Region* arm = atlas.Find("arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_FLOAT_EQ(arm->u, 0.5f);
    EXPECT_FLOAT_EQ(arm->u2, 1);
    EXPECT_FLOAT_EQ(arm->v, 0);
    EXPECT_FLOAT_EQ(arm->v2, 1);
    // TwoBone loads the data once and returns the same object to all its callers, so a test may
    // read it but must not change it.
    auto data = skeltest::TwoBone();
    ASSERT_NE(data->texture, nullptr);
    EXPECT_EQ(data->texture->width(), 64);
    EXPECT_EQ(data->bones.size(), 2u);
    EXPECT_FLOAT_EQ(data->FindAnimation("swing")->duration, 1);
}

}  // namespace
