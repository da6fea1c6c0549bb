/*
 * Tests the shared game-play logic through the support header's Group, Swap and Chain play types,
 * which are used here as three modes of one base. The fixture seeds the random generator and
 * resets shared state before each test, so the draws and outcomes repeat from run to run. Load
 * turns painted rows into a level by a round trip through a LevelMap and binds the fixture's
 * Counter to the level-done callback, so done.n counts level completions. Most checks drive the
 * play by ticks (Update, Run, Settle) and then read back brick codes, hold-backs, key state,
 * profile scores or running effects.
 */
#include "tests/game/play/GamePlayTestSupport.h"

#include "game/effects/GfxSwirlText.h"
#include "game/match/BrickColored.h"
#include "game/match/ISolver.h"
#include "game/match/LevelMap.h"
#include "game/play/GamePlayTips.h"
#include "game/ui/Callback.h"

#include <gtest/gtest.h>

#include <set>

using namespace playtest;

namespace {

// Counts calls to Hit; the fixture binds one to the level-done callback, so n is the number of
// completions seen so far.
class Counter {
public:
    void Hit() { ++n; }
    int n = 0;
};

class Base : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed seed makes every random brick and shuffle repeat; the reset keeps state left by
        // one play object from reaching the next test.
        Kivo::SeedRandomInt(5);
        GamePlayBase::ResetSharedState();
    }
    template <class P>
    void Load(P& play, const std::vector<std::string>& rows)
    {
        // Painting, storing into a map and loading it back sends the test level through the same
        // LoadLevelMap path as a level from a map.
        play.Paint(rows);
        LevelMap map(0, 0);
        play.StoreLevelMap(map);
        play.LoadLevelMap(map);
        // Each call of the level-done callback bumps done.n, which the tests compare against 0 or
        // 1.
        play.SetLevelDoneCallback(new CB_Callback<Counter, void>(&done, &Counter::Hit));
    }
    CurrentProfile profile;
    Counter done;
};

// Rows with no line and no group of three: colours by (x + 2y) mod 4.
std::vector<std::string> Quiet(int rows = 10)
{
    std::vector<std::string> out;
    for (int y = 0; y < rows; ++y) {
        std::string row;
        // Each cell is three characters: a marker, the colour digit and a space, so cell x starts
        // at character 3x. Horizontal neighbours differ by 1 mod 4 and vertical ones by 2, so no
        // two touching cells match; for example row 1 starts 3 4 1 2.
        for (int x = 0; x < 10; ++x)
            row += std::string("-") + static_cast<char>('1' + (x + 2 * y) % 4) + " ";
        out.push_back(row);
    }
    return out;
}

TEST_F(Base, KeyStatesAtLoad)
{
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int state;
    };
    // The expected value is either a count of hits still to deliver or one of the key constants
    // kNoKey and kKeyInPlay.
    const Case cases[] = {
        { "plain", { "-1 -2 -3" }, 0 },
        { "cells to break", { "o1 O2 -3" }, 3 },
        { "a way to the hole", { "S1 o2", "k1 -2", "H3 -1" }, 1 },
        { "a start with no way", { "S1 o2", "-1 -2", "H3 -1" }, kNoKey },
        { "the key and nothing to break", { "SK -2", "k1 -2", "H3 -1" }, kKeyInPlay },
    };
    for (const Case& c : cases) {
        Group play;
        Load(play, c.rows);
        EXPECT_EQ(play.GetKeyState(), c.state) << c.what;
    }
}

TEST_F(Base, LevelEnds)
{
    {
        // Nothing to break: won on the first quiet, active tick, once.
        Group play;
        Load(play, Quiet());
        play.Update();
        EXPECT_EQ(done.n, 1);
        // A second notification after the win must not call the callback again.
        play.NotifyLevelDone();
        EXPECT_EQ(done.n, 1);
    }
    // The counter belongs to the fixture, so it is cleared before the second level.
    done.n = 0;
    {
        // A hole but no key start: won once the last cell is broken.
        Group play;
        auto rows = Quiet();
        // Character 0 is the marker of cell 0, so this marks (0, 5) and puts the hole at (0, 9).
        rows[5].replace(0, 1, "o");
        rows[9].replace(0, 1, "H");
        Load(play, rows);
        // With a cell still to break, 50 ticks must not end the level.
        play.Run(50);
        EXPECT_EQ(done.n, 0);
        // The selection survives ticks while cells remain.
        play.mSelX = 3;
        play.mSelY = 3;
        play.Run(5);
        EXPECT_EQ(play.mSelX, 3);
        // DestroyAt is retried once a tick until it reports a nonzero result; the cap of 1000
        // keeps a failing run from looping forever.
        for (int i = 0; i < 1000 && play.DestroyAt(0, 5, 0) == 0; ++i)
            play.Run(1);
        // Settling first lets the following Update be the quiet tick on which the win is detected.
        play.Settle();
        play.Update();
        EXPECT_EQ(done.n, 1);
        EXPECT_EQ(play.GetKeyState(), kNoKey);
    }
}

