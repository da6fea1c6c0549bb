/*
 * Drives each flying effect through its start, update, process and draw calls, using the fixture's
 * recording screen, sound counter and fake particle bursts. Every test calls start() first, then
 * steps with update(fraction) and process() until process() returns -1, which marks the end. Each
 * loop also has a step cap, so a stuck effect fails the test instead of hanging it. After each
 * step, bursts are drained with fakepyro::TakeBursts, so their order, names and positions can be
 * checked across the whole run.
 */
#include "game/effects/GfxEnergizerFly.h"
#include "game/effects/GfxFastFlare.h"
#include "game/effects/GfxFirework.h"
#include "game/effects/GfxFlyText.h"
#include "game/effects/GfxImageExpand.h"
#include "game/effects/GfxShowScore.h"

#include "framework/graphics/Graphics.h"
#include "game/match/BrickBase.h"
#include "game/match/BrickFactory.h"
#include "game/match/Grid.h"
#include "game/ui/Callback.h"
#include "tests/game/effects/EffectsFixture.h"
#include "tests/game/match/MatchTestSupport.h"
#include "tests/support/MovementPlay.h"

#include <cmath>
#include <functional>
#include <memory>
#include <set>

namespace {

// Both brick hooks go through the global factory, and random bricks are always code 1, so painted
// boards and any refills stay deterministic.
class TestPlay : public MovementPlay {
public:
    BrickBase* CreateBrick(int code) override { return ::CreateBrick(code); }
    BrickBase* CreateRandomBrick() override { return ::CreateBrick(1); }
};

using FlyingEffectsTest = EffectTest;

TEST_F(FlyingEffectsTest, EnergizerWithoutAQualifyingBrickNeverStarts)
{
    TestPlay play;
    // The painted board holds no brick the energizer accepts, so start() must fail before it plays
    // its start sound.
    Paint(play, {"KKKK", "...."});
    GfxEnergizerFly effect(400, 500, &play);
    EXPECT_FALSE(effect.start());
    EXPECT_EQ(res.PlayedCount("SOUND_ENERGIZER_FLY_START"), 0);
}

TEST_F(FlyingEffectsTest, EnergizerRetargetsWhenItsBrickIsTakenAndEnergisesOnArrival)
{
    TestPlay play;
    // Ten rows of alternating 1 and 2 fill a 10 x 10 board, which leaves the energizer many bricks
    // to choose from.
    std::vector<std::string> rows(10, "1212121212");
    Paint(play, rows);
    GfxEnergizerFly effect(400, 580, &play);
    ASSERT_TRUE(effect.start());
    const int firstX = effect.mTargetX, firstY = effect.mTargetY;
    // Energising the chosen target before the flight reaches it forces the effect to pick a new
    // target mid-flight.
    play.GetBrick(firstX, firstY)->SetFlag(kBrickEnergized); // taken by someone else
    int steps = 0, retargets = 0;
    std::vector<fakepyro::Burst> bursts;
    int result = 0;
    // The target is read before each update, so a change in either coordinate counts as one
    // retarget. The loop stops on -1 or after 2000 steps.
    while (steps++ < 2000 && result != -1) {
        const int targetX = effect.mTargetX, targetY = effect.mTargetY;
        effect.update(1.0f);
        result = effect.process();
        retargets += targetX != effect.mTargetX || targetY != effect.mTargetY;
        auto now = fakepyro::TakeBursts(effect);
        bursts.insert(bursts.end(), now.begin(), now.end());
        EXPECT_TRUE(std::isfinite(effect.mX) && std::isfinite(effect.mY));
    }
    EXPECT_EQ(result, -1);
    EXPECT_GE(retargets, 1);
    EXPECT_EQ(res.PlayedCount("SOUND_ENERGIZER_FLY_START"), 1);
    EXPECT_EQ(res.PlayedCount("SOUND_ENERGIZER_FLY_DONE"), 1);
    ASSERT_EQ(bursts.size(), 2u);
    EXPECT_EQ(bursts[0].mName, "energized_end");
    EXPECT_EQ(bursts[1].mName, "energized_end2");
    EXPECT_TRUE(play.GetBrick(effect.mTargetX, effect.mTargetY)->HasFlag(kBrickEnergized));
    // The first burst sits at the final target cell's screen x, as Grid converts it, truncated to
    // int.
    EXPECT_EQ(bursts[0].mX, static_cast<int>(Grid::Instance()->CellToScreenX(effect.mTargetX)));
    int energised = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            energised += play.GetBrick(x, y)->HasFlag(kBrickEnergized);
    EXPECT_EQ(energised, 2); // the taken brick and the one it reached
}

TEST_F(FlyingEffectsTest, FlareCallsBackOnceThenLingersOneStepUnseen)
{
    // The flare is run once over 300 pixels and once over no distance at all. The zero-length
    // flight must still give finite positions and finish.
    for (float distance : {300.0f, 0.0f}) {
        int calls = 0;
        GfxFastFlare flare(100, 100, 100 + distance, 100, new Counter(&calls));
        ASSERT_TRUE(flare.start());
        Kivo::Graphics g(&screen);
        int steps = 0;
        // The loop counts steps until mT reaches 1. Over 300 pixels at 20 pixels per step, that
        // takes 300 / 20 = 15 steps.
        while (flare.mT < 1 && steps++ < 100) {
            EXPECT_EQ(flare.process(), 0);
            flare.update(1.0f);
            EXPECT_TRUE(std::isfinite(flare.mX) && std::isfinite(flare.mY));
        }
        EXPECT_EQ(steps, distance > 0 ? 15 : 1); // 20 / distance per step
        // After arrival, a draw still makes 20 blits, the last at alpha 240, and process() still
        // returns 0. The callback fires exactly once. Only the step after that draws nothing and
        // returns -1, with the flare resting on its end point.
        screen.Clear();
        flare.draw(&g);
        EXPECT_EQ(screen.mDraws.size(), 20u);
        EXPECT_EQ(screen.mDraws[19].mColor.mAlpha, 240);
        EXPECT_EQ(flare.process(), 0);
        EXPECT_EQ(calls, 1);
        screen.Clear();
        flare.draw(&g);
        EXPECT_TRUE(screen.mDraws.empty());
        EXPECT_EQ(flare.process(), -1);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(flare.mX, 100 + distance);
    }
}

TEST_F(FlyingEffectsTest, TargetingFlareBurstsWhereItArrivesAndEndsWithTheBurst)
{
    int calls = 0;
    // The targeting flare flies from (710, 90) to (500, 300). The burst emitter it leaves must sit
    // at the target's x, 500.
    GfxFastFlareTarger flare(710, 90, 500, 300, new Counter(&calls));
    ASSERT_TRUE(flare.start());
    int steps = 0;
    while (flare.process() != -1 && steps++ < 500)
        flare.update(1.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(fakepyro::NameOf(nullptr), "");
    ASSERT_NE(flare.mEmitter.mEmitter, nullptr);
    EXPECT_EQ(static_cast<fakepyro::Emitter*>(flare.mEmitter.mEmitter)->mX, 500.0f);
    // The run must last more than 25 steps and fewer than 68, so the flight and the burst both
    // finish before process() gives -1.
    EXPECT_GT(steps, 15 + 10);
    EXPECT_LT(steps, 15 + 10 + 5 + 25 + 3);
}

// Each effect must take the same number of steps whether update() gets 0.25, 1 or 3. The counted
// steps include the last one, whose process() returns -1. For example, the score effect ends on
// its 200th step for all three fractions.
TEST_F(FlyingEffectsTest, DurationsDoNotDependOnTheFrameFractions)
{
    struct Case {
        const char* mName;
        std::function<gfxBase*()> mMake;
        int mSteps;
    } cases[] = {
        {"score", [] { return new GfxShowScore(58, 145, 120, "label"); }, 200},
        {"expand", [] { return new GfxImageExpand(300, 300, Img("BRICK_KEY")); }, 40},
        {"rotate", [] { return new GfxRotateFade(300, 300, Img("BRICK_KEY")); }, 150},
    };
    Kivo::Graphics g(&screen);
    for (const Case& c : cases) {
        for (float frac : {0.25f, 1.0f, 3.0f}) {
            std::unique_ptr<gfxBase> effect(c.mMake());
            ASSERT_TRUE(effect->start());
            int steps = 0;
            do {
                effect->update(frac);
                effect->draw(&g);
                ++steps;
            } while (effect->process() != -1 && steps < 1000);
            EXPECT_EQ(steps, c.mSteps) << c.mName << " " << frac;
        }
    }
    // Every blit drawn across all cases and fractions must keep its alpha inside the byte range 0
    // to 255.
    for (const auto& d : screen.mDraws) {
        EXPECT_GE(d.mColor.mAlpha, 0);
        EXPECT_LE(d.mColor.mAlpha, 255);
    }
}

TEST_F(FlyingEffectsTest, ExpandGlowsAtMostToAHundredAndRotateFadeStartsOpaque)
{
    Kivo::Graphics g(&screen);
    GfxImageExpand expand(300, 300, Img("BRICK_KEY"));
    // Starting at scale 1 gives a 50-step run. The post-increment in the loop condition counts
    // only the steps before the one that returns -1, hence 49.
    expand.mStartScale = 1.0f;
    ASSERT_TRUE(expand.start());
    int peak = 0, steps = 0;
    while (expand.process() != -1 && steps++ < 100) {
        screen.Clear();
        expand.draw(&g);
        // The first blit of each frame carries the glow. Its brightest alpha must land between 95
        // and 100.
        peak = std::max(peak, screen.mDraws.at(0).mColor.mAlpha);
    }
    EXPECT_EQ(steps, 49); // 50 steps from scale 1
    EXPECT_GE(peak, 95);
    EXPECT_LE(peak, 100);

    GfxRotateFade fade(300, 300, Img("BRICK_KEY"));
    ASSERT_TRUE(fade.start());
    EXPECT_GE(std::fabs(fade.mSpin), 6.0f);
    screen.Clear();
    fade.draw(&g);
    EXPECT_EQ(screen.mDraws.at(0).mColor.mAlpha, 255);
}

TEST_F(FlyingEffectsTest, FireworkFliesUpAndBurstsAfterOneSecond)
{
    std::set<int> kinds;
    // With kind -1 the rocket picks its own kind at random. Across seeds 1 to 39, all three kinds,
    // 0 to 2, must turn up.
    for (uint32_t seed = 1; seed < 40; ++seed) {
        Kivo::SeedRandomInt(seed);
        GfxFirework rocket(-1);
        ASSERT_GE(rocket.mKind, 0);
        ASSERT_LE(rocket.mKind, 2);
        kinds.insert(rocket.mKind);
    }
    EXPECT_EQ(kinds.size(), 3u);

    // A kind 2 rocket starts at y 600. It must burst once, as "fireworks_explode3", at about one
    // second of its own time. The 0.011 tolerance allows roughly one step of slack.
    GfxFirework rocket(2);
    ASSERT_TRUE(rocket.start());
    EXPECT_EQ(rocket.mY, 600.0f);
    const float startX = rocket.mX;
    std::vector<fakepyro::Burst> bursts;
    int steps = 0;
    while (steps++ < 1000) {
        rocket.update(1.0f);
        const int result = rocket.process();
        auto now = fakepyro::TakeBursts(rocket);
        bursts.insert(bursts.end(), now.begin(), now.end());
        if (!now.empty()) {
            EXPECT_NEAR(rocket.mTime, 1.0f, 0.011f);
        }
        if (result == -1)
            break;
    }
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0].mName, "fireworks_explode3");
    EXPECT_LT(bursts[0].mY, 300);                              // well up the screen
    // The burst must lie no farther from x 400 than the launch point did, with one pixel of slack.
    EXPECT_LT(std::fabs(bursts[0].mX - 400), std::fabs(startX - 400) + 1); // leaning to the middle
    EXPECT_EQ(res.PlayedCount("SOUND_FIREWORKS_STAR1"), 1);
    EXPECT_EQ(res.PlayedCount("SOUND_FIREWORKS_EXPLODE2"), 1);
    EXPECT_LT(steps, 100 + 40);
}

