#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cctype>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/TypeRegistry.h"
#include "engine/io/Device.h"
#include "engine/io/IoTestFiles.h"
#include "engine/mvc/Facade.h"
#include "host/core/GameConfig.h"
#include "host/core/GameConst.h"

namespace {

using engine::TypeInfo;
using engine::TypeRegistry;
using engine::Value;
using engine::ValueList;

enum class Kind { Property, StaticProperty, Operation, StaticOperation };

struct Member {
    const char* type;
    const char* name;
    Kind kind;
    bool writable = false;  // properties only
    size_t overloads = 1;   // operations only
};

constexpr Kind P = Kind::Property;
constexpr Kind SP = Kind::StaticProperty;
constexpr Kind Op = Kind::Operation;
constexpr Kind SOp = Kind::StaticOperation;
constexpr bool rw = true;
constexpr bool r = false;

// What game scripts call on the host's static classes. Each of these types must carry exactly
// these members, so a misspelt or forgotten one shows here rather than in a script at run time.
const Member kStaticClassMembers[] = {
    {"GameConfig", "Set", SOp},
    {"GameConfig", "Add", SOp, r, 3},
    {"GameConfig", "Get", SOp, r, 2},
    {"GameConfig", "GetInt", SOp},
    {"GameConfig", "GetFloat", SOp},
    {"GameConfig", "GetBool", SOp},

    {"GameConst", "GameResName", SOp},
    {"GameConst", "OS", SP, rw},
    {"GameConst", "AppChannel", SP, rw},
    {"GameConst", "OpenAddAsset", SP, rw},
    {"GameConst", "AppVersion", SP, rw},
    {"GameConst", "APPGameID", SP, rw},
    {"GameConst", "Identifier", SP, rw},
    {"GameConst", "ConfigURI", SP, rw},
    {"GameConst", "Versioncode", SP, rw},
    {"GameConst", "GAMECHANNEL", SP, rw},
    {"GameConst", "IsLanguages", SP, rw},
    {"GameConst", "GameState", SP, rw},
    {"GameConst", "LogState", SP, rw},
    {"GameConst", "FileData", SP, r},
    {"GameConst", "FileDataTxt", SP, r},
    {"GameConst", "AddFileData", SP, r},
    {"GameConst", "BaseData", SP, r},
    {"GameConst", "BaseDataTxt", SP, r},
    {"GameConst", "PasswordKey", SP, r},
    {"GameConst", "GameMapData", SP, rw},
    {"GameConst", "RES_EXTENSION", SP, rw},
    {"GameConst", "Is32Bit", SP, r},
    {"GameConst", "CachePath", SP, r},
    {"GameConst", "DataPath", SP, r},
    {"GameConst", "StreamPath", SP, r},
    {"GameConst", "AssetsPath", SP, r},
    {"GameConst", "GameSettingPath", SP, r},
    {"GameConst", "SetupPath", SP, r},
    {"GameConst", "ZipResPath", SP, r},
    {"GameConst", "ConfigPath", SP, r},
    {"GameConst", "ResourcsePath", SP, r},
    {"GameConst", "DataResPath", SP, r},

    {"Util", "Int", SOp, r, 2},
    {"Util", "Float", SOp, r, 2},
    {"Util", "Long", SOp, r, 2},
    {"Util", "RandomInt", SOp},
    {"Util", "Random", SOp},
    {"Util", "StrInsert", SOp},
    {"Util", "GetTime", SOp},
    {"Util", "GetTimestamp", SOp},
    {"Util", "Find", SOp},
    {"Util", "Child", SOp},
    {"Util", "Peer", SOp},
    {"Util", "AddChild", SOp},
    {"Util", "ScreenPointToLocalPoint", SOp},
    {"Util", "ScreenPointToLocal", SOp},
    {"Util", "ScreenPointToWorld", SOp},
    {"Util", "WorldToScreenPoint", SOp},
    {"Util", "MD5", SOp},
    {"Util", "MD5File", SOp},
    {"Util", "HEX", SOp},
    {"Util", "SHA1", SOp},
    {"Util", "RandomString", SOp, r, 5},
    {"Util", "NewGuid", SOp},
    {"Util", "GetFileSize", SOp},
    {"Util", "GetFileText", SOp},
    {"Util", "CreateFolder", SOp},
    {"Util", "ClearChild", SOp},
    {"Util", "ClearMemory", SOp},
    {"Util", "Log", SOp},
    {"Util", "LogWarning", SOp},
    {"Util", "LogError", SOp},
    {"Util", "LogUI", SOp},
    {"Util", "LogFile", SOp},
    {"Util", "CopyText", SOp},
    {"Util", "PlayMovie", SOp},
    {"Util", "NetAvailable", SP, r},
    {"Util", "IsWifi", SP, r},

    {"MgrUtil", "GetType", SOp},
    {"MgrUtil", "GetLangGameMgr", SOp},
    {"MgrUtil", "GetDepthGameMgr", SOp},
    {"MgrUtil", "GetAssetGameMgr", SOp},
    {"MgrUtil", "GetNetGameMgr", SOp},
    {"MgrUtil", "GetAudioGameMgr", SOp},
    {"MgrUtil", "GetMainGameMgr", SOp},

    {"AppFacade", "Startup", SOp},
    {"AppFacade", "MainObject", SP, r},
    {"AppFacade", "Instance", SP, r},
};

// Declared by the script host itself, beside the runtime it needs.
const std::set<std::string> kBoundWithScriptHost = {"CallLuaFunction"};

// Manager members scripts rely on; they may come from a base class.
const Member kManagerMembers[] = {
    {"LangGameMgr", "Initialize", Op},
    {"LangGameMgr", "Change", Op},
    {"LangGameMgr", "Current", Op},
    {"LangGameMgr", "IsDefaultLang", Op},
    {"LangGameMgr", "Font", Op},
    {"LangGameMgr", "ZH", SP, r},
    {"LangGameMgr", "KR", SP, r},
    {"AssetGameMgr", "Initialize", Op},
    {"AssetGameMgr", "LoadAsset", Op},
    {"AssetGameMgr", "GetAssetBundle", Op},
    {"AssetGameMgr", "GetAssetBundleName", Op},
    {"MainGameMgr", "AddRequestState", P, rw},
    {"MainGameMgr", "CheckGameAddAsset", Op},
    {"MainGameMgr", "ExitGame", Op},
    {"MainGameMgr", "RepairGame", Op},
    {"ThreadGameMgr", "AddEvent", Op},
    {"DepthGameMgr", "Initialize", Op},
    {"AudioGameMgr", "PlayMusic", Op},
    {"AudioGameMgr", "PlayMusicSet", Op},
    {"AudioGameMgr", "PauseMusic", Op},
    {"AudioGameMgr", "StopMusic", Op},
    {"AudioGameMgr", "BackMusic", Op},
    {"AudioGameMgr", "PlayButClickSound", Op},
    {"AudioGameMgr", "PlaySound", Op},
    {"AudioGameMgr", "PlayLoopSound", Op},
    {"AudioGameMgr", "StopLoopSound", Op},
    {"AudioGameMgr", "PlayVideo", Op},
    {"AudioGameMgr", "StopPlayVideo", Op},
    {"AudioGameMgr", "PausePlayVideo", Op},
    {"AudioGameMgr", "CLICK_SOUND", P, rw},
    {"AudioGameMgr", "volume", P, rw},
    {"AudioGameMgr", "SEnable", P, rw},
    {"AudioGameMgr", "MEnable", P, rw},
    {"AudioGameMgr", "Initialize", Op},
};

struct StaticClass {
    const char* type;
    bool staticNew;
};
const StaticClass kStaticClasses[] = {
    {"GameConfig", false}, {"GameConst", true},  {"Util", true},
    {"MgrUtil", false},    {"AppFacade", false},
};

const TypeInfo& TypeNamed(const std::string& name) {
    const TypeInfo* t = TypeRegistry::Instance().Find(name);
    if (!t) throw std::runtime_error(name + " is not registered");
    return *t;
}

void ExpectMember(const TypeInfo& type, const Member& m) {
    SCOPED_TRACE(std::string(m.type) + "." + m.name);
    bool isProperty = m.kind == Kind::Property || m.kind == Kind::StaticProperty;
    bool isStatic = m.kind == Kind::StaticProperty || m.kind == Kind::StaticOperation;
    if (isProperty) {
        const engine::PropertyInfo* p = type.FindProperty(m.name);
        ASSERT_NE(p, nullptr) << "missing property";
        EXPECT_EQ(p->isStatic, isStatic);
        EXPECT_EQ(p->writable, m.writable);
        EXPECT_EQ(p->writable, static_cast<bool>(p->set));
        EXPECT_TRUE(p->get);
        EXPECT_EQ(type.FindMethod(m.name), nullptr) << "also an operation";
    } else {
        const engine::MethodInfo* op = type.FindMethod(m.name);
        ASSERT_NE(op, nullptr) << "missing operation";
        EXPECT_EQ(op->isStatic, isStatic);
        EXPECT_EQ(op->overloads.size(), m.overloads);
        EXPECT_EQ(type.FindProperty(m.name), nullptr) << "also a property";
    }
}

TEST(BindingsDeclared, StaticClassesCarryExactlyTheScriptMembers) {
    for (const StaticClass& c : kStaticClasses) {
        SCOPED_TRACE(c.type);
        const TypeInfo& type = TypeNamed(c.type);
        EXPECT_TRUE(type.isStatic);
        EXPECT_EQ(type.staticNew, c.staticNew);
        EXPECT_TRUE(type.constructors.empty());
        EXPECT_EQ(type.base, nullptr);
        EXPECT_TRUE(type.nameSpace.empty()) << "host classes are globals for scripts";

        std::multiset<std::string> expected, declared;
        for (const Member& m : kStaticClassMembers)
            if (std::string(m.type) == c.type) {
                expected.insert(m.name);
                ExpectMember(type, m);
            }
        for (const auto& p : type.properties) declared.insert(p.name);
        for (const auto& op : type.methods)
            if (!kBoundWithScriptHost.count(op.name)) declared.insert(op.name);
        EXPECT_EQ(declared, expected);
    }
}

TEST(BindingsDeclared, ManagersCarryTheMembersScriptsUse) {
    for (const Member& m : kManagerMembers) ExpectMember(TypeNamed(m.type), m);
    const engine::MethodInfo* load = TypeNamed("AssetGameMgr").FindMethod("LoadAsset");
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->overloads.front().parameterTypes.size(), 1u)
        << "scripts load by path only; the typed forms take a class they cannot name";
}

