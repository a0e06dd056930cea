/*
 * Checks a static key-value store kept in an SQLite file: values, their kinds and deletions
 * outlive a close and reopen, and a failed open leaves the store in use alone. The store is
 * process-wide, so the fixture opens a file in a new temporary directory before each test and
 * closes it afterwards. Calling Reopen between writes and reads makes the reads come from disk.
 * The last test runs without the fixture and covers the store while no file is open.
 */
#include "engine/io/Preferences.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <limits>

#include "engine/io/IoTestFiles.h"

namespace {

using engine::Preferences;
using namespace std::string_literals;
using ::testing::HasSubstr;

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override { Preferences::Open(file); }
    void TearDown() override { Preferences::Close(); }

    void Reopen() {
        Preferences::Close();
        Preferences::Open(file);
    }

    iotest::TempDir dir;
    // Initialized from dir, so it has to stay declared after it.
    std::filesystem::path file = dir / "data/prefs.sqlite3";
};

TEST_F(PreferencesTest, ValuesOfEveryKindSurviveReopening) {
    // The s suffix keeps the length of the literal. Without it the string would end at the NUL,
    // after "line" and the line break.
    const std::string text = "line\n\0after NUL, 中文"s;
    Preferences::SetInt("int", -42);
    Preferences::SetFloat("float", 0.1f);
    Preferences::SetFloat("inf", -std::numeric_limits<float>::infinity());
    // SQLite turns a NaN bound as a double into NULL, so this value needs care from the store to
    // come back as a float.
    Preferences::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    Preferences::SetString("string", text);
    Preferences::SetString("empty", "");
    Reopen();

    EXPECT_EQ(Preferences::File(), file);
    EXPECT_EQ(Preferences::GetInt("int"), -42);
    EXPECT_EQ(Preferences::GetFloat("float"), 0.1f);
    EXPECT_EQ(Preferences::GetFloat("inf"), -std::numeric_limits<float>::infinity());
    // The default of 1.0 shows that the NaN was really stored. NaN is unequal to itself, so
    // EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(Preferences::GetFloat("nan", 1.0f)));
    EXPECT_EQ(Preferences::GetString("string"), text);
    EXPECT_TRUE(Preferences::HasKey("empty"));
    // A stored empty string counts as a value and must win over the default.
    EXPECT_EQ(Preferences::GetString("empty", "default"), "");
    EXPECT_FALSE(Preferences::HasKey("never set"));
    EXPECT_EQ(Preferences::GetInt("never set", 7), 7);
}

TEST_F(PreferencesTest, AKeyAnswersOnlyForTheKindItWasStoredWith) {
    Preferences::SetInt("i", 3);
    Preferences::SetFloat("f", 2.5f);
    Preferences::SetString("s", "12");
    Reopen();

    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        std::string asString;
    };
    // No kind is converted into another: "12" read as an int gives the default -1, not 12, and the
    // int 3 read as a string gives "def".
    for (const Case& c : std::vector<Case>{
             {"i", 3, -1.0f, "def"}, {"f", -1, 2.5f, "def"}, {"s", -1, -1.0f, "12"}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Preferences::GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(Preferences::GetFloat(c.key, -1.0f), c.asFloat);
        EXPECT_EQ(Preferences::GetString(c.key, "def"), c.asString);
    }

    // Setting a key again with another kind replaces the old value and its kind.
    Preferences::SetString("i", "now text");
    Reopen();
    EXPECT_EQ(Preferences::GetInt("i", -1), -1);
    EXPECT_EQ(Preferences::GetString("i"), "now text");
}

TEST_F(PreferencesTest, DeletionsPersist) {
    Preferences::SetInt("a", 1);
    Preferences::SetInt("b", 2);
    Preferences::DeleteKey("a");
    Reopen();
    EXPECT_FALSE(Preferences::HasKey("a"));
    EXPECT_EQ(Preferences::GetInt("b"), 2);

    Preferences::DeleteAll();
    Reopen();
    EXPECT_FALSE(Preferences::HasKey("b"));
}

TEST_F(PreferencesTest, EachSetIsCommittedWhenItReturns) {
    Preferences::SetInt("committed", 5);
    Preferences::SetString("committed too", "yes");

    // A second connection sees only committed data: nothing may wait for Close or Save.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT count(*) FROM prefs", -1, &count, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    // One row for each of the two keys set above.
    EXPECT_EQ(sqlite3_column_int(count, 0), 2);
    // The statement goes first, since sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(count);
    sqlite3_close(other);
}

TEST_F(PreferencesTest, AFileThatIsNotADatabaseIsRefusedByName) {
    Preferences::SetInt("kept", 1);
    auto corrupt = dir / "corrupt.sqlite3";
    iotest::WriteFile(corrupt, iotest::Pattern(8192));
    try {
        Preferences::Open(corrupt);
        FAIL() << "opened";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr(corrupt.string()));
    }
    // The store in use before the failed Open stays in use.
    EXPECT_EQ(Preferences::File(), file);
    EXPECT_EQ(Preferences::GetInt("kept"), 1);

    // A folder is refused with the same exception type as a corrupt file.
    EXPECT_THROW(Preferences::Open(dir.path()), std::runtime_error);
}

TEST(Preferences, WorkInMemoryUntilOpened) {
    // Closes whatever an earlier test may have left open, so the check for an empty file path does
    // not depend on test order.
    Preferences::Close();
    EXPECT_TRUE(Preferences::File().empty());
    Preferences::SetString("session", "only");
    EXPECT_EQ(Preferences::GetString("session"), "only");
    // With no file behind it, closing the store discards its values.
    Preferences::Close();
    EXPECT_FALSE(Preferences::HasKey("session"));
}

}  // namespace
