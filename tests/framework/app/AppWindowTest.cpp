#include "tests/framework/app/AppFixture.h"

#include "framework/core/Paths.h"
#include "framework/display/DDInterface.h"
#include "framework/sound/DSoundManager.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/ddraw/DDraw.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Modules.h"
#include "platform/win32/Shell.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowEvents.h"

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sys/wait.h>
#include <unistd.h>

namespace apptest {
namespace {

using platform::WindowEvent;

class AppWindow : public AppTest {
protected:
    TestApp& InitApp()
    {
        MakeApp(true);
        widget = std::make_unique<RecordingWidget>();
        app->widgetManager->AddWidget(widget.get());
        app->widgetManager->SetFocus(widget.get());
        return *app;
    }
    void TearDown() override
    {
        if (app && widget)
            app->widgetManager->RemoveWidget(widget.get());
        AppTest::TearDown();
    }
    void Push(WindowEvent e) { backend->windows.Push(e); }
    // The game in a framed window, shown.
    void ShowWindowed()
    {
        backend->windows.frame = { 1, 20, 1, 1 };
        InitApp();
        app->loopRunning = true;
        app->SwitchScreenMode(true);
        ShowWindow(app->hwnd, SW_SHOWNORMAL);
    }
    // The window system tells that the client area stands at x, y.
    void PushMoved(int x, int y)
    {
        WindowEvent moved;
        moved.kind = WindowEvent::Moved;
        moved.x = x, moved.y = y;
        Push(moved);
    }
    // Buttons go down at (30, 40).
    static WindowEvent Button(int button, bool down, int clicks = 1)
    {
        return testsupport::ButtonEvent(button, down, 30, 40, clicks);
    }
    static WindowEvent Key(int key, bool down) { return testsupport::KeyEvent(key, down); }
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return app->WindowProc(app->hwnd, message, wParam, lParam);
    }
    std::vector<UINT> Queued()
    {
        std::vector<UINT> out;
        for (const MSG& m : app->deferredMessages)
            out.push_back(m.message);
        return out;
    }

