#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "UpdateFixture.h"
#include "app/ContentPacker.h"
#include "app/StaticServer.h"
#include "engine/assets/Texture2D.h"
#include "engine/io/FileUtil.h"
#include "support/RunCommand.h"

namespace fs = std::filesystem;

namespace {

// The demo as shipped, packed and served on loopback; two taps on its character (standing at
// the bottom right, its root 150 units left of the right edge and 60 up) change its move.
TEST(DemoCharacter, TapsChangeItsAnimationAndItDrawsWithItsSparkles) {
    fs::path dir = fs::temp_directory_path() / ("gh-demo-character-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    app::ContentPacker::Options pack;
    pack.source = fs::path(GH_SOURCE_DIR) / "examples" / "demo";
    pack.out = dir / "packed";
    app::ContentPacker(pack).Run();
    app::StaticServer server(dir / "packed" / "server");
    server.Start("127.0.0.1", 0);
    updatetest::PointAt(dir / "packed" / "package", server.BaseUrl());

    // Session positions count from the bottom of the screen.
    fs::path session = dir / "taps.txt";
    std::ofstream(session) << "5 down 570 140\n6 up 570 140\n25 down 570 140\n26 up 570 140\n";
    fs::path shot = dir / "shot.png";
    int status = 0;
    std::string out = testsupport::RunCommand(
        std::string(GH_GAMEHOST_EXE) + " run --package " + (dir / "packed" / "package").string() +
            " --data " + (dir / "data").string() + " --screen 720x1280 --frames-after-startup 30" +
            " --timeout 60 --input " + session.string() + " --screenshot " + shot.string(),
        &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("the character now plays wave"), std::string::npos) << out;
    EXPECT_NE(out.find("the character's wave: wave"), std::string::npos) << "its event reached the script";
    EXPECT_NE(out.find("the character now plays jump"), std::string::npos) << out;

    auto image = engine::Texture2D::Decode(engine::file::ReadAll(shot), shot.string());
    // Somewhere around the character: its blue tunic, and gold sparkles at its feet.
    int tunic = 0, gold = 0;
    for (int y = 1000; y < 1280; ++y)
        for (int x = 480; x < 660; ++x) {
            engine::Color c = image->GetPixel(x, y);
            tunic += c.b > 0.6f && c.r < 0.4f && c.g < 0.5f;
            gold += c.r > 0.9f && c.g > 0.7f && c.b < 0.5f;
        }
    EXPECT_GT(tunic, 500);
    EXPECT_GT(gold, 5);
    fs::remove_all(dir);
}

}  // namespace
