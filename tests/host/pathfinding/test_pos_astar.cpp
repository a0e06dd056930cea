#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "host/core/GameConst.h"
#include "host/pathfinding/PosAStar.h"
#include "support/LogCapture.h"

namespace host {
namespace {

using engine::Position;
using engine::Vector3;

// Rows of a picture, top row y = 0: '.' walkable, '#' blocked, as map text (one line per
// column).
std::string Map(const std::vector<std::string>& rows) {
    std::string text = std::to_string(rows[0].size()) + "," + std::to_string(rows.size());
    for (size_t x = 0; x < rows[0].size(); ++x) {
        text += "\n";
        for (size_t y = 0; y < rows.size(); ++y)
            text += (y ? "," : "") + std::string(rows[y][x] == '.' ? "1" : "0");
    }
    return text;
}

std::string Text(const std::vector<Position>& route) {
    std::string out;
    for (const Position& p : route)
        out += "(" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")";
    return out;
}

std::string Text(const std::vector<Vector3>& points) {
    std::string out;
    for (const Vector3& p : points)
        out += "(" + std::to_string(static_cast<int>(p.x)) + "," +
               std::to_string(static_cast<int>(p.y)) + (p.z == 0 ? ")" : ",z)");
    return out;
}

struct PosAStarTest : ::testing::Test {
    engine::Engine engine;
    PosAStar* finder = engine::Node::Create("map")->AddComponent<PosAStar>();
};

TEST_F(PosAStarTest, EqualRoutesAreChosenByMoveOrderAndFirstInFirstOut) {
    finder->InitStar(Map({"...", "...", "..."}));
    EXPECT_EQ(Text(finder->FindPathRaw({0, 0}, {2, 2})), "(0,0)(1,0)(2,0)(2,1)(2,2)");
    EXPECT_EQ(Text(finder->FindPath({2, 2}, {0, 0})), "(2,2)(1,2)(0,2)(0,1)(0,0)");

    GameConst::LogState = false;
    testsupport::LogCapture log;
    EXPECT_EQ(Text(finder->FindPath2({0, 0}, {2, 2})), "(0,0)(2,0)(2,2)");
    EXPECT_FALSE(log.Has("START:Position: (0, 0)   END:Position: (2, 2)"));
    EXPECT_TRUE(
        log.Has("PATH:Position: (0, 0),Position: (1, 0),Position: (2, 0),Position: (2, "
                "1),Position: (2, 2),"));
    EXPECT_TRUE(log.Has("PATH2:(0, 0), (2, 0), (2, 2), "));
    GameConst::LogState = true;
    finder->FindPath2({1, 1}, {1, 1});
    EXPECT_TRUE(log.Has("START:Position: (1, 1)   END:Position: (1, 1)"));
    GameConst::LogState = false;
}

TEST_F(PosAStarTest, CornersKeepOnlyTurningPoints) {
    finder->InitStar(Map({
        ".....",
        "####.",
        ".....",
        ".####",
        ".....",
    }));
    EXPECT_EQ(Text(finder->FindPath2({0, 0}, {4, 4})), "(0,0)(4,0)(4,2)(0,2)(0,4)(4,4)");
    EXPECT_EQ(Text(finder->FindPath2({0, 0}, {3, 0})), "(0,0)(3,0)");
    EXPECT_EQ(Text(finder->FindPath2({2, 2}, {2, 2})), "(2,2)");
    EXPECT_TRUE(finder->FindPath2({0, 0}, {0, 1}).empty());
}

TEST_F(PosAStarTest, CellCostsSteerTheRouteButNeverTheWalkableFlags) {
    finder->InitStar(Map({".....", ".....", "....."}));
    finder->SetCellCost(2, 1, 2);
    EXPECT_EQ(Text(finder->FindPathRaw({0, 1}, {4, 1})), "(0,1)(1,1)(2,1)(3,1)(4,1)");
    // At 5 the two extra cells of a detour cost less than crossing.
    finder->SetCellCost(2, 1, 5);
    auto detour = finder->FindPathRaw({0, 1}, {4, 1});
    EXPECT_EQ(detour.size(), 7u);
    for (const Position& p : detour) EXPECT_FALSE(p == (Position{2, 1}));

    try {
        finder->SetCellCost(2, 1, 0.5f);
        ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(),
                     "Argument with value 0.5 is invalid. The cost of traversing a cell cannot be "
                     "less than one");
    }
    EXPECT_THROW(finder->SetCellCost(2, 1, std::nanf("")), std::out_of_range);
    EXPECT_EQ(finder->mAStar->GetCellCost({2, 1}), 5);

