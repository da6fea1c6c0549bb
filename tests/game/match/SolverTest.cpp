/*
 * Checks the two move finders on small boards: SolverSwap looks for a swap of neighbours that
 * makes a line of three, and SolverChain looks for groups of three or more joined through their
 * four neighbours. Boards are painted from strings into a TestField, and HintLog stands in for the
 * listener to keep each hint's cells. Both solvers count idle ticks: past 600 they send a hint if
 * there is a move, and set the count back to -600.
 */
#include "MatchTestSupport.h"
#include "framework/core/Random.h"
#include "game/match/SolverChain.h"
#include "game/match/SolverListener.h"
#include "game/match/SolverSwap.h"

#include <gtest/gtest.h>

namespace {

class HintLog : public SolverListener {
public:
    // Copies the count cells the hint points at, as one list per hint.
    void ShowHint(int count, const int* cells) override { hints.emplace_back(cells, cells + count); }
    std::vector<std::vector<int>> hints;
};

// No two neighbours share a colour and no swap makes a line.
const std::vector<std::string> kStuck = {
    "1234", "3412", "1234", "3412",
};

TEST(SolverSwap, StuckBoardHasNoMovesAndNoHint)
{
    TestField field;
    Paint(field, kStuck);
    HintLog log;
    SolverSwap solver(&field, &log);
    EXPECT_EQ(solver.Solve(), 0);
    // The idle count still wraps to -600 after 601 ticks, even with no move to show.
    for (int i = 0; i < 601; ++i)
        solver.Tick();
    EXPECT_TRUE(log.hints.empty());
    EXPECT_EQ(solver.GetIdle(), -600);
}

TEST(SolverSwap, HintComesOnThe601stIdleTick)
{
    TestField field;
    Paint(field, { "1123", "3412" }); // (2,1)=1 swaps up into (2,0): 1 1 1
    HintLog log;
    SolverSwap solver(&field, &log);
    EXPECT_EQ(solver.Solve(), 1);
    // Both cells of the one swap carry the move's number, 1.
    EXPECT_EQ(solver.GetMark(2, 0), 1);
    EXPECT_EQ(solver.GetMark(2, 1), 1);
    for (int i = 0; i < 600; ++i)
        solver.Tick();
    EXPECT_TRUE(log.hints.empty());
    solver.Tick();
    ASSERT_EQ(log.hints.size(), 1u);
    // Cells are numbered x + 10 y here, so (2, 0) is 2 and (2, 1) is 12.
    EXPECT_EQ(log.hints[0], (std::vector<int>{ 2, 12 }));
    EXPECT_EQ(solver.GetIdle(), -600);
    // From -600 the count needs 1200 ticks to reach 600 again, and the next tick gives the second
    // hint.
    for (int i = 0; i < 1200; ++i)
        solver.Tick();
    EXPECT_EQ(log.hints.size(), 1u);
    solver.Tick();
    EXPECT_EQ(log.hints.size(), 2u);
    solver.ResetIdle();
    EXPECT_EQ(solver.GetIdle(), 0);
}

TEST(SolverSwap, LineAfterSwapHonoursBoxesChainsAndJokers)
{
    struct Case {
        const char* name;
        char middle;    // brick at (1, 0)
        uint32_t flags; // on (1, 0)
        bool line;
    };
    const Case cases[] = {
        { "plain", '1', 0, true },
        { "boxed breaks the line", '1', kBrickBox, false },
        { "chained still counts", '1', kBrickChain, true },
        { "joker does not match red", 'J', 0, false },
    };
    for (const Case& c : cases) {
        TestField field;
        // Row 0 is 2, the middle brick, 1, 3, and row 1 is a red brick under the 2, so bringing it
        // up lines it up with the middle and the red at (2, 0).
        Paint(field, { std::string("2") + c.middle + "13", "1" });
        field.GetBrick(1, 0)->SetFlag(c.flags);
        SolverSwap solver(&field, nullptr);
        // The red brick of (0, 1) arriving at (0, 0).
        EXPECT_EQ(solver.LineAfterSwap(0, 0, 0, 1, 1), c.line) << c.name;
        EXPECT_EQ(solver.Solve(), c.line ? 1 : 0) << c.name;
    }
}

TEST(SolverSwap, LineAfterSwapStopsAtTheCellSwappedFrom)
{
    TestField field;
    Paint(field, { "1213" });
    SolverSwap solver(&field, nullptr);
    // Red arriving at (1, 0) from (0, 0) cannot count the red it left there, so there is no line;
    // coming from (1, 1), the reds on either side make three.
    EXPECT_FALSE(solver.LineAfterSwap(1, 0, 0, 0, 1));
    EXPECT_TRUE(solver.LineAfterSwap(1, 0, 1, 1, 1));
}

TEST(Solver, OppositeDirections)
{
    // Directions 1 and 3 are opposite, as are 2 and 4; 0, 5 and -1 give 0.
    const int expected[] = { 0, 3, 4, 1, 2, 0 };
    for (int d = 0; d <= 5; ++d)
        EXPECT_EQ(Opposite(d), expected[d]) << d;
    EXPECT_EQ(Opposite(-1), 0);
}

TEST(SolverChain, GroupsJoinThroughFourNeighboursOnly)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int moves;
    };
    // Two joined bricks make no move and three do, with a joker standing in for a colour, while a
    // key joins nothing.
    const Case cases[] = {
        { "diagonal does not join", { "1.", ".1", "..1" }, 0 },
        { "L shape", { "11", ".1" }, 1 },
        { "joker completes two red", { "1J1" }, 1 },
        { "two apart", { "11.11" }, 0 },
        { "key joins nothing", { "1K1" }, 0 },
        { "two groups", { "111.222" }, 2 },
        // Branched groups: the search follows one path and marks only that
        // path and its neighbours, so a branch it left unsearched can count
        // again from a later start cell.
        { "plus", { ".1.", "111", ".1." }, 1 },
        { "comb", { "1.1.1", "11111" }, 1 },
        { "H", { "1.1", "111", "1.1" }, 2 },
        { "long arms",
          { "....1....", "....1....", "....1....", "....1....", "111111111", "....1....", "....1....",
            "....1....", "....1...." },
          3 },
        { "fork", { "1111111", "...1...", "...1...", "...1..." }, 1 },
        { "ring", { "111", "1.1", "111" }, 1 },
    };
    for (const Case& c : cases) {
        TestField field;
        Paint(field, c.rows);
        SolverChain solver(&field, nullptr);
        EXPECT_EQ(solver.Solve(), c.moves) << c.name;
    }
}

