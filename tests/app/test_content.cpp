#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/HostSession.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtil.h"
#include "host/core/AppFacade.h"
#include "host/core/GameConst.h"
#include "host/core/MainGameMgr.h"
#include "host/resources/AssetGameMgr.h"
#include "host/util/Util.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

fs::path TempDir(const std::string& what) {
    fs::path dir =
        fs::temp_directory_path() / ("gh-content-" + std::to_string(::getpid()) + "-" + what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

int Pack(const fs::path& src, const fs::path& out, std::string* output = nullptr) {
    fs::path log = out.string() + ".log";
    std::string cmd = std::string(GH_GAMEHOST_EXE) + " pack '" + src.string() + "' --out '" +
                      out.string() + "' >'" + log.string() + "' 2>&1";
    int status = std::system(cmd.c_str());
    if (output) *output = engine::file::ReadText(log);
    return WEXITSTATUS(status);
}

std::map<std::string, std::vector<uint8_t>> ReadTree(const fs::path& root) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            files[fs::relative(e.path(), root).generic_string()] = engine::file::ReadAll(e.path());
    return files;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The content fixture packed once for the whole suite, as `gamehost pack` writes it.
class Packed : public ::testing::Environment {
public:
    static fs::path out;
    void SetUp() override {
        out = TempDir("packed");
        std::string log;
        ASSERT_EQ(Pack(fs::path(GH_FIXTURES) / "content", out, &log), 0) << log;
    }
    void TearDown() override { fs::remove_all(out); }
};
fs::path Packed::out;
const auto* const kPacked = ::testing::AddGlobalTestEnvironment(new Packed);

TEST(Pack, WritesTheServerTreeAndThePackage) {
    const fs::path game = Packed::out / "server/res/android";
    const fs::path res = Packed::out / "package/assets/ResFiles";
    std::vector<std::string> names;
    for (const std::string& line : Lines(engine::file::ReadText(game / "filever.txt"))) {
        auto first = line.find('|'), second = line.rfind('|');
        std::string name = line.substr(0, first);
        names.push_back(name);
        EXPECT_EQ(line.substr(first + 1, second - first - 1),
                  host::Util::MD5File((game / name).string()));
        EXPECT_EQ(line.substr(second + 1), std::to_string(fs::file_size(game / name)));
        EXPECT_EQ(engine::file::ReadAll(game / name), engine::file::ReadAll(res / name)) << name;
    }
    EXPECT_THAT(names,
                ElementsAre("assetconfig.u3dres", "fonts_texten.u3dres", "fonts_texthk.u3dres",
                            "icons_item_sword.u3dres", "index.u3dres", "modimage_bag.u3dres",
                            "ui_bag.u3dres", "ui_common.u3dres", "ui_main.u3dres"));
    std::string data = engine::file::ReadText(Packed::out / "server/res/data/configver.txt");
    EXPECT_THAT(data, ::testing::StartsWith("items.txt|"));
    EXPECT_EQ(engine::file::ReadText(res / "configver.txt"), data);
    EXPECT_TRUE(fs::exists(res / "items.txt"));
    EXPECT_EQ(engine::file::ReadText(Packed::out / "server/1.0/config.txt"),
              "GameVersion@1\nGAMECHANNEL@1\nGAMERESOURCES1@res/\n");
    EXPECT_TRUE(fs::exists(Packed::out / "package/scenes/0.json"));
    EXPECT_TRUE(fs::exists(Packed::out / "package/assets/GameSetting.xml"));
}

TEST(Pack, SameInputGivesTheSameBytesAndLeftoversGo) {
    fs::path again = TempDir("again");
    fs::create_directories(again / "server/res/android");
    engine::file::WriteAtomic(again / "server/res/android/gone.u3dres", "left over");
    fs::create_directories(again / "package/assets/ResFiles");
    engine::file::WriteAtomic(again / "package/assets/ResFiles/olddata.txt", "left over");
    ASSERT_EQ(Pack(fs::path(GH_FIXTURES) / "content", again), 0);
    EXPECT_EQ(ReadTree(again), ReadTree(Packed::out));
    fs::remove_all(again);
}

TEST(Pack, ManifestListsEveryTransitiveDependencyDeepestFirst) {
    auto index = engine::AssetBundle::LoadFromFile(Packed::out / "server/res/android/index.u3dres");
    auto manifest = index->LoadAsset<engine::AssetBundleManifest>("AssetBundleManifest");
    ASSERT_TRUE(manifest);
    // ui_main's template uses ui_common's icon, whose material uses the sword icon.
    EXPECT_THAT(manifest->GetAllDependencies("ui_main.u3dres"),
                ElementsAre("icons_item_sword.u3dres", "ui_common.u3dres"));
    EXPECT_THAT(manifest->GetAllDependencies("ui_common.u3dres"),
                ElementsAre("icons_item_sword.u3dres"));
    EXPECT_TRUE(manifest->GetAllDependencies("icons_item_sword.u3dres").empty());
    index->Unload(true);
}

struct BadTree {
    const char* name;
    std::map<std::string, std::string> files;
    const char* message;
};

TEST(Pack, BadSourceTreesFailNamingTheFile) {
    const BadTree cases[] = {
        {"no-config", {{"assets/ui/a.txt", "x"}}, "assetconfig.txt: missing"},
        {"no-bar", {{"assetconfig.txt", "ui|1\nsounds"}}, "assetconfig.txt:2: expected 'key|kind'"},
        {"bad-kind", {{"assetconfig.txt", "ui|one"}}, "assetconfig.txt:1: bundle kind 'one'"},
        {"dup-key",
         {{"assetconfig.txt", "ui|1\nui|2"}},
         "assetconfig.txt:2: key 'ui' appears twice"},
        {"no-key",
         {{"assetconfig.txt", "ui|1"}, {"assets/sounds/a.txt", "x"}},
         "assets/sounds/a.txt: no key for folder 'sounds'"},
        {"kind3", {{"assetconfig.txt", "fonts|3"}, {"assets/fonts", "x"}}, "assets/fonts: "},
        {"bad-kind-used",
         {{"assetconfig.txt", "ui|9"}, {"assets/ui/a.txt", "x"}},
         "is not a bundle kind"},
        {"clash",
         {{"assetconfig.txt", "ui|1"}, {"assets/ui/a/x.txt", "1"}, {"assets/ui/b/x.txt", "2"}},
         "would both be the TextAsset 'x' of bundle ui.u3dres"},
        {"bad-png",
         {{"assetconfig.txt", "ui|1"}, {"assets/ui/x.png", "not a png"}},
         "assets/ui/x.png"},
        {"bad-prefab",
         {{"assetconfig.txt", "ui|1"}, {"assets/ui/x.prefab", "{\"name\": "}},
         "assets/ui/x.prefab"},
        {"bad-material",
         {{"assetconfig.txt", "ui|1"},
          {"assets/ui/x.mat",
           "{\"shader\": \"s\", \"textures\": {\"_MainTex\": \"ui/none.png\"}}"}},
         "assets/ui/x.mat: texture 'ui/none.png' is not an asset of this tree"},
    };
    for (const BadTree& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path src = TempDir(std::string("bad-") + c.name);
        for (const auto& [path, text] : c.files) {
            fs::create_directories((src / path).parent_path());
            engine::file::WriteAtomic(src / path, text);
        }
        std::string log;
        EXPECT_EQ(Pack(src, src / "out", &log), 1) << log;
        EXPECT_THAT(log, HasSubstr(c.message));
        fs::remove_all(src);
    }
}

// The host booted on the packed package, past "Startup", with host logging captured.
class AssetMgrTest : public ::testing::Test {
protected:
    void SetUp() override { Start(engine::SystemLanguage::Japanese); }
    void TearDown() override { Stop(); }

    void Start(std::optional<engine::SystemLanguage> language) {
        engine::mvc::Facade::ResetInstance();
        host::GameConst::ResetForTests();
        data_ = TempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        app::HostSession::Options options;
        options.package = Packed::out / "package";
        options.data = data_;
        options.device.language = language;
        session_ = std::make_unique<app::HostSession>(options);
        session_->Boot();
        session_->GetEngine().Step(1.0f / 30);
        session_->GetEngine().Step(1.0f / 30);
        host::GameConst::GameState = true;  // read the bundles straight from the package
        host::GameConst::LogState = true;
        log_ = std::make_unique<testsupport::LogCapture>();
        host::AppFacade::Instance()->GetManager<host::MainGameMgr>()->UpdateVersionFinish();
        mgr_ = host::AppFacade::Instance()->GetManager<host::AssetGameMgr>();
        ASSERT_TRUE(mgr_ && mgr_->isInit);
    }
    void Stop() {
        log_.reset();
        session_.reset();
        engine::mvc::Facade::ResetInstance();
        host::GameConst::ResetForTests();
        fs::remove_all(data_);
    }
    bool Logged(const std::string& text) const { return log_->Has(text); }
    std::map<std::string, int> Counts() const {
        std::map<std::string, int> counts;
        for (const auto& [name, data] : mgr_->AssetCache()) counts[name] = data.reference;
        return counts;
    }

    fs::path data_;
    std::unique_ptr<app::HostSession> session_;
    host::AssetGameMgr* mgr_ = nullptr;
    std::unique_ptr<testsupport::LogCapture> log_;
};

TEST_F(AssetMgrTest, CountsHoldersOfBundlesAndTheirDependencies) {
    using Counted = std::map<std::string, int>;
    ASSERT_TRUE(mgr_->LoadAssetBundle("ui_main.u3dres"));
    ASSERT_TRUE(mgr_->LoadAssetBundle("ui_main.u3dres"));
    // The second load counts only the bundle itself.
    EXPECT_EQ(
        Counts(),
        (Counted{{"icons_item_sword.u3dres", 1}, {"ui_common.u3dres", 1}, {"ui_main.u3dres", 2}}));
    EXPECT_TRUE(Logged("Load AssetBundle: " + host::GameConst::AssetsPath() + "ui_main.u3dres"));

    // ui_bag shares ui_common: opened once, counted twice.
    ASSERT_TRUE(mgr_->LoadAssetBundle("ui_bag.u3dres"));
    EXPECT_EQ(Counts(), (Counted{{"icons_item_sword.u3dres", 2},
                                 {"ui_bag.u3dres", 1},
                                 {"ui_common.u3dres", 2},
                                 {"ui_main.u3dres", 2}}));

    mgr_->UnloadAssetBundle("ui_main.u3dres");
    EXPECT_EQ(Counts()["ui_main.u3dres"], 1);
    mgr_->UnloadAssetBundle("ui_main.u3dres");
    EXPECT_EQ(
        Counts(),
        (Counted{{"icons_item_sword.u3dres", 1}, {"ui_bag.u3dres", 1}, {"ui_common.u3dres", 1}}));
    EXPECT_TRUE(Logged("Unload AssetBundle: ui_main.u3dres"));
    mgr_->UnloadAssetBundle("ui_bag.u3dres");
    EXPECT_TRUE(mgr_->AssetCache().empty());
    EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty());

    mgr_->UnloadAssetBundle("never-opened.u3dres");
    EXPECT_TRUE(mgr_->AssetCache().empty());
}

TEST_F(AssetMgrTest, LoadsEveryKindOfAssetByPath) {
    auto sprite = mgr_->LoadSprite("ui/common/icon.png");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->texture()->width(), 4);
    EXPECT_EQ(sprite->texture()->GetPixel(0, 0), (engine::Color{1, 0, 0, 1}));
    // Loading by path keeps the bundle open with one count, however often it is used.
    EXPECT_EQ(mgr_->LoadSprite("ui/common/icon.png"), sprite);
    EXPECT_EQ(mgr_->ReferenceCount("ui_common.u3dres"), 1);

    auto sheet = mgr_->LoadSprites("ui/common/atlas.png");
    ASSERT_EQ(sheet.size(), 2u);
    EXPECT_EQ(sheet[0]->GetName(), "left");
    EXPECT_EQ(sheet[1]->rect(), (engine::Rect{4, 0, 4, 4}));
    EXPECT_TRUE(mgr_->LoadSprites("ui/main/MainPanel.prefab").empty());
    auto all = mgr_->LoadAll("ui/common/atlas.png");
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 3u);  // the texture, then its two sprites

    auto material = mgr_->LoadMaterial("ui/main/panel.mat");
    ASSERT_TRUE(material);
    EXPECT_EQ(material->shader(), "UI/Default");
    EXPECT_FLOAT_EQ(material->GetFloat("_Cutoff"), 0.5f);
    ASSERT_TRUE(material->GetTexture("_MainTex"));
    EXPECT_EQ(material->GetTexture("_MainTex")->width(), 8);

    auto panel = mgr_->LoadTemplate("ui/main/MainPanel.prefab");
    ASSERT_TRUE(panel);
    EXPECT_EQ(mgr_->LoadAsset("ui/main/MainPanel.prefab"), panel);
    engine::Node* instance = panel->Instantiate(nullptr, &session_->GetEngine());
    EXPECT_EQ(instance->GetName(), "MainPanel(Clone)");
    EXPECT_TRUE(instance->Find("Icon"));

    // Upper and lower case share the memo of whichever came first.
    EXPECT_EQ(mgr_->GetAssetBundleName("Icons/Item/Sword.png"), "icons_item_sword.u3dres");
    EXPECT_EQ(mgr_->GetAssetBundleName("icons/item/sword.png"), "icons_item_sword.u3dres");
    EXPECT_FALSE(mgr_->GetAssetBundleName("icons/item/other.png"));
    EXPECT_TRUE(Logged("Failed to get AssetBundle name: icons/item/other.png"));
}

