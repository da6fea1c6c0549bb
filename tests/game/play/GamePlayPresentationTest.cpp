/*
 * Tests the drawing side of play: shaking, the board and overlay effect lists, where effects are
 * placed on cells, wave timing, board-wide events, off-board state calls, per-tick sound limits,
 * stream callbacks and the delayed text of a won level. Effects are advanced by Effects(n) and
 * finished ones leave their list, so the tests check both what runs and what remains. The
 * placement test sets up brick images and the brick helper around its own scope.
 */
#include "tests/game/play/GamePlayTestSupport.h"

#include "game/effects/GfxBricksExchange.h"
#include "game/effects/GfxDelay.h"
#include "game/effects/GfxExplodeBrickMesh.h"
#include "game/effects/GfxFastFlare.h"
#include "game/effects/GfxFluids.h"
#include "game/effects/GfxFlyText.h"
#include "game/effects/GfxImageExpand.h"
#include "game/effects/GfxParticledText.h"
#include "game/match/BrickColored.h"
#include "game/match/BrickHelper.h"
#include "game/match/CellItem.h"
#include "game/match/Grid.h"
#include "game/ui/Callback.h"
#include "tests/support/ResourceTable.h"

#include <gtest/gtest.h>

using namespace playtest;

namespace {

// After a shake of 1.0 the drawing shakes through the 20th update; the 21st
// puts the amount at 0 and clears the grid's offset.
TEST(Presentation, ShakeDiesDown)
{
    Swap play;
    // Two shakes of 0.7 add up past the limit, so the amount is clamped to 1.0.
    play.ShakeField(0.7f);
    play.ShakeField(0.7f);
    EXPECT_FLOAT_EQ(play.GetShake(), 1.0f);
    // A nonzero grid offset lets the test see that it is cleared only on the 21st update.
    Grid::Instance()->mShakeX = 2;
    for (int update = 1; update <= 20; ++update) {
        EXPECT_GT(play.GetShake(), 0.0f) << update;
        play.UpdateShake();
    }
    EXPECT_EQ(Grid::Instance()->mShakeX, 2);
    play.UpdateShake();
    EXPECT_EQ(play.GetShake(), 0.0f);
    EXPECT_EQ(Grid::Instance()->mShakeX, 0);
}

TEST(Presentation, EffectCounts)
{
    Swap play;
    play.AddDelay(0.5f);
    EXPECT_TRUE(play.HasBoardEffects());
    play.AddOverlay(new GfxDelay(0.5f, true));
    // A null overlay is not added, so the count is 2: the delay and the one overlay.
    play.AddOverlay(nullptr);
    EXPECT_EQ(play.GetEffectCount(), 2);
    // Sixty steps outlast both half-second delays, leaving both lists empty.
    play.Effects(60);
    EXPECT_EQ(play.GetEffectCount(), 0);
    EXPECT_FALSE(play.HasBoardEffects());
}

// The first effect of a kind in either list.
template <class Effect>
Effect* FirstEffect(const GamePlayGfx& play)
{
    // The board list is searched before the overlay list, so a match there wins.
    for (const GfxManager* list : { &play.mBoardEffects, &play.mOverlayEffects })
        for (gfxBase* e : list->mEffects)
            if (auto* found = dynamic_cast<Effect*>(e))
                return found;
    return nullptr;
}

// Effects placed by float stand on a cell's exact centre; those placed by
// integers get it truncated.
TEST(Presentation, EffectsStandOnTheCellCentre)
{
    testsupport::ResourceTable res;
    // Each brick image is 40 by 40, which the mesh check below relies on.
    for (const char* id : { "BRICK_0", "BRICK_1", "BRICK_KEY" })
        res.AddImage(id, 40, 40);
    // Deleting any existing helper before and after the scope makes the test start and end with
    // none, so it is built against these images.
    delete BrickHelper::Existing();
    {
        Swap play;
        // The empty first row puts the bricks in row 1.
        play.Paint({ "", "-1 -1 -2" });
        play.ShowFlare(2, 1, 600, 100, nullptr);
        play.ShowExchange(2, 1, 1, 1, nullptr);
        play.ShowText("combo", 2, 1);
        play.OnEnergizedDestroyed(2, 1, 1);
        play.OnKeyAppear(2, 1);
        auto* flare = FirstEffect<GfxFastFlareTarger>(play);
        auto* exchange = FirstEffect<GfxBricksExchange>(play);
        auto* text = FirstEffect<GfxFlyText>(play);
        // The mesh stands at its image's top-left corner; adding half of 40 gives the centre.
        auto* mesh = FirstEffect<GfxExplodeBrickMesh>(play);
        auto* expand = FirstEffect<GfxImageExpand>(play);
        ASSERT_TRUE(flare && exchange && text && mesh && expand);
        struct Case {
            const char* what;
            float x, y, wantX, wantY;
        };
        // Cell (2, 1) has its centre at (287.5, 107.5), cell (1, 1) at
        // (242.5, 107.5).
        const Case cases[] = {
            { "flare", flare->mFromX, flare->mFromY, 287.5f, 107.5f },
            { "exchange, first", exchange->mBricks[0].mCellX, exchange->mBricks[0].mCellY, 287.5f, 107.5f },
            { "exchange, second", exchange->mBricks[1].mCellX, exchange->mBricks[1].mCellY, 242.5f, 107.5f },
            { "fly text", text->mX, text->mY, 287.5f, 107.5f },
            { "mesh centre", mesh->mX + 20, mesh->mY + 20, 287.5f, 107.5f },
            { "key expand", static_cast<float>(expand->mX), static_cast<float>(expand->mY), 287.0f, 107.0f },
        };
        // Cell centres are 45 apart across, as the two exchange ends show.
        for (const Case& c : cases) {
            EXPECT_EQ(c.x, c.wantX) << c.what;
            EXPECT_EQ(c.y, c.wantY) << c.what;
        }
    }
    delete BrickHelper::Existing();
}

TEST(Presentation, WaveTimes)
{
    struct Case {
        int pattern, x, y;
        float t;
    };
    // The spiral steps 0.1 per cell: (9, 0) is the 10th cell at 1.0, the outer ring's 36 cells end
    // at (0, 1) with 3.6, and (1, 1) opens the next ring at 3.7.
    const Case cases[] = {
        { 0, 3, 5, 4.0f }, { 1, 0, 0, 9.0f }, { 1, 4, 5, 1.0f }, { 2, 7, 3, 3.0f },
        // The spiral: round the outer ring clockwise from the top-left corner,
        // then the next ring in.
        { 3, 0, 0, 0.1f }, { 3, 9, 0, 1.0f }, { 3, 9, 9, 1.9f }, { 3, 0, 9, 2.8f }, { 3, 0, 1, 3.6f },
        { 3, 1, 1, 3.7f }, { 3, 8, 1, 4.4f }, { 3, 4, 4, 9.7f },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(GamePlayGfx::WaveTime(c.pattern, c.x, c.y, 10), c.t, 1e-4) << c.pattern << " " << c.x << "," << c.y;
}

TEST(Presentation, BoardWideEvents)
{
    Swap play;
    play.Paint({ "-1 -2" });
    // The second brick is checked, so the events reach beyond the first cell of the board.
    auto* brick = static_cast<BrickColored*>(play.GetBrick(1, 0));
    play.DoEvent(0, 0.0f);
    EXPECT_TRUE(brick->IsStateOn(9));
    play.DoEvent(1, 0.0f);
    EXPECT_FALSE(brick->IsStateOn(9));
    play.DoEvent(4, 0.0f);
    EXPECT_EQ(static_cast<CellItem*>(play.GetCell(0, 0))->GetVisibility(), 0.0f);
    play.DoEvent(8, 0.0f);
    EXPECT_FLOAT_EQ(play.GetShake(), 1.0f);
    play.DoEvent(10, 0.3f);
    EXPECT_TRUE(play.HasBoardEffects());
}

TEST(Presentation, StatesIgnoreCellsOffTheBoard)
{
    Swap play;
    // Each call names a cell off the 10 by 10 board; the test passes if none of them fails.
    play.SelectBrick(-1, 3);
    play.UnselectBrick(10, 0);
    play.HighlightBrick(0, 10);
    play.GlowBrick(-5, -5, 3);
    play.UnglowBrick(12, 1);
    play.ShowWrongSwap(-1, 0, 0, 0);
    SUCCEED();
}

TEST(Presentation, PitchedSoundsOncePerTick)
{
    Swap play;
    play.PlaySoundPitched("SOUND_COMBO", 2, 0);
    play.PlaySoundPitched("SOUND_COMBO", 3, 0);
    // The same sound at two pitches is played once in a tick.
    EXPECT_EQ(play.playedThisTick.size(), 1u);
    // UpdateGfx starts a new tick by clearing the set of sounds played.
    play.UpdateGfx();
    EXPECT_TRUE(play.playedThisTick.empty());
}

struct Hits {
    void Hit() { ++n; }
    int n = 0;
};

TEST(Presentation, EachStreamStrikesOnceWhenItArrives)
{
    TickFrames frames;
    Swap play;
    Hits hits[20];
    // Twenty streams fly from (300, 560) to points 20 apart along y = 100, each with its own
    // counter.
    for (int i = 0; i < 20; ++i)
        play.ShowFluids(300, 560, 200 + 20 * i, 100, new CB_Callback<Hits, void>(&hits[i], &Hits::Hit));
    EXPECT_EQ(play.Running<GfxFluids>(), 20);
    // Nothing lands before the streams have flown.
    play.Effects(10);
    for (const Hits& h : hits)
        EXPECT_EQ(h.n, 0);
    // Once all have landed, each callback has run exactly once and no effect is left.
    play.Effects(200);
    for (const Hits& h : hits)
        EXPECT_EQ(h.n, 1);
    EXPECT_EQ(play.GetEffectCount(), 0);
}

TEST(Presentation, WonLevelsShowTheirTextAfterAMoment)
{
    for (int kind : { 11, 12 }) {
        Swap play;
        play.Paint({ Row("1212121212"), Row("3434343434") });
        play.DoEvent(kind, 0.0f);
        auto waitingText = [&play] {
            int n = 0;
            for (gfxBase* e : play.mBoardEffects.mEffects)
                if (auto* delay = dynamic_cast<GfxDelay*>(e))
                    n += dynamic_cast<GfxParticledText*>(delay->mNextEffect) != nullptr;
            return n;
        };
        // The win text waits inside a GfxDelay as its next effect.
        EXPECT_EQ(waitingText(), 1) << kind;
        play.Effects(118);
        EXPECT_EQ(waitingText(), 1) << kind;
        // Between 118 and 122 steps the delay ends and hands over its text, which then runs by
        // itself.
        play.Effects(4);
        EXPECT_EQ(waitingText(), 0) << kind;
        EXPECT_EQ(play.Running<GfxParticledText>(), 1) << kind;
    }
}

} // namespace
