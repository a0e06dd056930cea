#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <any>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/io/Device.h"
#include "engine/io/FileUtil.h"
#include "engine/io/Package.h"
#include "engine/io/Preferences.h"
#include "engine/mvc/Facade.h"
#include "host/core/GameConfig.h"
#include "host/core/GameConst.h"
#include "host/core/Notice.h"
#include "host/startup/MainGameMgr.h"
#include "host/startup/ThreadGameMgr.h"
#include "host/util/SafePath.h"
#include "host/util/Util.h"
#include "host/util/Zip.h"
#include "support/LogCapture.h"

namespace {

namespace fs = std::filesystem;
using host::MainGameMgr;

fs::path Scratch(const std::string& tag) {
    fs::path dir = fs::temp_directory_path() /
                   ("gh-parts-" + std::to_string(::getpid()) + "-" + tag + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(SafePath, RefusesNamesThatLeaveTheFolder) {
    struct Case {
        std::string name;
        bool safe;
    } cases[] = {
        {"a.u3dres", true},     {"ui/main/panel.png", true},
        {"..a/b..", true},      {"", false},
        {"/etc/passwd", false}, {"\\share\\x", false},
        {"C:evil", false},      {"../x", false},
        {"a/../../x", false},   {"a\\..\\..\\x", false},
        {"..", false},          {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases) EXPECT_EQ(host::SafePath::IsSafeRelative(c.name), c.safe) << c.name;
}

TEST(VersionFile, DecodesNamesDigestsAndSizes) {
    testsupport::LogCapture log;
    host::GameConst::LogState = true;
    host::VersionDict dict;
    host::VersionSizes size;
    MainGameMgr::DecodeVersionFile(
        "b.u3dres|bbb|20\r\n\na.u3dres|aaa\nc.txt|ccc|7|extra\nb.u3dres|b2|21\n"
        "../up.txt|ddd|1\nbad.txt|eee|12x\nnopipe\n" +
            std::string("nul\0name.txt|fff|3\n", 19) + "huge.txt|ggg|18446744073709551600\n",
        dict, size);
    host::GameConst::LogState = false;
    std::vector<host::VersionDict::Entry> expected = {{"b.u3dres", "b2"}, {"c.txt", "ccc"}};
    EXPECT_EQ(dict.Entries(), expected) << "list order kept; a repeated name takes the later line";
    EXPECT_EQ(size.at("b.u3dres"), 21u);
    EXPECT_EQ(size.at("c.txt"), 7u);
    EXPECT_TRUE(log.Has("Same key name:b.u3dres"));
    auto errors = log.Texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 5u) << ::testing::PrintToString(errors);
    for (const char* why : {"'a.u3dres': the line has no size", "'../up.txt'",
                            "'bad.txt': the size is not a decimal number: '12x'",
                            "'nul\\x00name.txt': the name holds a NUL byte",
                            "'huge.txt': the size makes the list's total overflow"})
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(),
                                [&](const std::string& e) { return e.find(why) != e.npos; }))
            << why;
}

TEST(VersionFile, KeepsOnlyTheScriptBundlesOfThisWidth) {
    ASSERT_FALSE(host::GameConst::Is32Bit());
    EXPECT_TRUE(MainGameMgr::FilterAssetBundle("lua32_main.u3dres"));
    EXPECT_FALSE(MainGameMgr::FilterAssetBundle("lua64_main.u3dres"));
    EXPECT_FALSE(MainGameMgr::FilterAssetBundle("luaconfig.u3dres"));
    EXPECT_TRUE(MainGameMgr::FilterAssetBundle("luafoo.u3dres"));
    EXPECT_FALSE(MainGameMgr::FilterAssetBundle("ui_main.u3dres"));
    EXPECT_TRUE(MainGameMgr::IsAddAssetBundle("ui_addast_big.u3dres"));
    EXPECT_FALSE(MainGameMgr::IsAddAssetBundle("ui_main.u3dres"));
}

TEST(VersionFile, ProgressLabelCountsWholeKilobytes) {
    EXPECT_EQ(MainGameMgr::UpdateFileLabel(1500000, 3000000 / 1024),
              "Update file: 1464KB/2929KB  ");
}

// A MainGameMgr on a node of its own; without a package its settings step ends at once.
class CompareTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::mvc::Facade::ResetInstance();
        host::GameConst::ResetForTests();
        cache_ = Scratch("cache");
        engine::Device::Overrides o = engine::Device::CurrentOverrides();
        saved_ = o;
        o.dataPath = cache_.parent_path().string() + "/" + cache_.filename().string();
        engine::Device::Configure(o);
        fs::create_directories(host::GameConst::CachePath());
        engine::Preferences::Open(cache_ / "prefs.sqlite3");
        mgr_ = engine::Node::Create("Main")->AddComponent<MainGameMgr>();
    }
    void TearDown() override {
        engine::Preferences::Close();
        engine::Device::Configure(saved_);
        host::GameConst::ResetForTests();
        engine::mvc::Facade::ResetInstance();
        fs::remove_all(cache_);
    }
    std::vector<std::string> Compare(const std::string& local, const std::string& remote) {
        host::VersionDict l, r;
        host::VersionSizes ls, rs;
        MainGameMgr::DecodeVersionFile(local, l, ls);
        MainGameMgr::DecodeVersionFile(remote, r, rs);
        std::vector<std::string> files;
        mgr_->CompareVersionFile(l, r, files);
        return files;
    }
    void Cache(const std::string& name, const std::string& text) {
        Write(host::GameConst::CachePath() + name, text);
    }

    engine::Engine engine_;
    engine::Device::Overrides saved_;
    fs::path cache_;
    MainGameMgr* mgr_ = nullptr;
};