// Bytes cross as strings, so that a digest goes straight into HEX or a comparison.
TEST(BindingsDeclared, ByteParametersAndResultsAreStrings) {
    const TypeInfo& util = TypeNamed("Util");
    const auto& hex = util.FindMethod("HEX")->overloads.front();
    EXPECT_EQ(hex.parameterTypes.at(0)(), "string");
    const auto& sha1 = util.FindMethod("SHA1")->overloads.front();
    EXPECT_EQ(sha1.returnType(), "string");

    ValueList bytes{Value(std::string("\x00\xff\x10", 3))};
    EXPECT_EQ(util.Invoke("HEX", nullptr, bytes).AsString(), "00ff10");
    Value digest = util.Invoke("SHA1", nullptr, ValueList{Value("ab"), Value("c")});
    EXPECT_EQ(digest.AsString().size(), 20u);
    EXPECT_EQ(util.Invoke("HEX", nullptr, ValueList{digest}).AsString(),
              "a9993e364706816aba3e25717850c26c9cd0d89d");
}

// The overload a script reaches depends only on what it passes, so each form is called once
// with the argument kind that must select it.
TEST(BindingsDeclared, OverloadsArePickedByArgumentKind) {
    host::GameConfig::Clear();
    const TypeInfo& config = TypeNamed("GameConfig");
    config.Invoke("Add", nullptr, ValueList{Value("s"), Value("text")});
    config.Invoke("Add", nullptr, ValueList{Value("n"), Value(3)});
    config.Invoke("Add", nullptr, ValueList{Value("b"), Value(true)});
    config.Invoke("Set", nullptr, ValueList{Value("x@1\ny@2")});
    EXPECT_EQ(host::GameConfig::Get("s"), "text");
    EXPECT_EQ(host::GameConfig::Get("n"), "3");
    EXPECT_EQ(host::GameConfig::Get("b"), "True");
    EXPECT_EQ(config.Invoke("GetInt", nullptr, ValueList{Value("y")}).AsInteger(), 2);
    EXPECT_EQ(config.Invoke("Get", nullptr, ValueList{Value("none"), Value("def")}).AsString(),
              "def");
    host::GameConfig::Clear();

    const TypeInfo& util = TypeNamed("Util");
    EXPECT_EQ(util.Invoke("Int", nullptr, ValueList{Value(2.5)}).AsInteger(), 2);
    EXPECT_EQ(util.Invoke("Int", nullptr, ValueList{Value(" 41 ")}).AsInteger(), 41);
    EXPECT_EQ(util.Invoke("RandomString", nullptr, ValueList{Value(12)}).AsString().size(), 12u);
    std::string digits =
        util.Invoke("RandomString", nullptr,
                    ValueList{Value(30), Value(true), Value(false), Value(false), Value(false)})
            .AsString();
    EXPECT_EQ(digits.size(), 30u);
    EXPECT_TRUE(std::all_of(digits.begin(), digits.end(), [](unsigned char c) {
        return std::isdigit(c) != 0;
    })) << digits;
}

