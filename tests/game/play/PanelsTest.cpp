// The bonus panel and its slots, the timer, score and extra panels and the
// field frame, headless.
#include "framework/graphics/Graphics.h"
#include "game/play/BonusPanel.h"
#include "game/play/BonusSlot.h"
#include "game/play/ExtraPanel.h"
#include "game/play/ExtraPanelListener.h"
#include "game/play/FieldFrame.h"
#include "game/play/ScorePanel.h"
#include "game/play/TimerPanel.h"

#include "game/match/BrickHelper.h"
#include "game/profiles/ProfileManager.h"
#include "tests/support/CurrentProfile.h"
#include "tests/support/FakeApp.h"
#include "tests/support/ResourceTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using ScopedProfile = testsupport::CurrentProfile;

// Keeps every bonus kind the panel reports as won, in order, so a test can check that a win was
// reported once and with the right kind.
class RecordingListener : public ExtraPanelListener {
public:
    void ExtraBonusWon(int kind) override { won.push_back(kind); }
    std::vector<int> won;
};

} // namespace

// Indices below 0 and from 5 upward must neither take nor report progress, nor give a centre; slot
// 4, the last one in range, must still take a value.
TEST(BonusPanel, SlotIndicesOutsideTheFiveAreIgnored)
{
    FakeApp app;
    BonusPanel panel(nullptr);
    // Two negative indices, the first one past the end, and one far past it.
    for (int slot : {-1, -5, 5, 100}) {
        panel.SetSlotProgress(slot, 1.0f, false);
        panel.AddSlotProgress(slot, 0.5f);
        EXPECT_EQ(panel.GetSlotProgress(slot), 0.0f) << slot;
        int x = 0, y = 0;
        EXPECT_FALSE(panel.GetSlotCentre(slot, &x, &y)) << slot;
    }
    panel.SetSlotProgress(4, 0.5f, false);
    EXPECT_EQ(panel.GetSlotProgress(4), 0.5f);
}

TEST(BonusPanel, SlotPlacesAndCentres)
{
    FakeApp app;
    BonusPanel panel(nullptr);
    // Without images the socket counts as the 50 x 50 click area itself:
    // each slot stands at its place plus its widget offset.
    struct Row {
        int slot, x, y;
    };
    // Each expected place is the slot's place plus its widget offset; for slot 0, (178 + 9, 86 +
    // 8) gives (187, 94), and its centre is the panel's origin plus that plus 25, half of the
    // 50-pixel area.
    const Row rows[] = {{0, 178 + 9, 86 + 8}, {1, 260 + 11, 91 + 6}, {2, 341 + 9, 92 + 5}, {3, 420 + 11, 89 + 7},
                        {4, 506 + 5, 84 + 9}};
    for (const Row& r : rows) {
        const BonusSlot* slot = panel.GetSlot(r.slot);
        EXPECT_EQ(slot->mX, r.x) << r.slot;
        EXPECT_EQ(slot->mY, r.y) << r.slot;
        // Slot ids run on from 7, so slot 4 has id 11.
        EXPECT_EQ(slot->mId, 7 + r.slot);
        int cx = 0, cy = 0;
        ASSERT_TRUE(panel.GetSlotCentre(r.slot, &cx, &cy));
        EXPECT_EQ(cx, panel.mX + r.x + 25);
        EXPECT_EQ(cy, panel.mY + r.y + 25);
    }
    // Null out-pointers make GetSlotCentre refuse even a slot in range.
    EXPECT_FALSE(panel.GetSlotCentre(0, nullptr, nullptr));
}

