#pragma once

#include <map>
#include <string>

#include "host/core/GameMgr.h"

namespace host {

// Chooses the game's language once per boot pass and keeps it. The font bundle and the
// language-specific images are named after it, so the boot initialises this manager before the
// bundle manager.
class LangGameMgr : public GameMgr {
    GH_TYPE_BODY(LangGameMgr)

public:
    static inline const std::string ZH = "ZH";
    static inline const std::string HK = "HK";
    static inline const std::string EN = "EN";
    static inline const std::string DE = "DE";
    static inline const std::string ES = "ES";
    static inline const std::string FR = "FR";
    static inline const std::string TR = "TR";
    static inline const std::string KR = "KR";
    // The preference holding the player's own choice, and nothing else.
    static inline const std::string langSAVE_KEY = "GAMELANGUAGE";

    void Initialize() override;
    // A forced language, else the player's choice, else the device's, else the default.
    std::string GetDefaultLang();
    std::string Current() const { return mValue; }
    // Not validated, and nothing already on screen follows it: the next boot pass does.
    void Change(const std::string& val);
    bool IsDefaultLang() const { return mValue == langDEFAULT; }
    std::string Font() const;

    std::string langDEFAULT = HK;
    std::map<std::string, std::string> langFonts;
    std::string mValue;
};

}  // namespace host
