#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/core/GameConfig.h"

namespace host {
namespace {

class GameConfigTest : public ::testing::Test {
protected:
    void SetUp() override { GameConfig::Clear(); }
    void TearDown() override { GameConfig::Clear(); }
};

// Texts are applied one after the other; then `key` is read every way the host reads it.
struct LineCase {
    const char* name;
    std::vector<std::string> texts;
    std::string key;
    std::optional<std::string> value;  // nullopt: the key must be absent
    int32_t asInt;
    bool asBool;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

const LineCase kLineCases[] = {
    {"spaces_everywhere_and_cr", {"  Log State @ 1 \r"}, "LogState", "1", 1, true},
    {"key_as_written_keeps_no_space", {" Log State @1"}, "Log State", std::nullopt, 0, false},
    {"tab_inside_stays", {"a\tb@c d"}, "a\tb", "cd", 0, true},
    {"tabs_around_number_inside_line", {"n@\t5\t@x"}, "n", "\t5\t", 5, true},
    {"unicode_spaces_trimmed", {"\xE3\x80\x80k@7\xC2\xA0"}, "k", "7", 7, true},
    {"crlf_lines", {"a@1\r\nk@2\r\n\r\n"}, "k", "2", 2, true},
    {"two_separators_drop_third", {"k@v@w"}, "k", "v", 0, true},
    {"leading_separator_empty_key", {"@v"}, "", "v", 0, true},
    {"no_separator_ignored", {"k 1", "k"}, "k1", std::nullopt, 0, false},
    {"comment_line_ignored", {"-- k is the key\nk@3"}, "--kisthekey", std::nullopt, 0, false},
    {"empty_value", {"k@"}, "k", "", 0, false},
    {"later_line_overrides", {"k@1\nk@2"}, "k", "2", 2, true},
    {"later_text_overrides", {"k@1", "k@2"}, "k", "2", 2, true},
    {"later_text_without_key_keeps_it", {"k@1", "other@2"}, "k", "1", 1, true},
    {"keys_case_sensitive", {"LOGSTATE@1"}, "LogState", std::nullopt, 0, false},
    {"bool_zero_is_true", {"k@0"}, "k", "0", 0, true},
    {"bool_No", {"k@No"}, "k", "No", 0, false},
    {"bool_NULL", {"k@NULL"}, "k", "NULL", 0, false},
    {"bool_nil", {"k@nil"}, "k", "nil", 0, false},
    {"bool_FALSE", {"k@FALSE"}, "k", "FALSE", 0, false},
    {"bool_spaces_only_is_empty", {"k@   "}, "k", "", 0, false},
    {"int_plus_sign", {"k@+7"}, "k", "+7", 7, true},
    {"int_minus_after_space_removal", {"k@- 7"}, "k", "-7", -7, true},
    {"int_max", {"k@2147483647"}, "k", "2147483647", 2147483647, true},
    {"int_min", {"k@-2147483648"}, "k", "-2147483648", INT32_MIN, true},
    {"int_overflow", {"k@2147483648"}, "k", "2147483648", 0, true},
    {"int_trailing_letter", {"k@12a"}, "k", "12a", 0, true},
    {"int_decimal_point", {"k@1.5"}, "k", "1.5", 0, true},
    {"int_two_signs", {"k@+-5"}, "k", "+-5", 0, true},
    {"int_sign_alone", {"k@-"}, "k", "-", 0, true},
};

class ConfigLineTest : public GameConfigTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ConfigLineTest, StoresAndReads) {
    const LineCase& c = GetParam();
    for (const std::string& text : c.texts) GameConfig::Set(text);
    auto& map = GameConfig::configs();
    if (c.value) {
        ASSERT_TRUE(map.contains(c.key));
        EXPECT_EQ(map.at(c.key), *c.value);
        EXPECT_EQ(GameConfig::Get(c.key, "def"), *c.value);
    } else {
        EXPECT_FALSE(map.contains(c.key));
        EXPECT_EQ(GameConfig::Get(c.key), "");
        EXPECT_EQ(GameConfig::TryGet(c.key), "");
        EXPECT_EQ(GameConfig::Get(c.key, "def"), "def");
    }
    EXPECT_EQ(GameConfig::GetInt(c.key), c.asInt);
    EXPECT_EQ(GameConfig::GetBool(c.key), c.asBool);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigLineTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameConfigTest, LinesAreParsedLikeText) {
    GameConfig::Set(std::vector<std::string>{" a @ 1 ", "no separator", "b@2@3", "a@4"});
    EXPECT_EQ(GameConfig::configs(), (std::map<std::string, std::string>{{"a", "4"}, {"b", "2"}}));
}

TEST_F(GameConfigTest, NoStoredKeyOrValueHoldsSpaceOrSeparator) {
    GameConfig::Set(" x y @ 1 2 @ 3 \n @ \n\t@\t\n q@ @ ");
    for (const auto& [key, value] : GameConfig::configs()) {
        EXPECT_EQ(key.find_first_of(" @\n"), std::string::npos) << key;
        EXPECT_EQ(value.find_first_of(" @\n"), std::string::npos) << value;
    }
}

TEST_F(GameConfigTest, AddNumberUsesFifteenSignificantDigits) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},  // not the shortest round trip "0.30000000000000004"
        {3, "3"},
        {-2.5, "-2.5"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345, "123456789012345"},
        {1234567890123456, "1.23456789012346E+15"},
        {1e20, "1E+20"},
        {1e100, "1E+100"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {5e-324, "4.94065645841247E-324"},
        {-0.0, "0"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
        {std::nan(""), "NaN"},
    };
    for (const Case& c : cases) {
        GameConfig::Add("n", c.value);
        EXPECT_EQ(GameConfig::Get("n"), c.text) << c.value;
    }
}

TEST_F(GameConfigTest, AddBoolAndStringReplaceEarlierValue) {
    GameConfig::Add("k", true);
    EXPECT_EQ(GameConfig::Get("k"), "True");
    GameConfig::Add("k", false);
    EXPECT_EQ(GameConfig::Get("k"), "False");
    // A string literal must be stored as text, not converted to a bool.
    GameConfig::Add("k", "text with spaces");
    EXPECT_EQ(GameConfig::Get("k"), "text with spaces");
}

TEST_F(GameConfigTest, GetIntAndGetFloatAcceptSurroundingWhiteSpaceOnly) {
    struct Case {
        const char* value;
        int32_t asInt;
        float asFloat;
    };
    const Case cases[] = {
        {" \t42\r\n", 42, 42.0f},
        {"1.5", 0, 1.5f},
        {"-2.25", 0, -2.25f},
        {"+3", 3, 3.0f},
        {".5", 0, 0.5f},
        {"1e3", 0, 1000.0f},
        {"1,5", 0, 0.0f},
        {"4 2", 0, 0.0f},
        {"0x10", 0, 0.0f},
        {"1e39", 0, 0.0f},
        {"+-1", 0, 0.0f},
        {"abc", 0, 0.0f},
        {"", 0, 0.0f},
        {"007", 7, 7.0f},
        {"-0", 0, -0.0f},
    };
    for (const Case& c : cases) {
        GameConfig::Add("v", std::string(c.value));
        EXPECT_EQ(GameConfig::GetInt("v"), c.asInt) << '"' << c.value << '"';
        EXPECT_EQ(GameConfig::GetFloat("v"), c.asFloat) << '"' << c.value << '"';
    }
    EXPECT_EQ(GameConfig::GetFloat("absent"), 0.0f);
    GameConfig::Add("v", std::string("inf"));
    EXPECT_TRUE(std::isinf(GameConfig::GetFloat("v")));
}

TEST_F(GameConfigTest, NumberTextReadsBackAsTheSameFloat) {
    for (float f : {0.1f, -3.75f, 1e-20f, 3.4028235e38f, 16777217.0f, 1.17549435e-38f}) {
        GameConfig::Add("f", double(f));
        EXPECT_EQ(GameConfig::GetFloat("f"), f) << GameConfig::Get("f");
    }
}

}  // namespace
}  // namespace host