TEST(BonusSlot, BarSourceStaysInsideTheImage)
{
    struct Case {
        float progress;
        int barHeight, imageHeight;
        int y, height;
    };
    // The filled part is the bottom of the first barHeight rows: y is barHeight minus the filled
    // height, so 0.25 of 40 is 10 rows from y 30 in a 60-row image. Progress is held to 0..1 (1.5
    // fills the whole bar, -0.2 fills nothing), and a bar taller than the image is cut to the
    // image's 40 rows.
    const Case cases[] = {
        {0.5f, 40, 40, 20, 20}, {1.5f, 40, 40, 0, 40}, {-0.2f, 40, 40, 0, 0},
        {1.0f, 60, 40, 0, 40}, // a shorter image than the shared height
        {0.25f, 40, 60, 30, 10},
    };
    for (const Case& c : cases) {
        const Kivo::Rect r = BonusSlot::BarSource(12, c.imageHeight, c.barHeight, c.progress);
        EXPECT_EQ(r.mHeight, c.height) << c.progress;
        // With nothing filled, only the height is checked.
        if (c.height > 0) {
            EXPECT_EQ(r.mY, c.y) << c.progress;
            EXPECT_EQ(r.mWidth, 12);
            EXPECT_LE(r.mY + r.mHeight, c.imageHeight);
        }
    }
}

// SetProgress stores the value at once, but the icon turns ready only once the shown value is
// full, which takes exactly 20 one-step updates here: not after 19, but after the 20th.
TEST(BonusSlot, IconGreyUntilTheShownValueIsFull)
{
    FakeApp app;
    BonusSlot slot(7, nullptr);
    slot.SetProgress(1.0f, true);
    EXPECT_EQ(slot.GetProgress(), 1.0f);
    EXPECT_FALSE(slot.IconReady());
    for (int i = 0; i < 19; ++i)
        slot.UpdateF(1);
    EXPECT_FALSE(slot.IconReady());
    slot.UpdateF(1);
    EXPECT_TRUE(slot.IconReady());
    slot.SetGateOpen(false, true);
    // Closing the gate with animation picks a speed from one of two bands, 0.021 to 0.0241 or
    // 0.0359 to 0.039, never from the middle; the small margins absorb float rounding at the
    // edges.
    EXPECT_GE(slot.mGate.mSpeed, 0.021f - 1e-6f);
    EXPECT_LE(slot.mGate.mSpeed, 0.039f + 1e-6f);
    EXPECT_FALSE(slot.mGate.mSpeed > 0.0241f && slot.mGate.mSpeed < 0.0359f);
}

TEST(TimerPanel, Steps)
{
    FakeApp app;
    TimerPanel timer;
    timer.SetTotal(300);
    timer.Restart(true);
    EXPECT_EQ(timer.mShown, 0);
    // The bar fills at 1.5 s per step, then follows the time left.
    for (int i = 0; i < 10; ++i)
        timer.UpdateF(1);
    EXPECT_NEAR(timer.mShown, 15, 1e-3);
    // Each UpdateF(1) takes 0.01 s off the time, so 10 steps leave 299.9 of 300.
    EXPECT_NEAR(timer.GetTimeLeft(), 299.9f, 1e-3);
    for (int i = 0; i < 300; ++i)
        timer.UpdateF(1);
    // After 310 steps the bar has caught up and follows the time left, at most one 1.5 step above
    // it.
    EXPECT_GE(timer.mShown, timer.GetTimeLeft());
    EXPECT_LE(timer.mShown, timer.GetTimeLeft() + 1.5f);
    // Time left stops at 0 and the bar never goes below it.
    timer.SetTimeLeft(0.005f);
    for (int i = 0; i < 400; ++i)
        timer.UpdateF(1);
    EXPECT_EQ(timer.GetTimeLeft(), 0);
    EXPECT_EQ(timer.mShown, 0);
    EXPECT_FALSE(timer.HasTimeLeft());

    struct Bar {
        float total, shown;
        int width;
    };
    // Width is shown over total, times 200: 150 of 300 gives 100; 301.5 is held to the full 200; a
    // total of 0 or below, or a negative shown value, gives 0.
    for (const Bar& b : {Bar{300, 150, 100}, Bar{300, 301.5f, 200}, Bar{0, 10, 0}, Bar{-5, 10, 0}, Bar{300, -1, 0}}) {
        timer.mTotal = b.total;
        timer.mShown = b.shown;
        EXPECT_EQ(timer.BarWidth(200), b.width) << b.total << " " << b.shown;
    }
    // SetTimeLeft is held to the total: 250 in a 100-second timer reads 100.
    timer.SetTotal(100);
    timer.SetTimeLeft(250);
    EXPECT_EQ(timer.GetTimeLeft(), 100);
}