TEST_F(Base, BonusGameKeyTravelsToTheHole)
{
    // The bonus-game score is set before loading so that the level takes the bonus-game path with
    // its key.
    SetProfileInt("score_level_bonusgame", 12);
    Group play;
    auto rows = Quiet();
    // Character 12 is the marker of cell 4, so start, breakable cell and hole stand in column 4,
    // rows 0 to 2.
    rows[0].replace(12, 1, "S");
    rows[1].replace(12, 1, "k");
    rows[2].replace(12, 1, "H");
    Load(play, rows);
    play.Update();
    EXPECT_EQ(play.GetKeyState(), kKeyInPlay);
    EXPECT_EQ(play.GetBrickCode(4, 0), kBrickKey);
    // The new key is held back on its start cell for at least 40 while it appears.
    EXPECT_GE(play.GetHoldBack(4, 0), 40);
    play.Settle();
    // Breaking the two cells below the key opens its way down to the hole.
    play.DestroyAt(4, 1, 0);
    play.DestroyAt(4, 2, 0);
    play.Settle();
    // Each round gives one Update and one UpdateF(1.0f); 200 rounds bound the wait for the key to
    // reach the hole.
    for (int i = 0; i < 200 && done.n == 0; ++i)
        play.Update(), play.UpdateF(1.0f);
    EXPECT_EQ(play.GetBrickCode(4, 2), kBrickKey);
    EXPECT_EQ(done.n, 1);
}

// Tips that may always show; a tip counts as shown once it has shown.
struct RecordingTips : GamePlayTips {
    bool HasUnshownHints() override { return true; }
    bool CanShowHint() override { return true; }
    bool IsHintShown(const std::string& id) override { return shown.count(id) > 0; }
    void SetHintShown(const std::string& id) override { shown.insert(id); }
    // Showing a tip records it, so IsHintShown turns true once ShowHint has been called for that
    // id.
    void ShowHint(const std::string& id, int, int, int) override { shown.insert(id); }
    std::set<std::string> shown;
};

// The key's tips wait for the field to stand still. On a tip tick that
// places the key, the key's cell is held while it appears, so neither the
// key tip nor the rotate tips show until the hold is over.
TEST_F(Base, KeyTipsWaitForTheKeyToAppear)
{
    SetProfileInt("score_level_bonusgame", 12);
    struct Case {
        const char* tip;
        std::set<std::string> shownBefore;
        bool wayDown; // from the start at (4, 0) down column 4, else right along row 0
    };
    // The second case marks the two appearance tips as already shown, so the rotate tip is the
    // next one due.
    const Case cases[] = {
        { "key_appear", {}, true },
        { "board_rotate", { "key_appear", "hole_appear" }, false },
    };
    for (const Case& c : cases) {
        RecordingTips tips;
        tips.shown = c.shownBefore;
        Group play;
        play.SetTips(&tips);
        auto rows = Quiet();
        // A group to click, so that no shuffle runs.
        rows[9].replace(0, 9, "-1 -1 -1 ");
        rows[0].replace(12, 1, "S");
        if (c.wayDown) {
            rows[1].replace(12, 1, "k");
            rows[2].replace(12, 1, "H");
        } else {
            // Characters 15 and 18 are cells 5 and 6 of row 0, so the way runs right from the
            // start at (4, 0).
            rows[0].replace(15, 1, "k");
            rows[0].replace(18, 1, "H");
        }
        Load(play, rows);
        // Sets the tick counter so that this first Update is the tip tick that places the key.
        play.mTick = 999;
        play.Update();
        ASSERT_EQ(play.GetBrickCode(4, 0), kBrickKey) << c.tip;
        // A move count above zero shows that no shuffle took over this update.
        ASSERT_GT(play.GetMoveCount(), 0) << c.tip;
        EXPECT_FALSE(tips.IsHintShown(c.tip)) << c.tip;
        play.Run(100);
        EXPECT_TRUE(tips.IsHintShown(c.tip)) << c.tip;
    }
}

