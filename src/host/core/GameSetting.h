#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace host {

// The packaged settings file "GameSetting.xml": the values of its <gameconfig> element.
//
// Every element named exactly "gameconfig", at any depth, is read in document order and the
// last one stands. Each must carry all of channel, version, server, gameid and versioncode
// (a decimal 32-bit integer). The encoding is taken the XML way: a byte order mark, else the
// declaration (UTF-8, UTF-16, UTF-32, ISO-8859-1, US-ASCII), else UTF-8.
struct GameSetting {
    std::string channel;
    std::string version;
    std::string server;
    std::string gameid;
    int32_t versioncode = 0;

    // Throws std::runtime_error starting with `label` (the file's path or name) for malformed
    // XML, an encoding it cannot read, no <gameconfig> element, or a <gameconfig> with a
    // missing attribute or a versioncode that is not an integer.
    static GameSetting Parse(std::span<const uint8_t> bytes, const std::string& label);
    static GameSetting Parse(std::string_view bytes, const std::string& label);

    // Stores the values in GameConst: AppChannel, AppVersion, ConfigURI, APPGameID,
    // Versioncode. Only a successful Parse yields a GameSetting, so an invalid file never
    // changes GameConst.
    void Apply() const;
};

}  // namespace host