TEST(TimerPanel, RelaxedPlayDisablesIt)
{
    FakeApp app;
    TimerPanel timer;
    {
        // No profile: "progress_type" reads 0, the timer runs.
        ScopedProfile none(false);
        timer.SetPaused(false);
        EXPECT_FALSE(timer.IsStopped());
    }
    // Kept alive to the end of the test, so progress_type 2 stays in force for the paused and
    // update checks.
    auto profile = std::make_unique<ScopedProfile>(true);
    SetProfileInt("progress_type", 2);
    timer.SetPaused(false);
    EXPECT_TRUE(timer.IsStopped());
    const float left = timer.GetTimeLeft();
    timer.UpdateF(100);
    // An update of 100 steps while stopped must not take any time off.
    EXPECT_EQ(timer.GetTimeLeft(), left);
}

TEST(ScorePanel, CountsTowardsTheProfileSums)
{
    FakeApp app;
    ScorePanel panel;
    {
        // No profile: 0 points.
        ScopedProfile none(false);
        // Without a profile the target stays 0, and the speed stays at its least value, 0.3.
        for (int i = 0; i < 50; ++i)
            panel.Update();
        EXPECT_EQ(panel.mScore.mTarget, 0);
        EXPECT_FLOAT_EQ(panel.mScore.mSpeed, 0.3f);
    }

    auto profile = std::make_unique<ScopedProfile>(true);
    SetProfileInt("score_total", 1000);
    SetProfileInt("score_level_bricks", 150);
    SetProfileInt("score_level_bonus", 40);
    SetProfileInt("score_level_combo", 10);
    for (int i = 0; i < 49; ++i)
        panel.Update();
    EXPECT_EQ(panel.mScore.mTarget, 0); // only every 50th update
    panel.Update();
    // The target is the sum of the total and the three level sums: 1000 + 150 + 40 + 10 = 1200.
    EXPECT_EQ(panel.mScore.mTarget, 1200);
    // 1200 points counted from 0 over 40 updates gives 30 per update, and 40 updates of 1 then
    // show exactly 1200.
    EXPECT_FLOAT_EQ(panel.mScore.mSpeed, 30.0f);
    for (int i = 0; i < 40; ++i)
        panel.UpdateF(1);
    EXPECT_EQ(panel.ShownPoints(), 1200);
    // A drop counts down by the same rule.
    SetProfileInt("score_total", 1190);
    SetProfileInt("score_level_bricks", 0);
    SetProfileInt("score_level_bonus", 0);
    SetProfileInt("score_level_combo", 0);
    for (int i = 0; i < 50; ++i)
        panel.Update();
    // A drop of 10 points over 40 updates would be 0.25 per update, which is raised to the least
    // speed, 0.3.
    EXPECT_FLOAT_EQ(panel.mScore.mSpeed, 0.3f);
    SetProfileInt("game_current_level", 6);
    panel.Show(true, false);
    // The profile's level 6 is shown as 7.
    EXPECT_EQ(panel.mLevel, 7);
}

// The highest score, and a last change of a few points counted at the
// panel's least speed of 0.3, show exactly.
TEST(ScorePanel, CountsToTheHighestScoreExactly)
{
    FakeApp app;
    ScopedProfile profile(true);
    ScorePanel panel;
    // A last change of 10 points just below the highest score, then the highest score itself.
    for (const int sum : {kMaxScore - 10, kMaxScore}) {
        SetProfileInt("score_total", sum);
        for (int i = 0; i < 50; ++i)
            panel.Update();
        for (int i = 0; i < 40; ++i)
            panel.UpdateF(1);
        EXPECT_EQ(panel.ShownPoints(), sum);
    }
    EXPECT_FLOAT_EQ(panel.mScore.mSpeed, 0.3f);
    // The counted value lands exactly on kMaxScore and does not pass it.
    EXPECT_EQ(panel.mScore.mCurrent, static_cast<float>(kMaxScore));
}