TEST_F(Base, PrepareResolvesLevelColours)
{
    Group play;
    play.SetColors({ 7, 8 });
    LevelMap map(4, 1);
    map.SetCell(0, 0, 254, 1, 0, 0);
    map.SetCell(1, 0, 253, 1, 0, 0);
    map.SetCell(2, 0, 252, 1, 0, 0);
    map.SetCell(3, 0, 255, 1, 0, 0);
    play.PrepareLevelMap(map);
    // Codes 254 and 253 resolve to the first and second level colours, 252 becomes 0 and 255 is
    // left as it is.
    const uint8_t expected[] = { 7, 8, 0, 255 };
    for (int x = 0; x < 4; ++x) {
        uint8_t code = 0;
        map.GetCell(x, 0, &code, nullptr, nullptr, nullptr);
        EXPECT_EQ(code, expected[x]) << x;
    }
}

TEST_F(Base, LoadCountsHitsAndFitsTheBoard)
{
    Group play;
    LevelMap big(15, 15);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x)
            big.SetCell(x, y, 3, 1, 0, x == 1 ? 24 : x == 2 ? 8 : 0);
    play.LoadLevelMap(big);
    // Ten rows of the board: 2 + 1 hits a row; the rest of the map is cut.
    EXPECT_EQ(play.GetKeyState(), 30);
    LevelMap small(3, 2);
    small.SetCell(0, 0, 0, 1, 0, 8);
    play.LoadLevelMap(small);
    // Loading the small map replaces the earlier total rather than adding to it: its one cell
    // gives 1.
    EXPECT_EQ(play.GetKeyState(), 1);
    EXPECT_EQ(play.GetCellKind(0, 0), 1);
    // Cells outside the 3 by 2 map load as kind 0.
    EXPECT_EQ(play.GetCellKind(5, 5), 0);
    EXPECT_NE(play.GetBrickCode(0, 0), 0); // code 0 draws a level colour
}

TEST_F(Base, RandomBricks)
{
    Swap swap;
    swap.SetColors({ 1, 2, 3 });
    int previous = -1;
    for (int i = 0; i < 300; ++i) {
        BrickBase* brick = swap.CreateRandomBrick();
        // With three colours two consecutive draws never share a code.
        EXPECT_NE(brick->GetCode(), previous);
        previous = brick->GetCode();
        delete brick;
    }
    // One colour, or none, never loops.
    swap.SetColors({ 4 });
    for (int i = 0; i < 3; ++i) {
        BrickBase* brick = swap.CreateRandomBrick();
        EXPECT_EQ(brick->GetCode(), 4);
        delete brick;
    }
    swap.SetColors({});
    BrickBase* none = swap.CreateRandomBrick();
    EXPECT_EQ(none->GetCode(), 0);
    delete none;
    // A remembered index beyond fewer colours is never used.
    Group group;
    group.SetColors({ 1, 2, 3, 4, 5 });
    // Fifty draws from five colours move the remembered colour index before the list shrinks to
    // two.
    for (int i = 0; i < 50; ++i)
        delete group.CreateRandomBrick();
    group.SetColors({ 6, 7 });
    for (int i = 0; i < 100; ++i) {
        BrickBase* brick = group.CreateRandomBrick();
        EXPECT_TRUE(brick->GetCode() == 6 || brick->GetCode() == 7);
        delete brick;
    }
}