    std::unique_ptr<RecordingWidget> widget;
};

TEST_F(AppWindow, InitMakesTheDataFolderWindowDisplayAndSound)
{
    testsupport::TempDir dir;
    setenv("XDG_DATA_HOME", (dir.Path() + "/").c_str(), 1);
    InitApp();
    unsetenv("XDG_DATA_HOME");
    const std::string folder = dir.Path() + "\\Olvane Studio\\" + app->productName + "\\";
    EXPECT_EQ(Kivo::GetAppDataFolder(), folder);
    EXPECT_EQ(app->demoFileName, folder + "kivoapp.dmo");
    EXPECT_TRUE(app->initialized);
    EXPECT_NE(app->hwnd, nullptr);
    EXPECT_NE(app->invisHwnd, nullptr);
    EXPECT_NE(app->handCursor, nullptr);
    EXPECT_NE(app->draggingCursor, nullptr);
    EXPECT_NE(app->soundManager, nullptr);
    EXPECT_NE(app->musicInterface, nullptr);
    EXPECT_NE(app->mutex, nullptr);
    EXPECT_EQ(app->notifyMessageId, RegisterWindowMessageA(("Notify" + app->productName).c_str()));
    ASSERT_NE(Display(), nullptr);
    EXPECT_EQ(Display()->mInits, 1);
    EXPECT_TRUE(Display()->mIsWindowed);
    EXPECT_EQ(app->widgetManager->mScreenImage, Display()->GetScreenImage());
    // Centred in the 1024 x 728 work area, 0.382 of the way down.
    EXPECT_EQ(backend->windows.windowX, 112);
    EXPECT_EQ(backend->windows.windowY, 48);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(AppWindow, WithoutAUserFolderTheDataFolderStaysEmpty)
{
    const std::string home = getenv("HOME") ? getenv("HOME") : "";
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    Kivo::SetAppDataFolder("");
    InitApp();
    setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(Kivo::GetAppDataFolder(), "");
    EXPECT_EQ(app->demoFileName, "kivoapp.dmo");
}

TEST_F(AppWindow, WithMusicDisabledTheSoundManagerHasNoWindow)
{
    for (bool disabled : { true, false }) {
        SCOPED_TRACE(disabled);
        app = std::make_unique<TestApp>();
        app->musicDisabled = disabled;
        app->Init();
        auto* sound = dynamic_cast<Kivo::DSoundManager*>(app->soundManager);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->mDirectSound == nullptr, disabled);
        app.reset();
        platform::ResetWindows();
    }
}

TEST_F(AppWindow, TheCursorFollowsTheWantedNumberWhileTheMouseIsIn)
{
    InitApp();
    const std::vector<HCURSOR> expected = {
        LoadCursorA(nullptr, IDC_ARROW), app->handCursor, app->draggingCursor, LoadCursorA(nullptr, IDC_IBEAM),
        LoadCursorA(nullptr, IDC_NO), LoadCursorA(nullptr, IDC_SIZEALL), LoadCursorA(nullptr, IDC_SIZENESW),
        LoadCursorA(nullptr, IDC_SIZENS), LoadCursorA(nullptr, IDC_SIZENWSE), LoadCursorA(nullptr, IDC_SIZEWE),
        LoadCursorA(nullptr, IDC_WAIT), nullptr, nullptr, LoadCursorA(nullptr, IDC_ARROW),
    };
    app->mouseIn = true;
    for (size_t n = 0; n < expected.size(); ++n) {
        SCOPED_TRACE(n);
        app->SetCursor(int(n));
        EXPECT_EQ(GetCursor(), expected[n]);
    }
    app->SetCursor(3);
    app->mouseIn = false; // outside the window the arrow shows
    app->EnforceCursor();
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
}

// Full screen on a desktop bigger than the game: the pointer over the game's
// far corner is inside, and the widget there keeps its hover through the
// timer's checks until the pointer leaves the window.
TEST_F(AppWindow, HoverHoldsOverTheWholeGameInAFullScreenWindowLargerThanIt)
{
    platform::RegisterModuleFunction(platform::kDDrawModule, "DirectDrawCreate", &DirectDrawCreate);
    platform::RegisterModuleFunction(platform::kDDrawModule, "DirectDrawCreateEx", &DirectDrawCreateEx);
    struct Case {
        const char* name;
        int screenWidth, screenHeight;
        bool displayMode; // a display mode of the game's size, else the display scales the game into the window
        POINT at;         // the window pixel over game point (790, 590)
    };
    for (const Case& c : { Case { "mode on 1024 x 768", 1024, 768, true, { 1012, 756 } },
                           Case { "mode on 1280 x 1024", 1280, 1024, true, { 1264, 976 } },
                           Case { "scaled presentation", 1024, 768, false, { 1012, 756 } } }) {
        SCOPED_TRACE(c.name);
        platform::ResetDDraw();
        backend->windows.screen = { 0, 0, c.screenWidth, c.screenHeight };
        Kivo::SetDisplayFactory([this, &c]() -> Kivo::DDInterface* {
            if (c.displayMode)
                return new Kivo::DDInterface(app.get());
            auto* display = new Kivo::NullDisplay(800, 600);
            display->mPresentationRect = Kivo::Rect(0, 0, c.screenWidth, c.screenHeight);
            return display;
        });
        MakeApp(false);
        app->windowed = false;
        app->Init();
        ASSERT_FALSE(app->displayWindowed);
        Kivo::Widget spot;
        spot.Resize(780, 580, 20, 20);
        app->widgetManager->AddWidget(&spot);
        app->loopRunning = true;
        backend->windows.mouseX = c.at.x, backend->windows.mouseY = c.at.y;
        Push(testsupport::MouseMoveEvent(c.at.x, c.at.y));
        Step(10);
        EXPECT_TRUE(spot.mIsOver);
        for (int tick = 0; tick < 3; ++tick) {
            Send(WM_TIMER, 100);
            app->ProcessDeferredMessages(false);
        }
        EXPECT_TRUE(app->mouseIn);
        EXPECT_TRUE(spot.mIsOver);

        Push(testsupport::KindEvent(WindowEvent::MouseLeave));
        Step(10);
        Send(WM_TIMER, 100);
        app->ProcessDeferredMessages(false);
        EXPECT_FALSE(app->mouseIn);
        EXPECT_FALSE(spot.mIsOver);
        app->widgetManager->RemoveWidget(&spot);
        app.reset();
        platform::ResetWindows();
    }
}

TEST_F(AppWindow, LosingFocusOrMinimizingMutesAndTellsTheWidgets)
{
    InitApp();
    app->active = true;
    app->UpdateFocusState();
    ASSERT_TRUE(app->hadFocus);
    const int muted = app->muteCount;
    Send(WM_ACTIVATEAPP, 0);
    app->ProcessDeferredMessages(false);
    EXPECT_FALSE(app->hadFocus);
    EXPECT_EQ(app->muteCount, muted + 1);
    EXPECT_FALSE(app->widgetManager->mAppHasFocus);
    Send(WM_SIZE, SIZE_MINIMIZED);
    app->ProcessDeferredMessages(false);
    EXPECT_TRUE(app->minimized);
    EXPECT_EQ(app->muteCount, muted + 2);
    Send(WM_SIZE, SIZE_RESTORED);
    Send(WM_ACTIVATEAPP, 1);
    app->ProcessDeferredMessages(false);
    EXPECT_FALSE(app->minimized);
    EXPECT_TRUE(app->hadFocus);
    EXPECT_EQ(app->muteCount, muted);
    EXPECT_TRUE(app->widgetManager->mAppHasFocus);
}

TEST_F(AppWindow, APendingAddressIsJudgedByTheTimer)
{
    struct Case {
        bool active;
        uint32_t decidedAfterMs;
        bool shutdown; // opened with the quit-after-opening flag: success quits
    };
    for (const Case& c : { Case { false, 8100, true }, Case { true, 12100, false } }) {
        SCOPED_TRACE(c.active);
        InitApp();
        platform::SetLauncher([](const std::vector<std::string>&) { return true; });
        app->loopRunning = true;
        ASSERT_TRUE(app->OpenURL("https://example.com/", true));
        uint32_t elapsed = 0;
        while (app->openURLPending && elapsed < 20000) {
            app->active = c.active;
            backend->clock.AdvanceMillis(100);
            elapsed += 100;
            Send(WM_TIMER, 100);
            app->ProcessDeferredMessages(false);
        }
        EXPECT_FALSE(app->openURLPending);
        EXPECT_EQ(elapsed, c.decidedAfterMs);
        EXPECT_EQ(app->shutdown, c.shutdown);
        platform::SetLauncher(nullptr);
        app->widgetManager->RemoveWidget(widget.get());
        app.reset();
        platform::ResetWindows();
    }
}

TEST_F(AppWindow, AbsoluteWindowsPathsAreTheOnesWithADriveOrARootedShare)
{
    struct Case {
        const char* path;
        bool absolute;
    };
    for (const Case& c : { Case { "C:\\demo.dmo", true }, Case { "\\\\server\\x", false }, Case { "ab\\c", true },
                           Case { "demo.dmo", false }, Case { "d", false }, Case { "", false } }) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Kivo::IsAbsoluteWindowsPath(c.path), c.absolute);
    }
}

