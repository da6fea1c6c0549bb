/*
 * Drives the level-completed windows through a scripted window app and checks, update by update,
 * the sounds their score count makes, the results of buttons and keys, their layout, and how they
 * are shown modally or with a fade. RunUpdates steps the app and turns the sounds it records into
 * an (update, sound) timeline, setting counter ticks aside so the timeline stays short. Each test
 * builds a fresh WindowApp, opens or instantiates a window and, in most tests, gives it scores
 * with SetScores before any update. A first press only skips the counting; only a press after the
 * counting has ended sets mResult.
 */
#include "game/meta/WindowLevelCompleted1.h"
#include "game/meta/WindowLevelCompleted2.h"
#include "game/profiles/Profile.h"
#include "game/ui/LineWithEffects.h"
#include "platform/win32/Messages.h"
#include "tests/game/meta/AppWindowSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using wintest::WindowApp;
using Timeline = std::vector<std::pair<int, std::string>>;

// The sounds of `count` updates as (update, sound), ticks left out and
// gathered in `ticks`.
Timeline RunUpdates(WindowApp& app, int count, std::vector<int>* ticks = nullptr)
{
    Timeline out;
    // Updates are numbered from 1, so a sound listed at 50 came from the fiftieth Step.
    for (int update = 1; update <= count; ++update) {
        app.Step();
        for (const std::string& sound : app.TakeSounds()) {
            // Ticks are set aside only when `ticks` is given; without it they land in the timeline
            // like any other sound.
            if (sound == "SOUND_COUNTER_TICK" && ticks)
                ticks->push_back(update);
            else
                out.push_back({update, sound});
        }
    }
    return out;
}

TEST(LevelCompletedWindow, CountsUpLineByLineWithTicksThenPraise)
{
    WindowApp app;
    // With the voice setting on, the timeline is expected to end with the spoken praise.
    app.SetBoolean("voice_current", true);
    auto* window = app.Open<WindowLevelCompleted2>();
    window->SetScores(10, 20, 30);
    // Setting the scores alone draws nothing yet: the line's target length is not positive before
    // the total appears.
    EXPECT_FALSE(window->mLine->mLength.mTarget > 0);

    std::vector<int> ticks;
    // 500 updates cover the whole run, since the last counter finishes at 380 and the praise comes
    // at 480.
    const Timeline timeline = RunUpdates(app, 500, &ticks);
    // Each line appears half a second after the one before and counts for
    // 1.8 s; the total's line is drawn as it appears; the praise comes 99
    // updates after everything is done.
    EXPECT_EQ(timeline, (Timeline{{50, "SOUND_COUNTER_APPEAR"},
                                  {100, "SOUND_COUNTER_APPEAR"},
                                  {150, "SOUND_COUNTER_APPEAR"},
                                  {200, "SOUND_COUNTER_APPEAR"},
                                  {200, "SOUND_COUNTER_DRAW_LINE"},
                                  {230, "SOUND_COUNTER_ITEM_DONE"},
                                  {280, "SOUND_COUNTER_ITEM_DONE"},
                                  {330, "SOUND_COUNTER_ITEM_DONE"},
                                  {380, "SOUND_COUNTER_ITEM_DONE"},
                                  {381, "SOUND_COUNTER_ALL_DONE"},
                                  {480, "VOICE_WELL_DONE"}}));
    ASSERT_FALSE(ticks.empty());
    // Ticks come every 8 updates from 64 to 376, so there are (376 - 64) / 8 + 1 = 40 of them; a
    // missing or extra tick changes the size.
    EXPECT_EQ(ticks.front(), 64);
    EXPECT_EQ(ticks.back(), 376);
    EXPECT_EQ(ticks.size(), (376u - 64u) / 8u + 1u);
    // The total counts up to the sum of the three scores, 10 + 20 + 30 = 60.
    EXPECT_EQ(window->mTotal->mCount.mCurrent, 60.0f);
    EXPECT_TRUE(window->mAllDone);
    // The end of the counting answers nothing; only a press sets the result.
    EXPECT_EQ(window->mResult, Kivo::Dialog::kNoResult);
}