TEST_F(AssetMgrTest, ScriptsReachTheLoadsThroughTheTypeRegistry) {
    const engine::TypeInfo& type = mgr_->GetType();
    std::vector<engine::Value> args{engine::Value("ui/common/atlas.png")};
    engine::Value sprites = type.Invoke("LoadSprites", mgr_, args);
    ASSERT_EQ(sprites.AsList().size(), 2u);
    EXPECT_EQ(sprites.AsList()[1].AsObject()->GetName(), "right");
    EXPECT_EQ(type.Invoke("LoadAll", mgr_, args).AsList().size(), 3u);
    args = {engine::Value("nowhere/x.png")};
    EXPECT_TRUE(type.Invoke("LoadAll", mgr_, args).IsNil());
    EXPECT_TRUE(type.Invoke("GetAssetBundleName", mgr_, args).IsNil());
}

TEST_F(AssetMgrTest, UncachedLoadsReleaseTheBundleAndUnloadAllCanDestroy) {
    auto text = mgr_->LoadUncachedAsset("ModImage/bag/title.png");
    ASSERT_TRUE(text);
    EXPECT_TRUE(Logged("Load 'title' in the AssetBundle 'modimage_bag.u3dres'."));
    EXPECT_TRUE(mgr_->AssetCache().empty());
    engine::Ref<engine::Object> kept(text.get());
    EXPECT_TRUE(kept);

    engine::Ref<engine::Object> sprite(mgr_->LoadSprite("ui/common/icon.png").get());
    mgr_->UnloadAllAssetBundle(false);
    EXPECT_TRUE(mgr_->AssetCache().empty());
    EXPECT_TRUE(sprite);
    engine::Ref<engine::Object> again(mgr_->LoadSprite("ui/common/icon.png").get());
    mgr_->UnloadAllAssetBundle(true);
    EXPECT_FALSE(again);
    EXPECT_TRUE(kept);
}

