/*
 * Runs the packer executable on a content fixture and on small throwaway source trees, checks the
 * bundles, version lists and scripts it writes, then boots a host on the packed package to check
 * how its asset manager finds, counts and releases bundles. A global environment packs the fixture
 * once before the tests, and both halves read that shared output, so a test must leave it
 * unchanged. The host tests also go through process-wide state, the facade and the game constants,
 * which the fixture resets on both sides of a session. Results are judged by exit code, file
 * contents and captured log lines.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <lua.hpp>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/HostSession.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtil.h"
#include "engine/lua/BaseScripts.h"
#include "engine/lua/Bytecode.h"
#include "host/core/AppFacade.h"
#include "host/core/GameConst.h"
#include "host/resources/AssetGameMgr.h"
#include "host/startup/MainGameMgr.h"
#include "host/util/Util.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The process id keeps simultaneous runs apart, and wiping first removes what an older process
// with the same id may have left. Calling it twice with the same word in one process gives the
// same path and empties the folder again.
fs::path TempDir(const std::string& what) {
    fs::path dir =
        fs::temp_directory_path() / ("gh-content-" + std::to_string(::getpid()) + "-" + what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Goes through the shell and the real executable, so the exit code and the messages are what a
// user would get. Paths stand in single quotes to survive spaces; the flags are left bare so that
// one string can carry several options.
int Pack(const fs::path& src, const fs::path& out, std::string* output = nullptr,
         const std::string& flags = "") {
    // The log lies beside the output folder, not in it: for /tmp/x it is /tmp/x.log. Inside, it
    // would show up in ReadTree and spoil the comparison of two packed trees.
    fs::path log = out.string() + ".log";
    std::string cmd = std::string(GH_GAMEHOST_EXE) + " pack '" + src.string() + "' --out '" +
                      out.string() + "' " + flags + " >'" + log.string() + "' 2>&1";
    int status = std::system(cmd.c_str());
    if (output) *output = engine::file::ReadText(log);
    // The status from std::system is a wait status, in which exit code 1 usually appears as 256.
    // The macro extracts the code that the tests compare.
    return WEXITSTATUS(status);
}

// Keys are paths relative to the root, with forward slashes, so trees in different folders compare
// equal when their files and bytes agree. Empty folders leave no trace in the result.
std::map<std::string, std::vector<uint8_t>> ReadTree(const fs::path& root) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            files[fs::relative(e.path(), root).generic_string()] = engine::file::ReadAll(e.path());
    return files;
}

// Takes the whole tree as a map from relative path to text and creates parent folders on the way.
// A key such as "assets/fonts" therefore makes a plain file where other cases have a folder.
void WriteTree(const fs::path& root, const std::map<std::string, std::string>& files) {
    for (const auto& [path, text] : files) {
        fs::create_directories((root / path).parent_path());
        engine::file::WriteAtomic(root / path, text);
    }
}

// Every asset of a bundle by name, with its bytes as a TextAsset.
std::map<std::string, std::string> Texts(const fs::path& file) {
    auto bundle = engine::AssetBundle::LoadFromFile(file);
    std::map<std::string, std::string> texts;
    for (const std::string& name : bundle->GetAllAssetNames()) {
        auto text = bundle->LoadAsset<engine::TextAsset>(name);
        // An asset that does not load as a TextAsset gets a marker instead of being dereferenced,
        // so the comparison fails with its name visible.
        texts[name] = text ? std::string(text->bytes().begin(), text->bytes().end()) : "<none>";
    }
    // The map already holds copies of the bytes, so closing the bundle with its assets takes
    // nothing away from the result.
    bundle->Unload(true);
    return texts;
}

// Keeps empty pieces: "a\nb" gives two lines, "a\n" gives "a" and an empty one, and empty text
// gives a single empty line. A trailing newline in a version list would thus appear as an extra,
// empty name.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The comparison includes the end of the text, which is where start lands after a final
    // newline. After the last piece start is size + 1, and that ends the loop.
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
    // Static because the tests need the path and have no handle on the environment object.
    static fs::path out;
    void SetUp() override {
        out = TempDir("packed");
        std::string log;
        // A fatal failure here makes googletest skip the tests, which would otherwise all stumble
        // over a missing package.
        ASSERT_EQ(Pack(fs::path(GH_FIXTURES) / "content", out, &log), 0) << log;
    }
    void TearDown() override { fs::remove_all(out); }
};
fs::path Packed::out;
// Registration happens during static initialisation, before main can start the tests. Googletest
// takes ownership of the object, so nothing here deletes it.
const auto* const kPacked = ::testing::AddGlobalTestEnvironment(new Packed);

// Checks the version list against the files themselves: the name, MD5 and size in each line must
// fit the server's copy, and the package must hold the same bytes.
TEST(Pack, WritesTheServerTreeAndThePackage) {
    const fs::path game = Packed::out / "server/res/android";
    const fs::path res = Packed::out / "package/assets/ResFiles";
    std::vector<std::string> names;
    for (const std::string& line : Lines(engine::file::ReadText(game / "filever.txt"))) {
        // A line reads name|md5|size. For "a|ff|3" the bars are at 1 and 4, so the middle field
        // starts at 2 and is 4 - 1 - 1 = 2 characters long.
        auto first = line.find('|'), second = line.rfind('|');
        std::string name = line.substr(0, first);
        names.push_back(name);
        EXPECT_EQ(line.substr(first + 1, second - first - 1),
                  host::Util::MD5File((game / name).string()));
        EXPECT_EQ(line.substr(second + 1), std::to_string(fs::file_size(game / name)));
        EXPECT_EQ(engine::file::ReadAll(game / name), engine::file::ReadAll(res / name)) << name;
    }
    // ElementsAre fixes the order as well as the set, so the list has to be sorted by name.
    // Scripts under configtable are listed as loose files, one for each width, beside the bundles.
    EXPECT_THAT(names, ElementsAre("assetconfig.u3dres", "fonts_texten.u3dres",
                                   "fonts_texthk.u3dres", "icons_item_sword.u3dres", "index.u3dres",
                                   "lua32.u3dres", "lua32_configtable_item.lua.bytes",
                                   "lua64.u3dres", "lua64_configtable_item.lua.bytes",
                                   "luaconfig.u3dres", "modimage_bag.u3dres", "ui_bag.u3dres",
                                   "ui_common.u3dres", "ui_main.u3dres"));
    std::string data = engine::file::ReadText(Packed::out / "server/res/data/configver.txt");
    EXPECT_THAT(data, ::testing::StartsWith("items.txt|"));
    EXPECT_EQ(engine::file::ReadText(res / "configver.txt"), data);
    EXPECT_TRUE(fs::exists(res / "items.txt"));
    EXPECT_EQ(engine::file::ReadText(Packed::out / "server/1.0/config.txt"),
              "GameVersion@1\nGAMECHANNEL@1\nGAMERESOURCES1@res/\n");
    EXPECT_TRUE(fs::exists(Packed::out / "package/scenes/0.json"));
    EXPECT_TRUE(fs::exists(Packed::out / "package/assets/GameSetting.xml"));
}

// The output folder starts with two files that this source does not produce. Equality with the
// shared output then proves two things at once: the bytes are reproducible and the strays have
// been removed.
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

// The dependency lists must be transitive, since ui_main reaches the sword icon only through
// ui_common. They must also put a bundle after those it needs, so that a loader can open them from
// front to back.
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
    // A later test counts the open bundles through a static call, so this test closes what it
    // opened.
    index->Unload(true);
}

TEST(PackScripts, BothWidthsHoldTheGameAndBuiltInScriptsAsSource) {
    const fs::path lua = fs::path(GH_FIXTURES) / "content/lua";
    const fs::path game = Packed::out / "server/res/android";
    // Assets in a script bundle go by file name alone, with .bytes added: a/b/c.lua becomes
    // c.lua.bytes. That is why two scripts of the same name in different folders are an error in
    // the BadTree cases.
    std::map<std::string, std::string> expected{
        {"main.lua.bytes", engine::file::ReadText(lua / "main.lua")},
        {"c.lua.bytes", engine::file::ReadText(lua / "a/b/c.lua")}};
    for (const auto& base : engine::lua::BaseScripts())
        expected[base.file + ".bytes"] = base.source;
    EXPECT_EQ(Texts(game / "lua32.u3dres"), expected);
    EXPECT_EQ(Texts(game / "lua64.u3dres"), expected);

    // Scripts under configtable stay out of the bundles. Each is a file of its own, with its path
    // flattened into the name: configtable/item.lua becomes lua32_configtable_item.lua.bytes.
    std::string item = engine::file::ReadText(lua / "configtable/item.lua");
    EXPECT_EQ(engine::file::ReadText(game / "lua32_configtable_item.lua.bytes"), item);
    EXPECT_EQ(engine::file::ReadText(game / "lua64_configtable_item.lua.bytes"), item);

    using Contents = std::map<std::string, std::string>;
    // LuaConfig names the script bundles, one per line, and leaves out the loose configtable
    // files.
    EXPECT_EQ(Texts(game / "luaconfig.u3dres"),
              (Contents{{"LuaConfig", "lua32.u3dres\nlua64.u3dres"}}));
    // The keys pack added for the widths ship with the configuration the runtime names by.
    EXPECT_EQ(Texts(game / "assetconfig.u3dres"),
              (Contents{{"AssetConfig",
                         "Icons|2\nLua32|1\nLua64|1\nModImage|3\nfonts|3\nsounds|1\nui/bag|1\n"
                         "ui/common|1\nui/main|1"}}));
}

TEST(PackScripts, BundlesFollowTheConfigurationKeysOfEachWidth) {
    fs::path src = TempDir("script-keys");
    // Kind 1 makes one bundle of everything under the key, kind 2 one per file named by its full
    // path, and kind 3 groups by the segment after the key. So ui/bag/BagView.lua goes to lua32_ui
    // under Lua32|3, but to lua64_ui_bag_bagview under Lua64/ui|2.
    WriteTree(src, {{"assetconfig.txt", "ui|1\nLua32|3\nLua64/ui|2"},
                    {"lua/main.lua", "x = 1"},
                    {"lua/ui/bag/BagView.lua", "y = 2"},
                    {"lua/configtable/Item.lua", "return {}"}});
    std::string log;
    ASSERT_EQ(Pack(src, src / "out", &log), 0) << log;
    // Lua64/ui covers only part of that width, so a plain Lua64 key of kind 1 is added for the
    // remaining scripts. Lua32 has its own key and must be left as given.
    EXPECT_THAT(log, HasSubstr("has no key Lua64, adding Lua64|1"));
    EXPECT_THAT(log, Not(HasSubstr("adding Lua32")));

    using Names = std::set<std::string>;
    // Kind 3 names a top-level file by its second segment, so "main" (required) and "main.lua"
    // (run by name) fall into two bundles and each must hold the script.
    std::map<std::string, Names> expected{
        {"lua32_main.u3dres", {"main.lua.bytes"}},
        {"lua32_main.lua.u3dres", {"main.lua.bytes"}},
        {"lua32_ui.u3dres", {"BagView.lua.bytes"}},
        {"lua64.u3dres", {"main.lua.bytes"}},
        {"lua64_ui_bag_bagview.u3dres", {"BagView.lua.bytes"}},
    };
    // Built-in scripts sit at the top level like main.lua and follow the same rule: in the 32-bit
    // set each lands in two bundles, in the 64-bit set in the shared one. Indexing the map creates
    // a bundle's entry on first use.
    for (const auto& base : engine::lua::BaseScripts()) {
        std::string stem = base.file.substr(0, base.file.rfind(".lua"));
        expected["lua32_" + stem + ".u3dres"].insert(base.file + ".bytes");
        expected["lua32_" + stem + ".lua.u3dres"].insert(base.file + ".bytes");
        expected["lua64.u3dres"].insert(base.file + ".bytes");
    }
    const fs::path game = src / "out/server/res/android";
    // These are the files that are not script bundles; the loop below adds the bundles, after
    // which the set must match the folder exactly.
    Names files{"addfilever.txt",
                "assetconfig.u3dres",
                "filever.txt",
                "index.u3dres",
                "luaconfig.u3dres",
                "lua32_configtable_item.lua.bytes",
                "lua64_configtable_item.lua.bytes"};
    std::string luaConfig;
    // The map iterates in sorted order, the order LuaConfig must have. For example
    // lua32_main.lua.u3dres comes before lua32_main.u3dres, because 'l' sorts before 'u'.
    for (const auto& [bundle, names] : expected) {
        files.insert(bundle);
        luaConfig += (luaConfig.empty() ? "" : "\n") + bundle;
        Names got;
        for (const auto& [name, text] : Texts(game / bundle)) got.insert(name);
        EXPECT_EQ(got, names) << bundle;
    }
    Names written;
    for (const auto& e : fs::directory_iterator(game)) written.insert(e.path().filename());
    // Comparing whole sets catches a surplus file as well as a missing one.
    EXPECT_EQ(written, files);
    EXPECT_EQ(Texts(game / "luaconfig.u3dres")["LuaConfig"], luaConfig);
    // The source lists ui first, but the packed configuration is sorted by key, with the added
    // Lua64 key in its place and upper case ahead of lower case.
    EXPECT_EQ(Texts(game / "assetconfig.u3dres")["AssetConfig"],
              "Lua32|3\nLua64|1\nLua64/ui|2\nui|1");
    fs::remove_all(src);
}

// A tree with assets only must get no script bundles, no LuaConfig and no added Lua keys, which
// would point the runtime at bundles that do not exist.
TEST(PackScripts, WithoutALuaFolderNothingOfScriptsIsWritten) {
    fs::path src = TempDir("assets-only");
    WriteTree(src, {{"assetconfig.txt", "ui|1"}, {"assets/ui/a.txt", "a"}});
    std::string log;
    ASSERT_EQ(Pack(src, src / "out", &log), 0) << log;
    std::set<std::string> written;
    for (const auto& e : fs::directory_iterator(src / "out/server/res/android"))
        written.insert(e.path().filename());
    EXPECT_EQ(written, (std::set<std::string>{"addfilever.txt", "assetconfig.u3dres", "filever.txt",
                                              "index.u3dres", "ui.u3dres"}));
    EXPECT_EQ(Texts(src / "out/server/res/android/assetconfig.u3dres")["AssetConfig"], "ui|1");
    // The source folder is called assets-only so that a path printed in the log cannot contain the
    // word by itself.
    EXPECT_THAT(log, Not(HasSubstr("script")));
    fs::remove_all(src);
}

// Packs the fixture three times with bytecode and compares the trees. It then checks that the
// 32-bit copies are still plain source and that a 64-bit chunk really runs.
TEST(PackScripts, BytecodeGoesOnlyIntoTheSixtyFourBitCopiesAndStaysDeterministic) {
    const fs::path fixture = fs::path(GH_FIXTURES) / "content";
    std::vector<fs::path> outs;
    std::string log;
    // The runtime seeds its string hash per state, so the same script can dump differently
    // from one compile to the next; a few runs make such a difference show.
    for (const char* run : {"bytecode-1", "bytecode-2", "bytecode-3"}) {
        outs.push_back(TempDir(run));
        ASSERT_EQ(Pack(fixture, outs.back(), &log, "--bytecode"), 0) << log;
    }
    EXPECT_EQ(ReadTree(outs[0]), ReadTree(outs[1]));
    EXPECT_EQ(ReadTree(outs[0]), ReadTree(outs[2]));

    const fs::path game = outs[0] / "server/res/android";
    const fs::path source = Packed::out / "server/res/android";
    // The run without the flag serves as the reference: the option must not alter a byte of the
    // 32-bit scripts.
    EXPECT_EQ(Texts(game / "lua32.u3dres"), Texts(source / "lua32.u3dres"));
    EXPECT_EQ(engine::file::ReadText(game / "lua32_configtable_item.lua.bytes"),
              engine::file::ReadText(fixture / "lua/configtable/item.lua"));
    for (const auto& [name, bytes] : Texts(game / "lua64.u3dres"))
        EXPECT_TRUE(engine::lua::IsBytecode(bytes)) << name;

    // The stored chunk is the script itself: it runs and gives back its table.
    std::string item = engine::file::ReadText(game / "lua64_configtable_item.lua.bytes");
    ASSERT_TRUE(engine::lua::IsBytecode(item));
    // A bare state without the standard libraries is enough, because the script only returns a
    // table.
    lua_State* L = luaL_newstate();
    // The || stops at a failed load, so nothing is called in that case. The result is 0 only when
    // both steps succeed; after either failure the error message is on top of the stack for the
    // output below.
    ASSERT_EQ(luaL_loadbuffer(L, item.data(), item.size(), "item") || lua_pcall(L, 0, 1, 0), 0)
        << lua_tostring(L, -1);
    // Pushes the first record above the returned table. Reading "name" puts a string on top, so
    // the record is then at -2 for "price"; afterwards the name is at -2 and the price at -1.
    lua_rawgeti(L, -1, 1);
    lua_getfield(L, -1, "name");
    lua_getfield(L, -2, "price");
    EXPECT_STREQ(lua_tostring(L, -2), "Sword");
    EXPECT_EQ(lua_tointeger(L, -1), 10);
    // The strings read above belong to the state, so it may be closed only after they have been
    // compared.
    lua_close(L);
    for (const fs::path& out : outs) fs::remove_all(out);
}

// One source tree that must be refused. The message is a fragment to look for in the log, so it
// can leave out the temporary folder in front of a path.
struct BadTree {
    const char* name;
    std::map<std::string, std::string> files;
    const char* message;
    const char* alsoNamed = nullptr;  // the other file, where two are at fault together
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
        {"script-syntax",
         {{"assetconfig.txt", "ui|1"}, {"lua/a/bad.lua", "local x = 1\nlocal = 2"}},
         "lua/a/bad.lua: a/bad.lua:2:"},
        {"script-name-twice",
         {{"assetconfig.txt", "ui|1"}, {"lua/a/x.lua", "a = 1"}, {"lua/b/x.lua", "b = 1"}},
         "lua/a/x.lua would both be the TextAsset 'x.lua.bytes' of bundle lua32.u3dres",
         "lua/b/x.lua and "},
        {"loose-name-twice",
         {{"assetconfig.txt", "ui|1"},
          {"lua/configtable/a/b.lua", "a = 1"},
          {"lua/configtable/a_b.lua", "b = 1"}},
         "lua/configtable/a/b.lua would both be the loose script lua32_configtable_a_b.lua.bytes",
         "lua/configtable/a_b.lua and "},
        {"built-in-path",
         {{"assetconfig.txt", "ui|1"}, {"lua/gamehost_runtime.lua", "x = 1"}},
         "lua/gamehost_runtime.lua: this path belongs to the built-in script"},
        {"script-kind",
         {{"assetconfig.txt", "Lua64|9"}, {"lua/a.lua", "x = 1"}},
         "lua/a.lua: the kind given for its folder"},
        {"asset-entry-is-script-entry",
         {{"assetconfig.txt", "ui|1"}, {"assets/Lua32/main.lua", "x"}, {"lua/main.lua", "x = 1"}},
         "would both be stored as 'Lua32/main.lua' in bundle lua32.u3dres"},
    };
    for (const BadTree& c : cases) {
        // Adds the case name to any failure below, since the cases share the same lines.
        SCOPED_TRACE(c.name);
        fs::path src = TempDir(std::string("bad-") + c.name);
        WriteTree(src, c.files);
        std::string log;
        // The code must be exactly 1: a wrong command line exits with 2, and a shell reports a
        // crash as 128 plus the signal number. EXPECT lets the remaining cases run after a
        // failure.
        EXPECT_EQ(Pack(src, src / "out", &log), 1) << log;
        EXPECT_THAT(log, HasSubstr(c.message));
        // For clashes between two files the second name is looked up on its own, which leaves open
        // what the message prints between the two.
        if (c.alsoNamed) {
            EXPECT_THAT(log, HasSubstr(c.alsoNamed));
        }
        fs::remove_all(src);
    }
}

// The host booted on the packed package, past "Startup", with host logging captured.
class AssetMgrTest : public ::testing::Test {
protected:
    // Japanese is a language served by the HK font file, which the font test relies on. That test
    // starts a second session to get another language.
    void SetUp() override { Start(engine::SystemLanguage::Japanese); }
    void TearDown() override { Stop(); }

    // Brings up a fresh session in a fixed order: clear the process-wide state, boot, run two
    // frames, set the constants, then finish the version update and fetch the manager. A test may
    // call it again after Stop.
    void Start(std::optional<engine::SystemLanguage> language) {
        engine::mvc::Facade::ResetInstance();
        host::GameConst::ResetForTests();
        // The folder is named after the running test, so it works only while a test is active. A
        // second Start within the same test finds it empty again.
        data_ = TempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        app::HostSession::Options options;
        options.package = Packed::out / "package";
        options.data = data_;
        options.device.language = language;
        session_ = std::make_unique<app::HostSession>(options);
        session_->Boot();
        session_->GetEngine().Step(1.0f / 30);
        session_->GetEngine().Step(1.0f / 30);
        // Must be set before the version update finishes, because the manager has to be
        // initialised by the end of that call. Outside package mode it would look in the cache,
        // which is still empty.
        host::GameConst::GameState = true;  // read the bundles straight from the package
        host::GameConst::LogState = true;
        // Capturing begins after the boot but before the manager starts up, so the log holds the
        // manager's lines without those of the boot.
        log_ = std::make_unique<testsupport::LogCapture>();
        host::AppFacade::Instance()->GetManager<host::MainGameMgr>()->UpdateVersionFinish();
        mgr_ = host::AppFacade::Instance()->GetManager<host::AssetGameMgr>();
        // A fatal failure leaves Start, and during SetUp it also keeps the test body from running
        // with a null manager.
        ASSERT_TRUE(mgr_ && mgr_->isInit);
        // Cleared first because a test can start a second session, whose bundles must not mix with
        // the names of the first.
        startedWith_.clear();
        for (const auto& [name, data] : mgr_->AssetCache()) startedWith_.insert(name);
    }
    // Takes things down in the reverse of the order Start made them: the log, the session, the
    // shared state, and last the data folder the session was using. After this mgr_ may be used
    // only once Start has set it again.
    void Stop() {
        log_.reset();
        session_.reset();
        engine::mvc::Facade::ResetInstance();
        host::GameConst::ResetForTests();
        fs::remove_all(data_);
    }
    bool Logged(const std::string& text) const { return log_->Has(text); }
    // The holders of what the tests opened, without the script bundles the game's start keeps.
    std::map<std::string, int> Counts() const {
        std::map<std::string, int> counts;
        for (const auto& [name, data] : mgr_->AssetCache())
            if (!startedWith_.count(name)) counts[name] = data.reference;
        return counts;
    }

    fs::path data_;
    std::unique_ptr<app::HostSession> session_;
    // Borrowed from the facade, not owned; it is fetched anew for each session.
    host::AssetGameMgr* mgr_ = nullptr;
    // Names in the cache right after start-up. Counts leaves them out, so tests can expect exact
    // maps of just what they opened.
    std::set<std::string> startedWith_;
    std::unique_ptr<testsupport::LogCapture> log_;
};

// Follows the counts through two users of a shared dependency. The first load of a bundle adds one
// holder to it and to each dependency, a repeated load adds one to the bundle alone, and the last
// unload takes the dependencies' holders back.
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
    // Counts builds a new map for each call, so indexing it is harmless and a missing bundle would
    // read as 0.
    EXPECT_EQ(Counts()["ui_main.u3dres"], 1);
    // The second unload matches the second load and brings ui_main to 0. Its entry goes, and
    // ui_common and the sword icon each fall from 2 to 1, held now by ui_bag only.
    mgr_->UnloadAssetBundle("ui_main.u3dres");
    EXPECT_EQ(
        Counts(),
        (Counted{{"icons_item_sword.u3dres", 1}, {"ui_bag.u3dres", 1}, {"ui_common.u3dres", 1}}));
    EXPECT_TRUE(Logged("Unload AssetBundle: ui_main.u3dres"));
    mgr_->UnloadAssetBundle("ui_bag.u3dres");
    EXPECT_TRUE(Counts().empty());
    // Compares with the engine's own list too, since an empty cache would not show a bundle that
    // was dropped but never closed.
    EXPECT_EQ(engine::AssetBundle::GetAllLoadedAssetBundles().size(), startedWith_.size());

    // Unloading an unknown name must neither fail nor leave an entry behind.
    mgr_->UnloadAssetBundle("never-opened.u3dres");
    EXPECT_TRUE(Counts().empty());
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
    // A template contains no sprites, so the answer is an empty list, not a failure.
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
    // The untyped load must give the same object as the typed one.
    EXPECT_EQ(mgr_->LoadAsset("ui/main/MainPanel.prefab"), panel);
    engine::Node* instance = panel->Instantiate(nullptr, &session_->GetEngine());
    EXPECT_EQ(instance->GetName(), "MainPanel(Clone)");
    EXPECT_TRUE(instance->Find("Icon"));

    // Upper and lower case share the memo of whichever came first.
    EXPECT_EQ(mgr_->GetAssetBundleName("Icons/Item/Sword.png"), "icons_item_sword.u3dres");
    EXPECT_EQ(mgr_->GetAssetBundleName("icons/item/sword.png"), "icons_item_sword.u3dres");
    // Kind 2 could form the name icons_item_other.u3dres from this path, but no such bundle was
    // packed, so the lookup must answer none rather than a name that cannot be opened.
    EXPECT_FALSE(mgr_->GetAssetBundleName("icons/item/other.png"));
    EXPECT_TRUE(Logged("Failed to get AssetBundle name: icons/item/other.png"));
}

// Calls the loads by name with generic values, as a script would. Lists must arrive as lists, and
// a missing result as nil, which a script can test for.
TEST_F(AssetMgrTest, ScriptsReachTheLoadsThroughTheTypeRegistry) {
    const engine::TypeInfo& type = mgr_->GetType();
    std::vector<engine::Value> args{engine::Value("ui/common/atlas.png")};
    engine::Value sprites = type.Invoke("LoadSprites", mgr_, args);
    ASSERT_EQ(sprites.AsList().size(), 2u);
    EXPECT_EQ(sprites.AsList()[1].AsObject()->GetName(), "right");
    EXPECT_EQ(type.Invoke("LoadAll", mgr_, args).AsList().size(), 3u);
    // No configuration key covers this folder, so neither call has a bundle to name.
    args = {engine::Value("nowhere/x.png")};
    EXPECT_TRUE(type.Invoke("LoadAll", mgr_, args).IsNil());
    EXPECT_TRUE(type.Invoke("GetAssetBundleName", mgr_, args).IsNil());
}

// Contrasts three lifetimes: an asset loaded uncached, one whose bundle is closed with false, and
// one whose bundle is closed with true.
TEST_F(AssetMgrTest, UncachedLoadsReleaseTheBundleAndUnloadAllCanDestroy) {
    auto text = mgr_->LoadUncachedAsset("ModImage/bag/title.png");
    ASSERT_TRUE(text);
    EXPECT_TRUE(Logged("Load 'title' in the AssetBundle 'modimage_bag.u3dres'."));
    // The load opened modimage_bag, took the asset out and closed the bundle again, so no holder
    // is left.
    EXPECT_TRUE(Counts().empty());
    // The Ref tests false once its object has been destroyed, which is how the checks below tell a
    // destroyed asset from a living one.
    engine::Ref<engine::Object> kept(text.get());
    EXPECT_TRUE(kept);

    engine::Ref<engine::Object> sprite(mgr_->LoadSprite("ui/common/icon.png").get());
    // With false the bundles are closed, those from start-up included, while the assets already
    // loaded live on.
    mgr_->UnloadAllAssetBundle(false);
    EXPECT_TRUE(mgr_->AssetCache().empty());
    EXPECT_TRUE(sprite);
    engine::Ref<engine::Object> again(mgr_->LoadSprite("ui/common/icon.png").get());
    // With true the assets go with their bundles, so the icon loaded again just above is
    // destroyed. The text survives because its bundle had already left the cache.
    mgr_->UnloadAllAssetBundle(true);
    EXPECT_FALSE(again);
    EXPECT_TRUE(kept);
}

// Goes through the places where a load can fail: the bundle file, the name lookup, the asset
// inside an open bundle, and a bundle named directly. Each must answer none and log its own
// message.
TEST_F(AssetMgrTest, FailuresAreLoggedAndAnswerNone) {
    EXPECT_FALSE(mgr_->LoadAssetBundle("missing.u3dres"));
    EXPECT_TRUE(
        Logged("Load AssetBundle failed: " + host::GameConst::AssetsPath() + "missing.u3dres"));
    // A failed open must not leave an entry behind, or later loads would count a bundle that is
    // not there.
    EXPECT_TRUE(Counts().empty());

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

// Callers and the cache use fonts_text whatever the language; only the file opened on disk
// differs, fonts_texthk or fonts_texten.
TEST_F(AssetMgrTest, FontBundleComesFromTheLanguagesFileUnderTheNeutralName) {
    auto hk = mgr_->LoadText("fonts/text/Main.txt");
    ASSERT_TRUE(hk);
    EXPECT_EQ(hk->text(), "font for HK");
    EXPECT_EQ(mgr_->ReferenceCount("fonts_text.u3dres"), 1);
    // The language's own file name must not become a second entry, or one bundle would be counted
    // under two names.
    EXPECT_EQ(mgr_->ReferenceCount("fonts_texthk.u3dres"), 0);
    EXPECT_TRUE(
        Logged("Load AssetBundle: " + host::GameConst::AssetsPath() + "fonts_texthk.u3dres"));

    // The device language is an option of the session, so changing it takes a complete restart.
    Stop();
    Start(engine::SystemLanguage::English);
    auto en = mgr_->LoadText("fonts/text/Main.txt");
    ASSERT_TRUE(en);
    EXPECT_EQ(en->text(), "font for EN");
    EXPECT_THAT(mgr_->GetAssetPath("fonts_text.u3dres"),
                ::testing::EndsWith("fonts_texten.u3dres"));
}

// With GameState off the manager reads from the cache folder alone, although the package still
// holds every bundle. The test goes from an empty cache to a filled one, then damages one bundle
// and finally the configuration.
TEST_F(AssetMgrTest, ReadsFromTheCacheOutsidePackageModeWithoutFallingBack) {
    host::GameConst::GameState = false;
    EXPECT_EQ(mgr_->GetAssetPath("ui_main.u3dres"),
              host::GameConst::CachePath() + "ui_main.u3dres");
    EXPECT_FALSE(mgr_->LoadAssetBundle("ui_main.u3dres"));  // the cache is still empty
    // Initialising needs bundles of its own from the cache, so an empty cache is an exception here
    // and not just a logged miss.
    EXPECT_THROW(mgr_->Initialize(), std::runtime_error);
    fs::create_directories(host::GameConst::CachePath());
    // Copies the package's files under the same names. CachePath ends with a separator, so the
    // names can be appended directly.
    for (const auto& e : fs::directory_iterator(Packed::out / "package/assets/ResFiles"))
        fs::copy_file(e.path(), host::GameConst::CachePath() + e.path().filename().string());
    mgr_->Initialize();
    EXPECT_TRUE(mgr_->LoadAssetBundle("ui_main.u3dres"));

    // A damaged cached bundle is refused with its reason; the rest stays usable.
    std::string bag = host::GameConst::CachePath() + "ui_bag.u3dres";
    std::vector<uint8_t> bytes = engine::file::ReadAll(bag);
    // Half the file keeps a valid beginning but lacks the rest, as a broken download would.
    bytes.resize(bytes.size() / 2);
    engine::file::WriteAtomic(bag, bytes);
    EXPECT_FALSE(mgr_->LoadAssetBundle("ui_bag.u3dres"));
    EXPECT_TRUE(Logged("Load AssetBundle failed: " + bag));
    EXPECT_TRUE(std::any_of(log_->lines.begin(), log_->lines.end(), [&](const auto& line) {
        // rfind with position 0 can match only at the start of the line, so this finds a line
        // opening with the path and a colon, followed by the reason.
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
        // Reached only if Initialize did not throw; without it the test would pass when the bad
        // configuration was accepted.
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        // The place is given as bundle, asset and line, and the line number counts within the text
        // asset.
        EXPECT_THAT(e.what(), HasSubstr("assetconfig.u3dres:AssetConfig:2: expected 'key|kind'"));
    }
}

}  // namespace
