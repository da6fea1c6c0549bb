/*
 * Tests the main menu and upgrade panels: the order and positions of their children, their slide
 * animations as FakeApp steps them, state setters given out-of-range indices, mouse enter and
 * leave reports, and the speed at which the score panel counts toward the profile's total.
 * Children reduces a panel to id and position pairs so a whole layout can be compared at once.
 * Listener records button hover events. CurrentProfile either sets up a profile or makes sure none
 * is current, which the score panel needs because it reads the profile's "score_total".
 */
#include "framework/core/Paths.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonListener.h"
#include "game/profiles/ProfileManager.h"
#include "game/ui/ButtonTownUpgrade.h"
#include "game/ui/MainMenuPanel.h"
#include "game/ui/UpgradePanel.h"
#include "game/ui/UpgradeScorePanel.h"
#include "game/ui/UpgradeSlot.h"
#include "tests/support/CurrentProfile.h"
#include "tests/support/FakeApp.h"
#include "tests/support/RecordingImage.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records hover events as "enter id" or "leave id" so tests can compare the sequence.
class Listener : public Kivo::ButtonListener {
public:
    void ButtonMouseEnter(int id) override { log.push_back("enter " + std::to_string(id)); }
    void ButtonMouseLeave(int id) override { log.push_back("leave " + std::to_string(id)); }
    std::vector<std::string> log;
};

using testsupport::CurrentProfile;

// Lists the children in the panel's own order, each with the id of a button or slot, or -1 for any
// other widget.
std::vector<std::pair<int, Kivo::Rect>> Children(Kivo::Widget& panel)
{
    std::vector<std::pair<int, Kivo::Rect>> out;
    for (Kivo::Widget* child : panel.GetChildren()) {
        int id = -1;
        if (auto* button = dynamic_cast<Kivo::ButtonWidget*>(child))
            id = button->mId;
        else if (auto* slot = dynamic_cast<UpgradeSlot*>(child))
            id = slot->mId;
        // Width and height are left at zero so that only positions take part in the comparison.
        out.push_back({id, Kivo::Rect(child->mX, child->mY, 0, 0)});
    }
    return out;
}

TEST(MainMenuPanel, ButtonsInTheirOrderAndPlaces)
{
    FakeApp app;
    Listener listener;
    MainMenuPanel panel(&listener);
    using R = Kivo::Rect;
    // The order is the order the children were added, not the id order: 3 comes before 2.
    EXPECT_EQ(Children(panel), (std::vector<std::pair<int, R>>{
                                   {0, R(702, 36, 0, 0)}, {1, R(0, 35, 0, 0)}, {3, R(539, 73, 0, 0)}, {2, R(120, 73, 0, 0)}}));
    // The green button glows with its own button image, drawn additively over it at strength 60.
    EXPECT_EQ(panel.mGreenButton->mGlowImage, panel.mGreenButton->mButtonImage);
    EXPECT_EQ(panel.mGreenButton->mGlowStrength, 60);
    EXPECT_EQ(panel.mGreenButton->mGlowMode, GLOW_ADDITIVE_OVER);
}

TEST(MainMenuPanel, SlidesOutWithTheEasingAndBack)
{
    FakeApp app;
    MainMenuPanel panel(nullptr);
    // The panel's home is y 500 and it is 100 high, so hiding it slides it to 600 + 100 = 700,
    // below the 600-high screen.
    panel.Resize(0, 500, 800, 100);
    panel.mHomeY = 500;
    app.mManager.AddWidget(&panel);

    EXPECT_TRUE(panel.IsOnScreen());
    panel.ToggleShown(); // hide
    app.Steps(25);
    // Partway through the slide the cosine easing has moved it only 29 of its 100 pixels.
    EXPECT_EQ(panel.mY, 500 + 29); // trunc(100 * (1 - cos(pi / 4)))
    app.Steps(30);
    EXPECT_EQ(panel.mY, 700); // below the screen
    EXPECT_FALSE(panel.IsOnScreen());
    // Toggling back counts as on screen immediately, before the panel has moved.
    panel.ToggleShown();
    EXPECT_TRUE(panel.IsOnScreen());
    app.Steps(60);
    EXPECT_EQ(panel.mY, 500);

    // Show without animation jumps straight to either end, with no slide.
    panel.Show(false, false);
    EXPECT_EQ(panel.mY, 700);
    EXPECT_FALSE(panel.IsOnScreen());
    panel.Show(true, false);
    EXPECT_EQ(panel.mY, 500);
    app.mManager.RemoveWidget(&panel);
}

TEST(MainMenuPanel, NoGreetingWithoutAProfile)
{
    FakeApp app;
    RecordingImage screen(800, 600);
    Kivo::MemoryImage background;
    background.Create(800, 100);
    app.mManager.mScreenImage = &screen;
    MainMenuPanel panel(nullptr);
    // With all children removed, the only draw left is the panel's own, and with no profile there
    // is no greeting text.
    panel.RemoveAllWidgets(true);
    panel.mBackground = &background;
    panel.Resize(0, 500, 800, 100);
    app.mManager.AddWidget(&panel);
    app.mManager.DrawScreen();
    ASSERT_EQ(screen.mOps.size(), 1u);
    EXPECT_EQ(screen.mOps[0].mImage, &background);
    app.mManager.RemoveWidget(&panel);
}

