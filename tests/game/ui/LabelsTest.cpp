/*
 * Tests the score-counting label and the growing line widget by stepping them under a FakeApp and
 * comparing what they report with expected logs. LogEffects registers itself as the game's effects
 * factory for as long as it lives and records each particle burst and emitter call as a string.
 * Listener records each count's start and finish by id. The Counter fixture adds its counter to
 * the widget manager on construction and removes it on destruction, so every app step updates it.
 */
#include "framework/graphics/MemoryImage.h"
#include "game/profiles/Profile.h"
#include "game/ui/LabelScoreCounter.h"
#include "game/ui/LineWithEffects.h"
#include "game/ui/UiEffects.h"
#include "tests/support/FakeApp.h"
#include "tests/support/RecordingImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Effects that log what is asked of them.
class LogEffects : public UiEffectsFactory {
public:
    // Records each burst as "name x,y" in the shared log; the other list calls do nothing.
    struct List : UiEffectList {
        explicit List(Log* log) : log(log) {}
        void Process() override {}
        void UpdateF(float) override {}
        void Draw(Kivo::Graphics*) override {}
        void AddPyroSystem(const std::string& name, int x, int y) override
        {
            log->push_back(name + " " + std::to_string(x) + "," + std::to_string(y));
        }
        Log* log;
    };
    // Logs start and stop, with "stop drop" when particles are dropped, and keeps the last x it
    // was moved to.
    struct Emitter : UiEmitter {
        explicit Emitter(Log* log) : log(log) {}
        void Start() override { log->push_back("start"); }
        void Stop(bool drop) override { log->push_back(drop ? "stop drop" : "stop"); }
        void SetPosition(float x, float) override { lastX = x; }
        void UpdateF(float) override {}
        void Draw(Kivo::Graphics*) override {}
        Log* log;
        // -1 shows that SetPosition was never called.
        float lastX = -1;
    };
    UiEffectList* NewEffectList() override { return new List(&log); }
    UiEmitter* NewEmitter(const std::string& name) override
    {
        log.push_back("emitter " + name);
        // Only the most recently made emitter is kept here for the tests to inspect.
        return emitter = new Emitter(&log);
    }

    // While this object lives, any effect asked for by the widgets lands in this log; the
    // destructor unregisters it so no later code reaches a destroyed factory.
    LogEffects() { SetUiEffects(this); }
    ~LogEffects() override { SetUiEffects(nullptr); }
    Log log;
    Emitter* emitter = nullptr;
};

class Listener : public LabelScoreListener {
public:
    void CountStarted(int id) override { log.push_back("started " + std::to_string(id)); }
    void CountFinished(int id) override { log.push_back("finished " + std::to_string(id)); }
    Log log;
};

class Counter : public ::testing::Test {
protected:
    Counter() { app.mManager.AddWidget(&counter); }
    ~Counter() override { app.mManager.RemoveWidget(&counter); }

    FakeApp app;
    LogEffects effects;
    Listener listener;
    // Id 4 is what every listener message carries, as in "started 4".
    LabelScoreCounter counter{4, nullptr, "Bricks", &listener};
};

TEST_F(Counter, CountsInA180StepsAfterItsDelayWithBurstsAtStartAndEnd)
{
    counter.Resize(0, 0, 300, 40);
    counter.StartCount(900, 0.5f);
    // Right after StartCount the swing offset is at its extreme, beyond 79.9 in one direction or
    // the other.
    EXPECT_GT(std::abs(counter.mSwing.GetX()), 79.9f);
    // At this step rate the 0.5 s delay lasts 50 steps, so after 49 nothing has started or
    // counted.
    app.Steps(49);
    EXPECT_TRUE(listener.log.empty());
    EXPECT_EQ(counter.mCount.mCurrent, 0.0f);
    app.Steps(1); // the delay ends and the first step of the count follows at once
    EXPECT_EQ(listener.log, Log{"started 4"});
    // Step 50 was the first count step and 89 more make 90 of 180, so the value is 900 * 90 / 180
    // = 450.
    app.Steps(89);
    EXPECT_NEAR(counter.mCount.mCurrent, 450, 0.5);
    EXPECT_TRUE(counter.IsCounting());
    // These 90 steps reach the 180th count step, where the count ends and the finish is reported.
    app.Steps(90);
    EXPECT_EQ(listener.log, (Log{"started 4", "finished 4"}));
    EXPECT_FALSE(counter.IsCounting());
    // Only two bursts: one at the centre of the 300x40 rect as the count appears, and one when it
    // is done.
    EXPECT_EQ(effects.log, (Log{"counter_appear 150,20", "counter_one_done 260,15"}));
}

TEST_F(Counter, AZeroCountStillStartsAndFinishes)
{
    // With a target of 0 and no delay, start and finish both arrive on the first step.
    counter.StartCount(0, 0);
    app.Step();
    EXPECT_EQ(listener.log, (Log{"started 4", "finished 4"}));
    EXPECT_EQ(static_cast<int>(counter.mCount.mCurrent), 0);
}