TEST_F(CompareTest, TrustsTheLocalListAndDigestsOnlyWhenItDiffers) {
    std::string md5x = host::Util::MD5("x");
    Cache("same.u3dres", "changed on disk");  // local list agrees: not fetched
    Cache("stale.u3dres", "x");               // local list disagrees, digest agrees: kept
    Cache("wrong.u3dres", "y");               // digest disagrees: fetched
    std::string remote = "same.u3dres|" + md5x + "|1\nstale.u3dres|" + md5x + "|1\nwrong.u3dres|" +
                         md5x + "|1\nmissing.u3dres|" + md5x + "|1\n";
    std::string local = "same.u3dres|" + md5x + "|1\nstale.u3dres|old|1\n";
    EXPECT_EQ(Compare(local, remote), (std::vector<std::string>{"wrong.u3dres", "missing.u3dres"}));
    EXPECT_EQ(Compare("", remote),
              (std::vector<std::string>{"same.u3dres", "wrong.u3dres", "missing.u3dres"}))
        << "without a local list every cached file is digested";
}

TEST_F(CompareTest, AddOnsWaitForTheirSwitchAndScriptsOfTheOtherWidthAreIgnored) {
    std::string remote =
        "lua32_main.u3dres|a|1\nlua64_main.u3dres|a|1\nluaconfig.u3dres|a|1\nluax.u3dres|a|1\n"
        "ui_addast_big.u3dres|a|1\n";
    EXPECT_EQ(
        Compare("", remote),
        (std::vector<std::string>{"lua64_main.u3dres", "luaconfig.u3dres", "ui_addast_big.u3dres"}))
        << "add-ons disabled: an ordinary bundle";
    host::GameConst::OpenAddAsset = true;
    EXPECT_EQ(Compare("", remote),
              (std::vector<std::string>{"lua64_main.u3dres", "luaconfig.u3dres"}));
    engine::Preferences::SetInt("DownAddAssetState", 2);
    EXPECT_EQ(Compare("", remote),
              (std::vector<std::string>{"lua64_main.u3dres", "luaconfig.u3dres",
                                        "ui_addast_big.u3dres"}));

    host::VersionDict add;
    host::VersionSizes sizes;
    Cache("ui_addast_have.u3dres", "whatever");
    MainGameMgr::DecodeVersionFile(
        "ui_addast_have.u3dres|zz|1\nui_addast_new.u3dres|zz|1\nplain.u3dres|zz|1\n"
        "lua32_addast.u3dres|zz|1\n",
        add, sizes);
    std::vector<std::string> files;
    mgr_->CompareAddFile(add, files);
    EXPECT_EQ(files, std::vector<std::string>{"ui_addast_new.u3dres"})
        << "an add-on present is never digested";
}