    finder->BlockCell(2, 0);
    finder->BlockCell(2, 1);
    finder->BlockCell(2, 2);
    EXPECT_TRUE(finder->FindPathRaw({0, 1}, {4, 1}).empty());
    EXPECT_TRUE(finder->CanMove(2, 1));
    finder->UnblockCell(2, 1);
    EXPECT_EQ(finder->FindPathRaw({0, 1}, {4, 1}).size(), 5u);
}

TEST_F(PosAStarTest, UnblockingOpensCellsTheMapBlocked) {
    finder->InitStar(Map({".#.", "###"}));
    EXPECT_FALSE(finder->CanMove(1, 0));
    EXPECT_TRUE(finder->FindPathRaw({0, 0}, {2, 0}).empty());
    finder->UnblockCell(1, 0);
    EXPECT_EQ(Text(finder->FindPathRaw({0, 0}, {2, 0})), "(0,0)(1,0)(2,0)");
    EXPECT_FALSE(finder->CanMove(1, 0));
    // A second InitStar forgets every cost set since the first.
    finder->InitStar(Map({".#.", "###"}));
    EXPECT_TRUE(finder->FindPathRaw({0, 0}, {2, 0}).empty());
}

TEST_F(PosAStarTest, StartEqualToEndIsOneCellUnlessItIsBlocked) {
    finder->InitStar(Map({".#"}));
    EXPECT_EQ(Text(finder->FindPathRaw({0, 0}, {0, 0})), "(0,0)");
    EXPECT_TRUE(finder->FindPathRaw({1, 0}, {1, 0}).empty());
    EXPECT_TRUE(finder->FindPathRaw({0, 0}, {1, 0}).empty());
    // A blocked start still sets out.
    EXPECT_EQ(Text(finder->FindPathRaw({1, 0}, {0, 0})), "(1,0)(0,0)");
}

TEST_F(PosAStarTest, PositionsOutsideTheGridAreReportedWithTheirRange) {
    finder->InitStar(Map({"...", "..."}));
    testsupport::LogCapture log;
    finder->SetCellCost(3, 0, 2);
    finder->BlockCell(0, -1);
    finder->UnblockCell(0, 2);
    EXPECT_EQ(
        log.Texts(engine::LogLevel::Error),
        (std::vector<std::string>{"The x-coordinate 3 is outside of the expected range [0...3])",
                                  "The y-coordinate -1 is outside of the expected range [0...2])",
                                  "The y-coordinate 2 is outside of the expected range [0...2])"}));
    try {
        finder->FindPathRaw({0, 0}, {-4, 1});
        ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "The x-coordinate -4 is outside of the expected range [0...3])");
    }
    EXPECT_THROW(finder->FindPathRaw({0, 5}, {0, 0}), std::out_of_range);
    // The cost is checked before the position.
    EXPECT_THROW(finder->SetCellCost(-1, 0, 0), std::out_of_range);
}

TEST_F(PosAStarTest, FloatEndpointsAreCutTowardsZero) {
    finder->InitStar(Map({"....", "....", "....", "...."}));
    EXPECT_EQ(Text(finder->FindPathOther({1.9f, 2.9f}, {3.99f, 2.5f, 7})), "(1,2)(2,2)(3,2)");
    EXPECT_EQ(Text(finder->FindPathOther({-0.5f, 0.7f}, {0, 0, 0})), "(0,0)");
    EXPECT_THROW(finder->FindPathOther({0, 0}, {1e20f, 0, 0}), std::out_of_range);
    EXPECT_THROW(finder->FindPathOther({0, 0}, {std::nanf(""), 0, 0}), std::out_of_range);
}

TEST_F(PosAStarTest, PlacesCellsAndPicksWalkableOnes) {
    EXPECT_THROW(finder->FindPathRaw({0, 0}, {0, 0}), std::logic_error);
    EXPECT_FALSE(finder->RandomCanRun());
    finder->InitStar(Map({"#.#.", "...."}));
    EXPECT_EQ(finder->GetPosition({1, 1}), (Vector3{0, 0, 0}));
    finder->SetMapWidthAndHeigth(8, 4);
    EXPECT_EQ(finder->GetPosition({0, 0}), (Vector3{-3, -1, 0}));
    EXPECT_EQ(finder->GetPosition({3, 1}), (Vector3{3, 1, 0}));
    std::vector<Position> walkable;
    for (size_t i = 0; i < finder->canRun.size(); ++i) walkable.push_back(finder->canRun[i]);
    EXPECT_EQ(Text(walkable), "(0,1)(1,0)(1,1)(2,1)(3,0)(3,1)");
    engine::Random::InitState(5);
    for (int i = 0; i < 32; ++i) {
        auto p = finder->RandomCanRun();
        ASSERT_TRUE(p);
        EXPECT_TRUE(finder->CanMove(p->X, p->Y));
    }
    finder->InitStar(Map({"##"}));
    EXPECT_FALSE(finder->RandomCanRun());
}

}  // namespace
}  // namespace host
