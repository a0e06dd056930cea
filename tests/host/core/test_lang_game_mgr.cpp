/*
 * Checks how the language manager picks its language, default and font from configuration, stored
 * preferences and the device, and that a change outlives a restart. The fixture supplies a
 * temporary preferences file and resets the shared stores around a test. Inputs are set first,
 * because Initialize reads them; results then come from the manager, the captured log and the
 * preferences. The last test makes the same calls through the engine's type information.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/Device.h"
#include "engine/io/IoTestFiles.h"
#include "engine/io/Preferences.h"
#include "engine/mvc/Facade.h"
#include "host/core/GameConfig.h"
#include "host/core/GameConst.h"
#include "host/core/LangGameMgr.h"

namespace {

using engine::Preferences;
using engine::SystemLanguage;
using host::LangGameMgr;

// Everything the engine log receives while it lives.
class LogCapture {
public:
    // The listener keeps a pointer to this object, so the object has to stay in place until the
    // destructor removes the listener. Members initialise in declaration order, so `lines` exists
    // before a message can be pushed to it.
    LogCapture()
        : id_(engine::Log::AddThreadedListener(
              [this](engine::LogLevel, const std::string& text) { lines.push_back(text); })) {}
    ~LogCapture() { engine::Log::RemoveListener(id_); }
    std::vector<std::string> lines;

private:
    int id_;
};

// A real preferences file and the process-wide stores that the choice reads, restored after.
class LangGameMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::mvc::Facade::ResetInstance();
        host::GameConfig::Clear();
        // The choice's messages must not depend on the host's log switch.
        host::GameConst::LogState = false;
        Preferences::Open(prefsFile);
    }
    // Runs before the fixture's members are destroyed, so the preferences are closed while the
    // temporary directory still exists.
    void TearDown() override {
        Preferences::Close();
        engine::Device::Configure(savedDevice);
        host::GameConfig::Clear();
        engine::mvc::Facade::ResetInstance();
    }

    static void SetSystemLanguage(SystemLanguage language) {
        engine::Device::Overrides o = engine::Device::CurrentOverrides();
        o.language = language;
        engine::Device::Configure(o);
    }
    // Puts the manager on a new node and leaves Initialize to the caller, who can first start a
    // log capture.
    LangGameMgr* NewManager() { return engine::Node::Create("Main")->AddComponent<LangGameMgr>(); }
    // What a restart sees: the preferences read back from the file.
    void Reopen() {
        Preferences::Close();
        Preferences::Open(prefsFile);
    }

    // Declaration order matters here: `prefsFile` is built from `dir`, and `savedDevice` is taken
    // at construction, before a test can override the language.
    engine::Engine engine;
    iotest::TempDir dir;
    std::filesystem::path prefsFile = dir / "prefs.sqlite3";
    engine::Device::Overrides savedDevice = engine::Device::CurrentOverrides();
};

TEST_F(LangGameMgrTest, ChoosesForcedThenStoredThenSystemThenDefaultLanguage) {
    // An empty vantoLang or defaultLang means the key is not added at all. `stored` separates no
    // entry (nullopt) from an entry holding an empty string, two cases that must choose alike.
    struct Given {
        std::string vantoLang;
        std::string defaultLang;
        std::optional<std::string> stored;
        SystemLanguage system;
    };
    struct Chosen {
        std::string language;
        std::string langDefault;
        bool isDefault;
        std::string font;
    };
    struct Case {
        const char* name;
        Given given;
        Chosen chosen;
        std::vector<std::string> log = {};  // left empty where the messages are not the point
    };
    const std::string none;
    // In the first row DEFAULTLANG is DE yet langDEFAULT stays HK, because a forced language skips
    // that setting. The last row shows the font fallback: TR is stored and stays the current
    // language, but it has no font of its own, so the configured default KR lends "kr".
    const std::vector<Case> cases = {
        {"a forced language ignores the default, the stored choice and the device",
         {"EN", "DE", "ZH", SystemLanguage::Korean},
         {"EN", "HK", false, "en"},
         {"fix Language: EN", "System Language Current : EN"}},
        {"nothing set and an unmapped device language: the built-in default",
         {none, none, std::nullopt, SystemLanguage::Japanese},
         {"HK", "HK", true, "hk"},
         {"System Language: Japanese", "Current Language: HK", "System Language Current : HK"}},
        {"a configured default replaces the built-in one for an unmapped device language",
         {none, "EN", std::nullopt, SystemLanguage::German},
         {"EN", "EN", true, "en"},
         {"langDEFAULT Language: EN", "System Language: German", "Current Language: EN",
          "System Language Current : EN"}},
        {"Chinese without a script is simplified",
         {none, none, std::nullopt, SystemLanguage::Chinese},
         {"ZH", "HK", false, "zh"}},
        {"simplified Chinese",
         {none, none, std::nullopt, SystemLanguage::ChineseSimplified},
         {"ZH", "HK", false, "zh"}},
        {"traditional Chinese",
         {none, none, std::nullopt, SystemLanguage::ChineseTraditional},
         {"HK", "HK", true, "hk"}},
        {"English, whatever the default",
         {none, "DE", std::nullopt, SystemLanguage::English},
         {"EN", "DE", false, "en"}},
        {"a stored choice wins over the device",
         {none, none, "FR", SystemLanguage::English},
         {"FR", "HK", false, "eu"},
         {"Current Language: FR", "System Language Current : FR"}},
        {"an empty stored choice counts as none",
         {none, none, "", SystemLanguage::English},
         {"EN", "HK", false, "en"}},
        {"a language without a font uses the default's font",
         {none, none, "ES", SystemLanguage::English},
         {"ES", "HK", false, "hk"}},
        {"a default without a font uses the built-in default's font",
         {none, "ES", std::nullopt, SystemLanguage::Japanese},
         {"ES", "ES", true, "hk"}},
        {"a configured default lends its own font",
         {none, "KR", "TR", SystemLanguage::Japanese},
         {"TR", "KR", false, "kr"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share the process-wide configuration and preferences, so both are emptied
        // first. Otherwise the VANTOLANG of the first row would force EN on the rows after it.
        host::GameConfig::Clear();
        if (!c.given.vantoLang.empty()) host::GameConfig::Add("VANTOLANG", c.given.vantoLang);
        if (!c.given.defaultLang.empty()) host::GameConfig::Add("DEFAULTLANG", c.given.defaultLang);
        Preferences::DeleteAll();
        if (c.given.stored) Preferences::SetString(LangGameMgr::langSAVE_KEY, *c.given.stored);
        Reopen();
        SetSystemLanguage(c.given.system);

        LangGameMgr* lang = NewManager();
        // Starts after the manager is created, so messages from its creation are left out. The
        // comparison below covers both the order and the number of lines.
        LogCapture capture;
        lang->Initialize();

        EXPECT_EQ(lang->Current(), c.chosen.language);
        EXPECT_EQ(lang->langDEFAULT, c.chosen.langDefault);
        EXPECT_EQ(lang->IsDefaultLang(), c.chosen.isDefault);
        EXPECT_EQ(lang->Font(), c.chosen.font);
        EXPECT_TRUE(lang->isInit);
        if (!c.log.empty()) {
            EXPECT_EQ(capture.lines, c.log);
        }
        // A missing key reads back as an empty string, so nullopt is compared as "".
        EXPECT_EQ(Preferences::GetString(LangGameMgr::langSAVE_KEY), c.given.stored.value_or(""))
            << "choosing stores nothing";
    }
}

TEST_F(LangGameMgrTest, AChangeIsStoredAndChosenAgainAfterARestart) {
    SetSystemLanguage(SystemLanguage::English);
    LangGameMgr* first = NewManager();
    first->Initialize();
    ASSERT_EQ(first->Current(), "EN");

    first->Change("KR");
    EXPECT_EQ(first->Current(), "KR");
    EXPECT_EQ(first->Font(), "kr");

    // The device is still set to English, so the second manager can only get KR from the reopened
    // file.
    Reopen();
    LangGameMgr* second = NewManager();
    second->Initialize();
    EXPECT_EQ(second->Current(), "KR");
    EXPECT_EQ(second->Font(), "kr");

    second->Change("XX");
    EXPECT_EQ(second->Current(), "XX") << "a change is not validated";
    // XX has no font and no default is configured in this test, so the font is that of the
    // built-in HK.
    EXPECT_EQ(second->Font(), "hk");
    Reopen();
    EXPECT_EQ(Preferences::GetString(LangGameMgr::langSAVE_KEY), "XX");
}

TEST_F(LangGameMgrTest, ScriptsReachTheOperationsAndReadOnlyCodes) {
    const engine::TypeInfo& type = LangGameMgr::StaticType();
    const std::vector<std::string> codes = {"ZH", "HK", "EN", "DE", "ES", "FR", "TR", "KR"};
    for (const std::string& code : codes) {
        EXPECT_EQ(type.GetProperty(nullptr, code).AsString(), code);
        EXPECT_THROW(type.SetProperty(nullptr, code, engine::Value("XX")), std::invalid_argument);
    }

    // Japanese maps to no language, so Initialize settles on the default HK. Only the later change
    // to DE makes IsDefaultLang false.
    SetSystemLanguage(SystemLanguage::Japanese);
    LangGameMgr* lang = NewManager();
    type.Invoke("Initialize", lang, {});
    EXPECT_EQ(type.Invoke("Current", lang, {}).AsString(), "HK");
    const engine::Value de[] = {engine::Value("DE")};
    type.Invoke("Change", lang, de);
    EXPECT_EQ(type.Invoke("Font", lang, {}).AsString(), "eu");
    EXPECT_FALSE(type.Invoke("IsDefaultLang", lang, {}).AsBool());
}

}  // namespace