TEST_F(AssetMgrTest, FailuresAreLoggedAndAnswerNone) {
    EXPECT_FALSE(mgr_->LoadAssetBundle("missing.u3dres"));
    EXPECT_TRUE(
        Logged("Load AssetBundle failed: " + host::GameConst::AssetsPath() + "missing.u3dres"));
    EXPECT_TRUE(mgr_->AssetCache().empty());

    EXPECT_FALSE(mgr_->LoadSprite("music/none.wav"));
    EXPECT_TRUE(Logged("Failed to get AssetBundle name: music/none.wav"));

    EXPECT_FALSE(mgr_->LoadTexture("ui/common/none.png"));
    EXPECT_TRUE(Logged("Load Asset 'ui/common/none.png' Failed!!"));
    EXPECT_EQ(mgr_->ReferenceCount("ui_common.u3dres"), 1);  // the bundle stays open

    EXPECT_FALSE(mgr_->LoadAsset("ui_common.u3dres", "none", nullptr));
    EXPECT_TRUE(Logged("Load Asset 'none' in 'ui_common.u3dres' Failed!!"));
    EXPECT_FALSE(mgr_->LoadAsset("gone.u3dres", "none", nullptr));
    EXPECT_TRUE(Logged("Load 'none' failed! AssetBundle: gone.u3dres"));

    // A folder of kind 3 cannot name a one-segment path.
    EXPECT_THROW(mgr_->GetAssetBundleName("fonts"), std::invalid_argument);
}