TEST_F(Base, BigMatchesByMode)
{
    struct Case {
        int mode, count, bonus, flares;
    };
    // Flares: one to the colour's slot, four more on a bigger match; a big
    // match also sends an energizer.
    const Case cases[] = {
        { 1, 4, 0, 1 }, { 1, 5, 10, 2 }, { 1, 9, 10, 2 }, { 2, 6, 0, 1 }, { 2, 7, 10, 2 },
        { 2, 9, 20, 5 }, { 3, 5, 0, 1 }, { 3, 6, 10, 2 }, { 3, 8, 20, 5 },
    };
    for (const Case& c : cases) {
        // The bonus score is cleared before each case, so each expected bonus comes from one
        // removal.
        SetProfileInt("score_level_bonus", 0);
        std::unique_ptr<GamePlayBase> play(c.mode == 1 ? static_cast<GamePlayBase*>(new Swap)
                                                       : c.mode == 2 ? static_cast<GamePlayBase*>(new Group)
                                                                     : static_cast<GamePlayBase*>(new Chain));
        LevelMap map(10, 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                map.SetCell(x, y, static_cast<uint8_t>(1 + (x + 2 * y) % 4), 1, 0, y == 0 ? 8 : 0);
        play->LoadLevelMap(map);
        play->BricksRemoved(5, 5, 1, c.count);
        EXPECT_EQ(GetProfileInt("score_level_bonus"), c.bonus) << c.mode << " " << c.count;
        EXPECT_EQ(RunningEffects<GfxFastFlare>(*play) + RunningEffects<GfxEnergizerFly>(*play), c.flares)
            << c.mode << " " << c.count;
        // The blast takes the bricks around the cell.
        EXPECT_EQ(play->GetBrickCode(5, 5) == 0, c.bonus > 0);
        EXPECT_EQ(play->GetBrickCode(3, 5) == 0, c.bonus == 20);
    }
}

TEST_F(Base, ComboAwards)
{
    Swap play;
    ComboManager& combos = play.GetCombos();
    combos.Hit(1, 2, 2);
    // Repeating the same hit scores 10 on the combo counter.
    combos.Hit(1, 2, 2);
    EXPECT_EQ(GetProfileInt("score_level_combo"), 10);
    for (int i = 0; i < 3; ++i)
        combos.Hit(0, 1, 1);
    // The 160 updates let the three pending hits play out; together with the first award the combo
    // score becomes 22.
    for (int i = 0; i < 160; ++i)
        combos.Update();
    EXPECT_EQ(GetProfileInt("score_level_combo"), 22);
    for (int i = 0; i < 3; ++i)
        combos.Hit(5, 1, 1);
    for (int i = 0; i < 110; ++i)
        combos.Update();
    // Three hits of kind 5 followed by 110 updates award 12 to the level bonus instead.
    EXPECT_EQ(GetProfileInt("score_level_bonus"), 12);
}

TEST_F(Base, SlotProgressArrives)
{
    Swap play;
    play.panels.mProgress[1] = 0.9f;
    play.FlareArrived(1);
    // Progress that arrives below full is clamped to 1.0 and sends no energizer.
    EXPECT_FLOAT_EQ(play.panels.mProgress[1], 1.0f);
    EXPECT_EQ(play.Running<GfxEnergizerFly>(), 0);
    play.panels.mProgress[1] = 1.4f;
    play.FlareArrived(1);
    EXPECT_FLOAT_EQ(play.panels.mProgress[1], 1.0f);
    // Progress already above 1.0 is clamped to 1.0 and sends one energizer.
    EXPECT_EQ(play.Running<GfxEnergizerFly>(), 1);
    // A flare flies only while the level is in play.
    play.mHitsLeft = 0;
    play.BonusSlotProgress(1, 2, 2);
    EXPECT_EQ(play.Running<GfxFastFlare>(), 0);
    play.mHitsLeft = 4;
    play.BonusSlotProgress(1, 2, 2);
    // The negative slot is ignored, so only one flare runs after the two calls.
    play.BonusSlotProgress(-1, 2, 2);
    EXPECT_EQ(play.Running<GfxFastFlare>(), 1);
}

TEST_F(Base, NoMoves)
{
    struct Case {
        const char* what;
        const char* row;
        bool shuffled, boxesHit, unchained;
    };
    const Case cases[] = {
        { "eight free bricks", "-1 -2 -3 -1 -2 -3 -1 -2", true, false, false },
        { "seven and boxes", "-1 -2 -3 -1 -2 -3 -1 -b -b", false, true, false },
        { "seven and chains", "-1 -2 -3 -1 -2 -3 -1 -c -c", false, false, true },
    };
    for (const Case& c : cases) {
        Swap play;
        Load(play, { c.row });
        // Counts cells in row 0 that pass the given flag test, read through a member-function
        // pointer so one lambda serves boxes and chains.
        auto count = [&play](bool (GamePlayMovement::*test)(int, int) const) {
            int n = 0;
            for (int x = 0; x < 10; ++x)
                n += (play.*test)(x, 0);
            return n;
        };
        int boxes = count(&GamePlayMovement::IsBoxed), chains = count(&GamePlayMovement::IsChained);
        play.Update();
        // Each row leaves no move, so every case takes the no-move path.
        ASSERT_EQ(play.GetMoveCount(), 0) << c.what;
        int held = 0;
        for (int x = 0; x < 10; ++x)
            held += play.GetHoldBack(x, 0) > 50;
        EXPECT_EQ(held > 0, c.shuffled) << c.what;
        EXPECT_EQ(play.Running<GfxSwirlText>(), c.shuffled ? 1 : 0) << c.what;
        EXPECT_EQ(count(&GamePlayMovement::IsBoxed) < boxes, c.boxesHit) << c.what;
        EXPECT_EQ(count(&GamePlayMovement::IsChained) < chains, c.unchained) << c.what;
    }
}

// A box among chained bricks: while the random draws miss it, the chains
// stay and nothing is shuffled; the draws try again on the next update until
// the box is hit.
TEST_F(Base, NoMovesWaitsForTheDrawsToFindABox)
{
    for (int seed = 1; seed <= 30; ++seed) {
        Kivo::SeedRandomInt(seed);
        Swap play;
        Load(play, Quiet());
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                play.GetBrick(x, y)->SetFlag(x == 6 && y == 3 ? kBrickBox : kBrickChain);
        int updates = 0;
        // Updates continue until the box is hit, capped at 50.
        while (play.IsBoxed(6, 3) && updates < 50) {
            play.Update();
            ++updates;
            int chains = 0;
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x)
                    chains += play.IsChained(x, y);
            // All 99 chains remain on every update while the box stands.
            ASSERT_EQ(chains, 99) << "seed " << seed << ", update " << updates;
            ASSERT_EQ(play.Running<GfxSwirlText>(), 0) << "seed " << seed;
        }
        EXPECT_FALSE(play.IsBoxed(6, 3)) << "seed " << seed;
    }
}