TEST(UpgradePanel, ChildrenSlotsAndBadIndices)
{
    FakeApp app;
    Listener listener;
    UpgradePanel panel(&listener);
    using R = Kivo::Rect;
    // Four slots, ids 1002 to 1005, along the top; the close button, id 0; one child that is
    // neither button nor slot, at (700,-11); and buy buttons 2 to 5 below the slots.
    EXPECT_EQ(Children(panel), (std::vector<std::pair<int, R>>{{1002, R(1, 2, 0, 0)},
                                                               {1003, R(178, 2, 0, 0)},
                                                               {1004, R(355, 2, 0, 0)},
                                                               {1005, R(534, 2, 0, 0)},
                                                               {0, R(718, 37, 0, 0)},
                                                               {-1, R(700, -11, 0, 0)},
                                                               {2, R(100, 35, 0, 0)},
                                                               {3, R(278, 35, 0, 0)},
                                                               {4, R(454, 35, 0, 0)},
                                                               {5, R(633, 35, 0, 0)}}));
    EXPECT_FALSE(panel.mMouseVisible);

    // Buy buttons are indexed 0 to 3 here, so index 3 is the last and buying locks it.
    panel.SetButtonState(3, UPGRADE_BOUGHT);
    EXPECT_TRUE(panel.mBuyButtons[3]->mLocked);
    // -1, 4 and 100 all fall outside 0 to 3 for both buttons and slots.
    for (int bad : {-1, 4, 100}) { // ignored, not out of bounds
        panel.SetButtonState(bad, UPGRADE_BOUGHT);
        panel.SetSlotState(bad, true);
        panel.SetSlotValue(bad, nullptr);
    }

    panel.SetSlotState(1, true);
    // Lighting a slot starts its highlight at 0.0001 rather than 0, so its appearance has begun.
    EXPECT_FLOAT_EQ(panel.mSlots[1]->mHighlight.mCurrent, 0.0001f);
    panel.mSlots[1]->mHighlight.mCurrent = 0.5f;
    panel.SetSlotState(1, true); // already lit: no new appearance
    EXPECT_FLOAT_EQ(panel.mSlots[1]->mHighlight.mCurrent, 0.5f);

    app.mManager.AddWidget(&panel);
    // (20,20) lies over slot 1002 at x 1; (200,20) lies past slot 1003's left edge at x 178, so
    // the mouse leaves 1002 and enters 1003.
    app.mManager.MouseMove(panel.mX + 20, panel.mY + 20);
    app.mManager.MouseMove(panel.mX + 200, panel.mY + 20);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"enter 1002", "leave 1002", "enter 1003"}));
    app.mManager.RemoveWidget(&panel);
}

TEST(UpgradePanel, TheScorePanelSlidesRightWithThePanel)
{
    FakeApp app;
    CurrentProfile none(false); // the score panel reads the profile's total
    UpgradePanel panel(nullptr);
    panel.mScorePanel->Resize(700, -11, 80, 40);
    panel.Show(false, false);
    // Hidden, the score panel sits just off the right edge: the 800 screen width plus its own
    // width of 80.
    EXPECT_EQ(panel.mScorePanel->mX, 800 + 80);
    panel.Show(true, false);
    EXPECT_EQ(panel.mScorePanel->mX, 700);

    app.mManager.AddWidget(&panel);
    panel.ToggleShown();
    // Sliding begins as soon as the toggle is made.
    EXPECT_TRUE(panel.IsSliding());
    app.Steps(25);
    EXPECT_EQ(panel.mScorePanel->mX, 700 + 23); // trunc(80 * (1 - cos(pi / 4)))
    app.Steps(30);
    // After 55 steps the slide has ended at 880, the hidden place.
    EXPECT_EQ(panel.mScorePanel->mX, 880);
    EXPECT_FALSE(panel.IsSliding());
    app.mManager.RemoveWidget(&panel);
}

TEST(UpgradeScorePanel, CountsAnyChangeWithin20StepsButNeverSlowerThan1_5)
{
    FakeApp app;
    CurrentProfile profile;
    UpgradeScorePanel score;
    app.mManager.AddWidget(&score);
    // The panel polls the total only every so often; the 20th update is the one that reads it.
    SetProfileInt("score_total", 1000);
    app.Steps(20); // the 20th update reads the total
    // The speed is the change spread over 20 steps: 1000 / 20 = 50 per step.
    EXPECT_FLOAT_EQ(score.mScore.mSpeed, 50.0f);
    app.Steps(19);
    EXPECT_FLOAT_EQ(score.mScore.mCurrent, 1000.0f);

    SetProfileInt("score_total", 1010);
    app.Steps(21);
    // 10 / 20 = 0.5 per step is below the floor, so the speed is raised to 1.5.
    EXPECT_FLOAT_EQ(score.mScore.mSpeed, 1.5f);
    app.Steps(6);
    EXPECT_FLOAT_EQ(score.mScore.mCurrent, 1010.0f);
    app.mManager.RemoveWidget(&score);
}

// The highest score counts to its exact figure, also a last small change
// counted at the panel's least speed and a short frame's fraction of it.
TEST(UpgradeScorePanel, CountsToTheHighestScoreExactly)
{
    FakeApp app;
    CurrentProfile profile;
    UpgradeScorePanel score;
    app.mManager.AddWidget(&score);
    // Sixty steps are ample to settle on kMaxScore - 3 before the last small change is posted.
    SetProfileInt("score_total", kMaxScore - 3);
    app.Steps(60);
    EXPECT_EQ(ShownScore(score.mScore.mCurrent), kMaxScore - 3);
    SetProfileInt("score_total", kMaxScore);
    app.Steps(20);
    // At the 1.5 floor each quarter-length update adds 0.375; twenty of them add 7.5, more than
    // the 3 remaining, so the value must stop exactly on the target.
    for (int i = 0; i < 20; ++i)
        score.UpdateF(0.25f);
    EXPECT_EQ(score.mScore.mCurrent, static_cast<float>(kMaxScore));
    EXPECT_EQ(ShownScore(score.mScore.mCurrent), kMaxScore);
    app.mManager.RemoveWidget(&score);
}

} // namespace
