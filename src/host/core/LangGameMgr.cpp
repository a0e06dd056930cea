#include "host/core/LangGameMgr.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/io/Device.h"
#include "engine/io/Preferences.h"
#include "host/core/GameConfig.h"

namespace host {

GH_TYPE(LangGameMgr, "LangGameMgr") {
    t.Base<GameMgr>().Component();
    t.StaticField("ZH", &LangGameMgr::ZH);
    t.StaticField("HK", &LangGameMgr::HK);
    t.StaticField("EN", &LangGameMgr::EN);
    t.StaticField("DE", &LangGameMgr::DE);
    t.StaticField("ES", &LangGameMgr::ES);
    t.StaticField("FR", &LangGameMgr::FR);
    t.StaticField("TR", &LangGameMgr::TR);
    t.StaticField("KR", &LangGameMgr::KR);
    t.Method("Change", &LangGameMgr::Change);
    t.Method("Current", &LangGameMgr::Current);
    t.Method("IsDefaultLang", &LangGameMgr::IsDefaultLang);
    t.Method("Font", &LangGameMgr::Font);
}

namespace {

std::string FromSystemLanguage(engine::SystemLanguage language, const std::string& fallback) {
    switch (language) {
        case engine::SystemLanguage::Chinese:
        case engine::SystemLanguage::ChineseSimplified:
            return LangGameMgr::ZH;
        case engine::SystemLanguage::ChineseTraditional:
            return LangGameMgr::HK;
        case engine::SystemLanguage::English:
            return LangGameMgr::EN;
        default:
            return fallback;
    }
}

}  // namespace

void LangGameMgr::Initialize() {
    GameMgr::Initialize();
    langFonts = {{ZH, "zh"}, {HK, "hk"}, {EN, "en"}, {DE, "eu"}, {FR, "eu"}, {KR, "kr"}};
    mValue = GetDefaultLang();
    // The engine log, not the host's switchable one: these lines are what tells, in any build,
    // which rule picked the language.
    engine::Log::Info("System Language Current : " + mValue);
}

std::string LangGameMgr::GetDefaultLang() {
    std::string fixed = GameConfig::Get("VANTOLANG");
    if (!fixed.empty()) {
        engine::Log::Info("fix Language: " + fixed);
        return fixed;
    }
    std::string configured = GameConfig::Get("DEFAULTLANG");
    if (!configured.empty()) {
        langDEFAULT = configured;
        engine::Log::Info("langDEFAULT Language: " + configured);
    }
    std::string v = engine::Preferences::GetString(langSAVE_KEY);
    if (v.empty()) {
        engine::SystemLanguage system = engine::Device::Language();
        engine::Log::Info(std::string("System Language: ") + engine::SystemLanguageName(system));
        // Not stored: a device whose language changes gets the new mapping at the next boot
        // until the player chooses.
        v = FromSystemLanguage(system, langDEFAULT);
    }
    engine::Log::Info("Current Language: " + v);
    return v;
}

void LangGameMgr::Change(const std::string& val) {
    mValue = val;
    engine::Preferences::SetString(langSAVE_KEY, val);
}

std::string LangGameMgr::Font() const {
    // A default without a font of its own (ES, TR, or a code configured by mistake) still needs
    // a font bundle that exists; the built-in default's is the one every package ships.
    for (const std::string& lang : {mValue, langDEFAULT, HK}) {
        auto it = langFonts.find(lang);
        if (it != langFonts.end()) return it->second;
    }
    return {};
}

}  // namespace host