TEST(ExtraPanel, Lifecycle)
{
    FakeApp app;
    RecordingListener listener;
    ExtraPanel panel(&listener);
    EXPECT_FALSE(panel.IsShown());
    panel.mColour = 3;
    panel.mBonusKind = 5;
    panel.Show(true, true);
    EXPECT_TRUE(panel.IsShown());
    EXPECT_FALSE(panel.IsActive());
    // A match of the offer's colour made while the panel slides in is not counted.
    panel.OnMatch(3); // while it slides: nothing
    EXPECT_EQ(panel.mMatchesLeft, 3);
    // 51 updates are enough for the slide to settle.
    for (int i = 0; i < 51; ++i)
        panel.UpdateF(1);
    ASSERT_TRUE(panel.IsActive());
    EXPECT_EQ(panel.mX, panel.mHomeX);
    EXPECT_EQ(panel.mY, 5); // below the screen's top edge
    panel.OnMatch(4);
    // Colour 4 is not the offer's colour 3, so three matches are still needed.
    EXPECT_EQ(panel.mMatchesLeft, 3);
    panel.OnMatch(3);
    panel.OnMatch(3);
    EXPECT_TRUE(listener.won.empty());
    panel.OnMatch(3);
    // The third match of colour 3 wins the offered kind, 5, reported once.
    EXPECT_EQ(listener.won, std::vector<int>{5});
    EXPECT_TRUE(panel.mExpired);
    // Once the offer has expired, a further match reports nothing.
    panel.OnMatch(3);
    EXPECT_EQ(listener.won.size(), 1u);
    for (int i = 0; i < 51; ++i)
        panel.UpdateF(1);
    EXPECT_FALSE(panel.IsShown());
    // After sliding out, the panel stands at x 800 with its colour cleared to 0 and its count back
    // to 3, ready for the next offer.
    EXPECT_EQ(panel.mX, 800);
    EXPECT_EQ(panel.mColour, 0);
    EXPECT_EQ(panel.mMatchesLeft, 3);

    // Unanswered, the offer ends after 2000 settled steps.
    panel.mColour = 2;
    panel.mBonusKind = 1;
    panel.Show(true, true);
    int steps = 0;
    // Capped at 100 steps, so a slide that never settles ends the loop instead of hanging the
    // test.
    while (!panel.IsActive() && steps < 100) {
        panel.UpdateF(1);
        ++steps;
    }
    // The step that settles the slide counts as the first of the 2000.
    steps = 1;
    // Capped at 3000 steps, so an offer that never expires fails the check instead of hanging.
    while (!panel.mExpired && steps < 3000) {
        panel.UpdateF(1);
        ++steps;
    }
    EXPECT_NEAR(steps, 2000, 1);
    EXPECT_FALSE(panel.IsActive());
    // An offer that runs out wins nothing: only the earlier win is on record.
    EXPECT_TRUE(listener.won.size() == 1u);

    // A show without an offer hides.
    panel.Reset();
    panel.Show(true, false);
    EXPECT_FALSE(panel.IsShown());
}

TEST(ExtraPanel, CaptionIndexIsClamped)
{
    struct Case {
        int left;
        const char* id;
    };
    // The caption index is held to 1..3: 4 matches left reads as 3, and 0 or -1 read as 1.
    for (const Case& c : {Case{4, "game_extra_panel_makematch3"}, Case{3, "game_extra_panel_makematch3"},
                          Case{2, "game_extra_panel_makematch2"}, Case{1, "game_extra_panel_makematch1"},
                          Case{0, "game_extra_panel_makematch1"}, Case{-1, "game_extra_panel_makematch1"}})
        EXPECT_STREQ(ExtraPanel::CaptionId(c.left), c.id) << c.left;
}