TEST_F(AppWindow, AGameAreaThatDoesNotFitTheDesktopGoesFullScreen)
{
    struct Case {
        int workWidth;
        bool windowed;
    };
    for (const Case& c : { Case { 800, false }, Case { 801, true } }) {
        SCOPED_TRACE(c.workWidth);
        backend->windows.workArea.width = c.workWidth;
        MakeApp(true);
        EXPECT_EQ(app->windowed, c.windowed);
        EXPECT_EQ(app->forceFullscreen, !c.windowed);
        EXPECT_EQ(app->displayWindowed, c.windowed);
        EXPECT_EQ(backend->windows.fullscreen, !c.windowed);
        app.reset();
        platform::ResetWindows();
    }
}

TEST_F(AppWindow, WithoutTheDisplayLibraryStartUpEndsWithTheDirectXMessage)
{
    platform::UnregisterModule("ddraw.dll");
    try {
        MakeApp(true);
        ADD_FAILURE() << "Init returned";
    } catch (const ExitCalled& e) {
        EXPECT_EQ(e.code, 0);
    }
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "You need DirectX");
    EXPECT_EQ(app->hwnd, nullptr);
}

// The second copy's notice reaches the running one's window procedure as
// the registered message: its minimised window is restored and raised, and
// runs again, though the window system reports no restore of its own.
TEST_F(AppWindow, ASecondInstanceEndsAndTheRunningOneComesForward)
{
    InitApp();
    app->pauseWithoutFocus = true;
    ShowWindow(app->hwnd, SW_SHOW);
    SetForegroundWindow(app->hwnd);
    Step(4);
    ASSERT_TRUE(app->hadFocus);
    backend->windows.minimized = true;
    backend->windows.focused = false;
    Push(testsupport::KindEvent(WindowEvent::FocusLost));
    Push(testsupport::KindEvent(WindowEvent::Minimized));
    Step(8);
    ASSERT_TRUE(app->minimized);
    ASSERT_TRUE(app->paused);
    pid_t child = fork();
    if (child == 0) {
        Kivo::SetExitFunction([](int code) { _exit(code); });
        TestApp second;
        second.productName = app->productName;
        second.Init();
        _exit(3); // passed the guard
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    Step(8);
    EXPECT_FALSE(IsIconic(app->hwnd));
    EXPECT_FALSE(backend->windows.minimized);
    EXPECT_TRUE(backend->windows.focused);
    EXPECT_FALSE(app->minimized);
    EXPECT_TRUE(app->hadFocus);
    EXPECT_FALSE(app->paused);
}

TEST_F(AppWindow, InputReachesTheWidgetsOneMessagePerPass)
{
    InitApp();
    struct Case {
        const char* name;
        std::vector<WindowEvent> events;
        std::vector<std::string> calls;
    };
    WindowEvent wheel;
    wheel.kind = WindowEvent::MouseWheel;
    wheel.wheel = -1;
    WindowEvent text;
    text.kind = WindowEvent::Text;
    text.text = "\xC3\xA9";
    const std::vector<Case> cases = {
        { "double click", { Button(1, true), Button(1, false), Button(1, true, 2), Button(1, false, 2) },
          { "down 1 at 30,40", "up 1", "down 2 at 30,40", "up 1" } },
        { "right double click and middle",
          { Button(3, true), Button(3, false), Button(3, true, 2), Button(3, false, 2), Button(2, true), Button(2, false) },
          { "down -1 at 30,40", "up -1", "down -2 at 30,40", "up -1", "down 3 at 30,40", "up 3" } },
        { "wheel", { wheel }, { "wheel -1" } },
        { "enter", { Key(VK_RETURN, true), Key(VK_RETURN, false) }, { "key 13", "char 13" } },
        { "text", { text }, { "char 233" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        widget->calls.clear();
        for (const WindowEvent& e : c.events)
            Push(e);
        Step(40);
        EXPECT_EQ(widget->calls, c.calls);
    }
}

TEST_F(AppWindow, TheQueueCoalescesTimersColourChangesAndEverythingAfterAClose)
{
    InitApp();
    Send(WM_TIMER, 100);
    Send(WM_TIMER, 100);
    Send(WM_SYSCOLORCHANGE);
    Send(WM_TIMER, 100);
    Send(WM_DISPLAYCHANGE);
    Send(WM_CLOSE);
    Send(WM_KEYDOWN, 'A');
    Send(WM_CLOSE);
    EXPECT_EQ(Queued(), (std::vector<UINT> { WM_TIMER, WM_SYSCOLORCHANGE, WM_TIMER, WM_CLOSE }));
}

TEST_F(AppWindow, MouseSensitivityCarriesTheFractionOfAPixel)
{
    InitApp();
    app->mouseIn = true;
    app->mouseSensitivity = 0.5f;
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(100, 100)); // the start: nothing moved yet
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(103, 100));
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(104, 100));
    std::vector<int> xs;
    for (const MSG& m : app->deferredMessages)
        if (m.message == WM_MOUSEMOVE)
            xs.push_back(GET_X_LPARAM(m.lParam));
    EXPECT_EQ(xs, (std::vector<int> { 101, 103 }));
}

