#include "host/core/GameSetting.h"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <vector>

#include <pugixml.hpp>

#include "host/core/GameConfig.h"
#include "host/core/GameConst.h"

namespace host {

namespace {

constexpr std::array<const char*, 5> kAttributes = {"channel", "version", "server", "gameid",
                                                    "versioncode"};

// The names pugixml actually decodes. It takes any other declared name for UTF-8, which would
// turn, say, a Shift_JIS file into garbage without a word, so those are refused instead.
constexpr std::array<std::string_view, 12> kReadableEncodings = {
    "utf-8",    "utf8",     "utf-16",     "utf-16le", "utf-16be", "utf-32",
    "utf-32le", "utf-32be", "iso-8859-1", "latin1",   "us-ascii", "ascii"};

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

class Reader {
public:
    Reader(std::string_view bytes, const std::string& label) : bytes_(bytes), label_(label) {}

    GameSetting Read() {
        pugi::xml_parse_result result =
            doc_.load_buffer(bytes_.data(), bytes_.size(),
                             pugi::parse_default | pugi::parse_declaration, pugi::encoding_auto);
        encoding_ = result.encoding;
        if (!result) Fail("malformed XML" + Where(result.offset) + ": " + result.description());
        CheckProlog();
        return FindLastGameConfig();
    }

private:
    [[noreturn]] void Fail(const std::string& message) const {
        throw std::runtime_error(label_ + ": " + message);
    }

    // Offsets count bytes only when the file is UTF-8; in any other encoding they count the
    // decoded text, which a reader cannot find in the file, so they are given as they are.
    std::string Where(ptrdiff_t offset) const {
        if (offset < 0) return "";
        if (encoding_ != pugi::encoding_utf8) return " at decoded offset " + std::to_string(offset);
        size_t end = std::min(size_t(offset), bytes_.size());
        auto lines = std::count(bytes_.begin(), bytes_.begin() + ptrdiff_t(end), '\n');
        return " at line " + std::to_string(lines + 1);
    }

    // pugixml accepts a few things that are not XML; these would change which values stand
    // (a second root holding another <gameconfig>), so they are refused as a strict reader
    // would refuse them.
    void CheckProlog() const {
        int roots = 0;
        bool first = true;
        for (pugi::xml_node node : doc_.children()) {
            if (node.type() == pugi::node_declaration) {
                if (!first)
                    Fail("malformed XML" + Where(node.offset_debug()) +
                         ": the XML declaration is not at the start");
                CheckEncoding(node.attribute("encoding"));
            }
            if (node.type() == pugi::node_element && ++roots > 1)
                Fail("malformed XML" + Where(node.offset_debug()) + ": a second root element");
            first = false;
        }
    }

    void CheckEncoding(pugi::xml_attribute declared) const {
        if (!declared) return;
        std::string name = Lower(declared.value());
        if (std::find(kReadableEncodings.begin(), kReadableEncodings.end(), name) ==
            kReadableEncodings.end())
            Fail("cannot read the declared encoding \"" + std::string(declared.value()) + "\"");
    }

    void CheckUniqueAttributes(pugi::xml_node element) const {
        std::vector<std::string_view> names;
        for (pugi::xml_attribute a : element.attributes()) names.emplace_back(a.name());
        std::sort(names.begin(), names.end());
        auto twice = std::adjacent_find(names.begin(), names.end());
        if (twice != names.end())
            Fail("malformed XML" + Where(element.offset_debug()) + ": attribute \"" +
                 std::string(*twice) + "\" appears twice in <" + element.name() + ">");
    }

    // Iterative, because a hostile file can nest deeper than the stack would allow.
    GameSetting FindLastGameConfig() const {
        GameSetting last;
        bool found = false;
        pugi::xml_node node = doc_.first_child();
        while (node) {
            if (node.type() == pugi::node_element) {
                CheckUniqueAttributes(node);
                if (std::string_view(node.name()) == "gameconfig") {
                    last = FromElement(node);
                    found = true;
                }
            }
            node = Next(node);
        }
        if (!found) Fail("no <gameconfig> element");
        return last;
    }

    static pugi::xml_node Next(pugi::xml_node node) {
        if (node.first_child()) return node.first_child();
        while (node && !node.next_sibling()) node = node.parent();
        return node ? node.next_sibling() : pugi::xml_node();
    }

    GameSetting FromElement(pugi::xml_node element) const {
        for (const char* name : kAttributes)
            if (!element.attribute(name))
                Fail("element <gameconfig>" + Where(element.offset_debug()) +
                     " lacks attribute \"" + name + "\"");
        GameSetting setting;
        setting.channel = element.attribute("channel").value();
        setting.version = element.attribute("version").value();
        setting.server = element.attribute("server").value();
        setting.gameid = element.attribute("gameid").value();
        std::string code = element.attribute("versioncode").value();
        std::optional<int32_t> number = GameConfig::ParseInt(code);
        if (!number)
            Fail("element <gameconfig>" + Where(element.offset_debug()) +
                 " has attribute \"versioncode\" = \"" + code +
                 "\", which is not a decimal 32-bit integer");
        setting.versioncode = *number;
        return setting;
    }

    std::string_view bytes_;
    const std::string& label_;
    pugi::xml_document doc_;
    pugi::xml_encoding encoding_ = pugi::encoding_auto;
};

}  // namespace

GameSetting GameSetting::Parse(std::span<const uint8_t> bytes, const std::string& label) {
    return Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                 label);
}

GameSetting GameSetting::Parse(std::string_view bytes, const std::string& label) {
    return Reader(bytes, label).Read();
}

void GameSetting::Apply() const {
    GameConst::AppChannel = channel;
    GameConst::AppVersion = version;
    GameConst::ConfigURI = server;
    GameConst::APPGameID = gameid;
    GameConst::Versioncode = versioncode;
}

}  // namespace host