// --- zip archives ----------------------------------------------------------------------------

struct ZipEntrySpec {
    std::string name;
    std::string data;
    bool stored = false;
    bool symlink = false;  // data is the link's target
};

std::vector<uint8_t> MakeZip(const std::vector<ZipEntrySpec>& entries) {
    fs::path file = Scratch("zip") / "a.zip";
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    std::vector<std::string> keep;
    keep.reserve(entries.size());
    for (const auto& e : entries) {
        if (e.name.back() == '/') {
            zip_dir_add(archive, e.name.c_str(), ZIP_FL_ENC_RAW);
            continue;
        }
        keep.push_back(e.data);
        zip_source_t* src = zip_source_buffer(archive, keep.back().data(), keep.back().size(), 0);
        zip_int64_t index = zip_file_add(archive, e.name.c_str(), src, ZIP_FL_ENC_RAW);
        zip_set_file_compression(archive, index, e.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        if (e.symlink)
            zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    zip_close(archive);
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    fs::remove_all(file.parent_path());
    return bytes;
}

TEST(Zip, UnpacksFoldersAndStopsAtAnEmptyStoredFile) {
    fs::path out = Scratch("out");
    std::vector<float> progress;
    auto bytes = MakeZip({{"top.txt", "top"},
                          {"dir/", ""},
                          {"dir\\sub\\deep.bin", std::string(5000, 'd')},
                          {"empty.txt", "", true},
                          {"after.txt", "never"}});
    host::Zip::UnZipDirectory(
        bytes, out.string() + "/", [&](float p) { progress.push_back(p); }, 2048);
    EXPECT_EQ(engine::file::ReadText(out / "top.txt"), "top");
    EXPECT_EQ(engine::file::ReadText(out / "dir/sub/deep.bin"), std::string(5000, 'd'));
    EXPECT_FALSE(fs::exists(out / "empty.txt"));
    EXPECT_FALSE(fs::exists(out / "after.txt"));
    ASSERT_EQ(progress.size(), 3u) << "after each entry before the empty one, folders included";
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GT(progress.front(), 0.0f);
    EXPECT_LE(progress.back(), 1.0f);
    fs::remove_all(out);
}

TEST(Zip, RefusesEntriesThatWouldLandOutsideTheFolder) {
    fs::path base = Scratch("base");
    fs::path out = base / "out";
    testsupport::LogCapture log;
    auto bytes = MakeZip({{"../escape.txt", "x"},
                          {"a\\..\\..\\escape2.txt", "x"},
                          {"/tmp/gh-absolute-escape.txt", "x"},
                          {"link", "..", false, true},
                          {"fine.txt", "ok"}});
    host::Zip::UnZipDirectory(bytes, out.string() + "/", {}, 2048);
    EXPECT_EQ(engine::file::ReadText(out / "fine.txt"), "ok");
    EXPECT_FALSE(fs::exists(base / "escape.txt"));
    EXPECT_FALSE(fs::exists(base / "escape2.txt"));
    EXPECT_FALSE(fs::exists("/tmp/gh-absolute-escape.txt"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(out / "link")));
    auto errors = log.Texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_NE(errors[3].find("'link'"), std::string::npos) << errors[3];
    EXPECT_NE(errors[3].find("symbolic link"), std::string::npos) << errors[3];
    fs::remove_all(base);
}

TEST(Zip, RefusesANameThatHidesANul) {
    auto bytes = MakeZip({{"evilXname.txt", "x"}, {"fine.txt", "ok"}});
    // Both copies of the name, in the local header and the central directory.
    for (size_t at = 0; at + 9 <= bytes.size(); ++at)
        if (std::memcmp(&bytes[at], "evilXname", 9) == 0) bytes[at + 4] = '\0';
    fs::path out = Scratch("nul");
    testsupport::LogCapture log;
    host::Zip::UnZipDirectory(bytes, out.string() + "/", {}, 2048);
    EXPECT_EQ(engine::file::ReadText(out / "fine.txt"), "ok");
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
    ASSERT_EQ(log.Texts(engine::LogLevel::Error).size(), 1u);
    EXPECT_NE(log.Texts(engine::LogLevel::Error)[0].find("NUL"), std::string::npos);
    fs::remove_all(out);
}

// A part that points at a full device stands in for a disk that fills during the copy.
TEST(Zip, AFullDiskIsReportedAsSuchAndLeavesNoPart) {
    fs::path out = Scratch("full");
    fs::create_symlink("/dev/full", out / "big.bin.part");
    try {
        host::Zip::UnZipDirectory(MakeZip({{"big.bin", std::string(300000, 'b')}}),
                                  out.string() + "/", {}, 2048);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(out / "big.bin.part")));
    EXPECT_FALSE(fs::exists(out / "big.bin"));
    fs::remove_all(out);
}

TEST(Zip, ADamagedArchiveNamesWhatIsWrong) {
    std::vector<uint8_t> junk(100, 'j');
    try {
        host::Zip::UnZipDirectory(junk, Scratch("junk").string() + "/", {}, 2048);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("zip archive"), std::string::npos) << e.what();
    }
}