TEST_F(AppWindow, TheCaptureIsReleasedOnlyWhenNoButtonIsHeld)
{
    InitApp();
    Send(WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
    Send(WM_RBUTTONDOWN, 0, MAKELPARAM(10, 10));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    app->ProcessDeferredMessages(false);
    EXPECT_EQ(GetCapture(), app->hwnd);
    Send(WM_RBUTTONUP, 0, MAKELPARAM(10, 10));
    app->ProcessDeferredMessages(false);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(AppWindow, AltEnterSwitchesTheModeUnlessAModeIsForced)
{
    for (bool forced : { false, true }) {
        SCOPED_TRACE(forced);
        InitApp();
        app->forceWindowed = forced;
        Send(WM_SYSKEYDOWN, VK_RETURN);
        app->ProcessDeferredMessages(false);
        EXPECT_EQ(app->windowed, forced);
        EXPECT_EQ(app->displayWindowed, forced);
        app->widgetManager->RemoveWidget(widget.get());
        app.reset();
        platform::ResetWindows();
    }
}

// The desktop takes the full-screen window out of full screen, or puts the
// window full screen (a window manager's key, a pager): the game follows as
// after Alt+Enter, and Alt+Enter takes it back. Where the game holds itself
// in one mode (no window fits the desktop, full screen failed), the window
// is put back in that mode. A full-screen window brought back from the task
// bar stays full screen. The window, the display and the game's own mode
// agree after each.
TEST_F(AppWindow, TheDesktopsWordOnFullScreenIsDecidedByTheGame)
{
    struct Case {
        const char* name;
        bool fromWindowed;
        WindowEvent::Kind told;
        bool forceFullscreen, forceWindowed, demo;
        bool windowed;
    };
    for (const Case& c : {
             Case { "full screen taken off", false, WindowEvent::LeftFullScreen, false, false, false, true },
             Case { "restored from the task bar", false, WindowEvent::Restored, false, false, false, false },
             Case { "no window fits", false, WindowEvent::LeftFullScreen, true, false, false, false },
             Case { "put full screen", true, WindowEvent::EnteredFullScreen, false, false, false, false },
             Case { "full screen failed", true, WindowEvent::EnteredFullScreen, false, true, false, true },
             Case { "a demo plays in a window", true, WindowEvent::EnteredFullScreen, false, false, true, true },
         }) {
        SCOPED_TRACE(c.name);
        InitApp();
        app->loopRunning = true;
        app->SwitchScreenMode(c.fromWindowed);
        ASSERT_EQ(backend->windows.fullscreen, !c.fromWindowed);
        app->forceFullscreen = c.forceFullscreen;
        app->forceWindowed = c.forceWindowed;
        app->demoPlaying = c.demo;
        WindowEvent told;
        told.kind = c.told;
        // The desktop has the window as it says.
        if (c.told != WindowEvent::Restored)
            backend->windows.fullscreen = c.told == WindowEvent::EnteredFullScreen;
        Push(told);
        Step(10);
        EXPECT_EQ(app->windowed, c.windowed);
        EXPECT_EQ(app->displayWindowed, c.windowed);
        EXPECT_EQ(backend->windows.fullscreen, !c.windowed);
        EXPECT_EQ(backend->windows.windowWidth, c.windowed ? 800 : 1024);
        app->demoPlaying = false;
        if (!c.forceFullscreen && !c.forceWindowed && !c.demo) {
            Send(WM_SYSKEYDOWN, VK_RETURN);
            app->ProcessDeferredMessages(false);
            EXPECT_EQ(app->windowed, !c.windowed);
            EXPECT_EQ(backend->windows.fullscreen, c.windowed);
        }
        app->widgetManager->RemoveWidget(widget.get());
        app.reset();
        platform::ResetWindows();
    }
}

// The player moved the window just before the desktop put it in full
// screen, and the window system had not told the move yet: the game keeps
// the place the window stood at as it follows, saves it, and its window
// comes back there.
TEST_F(AppWindow, FollowingTheDesktopIntoFullScreenKeepsThePlaceTheWindowStoodAt)
{
    ShowWindowed();
    backend->windows.untoldPlace = { 151, 100 };
    WindowEvent told;
    told.kind = WindowEvent::EnteredFullScreen;
    backend->windows.fullscreen = true;
    Push(told);
    Step(10);
    EXPECT_FALSE(app->windowed);
    EXPECT_EQ(app->preferredX, 150);
    EXPECT_EQ(app->preferredY, 80);
    backend->windows.untoldPlace.reset();
    app->SwitchScreenMode(true);
    EXPECT_EQ(backend->windows.windowX, 151);
    EXPECT_EQ(backend->windows.windowY, 100);
    app->widgetManager->RemoveWidget(widget.get());
}

// The player moves the window and minimises it before the game took the
// move in: the game keeps the place once the window is back.
TEST_F(AppWindow, AMoveToldAsTheWindowWasMinimisedIsKeptOnceItIsBack)
{
    ShowWindowed();
    Step(5);
    WindowEvent minimised;
    minimised.kind = WindowEvent::Minimized;
    PushMoved(151, 100);
    Push(minimised);
    Step(5);
    EXPECT_TRUE(app->minimized);
    WindowEvent restored;
    restored.kind = WindowEvent::Restored;
    Push(restored);
    Step(5);
    EXPECT_FALSE(app->minimized);
    EXPECT_EQ(app->preferredX, 150);
    EXPECT_EQ(app->preferredY, 80);
    app->widgetManager->RemoveWidget(widget.get());
}

// The player moves the window and presses Alt+Enter before the game took
// the move in (the window system told it behind the key): the switch keeps
// the place the window stood at, and the window comes back there.
TEST_F(AppWindow, AMoveToldBehindAltEnterIsKeptThroughTheSwitch)
{
    ShowWindowed();
    Step(5);
    Send(WM_SYSKEYDOWN, VK_RETURN, LPARAM(1) | (LPARAM(1) << 29));
    PushMoved(151, 100);
    Step(5);
    EXPECT_FALSE(app->windowed);
    EXPECT_EQ(app->preferredX, 150);
    EXPECT_EQ(app->preferredY, 80);
    app->SwitchScreenMode(true);
    EXPECT_EQ(backend->windows.windowX, 151);
    EXPECT_EQ(backend->windows.windowY, 100);
    app->widgetManager->RemoveWidget(widget.get());
}

// Alt+Enter in a window on the second display opens full screen on that
// display, whichever display is the primary; back in a window, the framed
// window stands where it stood (the work area it is kept in is its own
// display's).
TEST_F(AppWindow, FullScreenIsOnTheWindowsDisplayAndTheWindowComesBackToItsPlace)
{
    backend->windows.frame = { 1, 20, 1, 1 };
    struct Case {
        const char* name;
        platform::DesktopRect primary, other;
    };
    for (const Case& c : { Case { "primary left", { 0, 0, 1024, 768 }, { 1024, 0, 1280, 1024 } },
                           Case { "primary right", { 0, 0, 1280, 1024 }, { -1024, 0, 1024, 768 } } }) {
        SCOPED_TRACE(c.name);
        backend->windows.screen = c.primary;
        backend->windows.workArea = { c.primary.x, c.primary.y, c.primary.width, c.primary.height - 40 };
        backend->windows.otherDisplays = { { c.other, c.other } };
        InitApp();
        app->loopRunning = true;
        ShowWindow(app->hwnd, SW_SHOWNORMAL);
        // The player drags the window onto the other display, near its
        // bottom right corner.
        const POINT place { c.other.x + c.other.width - 820, c.other.y + c.other.height - 610 };
        backend->windows.windowX = place.x, backend->windows.windowY = place.y;
        WindowEvent moved;
        moved.kind = WindowEvent::Moved;
        moved.x = place.x, moved.y = place.y;
        Push(moved);
        Step(10);
        ASSERT_EQ(app->preferredX, place.x - 1);

        app->SwitchScreenMode(false);
        EXPECT_TRUE(backend->windows.fullscreen);
        EXPECT_EQ(backend->windows.windowX, c.other.x);
        EXPECT_EQ(backend->windows.windowY, c.other.y);
        EXPECT_EQ(backend->windows.windowWidth, c.other.width);
        EXPECT_EQ(backend->windows.windowHeight, c.other.height);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), c.other.width);

        app->SwitchScreenMode(true);
        EXPECT_FALSE(backend->windows.fullscreen);
        EXPECT_EQ(backend->windows.windowX, place.x);
        EXPECT_EQ(backend->windows.windowY, place.y);
        EXPECT_EQ(backend->windows.windowWidth, 800);
        app->widgetManager->RemoveWidget(widget.get());
        app.reset();
        platform::ResetWindows();
    }
}