TEST_F(Counter, CountsTheHighestScoreExactly)
{
    // Casting to int must give exactly kMaxScore, so stepping in floats must not stop short of the
    // target.
    counter.StartCount(kMaxScore, 0);
    app.Steps(181);
    EXPECT_EQ(listener.log, (Log{"started 4", "finished 4"}));
    EXPECT_EQ(static_cast<int>(counter.mCount.mCurrent), kMaxScore);
}

TEST_F(Counter, ANegativeCountEndsToo)
{
    // A negative target counts down and stops exactly on it.
    counter.StartCount(-180, 0);
    app.Steps(181);
    EXPECT_EQ(listener.log, (Log{"started 4", "finished 4"}));
    EXPECT_EQ(counter.mCount.mCurrent, -180.0f);
}

// Skipping ends a count that is still counting, in its delay or on its way:
// the listener hears it start (again, when it already had) and finish, at
// once.
// A finished count tells nothing, and a target of 0 finishes only once.
TEST_F(Counter, SkipToEndTellsWhileCounting)
{
    struct Case {
        const char* name;
        int target;
        float delaySeconds;
        int stepsBeforeSkip;
        Log atSkip;   // heard from the start through the skip
    };
    const Case cases[] = {
        {"delayed", 500, 1, 0, {"started 4", "finished 4"}},
        {"delayed, target 0", 0, 1, 0, {"started 4", "finished 4"}},
        {"counting", 500, 0, 10, {"started 4", "started 4", "finished 4"}},
        {"finished", 500, 0, 200, {"started 4", "finished 4"}},
        {"finished, target 0", 0, 0, 5, {"started 4", "finished 4"}},
    };
    // Each case builds its own counter and listener so logs from one case never reach the next;
    // the fixture's counter stays idle.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new counter, as each showing of the window builds them.
        Listener heard;
        LabelScoreCounter fresh{4, nullptr, "Bricks", &heard};
        // Added so that app steps update it, and removed at the end of the loop body, before it
        // goes out of scope.
        app.mManager.AddWidget(&fresh);
        fresh.StartCount(c.target, c.delaySeconds);
        app.Steps(c.stepsBeforeSkip);
        fresh.SkipToEnd();
        EXPECT_EQ(heard.log, c.atSkip);
        EXPECT_EQ(static_cast<int>(fresh.mCount.mCurrent), c.target);
        EXPECT_FALSE(fresh.IsCounting());
        // Five more steps after the skip must add nothing and must not move the value.
        heard.log.clear();
        app.Steps(5);
        EXPECT_TRUE(heard.log.empty());
        EXPECT_EQ(static_cast<int>(fresh.mCount.mCurrent), c.target);
        app.mManager.RemoveWidget(&fresh);
    }
}

// The line takes its width, 200, from its image, grows from the left as it is shown, and moves an
// emitter along its growing end.
TEST(LineWithEffects, GrowsWithItsTrailAndHidesAtOnce)
{
    FakeApp app;
    LogEffects effects;
    Kivo::MemoryImage image;
    image.Create(200, 6);
    RecordingImage screen(800, 600);
    app.mManager.mScreenImage = &screen;
    LineWithEffects line(&image, 10, 50);
    EXPECT_EQ(line.mWidth, 200);
    app.mManager.AddWidget(&line);

    line.Show(true, true);
    app.Steps(25);
    // Halfway through, after 25 steps, the emitter sits at the grown width: 100 of 200.
    EXPECT_FLOAT_EQ(effects.emitter->lastX, 100.0f);
    // Marking everything dirty forces a redraw, so the single recorded op is the part of the line
    // grown so far, at its place (10,50).
    app.mManager.MarkAllDirty();
    app.mManager.DrawScreen();
    ASSERT_EQ(screen.mOps.size(), 1u);
    EXPECT_EQ(screen.mOps[0].mRect, Kivo::Rect(10, 50, 100, 6));
    app.Steps(30);
    // Emitting stops once the line is whole (particles out live on).
    ASSERT_GE(effects.log.size(), 3u);
    // Entry 0 is the "emitter ..." creation, so the start comes second and nothing but stops
    // follows it.
    EXPECT_EQ(effects.log[1], "start");
    for (size_t i = 2; i < effects.log.size(); ++i)
        EXPECT_EQ(effects.log[i], "stop");

    // Hiding without animation stops the emitter and drops its particles, and the line draws
    // nothing afterwards.
    line.Show(false, false);
    EXPECT_EQ(effects.log.back(), "stop drop");
    screen.mOps.clear();
    app.mManager.MarkAllDirty();
    app.mManager.DrawScreen();
    EXPECT_TRUE(screen.mOps.empty());
    app.mManager.RemoveWidget(&line);
}

} // namespace