TEST(FieldFrame, HighlightFollowsTheGameType)
{
    FakeApp app;
    auto none = std::make_unique<ScopedProfile>(false);
    FieldFrame frame(nullptr);
    // No profile: game type 0 highlights nothing.
    for (int i = 0; i < 50; ++i)
        frame.Update();
    // With game type 0, none of the three mode buttons is selected.
    for (int type = 1; type <= 3; ++type)
        EXPECT_FALSE(frame.ModeButton(type)->mSelected);
    none.reset();

    auto profile = std::make_unique<ScopedProfile>(true);
    // Game type 3 selects the chain button and type 1 the swap button; each change must also clear
    // the other button.
    SetProfileInt("game_type", 3);
    for (int i = 0; i < 50; ++i)
        frame.Update();
    EXPECT_TRUE(frame.mChain->mSelected);
    EXPECT_FALSE(frame.mSwap->mSelected);
    SetProfileInt("game_type", 1);
    for (int i = 0; i < 50; ++i)
        frame.Update();
    EXPECT_TRUE(frame.mSwap->mSelected);
    EXPECT_FALSE(frame.mChain->mSelected);
    // Relaxed play shows the no-time panel.
    SetProfileInt("progress_type", 2);
    // Reset reads progress_type again; relaxed play (2) gives the untimed frame.
    frame.Reset();
    EXPECT_FALSE(frame.mTimed);
}

TEST(FieldFrame, HidingFadesEveryButton)
{
    FakeApp app;
    ScopedProfile none(false);
    FieldFrame frame(nullptr);
    frame.mSwap->SetSelected(true, false);
    frame.Show(false, true);
    for (int i = 0; i < 10; ++i)
        frame.UpdateF(1);
    // 10 updates take 0.4 off the alpha of 1, so it fades by 0.04 per update and reaches 0 after
    // 25, the total run here.
    EXPECT_NEAR(frame.mRightLarge->mAlpha, 0.6f, 1e-4);
    EXPECT_NEAR(frame.mGroup->mAlpha, 0.6f, 1e-4);
    EXPECT_TRUE(frame.mGroup->mVisible);
    for (int i = 0; i < 15; ++i)
        frame.UpdateF(1);
    // Once faded out, the mode buttons become invisible, while the small left button stays visible
    // at alpha 0.
    EXPECT_EQ(frame.mAlpha.mCurrent, 0);
    for (int type = 1; type <= 3; ++type)
        EXPECT_FALSE(frame.ModeButton(type)->mVisible);
    EXPECT_TRUE(frame.mLeftSmall->mVisible);
    EXPECT_EQ(frame.mLeftSmall->mAlpha, 0);

    // An invisible mode button's highlight stands still.
    frame.mSwap->SetSelected(false, true);
    // The highlight is read after one plain update, and a further UpdateF(5) made while the button
    // is invisible must leave it as it is.
    frame.mSwap->Update();
    const float highlight = frame.mSwap->mHighlight.mCurrent;
    frame.mSwap->UpdateF(5);
    EXPECT_EQ(frame.mSwap->mHighlight.mCurrent, highlight);
    frame.Show(true, false);
    EXPECT_TRUE(frame.mSwap->mVisible);
    frame.mSwap->UpdateF(5);
    // Once shown again, the deselected button's highlight falls.
    EXPECT_LT(frame.mSwap->mHighlight.mCurrent, highlight);
}

