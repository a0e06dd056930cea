#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/core/GameConst.h"
#include "host/core/GameSetting.h"

namespace host {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

const char kLabel[] = "assets/GameSetting.xml";

std::string Element(const std::string& channel = "ch", const std::string& code = "7") {
    return "<gameconfig channel=\"" + channel +
           "\" version=\"2.0\" server=\"http://s/\" gameid=\"g.id\" versioncode=\"" + code + "\"/>";
}

// Code points below U+0100 only, which is all these fixtures need.
std::string Utf16(const std::string& latin1, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : latin1) {
        char units[2] = {c, '\0'};
        if (bigEndian) std::swap(units[0], units[1]);
        out.append(units, 2);
    }
    return out;
}

std::string ErrorOf(const std::string& xml) {
    try {
        GameSetting::Parse(xml, kLabel);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    ADD_FAILURE() << "accepted: " << xml;
    return "";
}

TEST(GameSettingTest, ReadsEveryDeclaredOrDetectedEncoding) {
    const std::string latin1Doc = "<config>" + Element("caf\xE9") + "</config>";
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"utf8_plain", "<config>" + Element("caf\xC3\xA9") + "</config>"},
        {"utf8_bom_declared",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>" + Element("caf\xC3\xA9")},
        {"utf16le_bom", Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + latin1Doc, false)},
        {"utf16be_bom", Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + latin1Doc, true)},
        {"iso_8859_1_declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + latin1Doc},
        {"latin1_declared", "<?xml version='1.0' encoding='latin1'?>" + latin1Doc},
    };
    for (const Case& c : cases) {
        GameSetting s = GameSetting::Parse(c.bytes, kLabel);
        EXPECT_EQ(s.channel, "caf\xC3\xA9") << c.name;
        EXPECT_EQ(s.versioncode, 7) << c.name;
    }
}

TEST(GameSettingTest, ReadsAllFiveAttributesAndAppliesThem) {
    const std::string xml =
        "<gameconfig channel='c' version='3.1' server='https://r.example/ti/' gameid='com.x' "
        "versioncode='-12' extra='ignored'/>";
    const std::vector<uint8_t> bytes(xml.begin(), xml.end());
    GameConst::ResetForTests();
    GameSetting s = GameSetting::Parse(bytes, kLabel);
    s.Apply();
    EXPECT_EQ(GameConst::AppChannel, "c");
    EXPECT_EQ(GameConst::AppVersion, "3.1");
    EXPECT_EQ(GameConst::ConfigURI, "https://r.example/ti/");
    EXPECT_EQ(GameConst::APPGameID, "com.x");
    EXPECT_EQ(GameConst::Versioncode, -12);
    GameConst::ResetForTests();
}

TEST(GameSettingTest, LastGameConfigAtAnyDepthWins) {
    struct Case {
        const char* name;
        std::string xml;
        const char* channel;
    };
    const Case cases[] = {
        {"deep_then_shallow",
         "<r><a><b>" + Element("first") + "</b></a>" + Element("second") + "</r>", "second"},
        {"shallow_then_deep",
         "<r>" + Element("first") + "<a><b><c>" + Element("second") + "</c></b></a></r>", "second"},
        {"nested_inside_gameconfig",
         "<r><gameconfig channel='outer' version='1' server='s' gameid='g' versioncode='1'>" +
             Element("inner") + "</gameconfig></r>",
         "inner"},
        {"other_case_is_not_gameconfig",
         "<r>" + Element("real") + "<GameConfig channel='x'/><gameconfigs/></r>", "real"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameSetting::Parse(c.xml, kLabel).channel, c.channel) << c.name;
}

TEST(GameSettingTest, EachMissingAttributeIsNamed) {
    for (const char* name : {"channel", "version", "server", "gameid", "versioncode"}) {
        std::string xml = "<r>\n" + Element() + "\n</r>";
        size_t at = xml.find(std::string(" ") + name + "=");
        xml.erase(at, xml.find('"', xml.find('"', at) + 1) + 1 - at);
        EXPECT_EQ(ErrorOf(xml), std::string(kLabel) +
                                    ": element <gameconfig> at line 2 lacks "
                                    "attribute \"" +
                                    name + "\"");
    }
    // An earlier incomplete element is an error even when a later one is complete.
    EXPECT_THAT(ErrorOf("<r><gameconfig channel='c'/>" + Element() + "</r>"),
                HasSubstr("lacks attribute \"version\""));
}

TEST(GameSettingTest, VersioncodeMustBeDecimalInt32) {
    for (const char* bad : {"12a", "", "99999999999", "1.0", "0x10", "2147483648"})
        EXPECT_THAT(ErrorOf(Element("c", bad)),
                    AllOf(StartsWith(kLabel), HasSubstr("\"versioncode\""),
                          HasSubstr(std::string("\"") + bad + "\"")));
    struct Good {
        const char* text;
        int32_t value;
    };
    for (Good g : {Good{" 42 ", 42}, Good{"+5", 5}, Good{"-2147483648", INT32_MIN}})
        EXPECT_EQ(GameSetting::Parse(Element("c", g.text), kLabel).versioncode, g.value);
}

TEST(GameSettingTest, RejectsMalformedDocuments) {
    struct Case {
        const char* name;
        std::string xml;
        const char* message;
    };
    const Case cases[] = {
        {"empty", "", "malformed XML"},
        {"not_xml", "channel=c version=1", "malformed XML"},
        {"unclosed_root", "<r>\n" + Element(), "malformed XML at line 2"},
        {"mismatched_end", "<r>" + Element() + "</x>", "malformed XML"},
        {"unterminated_attribute", "<gameconfig channel='c", "malformed XML"},
        {"second_root", Element("a") + "\n" + Element("b"), "a second root element"},
        {"duplicate_attribute", "<r>\n<gameconfig channel='a' channel='b'/></r>",
         "attribute \"channel\" appears twice"},
        {"late_declaration", Element() + "<?xml version='1.0'?>", "declaration is not at"},
        {"unreadable_encoding", "<?xml version='1.0' encoding='Shift_JIS'?>" + Element(),
         "cannot read the declared encoding \"Shift_JIS\""},
        {"no_gameconfig", "<r><config channel='c'/></r>", "no <gameconfig> element"},
    };
    for (const Case& c : cases)
        EXPECT_THAT(ErrorOf(c.xml),
                    AllOf(StartsWith(std::string(kLabel) + ": "), HasSubstr(c.message)))
            << c.name;
}

}  // namespace
}  // namespace host