TEST_F(Base, LandingSoundAtMostOncePerFiveTicks)
{
    Swap play;
    int played = 0;
    for (int tick = 100; tick < 120; ++tick) {
        play.mTick = tick;
        for (int i = 0; i < 3; ++i)
            play.BrickLanded(0, 0);
        played += play.playedThisTick.count("SOUND_BRICK_LANDED") > 0;
        // Clearing the set makes each tick count separately.
        play.playedThisTick.clear();
    }
    // Three landings on each of 20 ticks, ticks 100 to 119, play the sound at most once per five
    // ticks: 4 times.
    EXPECT_EQ(played, 4);
}

TEST_F(Base, HintsMarkTheMove)
{
    Group play;
    Load(play, { "-1 -1 -1 -2" });
    const int cells[] = { 0, 1, 2, 250 };
    // Only the listed entries get state 4; the brick at (3, 0) is not among them.
    play.ShowHint(4, cells);
    EXPECT_TRUE(static_cast<BrickColored*>(play.GetBrick(1, 0))->IsStateOn(4));
    EXPECT_FALSE(static_cast<BrickColored*>(play.GetBrick(3, 0))->IsStateOn(4));
}

TEST_F(Base, DebugKeysNeedTheSetting)
{
    Swap play;
    Load(play, Quiet());
    play.CellEnter(2, 2);
    // Without the debug setting, C, B, E and Enter (13) neither change the flags of the cell under
    // the pointer nor finish the level.
    for (int key : { int('C'), int('B'), int('E'), 13 })
        play.KeyDown(key);
    EXPECT_EQ(play.GetBrickFlags(2, 2), 0u);
    EXPECT_EQ(done.n, 0);
}

} // namespace

namespace {

TEST(Rotation, WayTargetFollowsTheHole)
{
    // This test has no fixture, so it needs its own profile.
    CurrentProfile profile;
    for (int k : { 1, 2, 3, 4, -1, -2, -3, -4 }) {
        Group play;
        auto rows = Quiet();
        // Character 6 is the marker of cell 2, so the hole is at (2, 7).
        rows[7].replace(6, 1, "H");
        play.Paint(rows);
        LevelMap map(0, 0);
        play.StoreLevelMap(map);
        play.LoadLevelMap(map);
        play.BeginRotate(0);
        play.Rotate(k);
        // Wraps negative turns into 0 to 3: k = -1 gives 3, k = -4 gives 0.
        int q = ((k % 4) + 4) % 4;
        // The field is turned by q quarter turns of about pi/2 each before the way's target is
        // read.
        play.SetFieldOffset(static_cast<float>(q) * 1.5707964f, 1.0f);
        int x = -1, y = -1;
        ASSERT_TRUE(play.mWay.GetTargetCell(x, y)) << k;
        EXPECT_TRUE(play.GetCellFlags(x, y) & kCellHole) << k << ": " << x << "," << y;
    }
}

} // namespace