// --- the extraction worker -------------------------------------------------------------------

class WorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::mvc::Facade::ResetInstance();
        root_ = Scratch("pkg");
        fs::create_directories(root_ / "assets" / "ResFiles");
        dest_ = (root_ / "dest").string() + "/";
    }
    void TearDown() override {
        engine::Package::SetCurrent(nullptr);
        engine::mvc::Facade::ResetInstance();
        fs::remove_all(root_);
    }
    void UsePackage() { engine::Package::SetCurrent(engine::Package::Open(root_)); }
    host::ThreadGameMgr* NewWorker() {
        return engine::Node::Create("Main")->AddComponent<host::ThreadGameMgr>();
    }
    std::shared_ptr<host::ThreadEvent> Job(const std::string& key, engine::ValueList params) {
        auto ev = std::make_shared<host::ThreadEvent>(key);
        ev->evParams = std::move(params);
        return ev;
    }
    // Records what the callback hears, from the worker thread.
    struct Heard {
        std::mutex mutex;
        std::vector<std::string> records;
        host::ThreadGameMgr::Callback Callback(const std::string& tag) {
            return [this, tag](const host::NotiData& d) {
                std::lock_guard lock(mutex);
                std::string text = tag + ":" + d.evName;
                if (const auto* f = std::any_cast<float>(&d.evParam))
                    text += ":" + std::to_string(static_cast<int>(*f * 300 + 0.5f));
                records.push_back(text);
            };
        }
        std::vector<std::string> WaitFor(size_t finishes) {
            for (int i = 0; i < 2000; ++i) {
                {
                    std::lock_guard lock(mutex);
                    size_t n = std::count_if(records.begin(), records.end(),
                                             [](auto& r) { return r.ends_with("ExtractFinish"); });
                    if (n >= finishes) return records;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            std::lock_guard lock(mutex);
            return records;
        }
    };

    engine::Engine engine_;
    fs::path root_;
    std::string dest_;
};

TEST_F(WorkerTest, CopiesBundlesAndTextsAndReportsEachFile) {
    Write(root_ / "assets/ResFiles/a.u3dres", "bundle");
    Write(root_ / "assets/ResFiles/b.png", "image");
    Write(root_ / "assets/ResFiles/c.txt", "list");
    Write(root_ / "assets/ResFiles/sub/d.txt", "not visited");
    UsePackage();
    auto* worker = NewWorker();
    Heard heard;
    worker->AddEvent(Job(host::Notice::EXTRACT_STREAM, {"", dest_}), heard.Callback("f"));
    engine_.Step(1.0f / 30);  // starts the thread
    EXPECT_EQ(heard.WaitFor(1),
              (std::vector<std::string>{"f:ExtractUpdate:100", "f:ExtractUpdate:200",
                                        "f:ExtractUpdate:300", "f:ExtractFinish"}));
    EXPECT_EQ(engine::file::ReadText(dest_ + "a.u3dres"), "bundle");
    EXPECT_EQ(engine::file::ReadText(dest_ + "c.txt"), "list");
    EXPECT_FALSE(fs::exists(dest_ + "b.png"));
    EXPECT_FALSE(fs::exists(dest_ + "d.txt"));
}

// Files are copied several at a time; what the callback hears must still read as one copier
// going through the package in order: every file before the one that failed reported, then the
// failure naming it, and nothing half-copied left behind.
TEST_F(WorkerTest, AFailedCopyIsToldInThePackagesOrderAfterTheFilesBeforeIt) {
    constexpr int kFiles = 40, kBlocked = 23;
    auto name = [](int i) {
        return "f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".txt";
    };
    for (int i = 0; i < kFiles; ++i)
        Write(root_ / "assets/ResFiles" / name(i), std::string(20000 + i, 'a' + i % 26));
    // A folder where the file should go cannot be replaced by it.
    fs::create_directories(fs::path(dest_) / name(kBlocked) / "in-the-way");
    UsePackage();
    auto* worker = NewWorker();
    Heard heard;
    worker->AddEvent(Job(host::Notice::EXTRACT_STREAM, {"", dest_}), heard.Callback("f"));
    engine_.Step(1.0f / 30);
    std::vector<std::string> expected;
    for (int i = 0; i < kBlocked; ++i)
        expected.push_back("f:ExtractUpdate:" +
                           std::to_string(((i + 1) * 300 + kFiles / 2) / kFiles));
    expected.push_back("f:ExtractFailed");
    std::vector<std::string> records;
    for (int i = 0; i < 2000 && records.size() < expected.size(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::lock_guard lock(heard.mutex);
        records = heard.records;
    }
    EXPECT_EQ(records, expected);
    for (int i = 0; i < kBlocked; ++i)
        EXPECT_EQ(engine::file::ReadText(dest_ + name(i)), std::string(20000 + i, 'a' + i % 26));
    for (const auto& entry : fs::recursive_directory_iterator(dest_))
        EXPECT_FALSE(entry.path().string().ends_with(".part")) << entry.path();
}

TEST_F(WorkerTest, JobsRunInOrderAndTheLatestCallbackHearsThemAll) {
    UsePackage();  // an empty folder: no progress, only the end
    auto* worker = NewWorker();
    Heard heard;
    auto zip = MakeZip({{"z.txt", "zipped"}});
    worker->AddEvent(Job(host::Notice::EXTRACT_UPDATE, {"", dest_}), heard.Callback("first"));
    worker->AddEvent(Job(host::Notice::EXTRACT_STREAM, {"", dest_}), heard.Callback("first"));
    worker->AddEvent(Job(host::Notice::EXTRACT_FILE,
                         {engine::Value(std::string(zip.begin(), zip.end())), dest_ + "zip/"}),
                     heard.Callback("second"));
    engine_.Step(1.0f / 30);
    std::vector<std::string> records = heard.WaitFor(2);
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records[0], "second:ExtractFinish") << "the empty folder's job, first in the queue";
    EXPECT_TRUE(records[1].starts_with("second:ExtractUpdate:")) << records[1];
    EXPECT_EQ(records.back(), "second:ExtractFinish");
    EXPECT_EQ(engine::file::ReadText(dest_ + "zip/z.txt"), "zipped");
}

TEST_F(WorkerTest, AFailingJobIsLoggedAndTheNextOneStillRuns) {
    testsupport::LogCapture log;
    UsePackage();
    auto* worker = NewWorker();
    Heard heard;
    worker->AddEvent(
        Job(host::Notice::EXTRACT_FILE, {engine::Value(std::string("not a zip")), dest_}),
        heard.Callback("f"));
    worker->AddEvent(Job(host::Notice::EXTRACT_STREAM, {engine::Value(3)}), heard.Callback("f"));
    worker->AddEvent(Job(host::Notice::EXTRACT_STREAM, {"", dest_}), heard.Callback("f"));
    engine_.Step(1.0f / 30);
    EXPECT_EQ(heard.WaitFor(1), (std::vector<std::string>{"f:ExtractFailed", "f:ExtractFailed",
                                                          "f:ExtractFinish"}))
        << "a failure is told, so that nobody waits for an end that never comes";
    auto errors = log.Texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("ExtractFile"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("parameter 1"), std::string::npos) << errors[1];
}

}  // namespace