// A framed window's place is its frame's: the place a run keeps is the one
// the next run opens at, and a window put back in a work area is put there
// frame and all, on a display that is there. The next run is a new process:
// its window system has had no window yet.
TEST_F(AppWindow, AFramedWindowKeepsItsPlaceAndStandsWholeInAWorkArea)
{
    const platform::FrameExtents frame { 3, 22, 3, 3 };
    const platform::DesktopRect right { 1024, 0, 1280, 1024 };
    struct Case {
        const char* name;
        POINT client;  // where the player leaves the window's client area
        bool switchOff; // the right display goes while the game is full screen on it
        bool gone;      // the right display is gone at the next launch
        POINT expected; // the client area's place in the next window
    };
    // Work areas: 1024 x 728 on the left, the whole display on the right.
    // Within 4 pixels of an edge the window is put 4 pixels inside, by its
    // frame.
    for (const Case& c : {
             Case { "whole inside", { 150, 100 }, false, false, { 150, 100 } },
             Case { "frame past the bottom", { 101, 130 }, false, false, { 101, 724 - 625 + 22 } },
             Case { "off every display", { -2000, -3000 }, false, false, { 4 + 3, 4 + 22 } },
             Case { "on the right display", { 1400, 300 }, false, false, { 1400, 300 } },
             Case { "right display's bottom right corner", { 2200, 1000 }, false, false,
                    { 1024 + 1280 - 4 - 806 + 3, 1024 - 4 - 625 + 22 } },
             Case { "right display switched off", { 1400, 300 }, true, false,
                    { 1024 - 4 - 806 + 3, 724 - 625 + 22 } },
             Case { "right display gone at the next launch", { 1400, 300 }, false, true,
                    { 1024 - 4 - 806 + 3, 724 - 625 + 22 } },
         }) {
        SCOPED_TRACE(c.name);
        backend->windows.frame = frame;
        backend->windows.otherDisplays = { { right, right } };
        InitApp();
        app->loopRunning = true;
        ShowWindow(app->hwnd, SW_SHOWNORMAL);
        backend->windows.windowX = c.client.x, backend->windows.windowY = c.client.y;
        WindowEvent moved;
        moved.kind = WindowEvent::Moved;
        moved.x = c.client.x, moved.y = c.client.y;
        Push(moved);
        Step(10);
        EXPECT_EQ(app->preferredX, c.client.x - frame.left);
        EXPECT_EQ(app->preferredY, c.client.y - frame.top);
        if (c.switchOff) {
            app->SwitchScreenMode(false);
            backend->windows.otherDisplays = { { right, { right.x, right.y, 0, 0 } } };
            app->SwitchScreenMode(true);
        } else {
            // The run ends; the next one, a new process, starts with the
            // place it kept.
            const POINT kept { app->preferredX, app->preferredY };
            app->widgetManager->RemoveWidget(widget.get());
            app.reset();
            platform::ResetWindows();
            backend->windows = platform::ScriptedWindows();
            backend->windows.frame = frame;
            if (!c.gone)
                backend->windows.otherDisplays = { { right, right } };
            MakeApp(false);
            app->preferredX = kept.x, app->preferredY = kept.y;
            app->Init();
            app->widgetManager->AddWidget(widget.get());
        }
        EXPECT_FALSE(backend->windows.fullscreen);
        EXPECT_EQ(backend->windows.windowX, c.expected.x);
        EXPECT_EQ(backend->windows.windowY, c.expected.y);
        EXPECT_EQ(backend->windows.windowWidth, 800);
        EXPECT_EQ(backend->windows.windowHeight, 600);
        const platform::DesktopRect area = backend->windows.WorkArea();
        EXPECT_GE(backend->windows.windowX - frame.left, area.x);
        EXPECT_GE(backend->windows.windowY - frame.top, area.y);
        EXPECT_LE(backend->windows.windowX + 800 + frame.right, area.x + area.width);
        EXPECT_LE(backend->windows.windowY + 600 + frame.bottom, area.y + area.height);
        app->widgetManager->RemoveWidget(widget.get());
        app.reset();
        platform::ResetWindows();
    }
}