namespace {

// What a draw put on the screen, in order: images by name, texts as written.
using DrawLog = std::vector<std::string>;

// Records each text the panel draws, through either the integer or the float call. mLog is a
// pointer, so copies made by Duplicate write to the same log.
class LoggingFont : public testsupport::PitchFont {
public:
    explicit LoggingFont(DrawLog& log) : mLog(&log) {}
    void DrawString(Kivo::Graphics*, int, int, const std::string& text, const Kivo::Color&, const Kivo::Rect&) override
    {
        mLog->push_back(text);
    }
    void DrawStringF(Kivo::Graphics*, float, float, const std::string& text, const Kivo::Color&,
                     const Kivo::Rect&) override
    {
        mLog->push_back(text);
    }
    Kivo::Font* Duplicate() override { return new LoggingFont(*this); }
    DrawLog* mLog;
};

// An 800 x 600 target that logs each blit's source by name, through all four blit calls, so the
// log keeps the draw order whichever call the panel uses.
class LoggingScreen : public Kivo::Image {
public:
    LoggingScreen(DrawLog& log, std::map<const Kivo::Image*, std::string> names) : mLog(log), mNames(std::move(names))
    {
        mWidth = 800;
        mHeight = 600;
    }
    void Blt(Kivo::Image* source, int, int, const Kivo::Rect&, const Kivo::Color&, int) override { Log(source); }
    void BltF(Kivo::Image* source, float, float, const Kivo::Rect&, const Kivo::Rect&, const Kivo::Color&,
              int) override
    {
        Log(source);
    }
    void StretchBlt(Kivo::Image* source, const Kivo::Rect&, const Kivo::Rect&, const Kivo::Rect&, const Kivo::Color&,
                    int, bool) override
    {
        Log(source);
    }
    void BltMatrix(Kivo::Image* source, float, float, const Kivo::Matrix3x3&, const Kivo::Rect&, const Kivo::Color&,
                   int, const Kivo::Rect&, bool) override
    {
        Log(source);
    }
    void Log(const Kivo::Image* source)
    {
        auto it = mNames.find(source);
        // Images with no registered name are logged as "image".
        mLog.push_back(it == mNames.end() ? "image" : it->second);
    }
    DrawLog& mLog;
    std::map<const Kivo::Image*, std::string> mNames;
};

} // namespace

// An offer of two matches left draws its caption, the two bricks below it,
// then what they win with the bonus icon.
TEST(ExtraPanel, DrawsCaptionThenBricksThenTheBonusText)
{
    FakeApp app;
    testsupport::ResourceTable res;
    DrawLog log;
    res.SetFont("FONT_GOLD", new LoggingFont(log));
    Kivo::Image* background = res.AddImage("IMAGE_UI_EXTRA_PANEL", 180, 120);
    Kivo::Image* brick = res.AddImage("brick", 45, 45);
    Kivo::Image* icon = res.AddImage("icon", 45, 45);
    ExtraPanel panel(nullptr);
    panel.mBrickImage = brick;
    panel.mBonusIcon = icon;
    // Two matches left selects the makematch2 caption and one brick draw for each match left. The
    // captions reach the font as their ids.
    panel.mMatchesLeft = 2;
    LoggingScreen screen(log, {{background, "panel"}, {brick, "brick"}, {icon, "icon"}});
    Kivo::Graphics g(&screen);
    panel.Draw(&g);
    EXPECT_EQ(log, (DrawLog{"panel", "game_extra_panel_makematch2", "brick", "brick", "game_extra_panel_togetbonus",
                            "icon"}));
}

// The listener hears of the win while the offer still stands: not yet
// expired, still shown and settled; the panel ends it after.
TEST(ExtraPanel, TheListenerIsToldBeforeTheOfferEnds)
{
    FakeApp app;
    struct Listener : ExtraPanelListener {
        void ExtraBonusWon(int kind) override
        {
            seen.push_back(kind);
            expiredWhenTold = panel->mExpired;
            activeWhenTold = panel->IsActive();
        }
        ExtraPanel* panel = nullptr;
        std::vector<int> seen;
        // Both flags start opposite to the expected outcome, so a listener that is never called
        // fails the checks.
        bool expiredWhenTold = true;
        bool activeWhenTold = false;
    } listener;
    ExtraPanel panel(&listener);
    listener.panel = &panel;
    panel.mColour = 3;
    panel.mBonusKind = 5;
    // Shown without the slide, the panel is active at once, as the next assertion requires.
    panel.Show(true, false);
    ASSERT_TRUE(panel.IsActive());
    // One match left, so a single match of colour 3 wins.
    panel.mMatchesLeft = 1;
    panel.OnMatch(3);
    EXPECT_EQ(listener.seen, std::vector<int>{5});
    EXPECT_FALSE(listener.expiredWhenTold);
    EXPECT_TRUE(listener.activeWhenTold);
    EXPECT_TRUE(panel.mExpired);
    EXPECT_FALSE(panel.IsActive());
}