TEST(BindingsDeclared, ClassesReachScriptsAsClassValues) {
    Value type = TypeNamed("MgrUtil").Invoke("GetType", nullptr, ValueList{Value("Util")});
    EXPECT_EQ(std::any_cast<const TypeInfo*>(type.AsOpaque()), &TypeNamed("Util"));

    Value instance = TypeNamed("AppFacade").GetProperty(nullptr, "Instance");
    EXPECT_EQ(engine::ValueTraits<engine::StaticInstance>::From(instance).type,
              &TypeNamed("AppFacade"));
}

class GameConstBindingTest : public ::testing::Test {
protected:
    void SetUp() override { host::GameConst::ResetForTests(); }
    void TearDown() override {
        host::GameConst::ResetForTests();
        engine::Device::Configure(savedDevice);
    }
    const TypeInfo& type = TypeNamed("GameConst");
    engine::Device::Overrides savedDevice = engine::Device::CurrentOverrides();
};

TEST_F(GameConstBindingTest, PathsFollowTheDataFolderOnEveryRead) {
    iotest::TempDir dir;
    for (const char* folder : {"first", "second"}) {
        engine::Device::Overrides o = savedDevice;
        o.dataPath = (dir / folder).string();
        engine::Device::Configure(o);
        EXPECT_EQ(type.GetProperty(nullptr, "CachePath").AsString(),
                  (dir / folder).string() + "/cache/");
        EXPECT_EQ(type.GetProperty(nullptr, "DataPath").AsString(),
                  (dir / folder).string() + "/data/");
    }
    host::GameConst::ConfigURI = "http://cdn.test/";
    host::GameConst::AppVersion = "2.5";
    EXPECT_EQ(type.GetProperty(nullptr, "ConfigPath").AsString(), "http://cdn.test/2.5/config.txt");
}