// A close the desktop asked for just before the game switched its window
// (the desktop's word on full screen, Alt+Enter) was queued for the window
// the switch replaced: it still closes the game. What the old window told of
// itself stays with it: minimised just before the switch, the game is not
// minimised once its new window shows. And a held Alt+Enter switches once:
// its repeats are no presses, and each would make the window anew, one per
// pass, ahead of anything queued behind them.
TEST_F(AppWindow, ASwitchKeepsTheCloseQueuedBeforeItAndAHeldAltEnterSwitchesOnce)
{
    InitApp();
    app->loopRunning = true;
    Send(WM_SIZE, SIZE_MINIMIZED);
    app->SwitchScreenMode(!app->windowed);
    Step(5);
    EXPECT_FALSE(app->minimized);
    EXPECT_TRUE(backend->windows.visible);
    EXPECT_FALSE(app->shutdown);

    Send(WM_SIZE, SIZE_MINIMIZED);
    Send(WM_CLOSE);
    app->SwitchScreenMode(!app->windowed);
    Step(5);
    EXPECT_FALSE(app->minimized);
    EXPECT_TRUE(app->closeRequested);
    EXPECT_TRUE(app->shutdown);

    app.reset();
    platform::ResetWindows();
    InitApp();
    app->loopRunning = true;
    const bool windowed = app->windowed;
    const int opens = backend->windows.opens;
    // Alt is down (bit 29), and from the second on the key was down already
    // (bit 30).
    for (int i = 0; i < 8; ++i)
        Send(WM_SYSKEYDOWN, VK_RETURN, LPARAM(1) | (LPARAM(1) << 29) | (i ? LPARAM(1) << 30 : 0));
    Step(10);
    EXPECT_NE(app->windowed, windowed);
    EXPECT_EQ(backend->windows.opens, opens + 1);
}

// The new window's focus holds, whatever the window it replaced last told
// of its own: made without the focus, then given it, and replaced before
// the game took that in (a switch at once after another: the desktop's word
// on full screen, then its word back), the game has the focus, and a click
// on a button counts.
TEST_F(AppWindow, ASwitchRightAfterAnotherHasTheFocusTheNewWindowHas)
{
    InitApp();
    app->loopRunning = true;
    app->SwitchScreenMode(false);
    Step(5);
    ASSERT_TRUE(app->widgetManager->mAppHasFocus);
    // A window is made hidden, without the focus; shown, it is activated.
    app->SwitchScreenMode(true);
    EXPECT_FALSE(app->widgetManager->mAppHasFocus);
    Send(WM_ACTIVATEAPP, 1);
    app->SwitchScreenMode(false);
    Step(5);
    EXPECT_TRUE(app->widgetManager->mAppHasFocus);
}