TEST_F(AssetMgrTest, FontBundleComesFromTheLanguagesFileUnderTheNeutralName) {
    auto hk = mgr_->LoadText("fonts/text/Main.txt");
    ASSERT_TRUE(hk);
    EXPECT_EQ(hk->text(), "font for HK");
    EXPECT_EQ(mgr_->ReferenceCount("fonts_text.u3dres"), 1);
    EXPECT_EQ(mgr_->ReferenceCount("fonts_texthk.u3dres"), 0);
    EXPECT_TRUE(
        Logged("Load AssetBundle: " + host::GameConst::AssetsPath() + "fonts_texthk.u3dres"));

    Stop();
    Start(engine::SystemLanguage::English);
    auto en = mgr_->LoadText("fonts/text/Main.txt");
    ASSERT_TRUE(en);
    EXPECT_EQ(en->text(), "font for EN");
    EXPECT_THAT(mgr_->GetAssetPath("fonts_text.u3dres"),
                ::testing::EndsWith("fonts_texten.u3dres"));
}

TEST_F(AssetMgrTest, ReadsFromTheCacheOutsidePackageModeWithoutFallingBack) {
    host::GameConst::GameState = false;
    EXPECT_EQ(mgr_->GetAssetPath("ui_main.u3dres"),
              host::GameConst::CachePath() + "ui_main.u3dres");
    EXPECT_FALSE(mgr_->LoadAssetBundle("ui_main.u3dres"));  // the cache is still empty
    EXPECT_THROW(mgr_->Initialize(), std::runtime_error);
    fs::create_directories(host::GameConst::CachePath());
    for (const auto& e : fs::directory_iterator(Packed::out / "package/assets/ResFiles"))
        fs::copy_file(e.path(), host::GameConst::CachePath() + e.path().filename().string());
    mgr_->Initialize();
    EXPECT_TRUE(mgr_->LoadAssetBundle("ui_main.u3dres"));

    // A damaged cached bundle is refused with its reason; the rest stays usable.
    std::string bag = host::GameConst::CachePath() + "ui_bag.u3dres";
    std::vector<uint8_t> bytes = engine::file::ReadAll(bag);
    bytes.resize(bytes.size() / 2);
    engine::file::WriteAtomic(bag, bytes);
    EXPECT_FALSE(mgr_->LoadAssetBundle("ui_bag.u3dres"));
    EXPECT_TRUE(Logged("Load AssetBundle failed: " + bag));
    EXPECT_TRUE(std::any_of(log_->lines.begin(), log_->lines.end(), [&](const auto& line) {
        return line.second.rfind(bag + ": ", 0) == 0;
    }));
    EXPECT_TRUE(mgr_->LoadSprite("ui/common/icon.png"));

    // A malformed configuration stops initialisation, naming the file and the line.
    engine::BundleWriter config;
    std::string text = "ui|1\nui/main";
    config.Add({"AssetConfig", "TextAsset", "AssetConfig.txt", ""},
               std::vector<uint8_t>(text.begin(), text.end()));
    config.Write(host::GameConst::CachePath() + "assetconfig.u3dres");
    try {
        mgr_->Initialize();
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("assetconfig.u3dres:AssetConfig:2: expected 'key|kind'"));
    }
}

}  // namespace