TEST_F(GameConstBindingTest, ConstantsReadTheirOwnValueAndRefuseWrites) {
    struct Constant {
        const char* name;
        std::string value;
    };
    const Constant constants[] = {
        {"FileData", "filever.txt"},       {"FileDataTxt", "configver.txt"},
        {"AddFileData", "addfilever.txt"}, {"BaseData", "filebank.txt"},
        {"BaseDataTxt", "configbank.txt"}, {"PasswordKey", host::GameConst::PasswordKey()},
    };
    for (const Constant& c : constants)
        EXPECT_EQ(type.GetProperty(nullptr, c.name).AsString(), c.value) << c.name;
    EXPECT_EQ(type.GetProperty(nullptr, "Is32Bit").AsBool(), sizeof(void*) == 4);

    for (const Member& m : kStaticClassMembers) {
        if (std::string(m.type) != "GameConst" || m.kind != SP || m.writable) continue;
        try {
            type.SetProperty(nullptr, m.name, Value("changed"));
            ADD_FAILURE() << m.name << " accepted a write";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(m.name), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(type.GetProperty(nullptr, "FileData").AsString(), "filever.txt");
}

// A write must land in the variable the host itself reads, not in a copy.
TEST_F(GameConstBindingTest, WritesReachTheHostValues) {
    using host::GameConst;
    struct Write {
        const char* name;
        Value value;
        std::function<bool()> landed;
    };
    const Write writes[] = {
        {"OS", Value("ios"), [] { return GameConst::OS == "ios"; }},
        {"AppChannel", Value("ch"), [] { return GameConst::AppChannel == "ch"; }},
        {"OpenAddAsset", Value(true), [] { return GameConst::OpenAddAsset; }},
        {"AppVersion", Value("9.9"), [] { return GameConst::AppVersion == "9.9"; }},
        {"APPGameID", Value("id"), [] { return GameConst::APPGameID == "id"; }},
        {"Identifier", Value("ident"), [] { return GameConst::Identifier == "ident"; }},
        {"ConfigURI", Value("http://x/"), [] { return GameConst::ConfigURI == "http://x/"; }},
        {"Versioncode", Value(42), [] { return GameConst::Versioncode == 42; }},
        {"GAMECHANNEL", Value(7), [] { return GameConst::GAMECHANNEL == 7; }},
        {"IsLanguages", Value(false), [] { return !GameConst::IsLanguages; }},
        {"GameState", Value(true), [] { return GameConst::GameState; }},
        {"LogState", Value(true), [] { return GameConst::LogState.load(); }},
        {"GameMapData", Value("map.txt"), [] { return GameConst::GameMapData == "map.txt"; }},
        {"RES_EXTENSION", Value(".res"), [] { return GameConst::RES_EXTENSION == ".res"; }},
    };
    for (const Write& w : writes) {
        type.SetProperty(nullptr, w.name, w.value);
        EXPECT_TRUE(w.landed()) << w.name;
    }
    EXPECT_TRUE(type.GetProperty(nullptr, "LogState").AsBool());
}

}  // namespace
