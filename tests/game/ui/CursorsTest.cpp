/*
 * Checks the cursor widgets, the delay window and the wide-screen bars against a FakeApp whose
 * widget manager draws into a RecordingImage. The Cursors fixture adds the custom cursor widget to
 * that manager and, at the end, removes it, frees the cursors and deletes the custom cursor
 * instance so the next test gets a new one. Frame runs one app step and one screen draw and
 * returns only the draw operations of that frame, so a test can count and place the images drawn.
 */
#include "framework/graphics/Animator.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "game/ui/CursorBonusBomb.h"
#include "game/ui/CursorPointer.h"
#include "game/ui/CustomCursor.h"
#include "game/ui/DelayWidget.h"
#include "game/ui/WideScreenBars.h"
#include "tests/support/FakeApp.h"
#include "tests/support/LogWidget.h"
#include "tests/support/RecordingImage.h"

#include <gtest/gtest.h>

namespace {

class Cursors : public ::testing::Test {
protected:
    Cursors()
    {
        // A small image for the cursors to draw, so a frame's operations can be matched by
        // pointer.
        picture.Create(4, 4);
        manager.mScreenImage = &screen;
        manager.AddWidget(GetCustomCursor());
    }
    ~Cursors() override
    {
        // The widget is taken out of the manager before the cursor objects are freed and deleted.
        manager.RemoveWidget(GetCustomCursor());
        FreeCursors();
        delete CustomCursor::Existing();
    }
    // What one frame draws.
    std::vector<RecordingImage::Op> Frame()
    {
        // Cleared so only this frame's operations are returned.
        screen.mOps.clear();
        app.Step();
        manager.DrawScreen();
        return screen.mOps;
    }

    FakeApp app;
    Kivo::WidgetManager& manager = app.mManager;
    RecordingImage screen{800, 600};
    Kivo::MemoryImage picture;
};

TEST_F(Cursors, KindsRoundTrip)
{
    for (int kind : {2, 0, 3, 1}) {
        SetCursorKind(kind);
        EXPECT_EQ(GetCursorKind(), kind);
    }
    SetCursorKind(-1);
    // A negative kind gives kind 0 and no cursor; 7 is not a kind and leaves everything as it was.
    EXPECT_EQ(GetCursorKind(), 0);
    EXPECT_EQ(GetCustomCursor()->mCursor, nullptr);
    SetCursorKind(7); // no such kind: nothing changes
    EXPECT_EQ(GetCustomCursor()->mCursor, nullptr);
}

TEST_F(Cursors, PointerOnlyWithCustomCursorsButBonusCursorsAlwaysInsideTheWindow)
{
    for (BaseCursor* cursor : {static_cast<BaseCursor*>(CursorPointer::Instance()),
                               static_cast<BaseCursor*>(CursorBonusBomb::Instance())}) {
        cursor->mImage = &picture;
        cursor->mAnimator->SetImage(&picture);
    }
    app.mCustomCursors = false;
    manager.MouseMove(100, 200);
    // Kind 0 draws nothing; kind 1 draws one image offset by its hot spot, so a mouse at (100,
    // 200) gives a draw at (82, 174); outside the window nothing is drawn.
    SetCursorKind(0);
    EXPECT_TRUE(Frame().empty());
    SetCursorKind(1);
    auto ops = Frame();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].mImage, &picture);
    EXPECT_EQ(ops[0].mRect.mX, 100 - 18); // at the hot spot
    EXPECT_EQ(ops[0].mRect.mY, 200 - 26);
    app.mMouseInWindow = false;
    EXPECT_TRUE(Frame().empty());
}

TEST_F(Cursors, TheCustomCursorStaysOnTopAndForgetsFreedCursors)
{
    LogWidget later("later", nullptr, 0, 0, 10, 10);
    manager.AddWidget(&later);
    SetCursorKind(1);
    app.Step();
    // After a step the cursor widget is the manager's last child, even though another widget was
    // added after it.
    EXPECT_EQ(manager.GetChildren().back(), GetCustomCursor());
    FreeCursors();
    EXPECT_EQ(GetCustomCursor()->mCursor, nullptr);
    EXPECT_EQ(CursorBonusBomb::Existing(), nullptr);
    manager.RemoveWidget(&later);
}

TEST(DelayWindow, ReturnsAfterItsUpdates)
{
    FakeApp app;
    // ShowDelayWindow(n) returns 0 after n app steps: 1, then 1 + 3 = 4 in total, leaving no
    // dialog or modal widget behind.
    EXPECT_EQ(ShowDelayWindow(1), 0);
    EXPECT_EQ(app.mAppSteps, 1);
    EXPECT_EQ(ShowDelayWindow(3), 0);
    EXPECT_EQ(app.mAppSteps, 4);
    EXPECT_TRUE(app.mDialogs.empty());
    EXPECT_EQ(app.mManager.mBaseModalWidget, nullptr);
}

TEST(WideScreenBars, FillTheSidesOfWideDisplaysOnly)
{
    // A wide full-screen display draws into a buffer 600 high and 600 x W / H
    // wide (whole pixels), the game area centred in it; each bar reaches that
    // buffer's edge on its side, or the output keeps a black column there.
    struct Case {
        // For 1366 x 768 the buffer is 600 x 1366 / 768 = 1067 wide, leaving 267 beside the
        // 800-wide game area, split 133 and 134, so the bar is 134; displays no wider than 4:3 and
        // a height of 0 give 0.
        int width, height, bar;
    } cases[] = {
        {1280, 800, 80},  // buffer 960: margins 80 and 80
        {1920, 1200, 80}, //
        {1280, 768, 100}, // buffer 1000
        {1280, 720, 133}, // buffer 1066: margins 133 and 133
        {1366, 768, 134}, // buffer 1067: margins 133 and 134
        {2560, 1080, 311}, // buffer 1422: margins 311 and 311
        {1024, 768, 0},   {800, 600, 0}, {1280, 1024, 0}, {1280, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WideScreenBars::BarWidth(c.width, c.height), c.bar) << c.width << " x " << c.height;

    FakeApp app;
    {
        // Constructing the bars adds them to the manager; GetWidgetAt returning null shows they
        // take no mouse hits, and they are removed before leaving scope.
        WideScreenBars bars;
        EXPECT_TRUE(app.mManager.HasWidget(&bars));
        EXPECT_EQ(app.mManager.GetWidgetAt(10, 10), nullptr); // never hit
        app.mManager.RemoveWidget(&bars);
    }
}

} // namespace