// A work area lower than the framed window (a 1024 x 620 screen): the
// window's title bar stays on it, 4 pixels from its top, on the first launch
// and wherever the player leaves it, and a round trip through full screen
// brings it back to the same place, every time.
TEST_F(AppWindow, AWindowTallerThanItsWorkAreaKeepsItsTitleBarOnItAndItsPlace)
{
    const platform::FrameExtents frame { 3, 22, 3, 3 };
    backend->windows.screen = backend->windows.workArea = { 0, 0, 1024, 620 };
    backend->windows.frame = frame;
    InitApp();
    app->loopRunning = true;
    ShowWindow(app->hwnd, SW_SHOWNORMAL);
    EXPECT_EQ(backend->windows.windowY, 4 + frame.top);
    for (const int leftAt : { backend->windows.windowY, -40, 300 }) {
        SCOPED_TRACE(leftAt);
        // Where the player leaves it, as the window system tells it.
        WindowEvent moved;
        moved.kind = WindowEvent::Moved;
        moved.x = backend->windows.windowX, moved.y = leftAt;
        backend->windows.windowY = leftAt;
        Push(moved);
        Step(10);
        for (int trip = 0; trip < 3; ++trip) {
            app->SwitchScreenMode(false);
            app->SwitchScreenMode(true);
            EXPECT_EQ(backend->windows.windowY, 4 + frame.top);
            moved.y = backend->windows.windowY;
            Push(moved);
            Step(10);
        }
    }
}

// The saved place comes from the settings file, which damage or a hand edit
// can leave holding any value: at the ends of the int range too the window
// opens whole in the work area (1024 x 728), 4 pixels inside, by its frame.
TEST_F(AppWindow, ASavedPlaceOfAnyValueOpensTheWindowWholeInTheWorkArea)
{
    const platform::FrameExtents frame { 3, 22, 3, 3 };
    const int most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
    const int right = 1024 - 4 - 806 + 3, bottom = 724 - 625 + 22;
    struct Case {
        POINT saved;
        POINT expected; // the client area's place
    };
    for (const Case& c : {
             Case { { 0x7fffff9b, 50 }, { right, 50 + 22 } },
             Case { { 100, 0x7fffff9b }, { 100 + 3, bottom } },
             Case { { most, most }, { right, bottom } },
             Case { { least, least }, { 4 + 3, 4 + 22 } },
             Case { { least + 1, most - 1 }, { 4 + 3, bottom } },
         }) {
        SCOPED_TRACE(testing::Message() << c.saved.x << ", " << c.saved.y);
        backend->windows = platform::ScriptedWindows();
        backend->windows.frame = frame;
        MakeApp(false);
        app->preferredX = c.saved.x, app->preferredY = c.saved.y;
        app->Init();
        EXPECT_EQ(backend->windows.windowX, c.expected.x);
        EXPECT_EQ(backend->windows.windowY, c.expected.y);
        EXPECT_EQ(backend->windows.windowWidth, 800);
        EXPECT_EQ(backend->windows.windowHeight, 600);
        app.reset();
        platform::ResetWindows();
    }
}

// A window the desktop resized (maximised by its title bar) shows the game
// fitted with its aspect kept, and the mouse is mapped through the same fit:
// a click lands where the picture shows it.
TEST_F(AppWindow, AWindowTheDesktopResizedMapsTheMouseThroughTheFit)
{
    InitApp();
    app->loopRunning = true;
    // 1268 x 735: the picture is 980 x 735, between bars of 144 pixels.
    backend->windows.windowWidth = 1268, backend->windows.windowHeight = 735;
    const struct {
        int x, y;
        const char* call;
    } clicks[] = { { 144, 0, "down 1 at 0,0" }, { 144 + 490, 367, "down 1 at 400,299" }, { 1123, 734, "down 1 at 799,599" } };
    for (const auto& click : clicks) {
        widget->calls.clear();
        Push(testsupport::ButtonEvent(1, true, click.x, click.y));
        Push(testsupport::ButtonEvent(1, false, click.x, click.y));
        Step(20);
        ASSERT_FALSE(widget->calls.empty());
        EXPECT_EQ(widget->calls[0], click.call);
    }
    // The pointer's position reads the same way.
    backend->windows.mouseX = backend->windows.windowX + 144 + 490;
    backend->windows.mouseY = backend->windows.windowY + 367;
    POINT at {};
    ASSERT_TRUE(GetCursorPos(&at));
    ASSERT_TRUE(ScreenToClient(app->hwnd, &at));
    EXPECT_EQ(at.x, 400);
    EXPECT_EQ(at.y, 299);
}

// Ctrl+Alt+D switches the debug keys on and off; the keypad's 4, whose key
// code is the lower-case letter's, does not.
TEST_F(AppWindow, CtrlAltDTogglesTheDebugKeys)
{
    InitApp();
    app->widgetManager->KeyDown(VK_CONTROL);
    app->widgetManager->KeyDown(VK_MENU);
    const std::pair<WPARAM, bool> presses[] = { { 'D', true }, { 0x64, true }, { 'D', false }, { 0x64, false } };
    for (auto [key, on] : presses) {
        Send(WM_KEYDOWN, key);
        app->ProcessDeferredMessages(false);
        EXPECT_EQ(app->debugKeysOn, on) << key;
    }
}

TEST_F(AppWindow, AltF4ClosesAndOtherAltKeysStayWithTheGame)
{
    InitApp();
    EXPECT_EQ(Send(WM_SYSKEYDOWN, 'X'), 0);
    Step(20);
    EXPECT_FALSE(app->shutdown);
    Send(WM_SYSKEYDOWN, VK_F4);
    Step(20);
    EXPECT_TRUE(app->shutdown);
    EXPECT_TRUE(app->closeRequested);
}