// The H: the search from (0, 0) runs down the left leg and stops there, so
// the bar's middle carries move 1 only as a neighbour; the right leg is move
// 2 and takes the middle over.
TEST(SolverChain, BranchLeftUnsearchedIsAMoveOfItsOwn)
{
    TestField field;
    Paint(field, { "1.1", "111", "1.1" });
    SolverChain solver(&field, nullptr);
    ASSERT_EQ(solver.Solve(), 2);
    // Move 1 marks the left leg and the bar's middle, which move 2 then marks again; the top and
    // bottom middle cells stay 0.
    const int marks[3][3] = { { 1, 0, 2 }, { 1, 2, 2 }, { 1, 0, 2 } };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(solver.GetMark(x, y), marks[y][x]) << x << "," << y;
}

TEST(SolverChain, BoxedBrickJoinsNoGroupAndHintListsTheGroup)
{
    TestField field;
    Paint(field, { "111", "1.." });
    // The box at (0, 1) cuts that brick out, leaving the top row as the one group.
    field.GetBrick(0, 1)->SetFlag(kBrickBox);
    HintLog log;
    SolverChain solver(&field, &log);
    // No Solve is called here, yet after the ticks the move count reads 1 and the hint lists cells
    // 0, 1, 2 of the top row. Seeding first keeps the run repeatable.
    Kivo::SeedRandomInt(1);
    for (int i = 0; i < 601; ++i)
        solver.Tick();
    EXPECT_EQ(solver.GetMoveCount(), 1);
    ASSERT_EQ(log.hints.size(), 1u);
    EXPECT_EQ(log.hints[0], (std::vector<int>{ 0, 1, 2 }));
}

} // namespace