// A first press ends every count: each counter still counting (in its delay
// or on its way, also one that has already appeared) appears and finishes at
// once, in the counters' order, the total's appearance drawing the line; the
// all-done sound follows on the next update and a second press closes the
// window.
TEST(LevelCompletedWindow, FirstPressSkipsTheCountSecondCloses)
{
    // All nine sounds come from inside the press itself, before any further update, grouped
    // counter by counter.
    const std::vector<std::string> atPress = {
        "SOUND_COUNTER_APPEAR", "SOUND_COUNTER_ITEM_DONE", // bricks
        "SOUND_COUNTER_APPEAR", "SOUND_COUNTER_ITEM_DONE", // bonus
        "SOUND_COUNTER_APPEAR", "SOUND_COUNTER_ITEM_DONE", // combo
        "SOUND_COUNTER_APPEAR", "SOUND_COUNTER_DRAW_LINE", "SOUND_COUNTER_ITEM_DONE"}; // total
    struct Row {
        const char* name;
        int figure; // of each of the three scores
        // The number of updates run before the first press; at 120 the bricks (50) and bonus (100)
        // counters have appeared, while at 10 none has.
        int pressAt;
    } rows[] = {
        {"bricks and bonus counting, combo and total waiting", 10, 120},
        {"all waiting, figures of 0", 0, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WindowApp app;
        auto* window = app.Open<WindowLevelCompleted2>();
        window->SetScores(row.figure, row.figure * 2, row.figure * 3);
        RunUpdates(app, row.pressAt);
        window->ButtonDepress(0);
        // RunUpdates drained every earlier sound, so what is taken here is only what the press
        // caused.
        EXPECT_EQ(app.TakeSounds(), atPress);
        EXPECT_EQ(window->mResult, Kivo::Dialog::kNoResult);
        EXPECT_FALSE(window->IsCounting());
        for (LabelScoreCounter* counter : {window->mBricks, window->mBonus, window->mCombo, window->mTotal})
            EXPECT_EQ(static_cast<int>(counter->mCount.mCurrent), static_cast<int>(counter->mCount.mTarget));
        EXPECT_EQ(window->mLine->mLength.mTarget, 1.0f);

        // Within 50 updates after the skip, the all-done sound on the first one is the only sound,
        // ticks included.
        EXPECT_EQ(RunUpdates(app, 50), (Timeline{{1, "SOUND_COUNTER_ALL_DONE"}}));
        window->ButtonDepress(0);
        // The second press answers 0 and makes no sound.
        EXPECT_EQ(window->mResult, 0);
        EXPECT_TRUE(app.TakeSounds().empty());
    }
}

TEST(LevelCompletedWindow, ZeroFiguresStillAppearAndFinish)
{
    WindowApp app;
    auto* window = app.Open<WindowLevelCompleted2>();
    window->SetScores(0, 0, 0);
    int appear = 0, done = 0, allDone = 0;
    // 400 updates are more than the whole run needs, so each counter is expected to appear and
    // finish exactly once.
    for (const auto& [update, sound] : RunUpdates(app, 400)) {
        appear += sound == "SOUND_COUNTER_APPEAR";
        done += sound == "SOUND_COUNTER_ITEM_DONE";
        allDone += sound == "SOUND_COUNTER_ALL_DONE";
    }
    EXPECT_EQ(appear, 4);
    EXPECT_EQ(done, 4);
    EXPECT_EQ(allDone, 1);
    EXPECT_EQ(static_cast<int>(window->mTotal->mCount.mCurrent), 0);
}

// A sum beyond the highest score counts to the highest score, exactly.
TEST(LevelCompletedWindow, TheTotalStopsAtTheHighestScore)
{
    WindowApp app;
    auto* window = app.Open<WindowLevelCompleted2>();
    // The sum is kMaxScore - 100 + 70 + 50 = kMaxScore + 20, so the total must stop at kMaxScore
    // while the bricks counter keeps its own figure.
    window->SetScores(kMaxScore - 100, 70, 50);
    app.Steps(400);
    EXPECT_FALSE(window->IsCounting());
    EXPECT_EQ(window->mTotal->mCount.mCurrent, static_cast<float>(kMaxScore));
    EXPECT_EQ(static_cast<int>(window->mBricks->mCount.mCurrent), kMaxScore - 100);
}

TEST(LevelCompletedWindow, WithoutScoresAllIsDoneAtTheFirstUpdate)
{
    WindowApp app;
    app.SetBoolean("voice_current", true);
    auto* window = app.Open<WindowLevelCompleted2>();
    // Without SetScores nothing counts, so all is done at update 1.
    Timeline timeline = RunUpdates(app, 100);
    // (The idle counters' own reports are theirs, not the window's.)
    std::erase_if(timeline, [](const auto& entry) { return entry.second.rfind("SOUND_COUNTER_ALL_DONE", 0) != 0 &&
                                                           entry.second != "VOICE_WELL_DONE"; });
    // The praise at 100 comes 99 updates after all-done, the same gap as 381 to 480 in the full
    // run.
    EXPECT_EQ(timeline, (Timeline{{1, "SOUND_COUNTER_ALL_DONE"}, {100, "VOICE_WELL_DONE"}}));
    window->ButtonDepress(0);
    EXPECT_EQ(window->mResult, 0);
}

TEST(LevelCompletedWindow, ResultsOfButtonsAndKeys)
{
    struct Row {
        const char* name;
        void (*press)(WindowLevelCompleted1*);
        int result; // after the counting
    } rows[] = {
        {"continue", [](WindowLevelCompleted1* w) { w->ButtonDepress(0); }, 0},
        {"bonus game", [](WindowLevelCompleted1* w) { w->ButtonDepress(1); }, 1},
        {"Enter", [](WindowLevelCompleted1* w) { w->KeyDown(VK_RETURN); }, 0},
        {"Esc", [](WindowLevelCompleted1* w) { w->KeyDown(VK_ESCAPE); }, 0},
        {"other key", [](WindowLevelCompleted1* w) { w->KeyDown('A'); }, Kivo::Dialog::kNoResult},
        {"unknown button", [](WindowLevelCompleted1* w) { w->ButtonDepress(7); }, Kivo::Dialog::kNoResult},
    };
    for (const Row& row : rows) {
        WindowApp app;
        auto* window = app.Open<WindowLevelCompleted1>();
        window->SetScores(5, 5, 5);
        // One update starts the counting, so the first press below only skips it.
        app.Step();
        row.press(window);
        EXPECT_EQ(window->mResult, Kivo::Dialog::kNoResult) << row.name << " while counting";
        // 500 updates let the counting end before the second, answering press.
        RunUpdates(app, 500);
        row.press(window);
        EXPECT_EQ(window->mResult, row.result) << row.name;
    }
}

TEST(LevelCompletedWindow, KeysAreIgnoredWhileHidden)
{
    WindowApp app;
    auto* window = app.Open<WindowLevelCompleted1>();
    window->SetScores(5, 5, 5);
    // A hidden window ignores Enter and keeps counting; once visible, the same key skips the
    // count.
    window->SetVisible(false);
    window->KeyDown(VK_RETURN);
    EXPECT_TRUE(window->IsCounting());
    window->SetVisible(true);
    window->KeyDown(VK_RETURN);
    EXPECT_FALSE(window->IsCounting());
}

TEST(LevelCompletedWindow, FirstWindowLayoutAndSounds)
{
    WindowApp app;
    // Instance alone makes the window without showing it, which is enough to check its layout.
    WindowLevelCompleted1* window = WindowLevelCompleted1::Instance();
    EXPECT_EQ(window->mId, 106);
    EXPECT_EQ(Kivo::Rect(window->mX, window->mY, window->mWidth, window->mHeight), Kivo::Rect(165, 40, 470, 450));
    EXPECT_EQ(window->mBricks->mY, 80);
    EXPECT_EQ(window->mTotal->mY, 245);
    EXPECT_EQ(window->mLine->mX, 135);
    EXPECT_EQ(window->mLine->mY, 230);
    EXPECT_EQ(window->mContinueButton->mY, 380);
    // The continue button sits 240 pixels to the right of the bonus button.
    EXPECT_EQ(window->mContinueButton->mX - window->mBonusButton->mX, 240);
    window->PlayShowSound();
    // Showing is silent; only hiding plays the desk sound.
    EXPECT_TRUE(app.TakeSounds().empty());
    window->PlayHideSound();
    EXPECT_EQ(app.TakeSounds(), std::vector<std::string>{"SOUND_WINDOW_DESK_HIDE"});
    // Entering a button sets the icon of what it explains swinging.
    window->ButtonMouseEnter(1);
    // Entering button 1 gives the key icon a horizontal velocity while the town icon stays still.
    EXPECT_NE(window->mKeyWobble.mVelX, 0.0f);
    EXPECT_EQ(window->mTownWobble.mVelX, 0.0f);
    delete window;
    // Deleting the window clears the instance that Existing reports.
    EXPECT_EQ(WindowLevelCompleted1::Existing(), nullptr);
}

TEST(LevelCompletedWindow, ShownModallyUntilTheSecondPress)
{
    WindowApp app;
    WindowLevelCompleted2* window = WindowLevelCompleted2::Instance();
    window->SetScores(100, 0, 50);
    // The press on step 30 skips the counting and the one on step 31 closes the window.
    app.onStep = [&] {
        if (app.steps == 30 || app.steps == 31)
            window->ButtonDepress(0);
    };
    EXPECT_EQ(window->Show(), 0);
    // Show returns on the step after the second press, so the app has stepped 32 times.
    EXPECT_EQ(app.steps, 32);
    app.onStep = nullptr;
    // Existing still returns the window until one more step performs its deferred deletion.
    app.Step(); // the window's deferred deletion
    EXPECT_EQ(WindowLevelCompleted2::Existing(), nullptr);
}

TEST(LevelCompletedWindow, FadesInSilentlyAndOutWithTheDeskSound)
{
    WindowApp app;
    app.accelerated = true;
    WindowLevelCompleted1* window = WindowLevelCompleted1::Instance();
    window->SetScores(10, 10, 10);
    std::vector<std::string> sounds;
    int visibleAt = -1;
    app.onStep = [&] {
        // Records the first step on which the window is visible.
        if (visibleAt < 0 && window->mVisible)
            visibleAt = app.steps;
        if (app.steps == 40 || app.steps == 41)
            window->ButtonDepress(1); // skips, then takes the bonus game
        // Only the window's own sounds are kept, selected by their prefix.
        for (const std::string& sound : app.TakeSounds())
            if (sound.rfind("SOUND_WINDOW", 0) == 0)
                sounds.push_back(sound);
    };
    // ToggleWindow returns the bonus button's answer, 1.
    EXPECT_EQ(ToggleWindow(window, WINDOW_EFFECT_APPEAR_ALPHA, WINDOW_EFFECT_DISAPPEAR_ALPHA), 1);
    EXPECT_GT(visibleAt, 1); // hidden while it fades in
    EXPECT_EQ(sounds, std::vector<std::string>{"SOUND_WINDOW_DESK_HIDE"});
    // The answer arrives more than 15 steps after the second press, the fade out having played
    // first.
    EXPECT_GT(app.steps, 41 + 15); // the fade out plays before the answer
}

} // namespace