// Nothing is marked dirty, yet the window that Start shows is presented on
// the loop's first pass, before any update or sleep: it never waits for the
// once-a-second refresh of an unchanged screen, nor (for an application that
// pauses without the focus, which its hidden window never had) sleeps as a
// paused one.
TEST_F(AppWindow, TheShownWindowIsPresentedOnTheLoopsFirstPass)
{
    for (bool pauses : { false, true }) {
        SCOPED_TRACE(pauses);
        MakeApp(false).pauseWithoutFocus = pauses;
        app->Init();
        EXPECT_EQ(app->paused, pauses);
        app->widgetManager->DrawScreen(); // leaves nothing dirty
        app->shutdownAfterUpdates = 1;
        const int presents = Display()->mPresents;
        const auto slept = backend->clock.SleptMillis();
        testing::internal::CaptureStderr();
        app->Start();
        testing::internal::GetCapturedStderr();
        ASSERT_FALSE(app->log.empty());
        EXPECT_EQ(app->log[0], 'D');
        EXPECT_EQ(Display()->mPresents, presents + 1);
        EXPECT_EQ(app->sleptAtFirstDraw, slept);
        EXPECT_FALSE(app->paused);
        app.reset();
        platform::ResetWindows();
    }
}

TEST_F(AppWindow, ACloseMessageEndsTheMainLoop)
{
    InitApp();
    WindowEvent close;
    close.kind = WindowEvent::Close;
    Push(close);
    testing::internal::CaptureStderr();
    app->Start();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(app->shutdown);
    EXPECT_FALSE(backend->windows.visible);
}

TEST_F(AppWindow, DisplayFailuresFallBackInOrderAndEndWhenNothingIsLeft)
{
    struct Case {
        const char* name;
        bool windowed;
        bool is3D;
        std::vector<int> results;
        int exitCode; // -1: start-up goes on
        const char* message;
        bool windowedAfter;
    };
    const std::vector<Case> cases = {
        { "bad depth windowed goes full screen", true, false, { 6, 0 }, -1, nullptr, false },
        { "no exclusive mode goes windowed", false, false, { 4, 0 }, -1, nullptr, true },
        { "no mode change goes windowed", false, false, { 5, 0 }, -1, nullptr, true },
        { "windowed then full screen both fail", true, false, { 6, 4 }, 1, "Failed to initialize DirectDraw: RESULT_EXCLUSIVE_FAIL ", false },
        { "full screen then windowed both fail", false, false, { 5, 6 }, 1, "Please set your desktop color depth to 16 bit.", true },
        { "3D fails, 2D works", true, true, { 7, 0 }, -1, nullptr, true },
        { "plain failure", true, false, { 1 }, 1, "Failed to initialize DirectDraw: RESULT_FAIL ", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kivo::SetDisplayFactory([&c] {
            auto* display = new Kivo::NullDisplay(800, 600);
            display->mInitResults.assign(c.results.begin(), c.results.end());
            display->mIs3D = c.is3D;
            return display;
        });
        app = std::make_unique<TestApp>();
        app->windowed = c.windowed;
        int exitCode = -1;
        try {
            app->Init();
        } catch (const ExitCalled& e) {
            exitCode = e.code;
        }
        EXPECT_EQ(exitCode, c.exitCode);
        auto boxes = Boxes();
        if (c.message) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.message);
            EXPECT_EQ(boxes[0].caption, "FATAL ERROR");
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(app->displayWindowed, c.windowedAfter);
            EXPECT_FALSE(app->Is3DAccelerated());
        }
        app.reset();
        platform::ResetWindows();
    }
}

TEST_F(AppWindow, TheScreenSaverEndsOnTheFourthMouseMove)
{
    InitApp();
    app->screensaverMode = true;
    auto closePosted = [] {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.message == WM_CLOSE)
                return true;
        return false;
    };
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(Send(WM_MOUSEMOVE, 0, MAKELPARAM(i * 10, 5)), 0);
        EXPECT_FALSE(closePosted()) << i;
    }
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(40, 5));
    EXPECT_TRUE(closePosted());
}

} // namespace
} // namespace apptest

namespace apptest {
namespace {

TEST_F(AppTest, AMissingOrDamagedMainArchiveEndsStartUpWithAMessage)
{
    // The program's folder is the temporary one; the data it reads is there.
    struct PakApp : TestApp {
        bool ChangeDirHook(const std::string&) override { return true; }
    };
    struct Case {
        const char* name;
        const char* pak; // null: no main.pak
        bool required;
        int exitCode; // -1: start-up goes on
        const char* message;
    };
    const Case cases[] = {
        { "damaged", "not an archive", false, 1, "main.pak in" },
        { "missing where required", nullptr, true, 1, "main.pak is missing" },
        { "missing where loose files serve", nullptr, false, -1, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir folder;
        if (c.pak)
            folder.Write("main.pak", c.pak);
        std::filesystem::current_path(folder.Path());
        auto pakApp = std::make_unique<PakApp>();
        pakApp->requireMainPak = c.required;
        int exitCode = -1;
        try {
            pakApp->Init();
        } catch (const ExitCalled& e) {
            exitCode = e.code;
        }
        std::filesystem::current_path(savedCwd);
        EXPECT_EQ(exitCode, c.exitCode);
        auto boxes = Boxes();
        if (c.message) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].text.find(c.message), std::string::npos) << boxes[0].text;
        }
    }
}

} // namespace
} // namespace apptest
