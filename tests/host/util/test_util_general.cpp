/*
 * Covers the general helpers of Util: number parsing and rounding, random ranges, text insertion,
 * logging, node lookup, files and digests. Several tests change state shared by the process, such
 * as the device data path, the log switch and the log listeners, and put it back or detach before
 * they end. The node test drives an engine by hand, because destroyed objects leave the tree only
 * when a frame is stepped.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/Device.h"
#include "engine/ui/Widgets.h"
#include "host/core/GameConst.h"
#include "host/util/Util.h"

namespace host {
namespace {

TEST(UtilNumbers, RoundingAndParsing) {
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, with negative values mirrored.
    EXPECT_EQ(Util::Int(2.5), 2);
    EXPECT_EQ(Util::Int(-2.5), -2);
    EXPECT_EQ(Util::Int(3.5), 4);
    EXPECT_EQ(Util::Long(3.5), 4);
    EXPECT_EQ(Util::Long(-4.5), -4);
    EXPECT_EQ(Util::Int(" -17 "), -17);
    EXPECT_EQ(Util::Long("9000000000"), 9000000000LL);
    EXPECT_FLOAT_EQ(Util::Float(1.005), 1.0f) << "1.005f lies just below the midpoint";
    EXPECT_FLOAT_EQ(Util::Float(2.345), 2.35f) << "2.345f lies just above it";
    EXPECT_FLOAT_EQ(Util::Float("0.125"), 0.12f) << "halves go to the even neighbour";
    EXPECT_FLOAT_EQ(Util::Float(" 7 "), 7.0f);

    EXPECT_THROW(Util::Int(3e9), std::out_of_range);
    // One past the largest 32-bit int, 2147483647; the text is a valid number, so the error is
    // about range, not format.
    EXPECT_THROW(Util::Int("2147483648"), std::out_of_range);
    EXPECT_THROW(Util::Int("12a"), std::invalid_argument);
    EXPECT_THROW(Util::Int("1.5"), std::invalid_argument);
    EXPECT_THROW(Util::Int(""), std::invalid_argument);
    EXPECT_THROW(Util::Float("abc"), std::invalid_argument);
    EXPECT_THROW(Util::Float(1e300), std::out_of_range);
}

TEST(UtilNumbers, RandomRangesHonourTheirEnds) {
    // The upper end is exclusive for integers, so 9 is the largest result. Over 5000 draws, an
    // even spread would practically never miss it.
    bool sawNine = false;
    for (int i = 0; i < 5000; ++i) {
        int v = Util::RandomInt(0, 10);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 10);
        sawNine |= v == 9;
        float f = Util::Random(0, 1);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawNine);
    // Equal ends give that value instead of an error.
    EXPECT_EQ(Util::RandomInt(5, 5), 5);
}

TEST(UtilText, StrInsertCountsUtf16Units) {
    EXPECT_EQ(Util::StrInsert(0, "", "-"), "-");
    EXPECT_EQ(Util::StrInsert(2, "abcd", "-"), "ab-cd");
    EXPECT_EQ(Util::StrInsert(4, "abcd", "!"), "abcd!");
    // Each character takes three UTF-8 bytes but one UTF-16 unit, so index 1 falls after the third
    // byte.
    EXPECT_EQ(Util::StrInsert(1, "\xE4\xBD\xA0\xE5\xA5\xBD", "-"), "\xE4\xBD\xA0-\xE5\xA5\xBD");
    EXPECT_EQ(Util::StrInsert(2, "\xF0\x9F\x98\x80x", "-"), "\xF0\x9F\x98\x80-x")
        << "an emoji is two code units";
    // Index 4 is the end of the text and allowed; 5 lies beyond it.
    EXPECT_THROW(Util::StrInsert(5, "abcd", "-"), std::out_of_range);
}

TEST(UtilLog, LogFileStartsAfreshPastTwoMiB) {
    auto dir =
        std::filesystem::temp_directory_path() / ("gh-logfile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    engine::Device::Overrides o;
    o.dataPath = dir.string();
    // Points the data path at the temporary directory, so that log.txt is written there.
    engine::Device::Configure(o);
    auto file = dir / "log.txt";
    auto text = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    Util::LogFile("first");
    EXPECT_EQ(text(), "first\n");

    // One byte short of 2 MiB (2097152), so the next line is still appended: "appended" and its
    // line end add 9 bytes.
    std::filesystem::resize_file(file, 2097151);
    Util::LogFile("appended");
    EXPECT_EQ(std::filesystem::file_size(file), 2097151u + 9);

    // At exactly 2 MiB the old content is dropped before writing.
    std::filesystem::resize_file(file, 2097152);
    Util::LogFile("fresh");
    EXPECT_EQ(text(), "fresh\n");

    // Empty overrides undo the redirection before the directory is removed.
    engine::Device::Configure({});
    std::filesystem::remove_all(dir);
}

TEST(UtilLog, LogObeysTheSwitchButWarningsAndErrorsDoNot) {
    std::vector<std::string> seen;
    int id = engine::Log::AddThreadedListener(
        [&](engine::LogLevel, const std::string& text) { seen.push_back(text); });
    GameConst::LogState = false;
    Util::Log("hidden");
    Util::LogWarning("warned");
    Util::LogError("failed");
    GameConst::LogState = true;
    Util::Log("shown");
    GameConst::LogState = false;
    // The listener refers to the local vector, so it must be detached before that goes out of
    // scope.
    engine::Log::RemoveListener(id);
    EXPECT_EQ(seen, (std::vector<std::string>{"warned", "failed", "shown"}));
}

TEST(UtilNodes, LookupsAndChildHelpers) {
    engine::Engine engine;
    engine::Node* parent = engine::Node::Create("parent");
    engine::Node* go = engine::Node::Create("go", parent);
    engine::Node* sibling = engine::Node::Create("sibling", parent);
    engine::Node* leaf = engine::Node::Create("leaf", engine::Node::Create("inner", go));
    leaf->AddComponent<engine::Text>();

    EXPECT_EQ(Util::Find(go, "inner/leaf"), leaf);
    // Child searches below go, where sibling is not found; Peer starts from go's parent, so its
    // paths may name go itself.
    EXPECT_EQ(Util::Child(go, "sibling"), nullptr);
    EXPECT_EQ(Util::Peer(go, "sibling"), sibling);
    EXPECT_EQ(Util::Peer(go, "go/inner/leaf"), leaf);
    EXPECT_EQ(Util::Find(nullptr, "x"), nullptr);
    EXPECT_EQ(Util::Get<engine::Text>(go, "inner/leaf"), leaf->GetComponent<engine::Text>());
    EXPECT_EQ(Util::Get<engine::Text>(go, "missing"), nullptr);

    auto* first = leaf->GetComponent<engine::Text>();
    // Add replaces an existing component of the same type: the old one is marked destroyed at
    // once, and after the next step one remains.
    auto* replaced = Util::Add<engine::Text>(leaf);
    EXPECT_NE(replaced, first);
    EXPECT_TRUE(first->IsDestroyed()) << "the old one goes at the end of the frame";
    engine.Step(0.1f);
    EXPECT_EQ(leaf->GetComponents<engine::Text>().size(), 1u);

    Util::ClearChild(parent);
    EXPECT_EQ(parent->GetChildCount(), 2) << "destruction is deferred";
    engine.Step(0.1f);
    EXPECT_EQ(parent->GetChildCount(), 0);
}

TEST(UtilFiles, ErrorsOnMissingFiles) {
    EXPECT_THROW(Util::GetFileSize("/nonexistent/file"), std::filesystem::filesystem_error);
    try {
        Util::GetFileText("/nonexistent/file");
        // Reached only when nothing was thrown.
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/file"), std::string::npos);
    }
}

}  // namespace
}  // namespace host

namespace host {
namespace {

// The peak resident size of this process, which Linux reports in KiB. It never falls, so a
// difference of two readings shows new growth only.
long PeakRssKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(UtilDigestMemory, Md5FileReadsInConstantMemory) {
    auto file =
        std::filesystem::temp_directory_path() / ("gh-md5-mem-" + std::to_string(::getpid()));
    { std::ofstream out(file, std::ios::binary); }
    std::filesystem::resize_file(file, 192u << 20);  // sparse: costs no disk
    long before = PeakRssKiB();
    EXPECT_EQ(Util::MD5File(file.string()).size(), 32u);
    long growth = PeakRssKiB() - before;
    std::filesystem::remove(file);
    // The limit is 32 MiB, a sixth of the file size.
    EXPECT_LT(growth, 32 * 1024) << "a 192 MiB file must not be held in memory";
}

}  // namespace
}  // namespace host
