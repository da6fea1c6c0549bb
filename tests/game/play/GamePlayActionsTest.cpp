/*
 * Exercises the play field's destructive actions on painted fields: single hits through DestroyAt
 * and the numbers they return, the blast shapes, the row blast spreading over effect steps,
 * energized bricks going off later, boxes breaking beside hits, armed bonuses and the slots they
 * give back, the magnet, lightning, the mixer and the chain penalty. Each test paints a Swap or
 * Group field, acts on it, advances it with Run, Effects or ProcessTimedActions, and reads back
 * brick codes, flags and hold-backs. The fixture seeds the random generator and resets shared game
 * state before each test, and keeps a TickFrames and a CurrentProfile alive through it.
 */
#include "tests/game/play/GamePlayTestSupport.h"

#include "framework/graphics/Graphics.h"
#include "game/effects/GfxBricksExchange.h"
#include "game/effects/GfxFluids.h"
#include "game/match/BrickColored.h"
#include "game/match/BrickHelper.h"
#include "tests/support/RecordingImage.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

using namespace playtest;

namespace {

class Actions : public ::testing::Test {
protected:
    // Seed 11 makes the random picks of lightning, the mixer and the penalty the same on every
    // run; the shared state reset keeps one test's leftovers from the next.
    void SetUp() override
    {
        Kivo::SeedRandomInt(11);
        GamePlayBase::ResetSharedState();
    }
    TickFrames frames;
    // The cells whose brick went empty.
    std::set<std::pair<int, int>> Emptied(const Swap& play) const
    {
        std::set<std::pair<int, int>> cells;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                if (play.IsCell(x, y) && play.GetBrickCode(x, y) == 0)
                    cells.insert({ x, y });
        return cells;
    }
    void Full(Swap& play, const char* second = "1")
    {
        std::vector<std::string> rows;
        for (int y = 0; y < 10; ++y) {
            std::string row;
            for (int x = 0; x < 10; ++x)
                row += std::string("-") + second + " ";
            rows.push_back(row);
        }
        play.Paint(rows);
    }
    CurrentProfile profile;
};

TEST_F(Actions, DestroyAtResults)
{
    Swap play;
    play.Paint({ "-1 -_ -K -b -C o1 O1 -e" });
    // Results in this test: 0 off the field, at an unpainted cell and at x 1 and 2; 1 for the box,
    // 9 for a chain hit, 3 for a plain brick, 7 on the two-hit cells.
    EXPECT_EQ(play.DestroyAt(-1, 0, 0), 0);
    EXPECT_EQ(play.DestroyAt(0, 9, 0), 0); // a gap holds an empty brick
    EXPECT_EQ(play.DestroyAt(1, 0, 0), 0);
    EXPECT_EQ(play.DestroyAt(2, 0, 0), 0);
    // A box only joins the hit cells.
    EXPECT_EQ(play.DestroyAt(3, 0, 0), 1);
    EXPECT_EQ(play.GetBrickCode(3, 0), 1);
    ASSERT_EQ(play.mHitCells.size(), 1u);
    // Two chains take two hits, the third destroys.
    EXPECT_EQ(play.DestroyAt(4, 0, 0), 9);
    EXPECT_EQ(play.GetBrickFlags(4, 0), 1u);
    play.Paint({ "-1 -_ -K -b -c o1 O1 -e" });
    // Repainted as "-c", one more hit returning 9 leaves the brick with no flags.
    EXPECT_EQ(play.DestroyAt(4, 0, 0), 9);
    EXPECT_EQ(play.GetBrickFlags(4, 0), 0u);
    play.Run(30);
    play.Paint({ "-1 -_ -K -b -1 o1 O1 -e" });
    EXPECT_EQ(play.DestroyAt(4, 0, 0), 3);
    EXPECT_EQ(play.DestroyAt(5, 0, 0), 7);
    // Destroying on the "o1" cell clears the cell's flags.
    EXPECT_EQ(play.GetCellFlags(5, 0), 0u);
    // A moving brick is left alone.
    play.GetBrick(0, 0)->MoveTo(0, 3);
    // MoveTo sets the brick moving, and DestroyAt returns 0 for it.
    EXPECT_EQ(play.DestroyAt(0, 0, 0), 0);
}

TEST_F(Actions, TwoHitCellsAndBlastKinds)
{
    Swap play;
    struct Case {
        int kind;
        uint32_t after; // cell flags after one destroy on a flags-24 cell
    };
    const Case cases[] = { { 0, 8 }, { 1, 8 }, { 2, 24 }, { 3, 24 } };
    for (const Case& c : cases) {
        play.Paint({ "O1" });
        // Kinds 0 and 1 leave a flags-24 cell at 8 and return 7; kinds 2 and 3 leave it at 24 and
        // return 3.
        EXPECT_EQ(play.DestroyAt(0, 0, c.kind), c.after == 24 ? 3 : 7) << c.kind;
        EXPECT_EQ(play.GetCellFlags(0, 0), c.after) << c.kind;
    }
    play.Paint({ "o1" });
    play.GetCell(0, 0)->mFlags = 8;
    // Kind 1 on a cell already at 8 clears it to 0.
    EXPECT_EQ(play.DestroyAt(0, 0, 1), 7);
    EXPECT_EQ(play.GetCellFlags(0, 0), 0u);
}

TEST_F(Actions, BlastShapes)
{
    Swap play;
    Full(play);
    play.BombBlast(0, 0);
    // At the corner only the four cells on the field around it go.
    EXPECT_EQ(Emptied(play), (std::set<std::pair<int, int>>{ { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } }));

    Full(play);
    play.BiggerMatchBlast(5, 5);
    auto cells = Emptied(play);
    // A 5 by 5 square around (5,5) less its four corners: 25 - 4 = 21.
    EXPECT_EQ(cells.size(), 21u);
    EXPECT_FALSE(cells.count({ 3, 3 }));
    EXPECT_FALSE(cells.count({ 7, 7 }));
    EXPECT_TRUE(cells.count({ 3, 4 }));

    Full(play);
    play.GetBrick(4, 4)->SetFlag(kBrickEnergized); // an energized diagonal
    play.GetBrick(6, 6)->SetFlag(kBrickChain);     // a chained diagonal stays
    play.EnergyBlast(5, 5);
    // The energy blast takes the four neighbours plus an energized diagonal; plain and chained
    // diagonals stay.
    EXPECT_EQ(Emptied(play), (std::set<std::pair<int, int>>{ { 4, 5 }, { 6, 5 }, { 5, 4 }, { 5, 6 }, { 4, 4 } }));
}

TEST_F(Actions, RowBlastTravelsOutward)
{
    Swap play;
    Full(play);
    play.RowBlast(3, 2);
    play.UpdateGfx();
    // At first only the origin is gone.
    EXPECT_EQ(Emptied(play), (std::set<std::pair<int, int>>{ { 3, 2 } }));
    play.Effects(22);
    EXPECT_EQ(Emptied(play).size(), 5u); // columns 1..5 after two steps of 0.1 s
    play.Effects(100);
    EXPECT_EQ(Emptied(play).size(), 10u);
    // Ten cells: the whole row, with no effect left running.
    EXPECT_EQ(play.GetEffectCount(), 0);
}

TEST_F(Actions, EnergizedBricksExplodeLater)
{
    Swap play;
    play.Paint({ "-2 -3 -4 -5", "-e -e -3 -6" });
    // Destroying the energized brick at (0,1) returns 3; its blast follows on the 15th timed
    // action.
    EXPECT_EQ(play.DestroyAt(0, 1, 0), 3);
    for (int i = 0; i < 14; ++i)
        play.ProcessTimedActions();
    EXPECT_EQ(play.GetBrickCode(1, 1), 1);
    play.ProcessTimedActions();
    // Its neighbours went, the energized one among them, which goes off in turn.
    EXPECT_EQ(play.GetBrickCode(0, 0), 0);
    EXPECT_EQ(play.GetBrickCode(1, 1), 0);
    EXPECT_EQ(play.GetBrickCode(2, 1), 3);
    // Another 15 actions set off (1,1), which takes (2,1) and (1,0).
    for (int i = 0; i < 15; ++i)
        play.ProcessTimedActions();
    EXPECT_EQ(play.GetBrickCode(2, 1), 0);
    EXPECT_EQ(play.GetBrickCode(1, 0), 0);
}

TEST_F(Actions, BoxesBreakBesideHits)
{
    Swap play;
    play.Paint({ "-b -1 -b", "-b -b -2" });
    play.DestroyAt(1, 0, 0);
    // ProcessHitCells breaks the boxes next to the hit and clears the hit list.
    play.ProcessHitCells();
    // The 4-neighbours break, the diagonal box stays.
    EXPECT_EQ(play.GetBrickFlags(0, 0), 0u);
    EXPECT_EQ(play.GetBrickFlags(2, 0), 0u);
    EXPECT_EQ(play.GetBrickFlags(1, 1), 0u);
    // The diagonal box keeps its flags, 4.
    EXPECT_EQ(play.GetBrickFlags(0, 1), 4u);
    EXPECT_TRUE(play.mFieldChanged);
    EXPECT_TRUE(play.mHitCells.empty());
}

TEST_F(Actions, ArmedBonuses)
{
    Swap play;
    Full(play, "2");
    // Progress slots: 0 for the bomb, 2 the row, 3 the magnet, as the checks below use them.
    play.panels.mProgress[0] = 1.0f;
    play.panels.mProgress[2] = 1.0f;
    // Off the field, at (-1,-1), the bonus is only armed: false, with cursor 1 and its progress
    // emptied.
    EXPECT_FALSE(play.UseBonus(kBonusBomb, -1, -1));
    EXPECT_EQ(play.GetArmedCursor(), 1);
    EXPECT_EQ(play.panels.mProgress[0], 0.0f);
    // Taking the row gives the bomb back.
    EXPECT_FALSE(play.UseBonus(kBonusRow, -1, -1));
    EXPECT_EQ(play.GetArmedCursor(), 2);
    EXPECT_EQ(play.panels.mProgress[0], 1.0f);
    EXPECT_EQ(play.panels.mProgress[2], 0.0f);
    // A click applies the armed bonus itself.
    play.CellDown(4, 6, 0);
    EXPECT_EQ(play.GetArmedCursor(), 0);
    play.Effects(120);
    EXPECT_EQ(play.Bricks(), 10);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(play.GetBrickCode(x, 6), 0);
    // Locking or deactivating gives an armed slot back.
    EXPECT_FALSE(play.UseBonus(kBonusMagnet, -1, -1));
    // Arming the magnet then deactivating clears the cursor and refills slot 3.
    play.SetActive(false);
    EXPECT_EQ(play.GetArmedCursor(), 0);
    EXPECT_EQ(play.panels.mProgress[3], 1.0f);
}

TEST_F(Actions, MagnetRefusalsGiveTheSlotBack)
{
    Swap play;
    play.Paint({ "-b -_ -K -3" });
    // A box, a gap and the brick at x 2 each refuse the magnet, and its progress comes back.
    for (int x : { 0, 1, 2 }) {
        play.panels.mProgress[3] = 0.0f;
        EXPECT_FALSE(play.UseBonus(kBonusMagnet, x, 0)) << x;
        EXPECT_EQ(play.panels.mProgress[3], 1.0f) << x;
    }
    // Free bricks of the colour go, chained ones stay.
    play.Paint({ "-3 -4 -3 -5", "-3 -c" });
    play.GetBrick(1, 1)->ClearFlag(kBrickChain);
    play.PutBrick(3, 1, 1)->SetFlag(kBrickChain);
    EXPECT_TRUE(play.UseBonus(kBonusMagnet, 0, 0));
    EXPECT_EQ(play.Count(3), 1);
    EXPECT_EQ(play.GetBrickCode(1, 1), 3);
    // Each taken brick's cell waits for its part of the sweep.
    EXPECT_GE(play.GetHoldBack(0, 0), 100);
    EXPECT_GE(play.GetHoldBack(2, 0), 100);
}

TEST_F(Actions, LightningPrefersBreakableCells)
{
    Swap play;
    std::vector<std::string> rows;
    for (int y = 0; y < 10; ++y)
        rows.push_back(y == 9 ? "o2 o2 o2 o2 o2 o2 o2 o2 o2 o2 " : Row("1212121212"));
    play.Paint(rows);
    // From a point off the field the strike starts 20 fluid effects and holds 20 cells, at least 6
    // of them on the bottom row.
    play.Lightning(-300, -560);
    EXPECT_EQ(play.Running<GfxFluids>(), 20);
    int held = 0, heldBreakable = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            if (play.GetHoldBack(x, y) > 0) {
                ++held;
                heldBreakable += y == 9;
            }
    EXPECT_EQ(held, 20);
    EXPECT_GE(heldBreakable, 6);
    play.Effects(150);
    EXPECT_EQ(play.Bricks(), 20);
    // All fluids are done after 150 effect steps.
    EXPECT_EQ(play.Running<GfxFluids>(), 0);
}

// A group game whose coloured bricks log each time the field draws them.
class DrawnGroup : public Group {
public:
    struct Brick : BrickColored {
        Brick(int code, std::map<const BrickBase*, int>* log) : BrickColored(static_cast<uint8_t>(code)), mLog(log) {}
        void DrawTop(Kivo::Graphics& g) override
        {
            ++(*mLog)[this];
            BrickColored::DrawTop(g);
        }
        std::map<const BrickBase*, int>* mLog;
    };
    BrickBase* CreateBrick(int code) override
    {
        // Codes outside 1 to 10 are made by Group as usual.
        if (code < 1 || code > 10)
            return Group::CreateBrick(code);
        BrickBase* brick = new Brick(code, &drawn);
        // The logging brick is given the game as its listener.
        brick->mListener = this;
        return brick;
    }
    std::map<const BrickBase*, int> drawn;
};

// The mixer holds each exchanged cell 1.0 s, after which its brick may be
// played again. The bricks stand in their new cells at once and the field
// draws them there, each once, while their pictures are still flying.
TEST_F(Actions, MixedBricksAreFreeAfterOneSecondAndDrawnInPlace)
{
    DrawnGroup play;
    play.Paint(std::vector<std::string>(10, Row("1234512345")));
    play.mHitsLeft = 5; // the level goes on
    std::vector<const BrickBase*> before;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            before.push_back(play.GetBrick(x, y));
    // Used from a point off the field; more than 40 of the 100 bricks change cells.
    ASSERT_TRUE(play.UseBonus(kBonusMixer, -400, -265));
    int moved = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            moved += play.GetBrick(x, y) != before[static_cast<size_t>(y * 10 + x)];
    EXPECT_GT(moved, 40);
    // After 110 steps the exchange effect still runs, so the draw below happens while pictures
    // fly.
    play.Run(110);
    ASSERT_GT(play.Running<GfxBricksExchange>(), 0);
    RecordingImage screen(800, 600);
    Kivo::Graphics g(&screen);
    play.DrawField(&g);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            EXPECT_TRUE(play.IsSelectableBrick(x, y)) << x << "," << y;
            const BrickBase* brick = play.GetBrick(x, y);
            EXPECT_EQ(play.drawn[brick], 1) << x << "," << y;
            // A fresh brick placed at (x,y) gives the drawn position of a brick at rest there.
            BrickBase home;
            home.PlaceAt(x, y);
            float px = 0, py = 0, hx = 0, hy = 0;
            brick->GetDrawPos(px, py);
            home.GetDrawPos(hx, hy);
            EXPECT_EQ(px, hx) << x << "," << y;
            EXPECT_EQ(py, hy) << x << "," << y;
        }
    play.Run(100);
    // 100 more steps end every effect.
    EXPECT_EQ(play.GetEffectCount(), 0);
}

TEST_F(Actions, ChainPenaltyChainsAFreeBrick)
{
    Swap play;
    Full(play, "4");
    // On a field with no chains, 60 steps after the penalty exactly one brick is chained.
    play.ChainPenalty(0.0f);
    play.Effects(60);
    int chained = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            chained += play.IsChained(x, y);
    EXPECT_EQ(chained, 1);
}

} // namespace
