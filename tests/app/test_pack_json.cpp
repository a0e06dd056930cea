#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/ContentPacker.h"
#include "engine/io/FileUtil.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// JSON files the packer reads that hold a number too large for a double: valid JSON, which the
// pack must refuse naming the file and the place of the number in it, as it does for text that
// is no JSON at all.
TEST(PackJson, NumbersBeyondADoubleAreRefusedByFileAndPlace) {
    const fs::path src = fs::temp_directory_path() / ("gh-pack-json-" + std::to_string(::getpid()));
    struct Case {
        const char* file;
        const char* text;
        const char* named;  // what the error must say after the file
    } cases[] = {
        {"pack.json", R"({"os": "android", "extra": {"scale": [1, 1e999]}})",
         "pack.json: extra.scale[1]: a value too large to read"},
        {"pack.json", R"({"a": [[1, 2], {"b": []}, [3, 1e999]]})",
         "pack.json: a[2][1]: a value too large to read"},
        {"pack.json", "-1e999", "pack.json: (top): a value too large to read"},
        {"assets/ui/plain.mat", R"({"shader": "ui", "tints": [{"a": 1}, {"a": 2, "b": 1E+400}]})",
         "plain.mat: tints[1].b: a value too large to read"},
        {"assets/ui/broken.mat", R"({"shader": )", "broken.mat: [json.exception.parse_error"},
    };
    app::ContentPacker::Options options;
    options.source = src;
    options.out = src / "out";
    for (const Case& c : cases) {
        fs::remove_all(src);
        fs::create_directories(src / "assets/ui");
        engine::file::WriteAtomic(src / "assetconfig.txt", "ui|1");
        engine::file::WriteAtomic(src / c.file, c.text);
        try {
            app::ContentPacker(options).Run();
            ADD_FAILURE() << c.file << " packed: " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.named)) << c.text;
        }
    }
    fs::remove_all(src);
}

}  // namespace