TEST_F(FlyingEffectsTest, FlyTextRisesAndFadesOverTwoSeconds)
{
    GfxFlyText text("AB", 200, 300, GetFontById("FONT_BOARD"));
    ASSERT_TRUE(text.start());
    Kivo::Graphics g(&screen);
    int steps = 0;
    while (text.process() != -1 && steps < 500) {
        text.update(1.0f);
        // The text is drawn only at step 100, so the four recorded blits all show the halfway
        // frame.
        if (++steps == 100) {
            text.draw(&g);
            EXPECT_NEAR(text.mProgress.mCurrent, 0.5f, 1e-4f);
        }
    }
    // Summing 0.005 in float may fall just short of 1 after 200 steps, so 201 steps is also
    // accepted.
    EXPECT_GE(steps, 200); // 0.005 per step, summed in single precision
    EXPECT_LE(steps, 201);
    // Shadow then text, two glyphs each, 20 pixels up at half way.
    ASSERT_EQ(screen.mDraws.size(), 4u);
    EXPECT_EQ(screen.mDraws[0].mColor.mRed, 0);
    EXPECT_EQ(screen.mDraws[2].mColor.mRed, 255);
    EXPECT_LT(screen.mDraws[2].mY, 300 - 20 + 1);
}

// At progress 0.05 the alpha scale is 2 sin(0.05 pi) = 0.313: black and white
// are set at 255 under it (79), and the font's glyph colours take it once
// more (24), whatever colour the context came with.
TEST_F(FlyingEffectsTest, FlyTextFadesThroughTheContextsAlphaScale)
{
    GfxFlyText text("AB", 200, 300, GetFontById("FONT_BOARD"));
    ASSERT_TRUE(text.start());
    for (int i = 0; i < 10; ++i)
        text.update(1.0f);
    // Ten updates of 0.005 each bring the progress to 0.05.
    ASSERT_NEAR(text.mProgress.mCurrent, 0.05f, 1e-5f);
    Kivo::Graphics g(&screen);
    // The context colour is set before the draw. The expected values show that only its alpha
    // scaling reaches the glyphs, not its RGB.
    g.SetColorRGBA(10, 20, 30, 100);
    text.draw(&g);
    ASSERT_EQ(screen.mDraws.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const Kivo::Color& c = screen.mDraws[i].mColor;
        const int shade = i < 2 ? 0 : 255; // shadow glyphs first
        EXPECT_EQ(c.mAlpha, 24) << i;
        EXPECT_EQ(c.mRed, shade) << i;
        EXPECT_EQ(c.mBlue, shade) << i;
    }
}

} // namespace
