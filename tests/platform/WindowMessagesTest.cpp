/*
 * Tests the Win32-style window, input, monitor, clipboard, shell and mutex calls as the headless
 * backend serves them. The WindowMessages fixture selects the headless backend and registers a
 * class whose procedure records each message it is handed into gDispatched. It then creates one
 * window. Tests push scripted events into the backend's window system and read the resulting
 * messages back with PeekMessageA, or they call functions directly and check the backend's fields.
 * Tests that set XDG_RUNTIME_DIR do so only while a window is being created, because the window
 * opens its inbox at that moment. The free tests at the end need no window; they hook the launcher
 * or fork a child to check behaviour seen from another process.
 */
#include "platform/WindowSystem.h"
#include "platform/ddraw/DDraw.h"
#include "platform/gdi/Cp1252.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Shell.h"
#include "platform/win32/Time.h"
#include "platform/win32/WindowState.h"
#include "platform/win32/WindowState.h"
#include "tests/support/NoticeSender.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowEvents.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using platform::WindowEvent;
using testsupport::KeyEvent;
using testsupport::KindEvent;
using testsupport::TextEvent;
using testsupport::WheelEvent;

// Every message that reaches RecordingProc, whether sent or dispatched, in arrival order. Time and
// point are zeroed, so only window, message, wParam and lParam carry meaning. It is shared across
// tests and cleared in SetUp.
std::vector<MSG> gDispatched;

// Records the message, then hands it to default processing, which is what turns Alt+F4 into
// WM_CLOSE and WM_CLOSE into destruction in the Alt+F4 test.
LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    gDispatched.push_back(MSG { window, message, wParam, lParam, 0, { 0, 0 } });
    return DefWindowProcA(window, message, wParam, lParam);
}

class WindowMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The ASSERT ends SetUp early if the headless backend cannot be chosen, so the windows
        // pointer is never taken from an absent backend.
        ASSERT_TRUE(platform::UseBackend("headless"));
        platform::ResetWindows();
        // Kept so tests can push events into the scripted window system and inspect its fields
        // directly.
        windows = &platform::HeadlessBackend::Current()->windows;
        WNDCLASSA wc {};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = "TestWindow";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "TestWindow", "t", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 20, 640, 480, nullptr,
                                 nullptr, nullptr, nullptr);
        // Cleared after creation so that messages sent while the window was being made do not
        // count in tests that scan gDispatched.
        gDispatched.clear();
    }
    void TearDown() override { platform::ResetWindows(); }

    // Every message the events give, each translated and dispatched.
    std::vector<MSG> Pump(const std::vector<WindowEvent>& events)
    {
        // All events go in before any message is taken, so each case sees the backend turn the
        // whole sequence into messages at once.
        for (const WindowEvent& e : events)
            windows->Push(e);
        std::vector<MSG> out;
        MSG msg;
        // Takes messages until the queue is empty and only translates them. The expected lists
        // show each WM_CHAR taken right after its WM_KEYDOWN, ahead of a key-up pushed earlier.
        // gDispatched is not touched here.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            out.push_back(msg);
            TranslateMessage(&msg);
        }
        return out;
    }

    // Buttons go down at (5, 6).
    static WindowEvent Button(int button, bool down, int clicks = 1)
    {
        // clicks is the backend's click count. The table below shows that 2 becomes a double-click
        // message, while 1 or 3 becomes a plain down.
        return testsupport::ButtonEvent(button, down, 5, 6, clicks);
    }

    // Points into the headless backend; it is set in SetUp for each test.
    platform::ScriptedWindows* windows = nullptr;
    HWND window = nullptr;
};

// Only message and wParam are compared. lParam (position, key data) goes unchecked in the table
// test.
struct Expected {
    UINT message;
    WPARAM wParam;
};

TEST_F(WindowMessages, EventsBecomeWindowsMessagesInWindowsOrder)
{
    struct Case {
        const char* name;
        std::vector<WindowEvent> events;
        std::vector<Expected> messages;
    };
    // Wheel deltas add up before any message goes out: 0.5 + 0.5 is one notch, sent as 120 in the
    // high word of wParam, and -2 is -240, cast through WORD so the sign fits the high 16 bits.
    // Ctrl with a letter gives its control code ('V' 86 - 64 = 22, 'Z' 26), and the text "v" typed
    // with it adds no character. A button-up's wParam is 0 because no button is still held.
    const std::vector<Case> cases = {
        { "double click", { Button(1, true), Button(1, false), Button(1, true, 2), Button(1, false, 2) },
          { { WM_LBUTTONDOWN, MK_LBUTTON }, { WM_LBUTTONUP, 0 }, { WM_LBUTTONDBLCLK, MK_LBUTTON }, { WM_LBUTTONUP, 0 } } },
        { "right and middle", { Button(3, true, 2), Button(3, false), Button(2, true), Button(2, false) },
          { { WM_RBUTTONDBLCLK, MK_RBUTTON }, { WM_RBUTTONUP, 0 }, { WM_MBUTTONDOWN, MK_MBUTTON }, { WM_MBUTTONUP, 0 } } },
        { "third click is a plain down", { Button(1, true, 3), Button(1, false, 3) },
          { { WM_LBUTTONDOWN, MK_LBUTTON }, { WM_LBUTTONUP, 0 } } },
        { "wheel halves add up to one notch", { WheelEvent(0.5f), WheelEvent(0.5f), WheelEvent(-2) },
          { { WM_MOUSEWHEEL, WPARAM(120) << 16 }, { WM_MOUSEWHEEL, WPARAM(WORD(-240)) << 16 } } },
        { "enter gives its character", { KeyEvent(VK_RETURN, true), KeyEvent(VK_RETURN, false) },
          { { WM_KEYDOWN, VK_RETURN }, { WM_CHAR, 13 }, { WM_KEYUP, VK_RETURN } } },
        { "backspace, tab, escape", { KeyEvent(VK_BACK, true), KeyEvent(VK_TAB, true), KeyEvent(VK_ESCAPE, true) },
          { { WM_KEYDOWN, VK_BACK }, { WM_CHAR, 8 }, { WM_KEYDOWN, VK_TAB }, { WM_CHAR, 9 }, { WM_KEYDOWN, VK_ESCAPE },
            { WM_CHAR, 27 } } },
        { "ctrl+v and ctrl+z", { KeyEvent(VK_CONTROL, true), KeyEvent('V', true), TextEvent("v"), KeyEvent('Z', true), KeyEvent(VK_CONTROL, false) },
          { { WM_KEYDOWN, VK_CONTROL }, { WM_KEYDOWN, 'V' }, { WM_CHAR, 22 }, { WM_KEYDOWN, 'Z' }, { WM_CHAR, 26 },
            { WM_KEYUP, VK_CONTROL } } },
        { "alt keys are system keys", { KeyEvent(VK_MENU, true), KeyEvent('X', true), KeyEvent('X', false), KeyEvent(VK_MENU, false) },
          { { WM_SYSKEYDOWN, VK_MENU }, { WM_SYSKEYDOWN, 'X' }, { WM_SYSKEYUP, 'X' }, { WM_SYSKEYUP, VK_MENU } } },
        { "text in Windows-1252", { TextEvent("a\xC3\xA9\xE2\x82\xAC\xE4\xB8\x80") },
          { { WM_CHAR, 'a' }, { WM_CHAR, 0xE9 }, { WM_CHAR, 0x80 } } },
        { "focus, minimise, close",
          { KindEvent(WindowEvent::FocusLost), KindEvent(WindowEvent::Minimized), KindEvent(WindowEvent::Close) },
          { { WM_ACTIVATEAPP, 0 }, { WM_NCACTIVATE, 0 }, { WM_ACTIVATE, 0 }, { WM_SIZE, SIZE_MINIMIZED },
            { WM_CLOSE, 0 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MSG> got = Pump(c.events);
        // ASSERT on the count, so the index loop never reads past either list.
        ASSERT_EQ(got.size(), c.messages.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].message, c.messages[i].message) << i;
            EXPECT_EQ(got[i].wParam, c.messages[i].wParam) << i;
            EXPECT_EQ(got[i].hwnd, window);
        }
    }
}

TEST_F(WindowMessages, BringingTheWindowForwardActivatesItOnce)
{
    // Losing focus first clears the active window, so the FocusGained below has something to
    // activate.
    Pump({ KindEvent(WindowEvent::FocusLost) });
    EXPECT_EQ(GetActiveWindow(), nullptr);
    SetForegroundWindow(window);
    // SetForegroundWindow queues nothing extra: the focus event alone gives exactly three
    // messages, the first being WM_ACTIVATEAPP with wParam 1.
    std::vector<MSG> got = Pump({ KindEvent(WindowEvent::FocusGained) });
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].message, WM_ACTIVATEAPP);
    EXPECT_EQ(got[0].wParam, WPARAM(1));
    EXPECT_EQ(GetActiveWindow(), window);
}

TEST_F(WindowMessages, TimersComeWhenNothingElseWaitsAndNeverPileUp)
{
    auto& clock = platform::HeadlessBackend::Current()->clock;
    // With a window given, SetTimer returns the id it was asked for.
    ASSERT_EQ(SetTimer(window, 100, 10, nullptr), UINT_PTR(100));
    MSG msg;
    // No time has passed, so nothing is due.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    clock.AdvanceMillis(55); // five periods late
    // Input pushed after the timer fell due still comes first, because WM_TIMER is produced only
    // when nothing else waits.
    windows->Push(Button(1, true));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_LBUTTONDOWN);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, WPARAM(100));
    // 55 ms covers five whole 10 ms periods, yet only one WM_TIMER came.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    KillTimer(window, 100);
    // After KillTimer, even ten periods bring no message.
    clock.AdvanceMillis(100);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowMessages, AltF4ClosesThroughDefaultProcessing)
{
    windows->Push(KeyEvent(VK_MENU, true));
    // Alt is held when F4 goes down, so F4 arrives as a system key for default processing.
    windows->Push(KeyEvent(VK_F4, true));
    MSG msg;
    // Unlike Pump, this loop dispatches, so RecordingProc and DefWindowProcA act on each message.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    // The window is gone, and both WM_CLOSE and WM_DESTROY passed through the procedure on the
    // way.
    EXPECT_FALSE(IsWindow(window));
    bool closed = false, destroyed = false;
    for (const MSG& m : gDispatched) {
        closed |= m.message == WM_CLOSE;
        destroyed |= m.message == WM_DESTROY;
    }
    EXPECT_TRUE(closed);
    EXPECT_TRUE(destroyed);
}

TEST_F(WindowMessages, WindowsAreplacedByTheirClientAreaOnTheDesktop)
{
    RECT work {};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.right, 1024);
    EXPECT_EQ(work.bottom, 728);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_TABLETPC), 0);
    MoveWindow(window, 100, 50, 300, 200, FALSE);
    POINT p { 5, 6 };
    // The popup's client area starts at the window's own origin even with WS_CAPTION, so (5, 6)
    // becomes (100 + 5, 50 + 6).
    ClientToScreen(window, &p);
    EXPECT_EQ(p.x, 105);
    EXPECT_EQ(p.y, 56);
    // running starts TRUE, so the call must actually write FALSE into it.
    BOOL running = TRUE;
    EXPECT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0));
    EXPECT_FALSE(running);
}

// A rectangle's monitor is the one that holds the most of it, wherever the
// window is: the primary (the first display) where none holds any of it or
// the one that does is switched off (listed with no work area).
TEST_F(WindowMessages, ARectanglesMonitorIsTheOneHoldingMostOfItElseThePrimary)
{
    // DesktopRect is an origin plus a size. The work area {1024, 0, 1280, 1000} therefore comes
    // back as the RECT {1024, 0, 2304, 1000}.
    const platform::DesktopRect right { 1024, 0, 1280, 1024 };
    windows->otherDisplays = { { right, { 1024, 0, 1280, 1000 } } };
    MoveWindow(window, 100, 50, 300, 200, FALSE); // the window stays on the primary
    struct Case {
        const char* name;
        RECT rect;
        bool rightOff;
        RECT work;
        DWORD flags;
    };
    const RECT primaryWork { 0, 0, 1024, 728 }, rightWork { 1024, 0, 2304, 1000 };
    // Overlap decides. "more on the right one" spans x 700..1500: 324 pixels on the primary and
    // 476 on the right, so the right wins. "more on the primary" spans 300..1100: 724 against 76.
    for (const Case& c : {
             Case { "inside the primary", { 10, 10, 810, 610 }, false, primaryWork, MONITORINFOF_PRIMARY },
             Case { "inside the right one", { 1400, 300, 2200, 900 }, false, rightWork, 0 },
             Case { "more on the right one", { 700, 100, 1500, 700 }, false, rightWork, 0 },
             Case { "more on the primary", { 300, 100, 1100, 700 }, false, primaryWork, MONITORINFOF_PRIMARY },
             Case { "on none", { -3000, -3000, -2200, -2400 }, false, primaryWork, MONITORINFOF_PRIMARY },
             Case { "on the right one switched off", { 1400, 300, 2200, 900 }, true, primaryWork, MONITORINFOF_PRIMARY },
         }) {
        SCOPED_TRACE(c.name);
        // A work area with zero width and height marks the right display as switched off, so a
        // rectangle on it falls back to the primary.
        windows->otherDisplays[0].workArea = c.rightOff ? platform::DesktopRect { 1024, 0, 0, 0 }
                                                        : platform::DesktopRect { 1024, 0, 1280, 1000 };
        MONITORINFO info {};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetMonitorInfoA(MonitorFromRect(&c.rect, MONITOR_DEFAULTTOPRIMARY), &info));
        EXPECT_EQ(info.rcWork.left, c.work.left);
        EXPECT_EQ(info.rcWork.top, c.work.top);
        EXPECT_EQ(info.rcWork.right, c.work.right);
        EXPECT_EQ(info.rcWork.bottom, c.work.bottom);
        EXPECT_EQ(info.dwFlags, c.flags);
    }
    // A monitor that went away since it was found is none.
    windows->otherDisplays[0].workArea = { 1024, 0, 1280, 1000 };
    const RECT onRight { 1400, 300, 2200, 900 };
    // The handle is taken while the right display is listed, then the list is emptied, so
    // GetMonitorInfoA must reject a handle to a display that is no longer there.
    const HMONITOR monitor = MonitorFromRect(&onRight, MONITOR_DEFAULTTOPRIMARY);
    windows->otherDisplays.clear();
    MONITORINFO info {};
    info.cbSize = sizeof info;
    EXPECT_FALSE(GetMonitorInfoA(monitor, &info));
}

// A full-screen window in a display mode of its own is that screen: mouse
// messages, the cursor calls and the client area count the mode's pixels,
// the picture scaled into the window with its aspect kept, and the pointer
// over a bar beside it is at the picture's nearest edge.
TEST_F(WindowMessages, AFullScreenWindowInADisplayModeIsThatScreen)
{
    struct Case {
        int screenWidth, screenHeight;
        POINT windowPixel;
        POINT client;
    };
    // A 1024x768 screen holds 800x600 at scale 1.28 with no bars, so (1012, 756) gives (790.6,
    // 590.6), kept as (790, 590). A 1280x1024 screen scales by 1.6 to 1280x960 with 32-pixel bars
    // above and below, so (1264, 976) gives (1264 / 1.6, (976 - 32) / 1.6) = (790, 590). Points in
    // the bars go to row 0 or 599.
    for (const Case& c : { Case { 1024, 768, { 0, 0 }, { 0, 0 } }, Case { 1024, 768, { 1012, 756 }, { 790, 590 } },
                           Case { 1024, 768, { 1023, 767 }, { 799, 599 } },
                           Case { 1280, 1024, { 1264, 976 }, { 790, 590 } },
                           Case { 1280, 1024, { 640, 10 }, { 400, 0 } },
                           Case { 1280, 1024, { 640, 1020 }, { 400, 599 } } }) {
        SCOPED_TRACE(std::to_string(c.screenWidth) + " " + std::to_string(c.windowPixel.x) + "," +
                     std::to_string(c.windowPixel.y));
        // The screen size is set before the window and mode, so the mapping uses this case's
        // screen.
        windows->screen = { 0, 0, c.screenWidth, c.screenHeight };
        HWND full = CreateWindowExA(WS_EX_TOPMOST, "TestWindow", "f", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                                    nullptr, nullptr, nullptr);
        IDirectDraw* dd = nullptr;
        ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
        // Exclusive full-screen cooperation on this window, followed by the 800x600 mode, is what
        // makes the window be the screen.
        ASSERT_EQ(dd->SetCooperativeLevel(full, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
        ASSERT_EQ(dd->SetDisplayMode(800, 600, 32), DD_OK);

        std::vector<MSG> got = Pump({ testsupport::MouseMoveEvent(c.windowPixel.x, c.windowPixel.y) });
        ASSERT_EQ(got.size(), 1u);
        // The single mouse move carries its position already in mode pixels, x in the low word and
        // y in the high word.
        EXPECT_EQ(got[0].lParam, MAKELPARAM(c.client.x, c.client.y));
        // The backend's raw pointer is set to the window pixel, so the cursor calls read the same
        // point the event carried.
        windows->mouseX = c.windowPixel.x, windows->mouseY = c.windowPixel.y;
        POINT p {};
        GetCursorPos(&p);
        EXPECT_EQ(p.x, c.client.x);
        EXPECT_EQ(p.y, c.client.y);
        EXPECT_EQ(WindowFromPoint(p), full);
        // The window sits at the mode's origin, so ScreenToClient leaves the point unchanged.
        ScreenToClient(full, &p);
        EXPECT_EQ(p.x, c.client.x);
        EXPECT_EQ(p.y, c.client.y);
        RECT client {};
        GetClientRect(full, &client);
        // The client area is the mode's 800x600, not the window pixels of the screen.
        EXPECT_EQ(client.right, 800);
        EXPECT_EQ(client.bottom, 600);
        // Putting the cursor on a point finds it there again.
        SetCursorPos(c.client.x, c.client.y);
        GetCursorPos(&p);
        EXPECT_EQ(p.x, c.client.x);
        EXPECT_EQ(p.y, c.client.y);

        // Back in the desktop's mode the window's pixels are the screen's.
        dd->SetCooperativeLevel(full, DDSCL_NORMAL);
        // Set again after SetCursorPos, so the unscaled reading is compared against this case's
        // raw pixel.
        windows->mouseX = c.windowPixel.x, windows->mouseY = c.windowPixel.y;
        GetCursorPos(&p);
        EXPECT_EQ(p.x, c.windowPixel.x);
        EXPECT_EQ(p.y, c.windowPixel.y);
        // Released and destroyed in each case, so the next case starts with a new window and mode.
        dd->Release();
        DestroyWindow(full);
    }
}

// Restoring a minimized window tells its procedure at once, as minimizing
// does: the window system may never report a restore it did not start.
TEST_F(WindowMessages, ShowingAMinimizedWindowAgainSendsItsSizeMessage)
{
    ShowWindow(window, SW_MINIMIZE);
    ShowWindow(window, SW_RESTORE);
    // The second SW_RESTORE, on a window no longer minimised, sends no WM_SIZE.
    ShowWindow(window, SW_RESTORE);
    // ShowWindow reaches the procedure directly, so gDispatched holds the size messages without
    // pumping.
    std::vector<WPARAM> sizes;
    for (const MSG& m : gDispatched)
        if (m.message == WM_SIZE)
            sizes.push_back(m.wParam);
    EXPECT_EQ(sizes, (std::vector<WPARAM> { SIZE_MINIMIZED, SIZE_RESTORED }));
    EXPECT_FALSE(IsIconic(window));
}

TEST_F(WindowMessages, AFloodedNoticeInboxNeitherHoldsUpAPassNorGrowsTheQueue)
{
    // The inbox opens with the window, in the runtime folder of the moment.
    testsupport::TempDir runtime;
    // The earlier value is saved so it can be put back, or removed if it was unset, once the
    // window exists.
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    const std::string previous = before ? before : "";
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    // The SetUp window is replaced, so the new window opens its inbox in the temporary folder.
    DestroyWindow(window);
    window = CreateWindowExA(0, "TestWindow", "t", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                             nullptr);
    if (before)
        setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
    const UINT id = RegisterWindowMessageA("NotifyFlood");
    // Drains whatever the new window queued, so only notices remain to count.
    Pump({});

    // Another program of the user keeps the inbox full, while the program's
    // passes look only for another window's messages and take none from the
    // queue: the queue stays small.
    testsupport::NoticeSender sender(runtime.Path(), "NotifyFlood");
    // Lets Fill send as much as the inbox takes.
    constexpr uint64_t kUnlimited = ~uint64_t(0);
    // A handle no window has, so the filtered peek matches nothing, and anything it pulled from
    // the inbox would have to wait in the queue.
    HWND other = reinterpret_cast<HWND>(uintptr_t(1));
    uint64_t sent = 0;
    MSG msg;
    for (int pass = 0; pass < 500; ++pass) {
        sent = sender.Fill(sent, kUnlimited, true);
        EXPECT_FALSE(PeekMessageA(&msg, other, 0, 0, PM_REMOVE));
        ASSERT_LE(platform::Windows().queue.size(), 20u) << "after pass " << pass;
    }
    // More than 20 sent shows the inbox was fed more than the queue may hold.
    ASSERT_GT(sent, 20u);

    // A pass takes messages until none is left, and it comes to that end
    // although the inbox is refilled as fast as it is read: at most 16
    // notices a pass. Taken pass by pass, every notice sent comes, in order.
    const uint64_t limit = sent + 1000;
    uint64_t received = 0;
    // The 10000-pass limit ends the loop if notices stop arriving.
    for (int pass = 0; pass < 10000 && received < limit; ++pass) {
        uint64_t thisPass = 0;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message != id)
                continue;
            // wParam carries the notice's sequence number and must equal the count received so
            // far, which shows order with no loss.
            EXPECT_EQ(msg.wParam, WPARAM(received));
            EXPECT_EQ(msg.lParam, 7);
            ++received;
            ASSERT_LE(++thisPass, 16u) << "in pass " << pass;
            // The inbox is refilled after every notice, so a pass ends only because at most 16 are
            // taken per pass.
            sent = sender.Fill(sent, limit, true);
        }
    }
    EXPECT_EQ(sent, limit);
    EXPECT_EQ(received, sent);
}

// The display's connection is lost under the program: its windows hear that
// the session ends, the inbox goes, and the window system is never called
// again. Found in a call that can return, the call returns and the program
// goes down as a close takes it; found in one that cannot, the windows hear
// that the process is made to end, and it ends with code 1. What the
// program does as it ends, and whatever it calls after, reaches a stand-in;
// no message box shows.
TEST_F(WindowMessages, ALostDisplayEndsTheSessionAndIsNeverCalledAgain)
{
    struct Ended {
        int code;
    };
    // The exit hook throws instead of ending the process. code stays -1 below when the hook is
    // never called.
    platform::SetWindowSystemLostExit([](int code) { throw Ended { code }; });
    for (const bool canReturn : { true, false }) {
        SCOPED_TRACE(canReturn ? "returns" : "cannot return");
        // TearDown then SetUp gives each run a new backend and window, since the previous run left
        // the connection lost.
        TearDown();
        SetUp();
        testsupport::TempDir runtime;
        setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
        DestroyWindow(window);
        window = CreateWindowExA(0, "TestWindow", "t", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr, nullptr,
                                      nullptr, nullptr);
        unsetenv("XDG_RUNTIME_DIR");
        // The inbox file is named by process id under the runtime folder given at creation.
        const std::string inbox = runtime / ("kivo-windows/" + std::to_string(getpid()));
        ASSERT_TRUE(std::filesystem::exists(inbox));
        Pump({});
        gDispatched.clear();
        // Zero AND and XOR masks for a 32x32 cursor, 32 * 32 / 8 = 128 bytes each.
        const uint8_t masks[128] = {};
        HCURSOR cursor = CreateCursor(nullptr, 0, 0, 32, 32, masks, masks);
        ASSERT_NE(cursor, nullptr);
        SetCursor(cursor);

        windows->LoseConnection(canReturn);
        // A key pushed after the loss must never be polled; events.size() below stays 1.
        windows->Push(KeyEvent('A', true));
        MSG msg;
        int code = -1;
        try {
            // When the call can return, the peek returns false; otherwise the hook throws with
            // code 1.
            EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        } catch (const Ended& ended) {
            code = ended.code;
        }
        EXPECT_EQ(code, canReturn ? -1 : 1);
        // Only WM_ENDSESSION reaches the procedure, with lParam ENDSESSION_CRITICAL only when the
        // process is made to end.
        ASSERT_EQ(gDispatched.size(), 1u);
        EXPECT_EQ(gDispatched[0].message, WM_ENDSESSION);
        EXPECT_EQ(gDispatched[0].wParam, WPARAM(TRUE));
        EXPECT_EQ(gDispatched[0].lParam, canReturn ? 0 : ENDSESSION_CRITICAL);
        EXPECT_FALSE(std::filesystem::exists(inbox));
        EXPECT_TRUE(platform::WindowSystemIsLost());

        // None of these reach the lost window system: the headless window stays open, visible,
        // titled "t" and uncaptured.
        ShowWindow(window, SW_HIDE);
        SetWindowTextA(window, "after");
        SetCursorPos(3, 4);
        SetCapture(window);
        // A cursor made on the lost connection is the backend's: the stand-in
        // neither shows nor frees it (SDL's, freed as the stand-in's own,
        // was a mismatched free).
        SetCursor(cursor);
        EXPECT_TRUE(DestroyCursor(cursor));
        // Backing() now returns a window system other than the headless one. The cursor made
        // before the loss is neither current nor counted there, and the headless count stays 1.
        auto& standIn = dynamic_cast<platform::ScriptedWindows&>(platform::Backing());
        EXPECT_EQ(standIn.liveCursors, 0);
        EXPECT_EQ(standIn.currentCursor, nullptr);
        EXPECT_EQ(windows->liveCursors, 1);
        EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        DestroyWindow(window);
        EXPECT_TRUE(windows->open);
        EXPECT_TRUE(windows->visible);
        EXPECT_EQ(windows->title, "t");
        EXPECT_FALSE(windows->captured);
        EXPECT_EQ(windows->events.size(), 1u) << "polled after the loss";
        // The box answers IDYES, and none is recorded as shown.
        EXPECT_EQ(MessageBoxA(nullptr, "Keep going?", "Question", MB_YESNO), IDYES);
        EXPECT_TRUE(platform::HeadlessBackend::Current()->boxes.TakeShown().empty());
    }
    // Cleared so later tests get the default exit.
    platform::SetWindowSystemLostExit(nullptr);
}

TEST(Cursors, WindowsMasksBecomeBackendMasks)
{
    // Per bit: AND 1 XOR 0 clear, AND 0 XOR 0 black, AND 0 XOR 1 white,
    // AND 1 XOR 1 inverted.
    const uint8_t andMask[1] = { 0b1001'0000 };
    // From the top bit: bit 7 is clear (mask 0, data 0), bit 6 black (1, 1), bit 5 white (1, 0),
    // bit 4 inverted (0, 1). So mask marks opaque pixels and data marks black or inverted ones;
    // the low four bits go unchecked.
    const uint8_t xorMask[1] = { 0b0011'0000 };
    uint8_t data[1], mask[1];
    platform::ConvertCursorMasks(andMask, xorMask, 1, data, mask);
    EXPECT_EQ(mask[0] & 0xF0, 0b0110'0000);
    EXPECT_EQ(data[0] & 0xF0, 0b0101'0000);
}

TEST(Text, Cp1252RoundTripsThroughUtf8)
{
    std::string all;
    // Every byte from 1 to 255 must survive the trip through UTF-8 and back unchanged.
    for (int c = 1; c < 256; ++c)
        all += char(c);
    EXPECT_EQ(platform::Utf8ToCp1252(platform::Cp1252ToUtf8(all)), all);
    EXPECT_EQ(platform::Utf8ToCp1252("\xFF\xC3"), ""); // broken sequences stand for nothing
}

TEST(Clipboard, TextGoesThroughTheBackendAsUtf8)
{
    ASSERT_TRUE(platform::UseBackend("headless"));
    auto& windows = platform::HeadlessBackend::Current()->windows;
    ASSERT_TRUE(OpenClipboard(nullptr));
    // A second open fails while the clipboard is held.
    EXPECT_FALSE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Four bytes: three characters and the terminator, in Windows-1252.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(memory), "\xE9t\x80", 4);
    GlobalUnlock(memory);
    SetClipboardData(CF_TEXT, memory);
    CloseClipboard();
    // The backend holds the text as UTF-8. GetClipboardData converts it back to the same
    // Windows-1252 bytes.
    EXPECT_EQ(windows.clipboard, "\xC3\xA9t\xE2\x82\xAC");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT))), "\xE9t\x80");
    CloseClipboard();
}

TEST(Shell, OnlyWebAddressesAreOpenedAndWithoutAShell)
{
    std::vector<std::vector<std::string>> launched;
    // Records argv instead of starting a process; returning true reports the launch as done.
    platform::SetLauncher([&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    });
    struct Case {
        const char* file;
        bool opens;
    };
    // Only http and https open, in either letter case. The address containing a space and ';'
    // reaches xdg-open as one argv element, unchanged, with no shell reading it.
    for (const Case& c : { Case { "https://example.com/a b;rm -rf x", true }, Case { "HTTP://example.com", true },
                           Case { "/bin/sh", false }, Case { "file:///etc/passwd", false }, Case { "calc.exe", false } }) {
        SCOPED_TRACE(c.file);
        launched.clear();
        // As with ShellExecute on Windows, a result above 32 means success.
        const auto r = reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, "open", c.file, nullptr, nullptr, 1));
        EXPECT_EQ(r > 32, c.opens);
        if (c.opens) {
            ASSERT_EQ(launched.size(), 1u);
            EXPECT_EQ(launched[0], (std::vector<std::string> { "xdg-open", c.file }));
        } else {
            EXPECT_TRUE(launched.empty());
        }
    }
    platform::SetLauncher(nullptr);
}

// A program started for the player (xdg-open) starts with SIGPIPE at its
// default and no signal blocked, whatever this process ignores and blocks.
TEST(Shell, AStartedProgramStartsWithTheDefaultSignalHandling)
{
    testsupport::TempDir dir;
    const std::string opener =
        dir.Write("bin/xdg-open", "#!/bin/sh\nexec cat /proc/self/status >'" + dir / "status" + "'\n");
    ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
    const char* path = std::getenv("PATH");
    const std::string savedPath = path ? path : "";
    setenv("PATH", (dir / "bin:" + savedPath).c_str(), 1);
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    // SIGPIPE is ignored and SIGUSR1 blocked here before the launch, to show the child inherits
    // neither.
    sigaction(SIGPIPE, &ignore, &before);
    sigset_t block, mask;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &block, &mask);

    const auto r =
        reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, "open", "https://example.com", nullptr, nullptr, 1));

    // Restored right after the call, before any check, so a failed expectation cannot leave the
    // process changed.
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    sigaction(SIGPIPE, &before, nullptr);
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_GT(r, 32u);
    std::ifstream in(dir / "status");
    std::map<std::string, unsigned long long> sets;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Sig", 0) == 0 && line.find(':') != std::string::npos)
            sets[line.substr(0, line.find(':'))] = std::strtoull(line.c_str() + line.find(':') + 1, nullptr, 16);
    ASSERT_EQ(sets.count("SigIgn"), 1u);
    EXPECT_EQ(sets["SigIgn"] & (1ull << (SIGPIPE - 1)), 0u);
    EXPECT_EQ(sets["SigBlk"], 0u);
}

// Whether another process that creates the named mutex is told it exists.
bool SecondProcessFindsMutex(const std::string& name)
{
    // The child makes the mutex itself and reports through its exit code: 0 when told it already
    // exists.
    pid_t child = fork();
    if (child == 0) {
        HANDLE theirs = CreateMutexA(nullptr, TRUE, name.c_str());
        // _exit keeps the forked copy from running atexit handlers and test framework teardown.
        _exit(theirs && GetLastError() == ERROR_ALREADY_EXISTS ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal counts as not finding the mutex.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(Shell, TheNamedMutexTellsASecondProcessThatItExists)
{
    // With no runtime folder, the lock goes to /tmp under the user id; the last line removes it.
    unsetenv("XDG_RUNTIME_DIR");
    // The pid keeps the names of concurrent runs apart.
    const std::string name = "KivoTestMutex" + std::to_string(getpid());
    HANDLE mine = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(mine, nullptr);
    // The first creator sees no error.
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_TRUE(SecondProcessFindsMutex(name));
    CloseHandle(mine);
    std::remove(("/tmp/" + std::to_string(getuid()) + "-" + name + ".lock").c_str());
}

TEST(Shell, AnUnwritableRuntimeFolderDoesNotOpenTheGuard)
{
    // The runtime folder cannot hold the lock: the next folder does, and a
    // second process is still told that the first runs.
    testsupport::TempDir cache;
    // A folder under /proc cannot be created, so the lock falls to XDG_CACHE_HOME, which the next
    // check finds.
    setenv("XDG_RUNTIME_DIR", "/proc/no-such-folder", 1);
    setenv("XDG_CACHE_HOME", cache.Path().c_str(), 1);
    const std::string name = "KivoTestMutex" + std::to_string(getpid());
    HANDLE mine = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_TRUE(std::filesystem::exists(cache / (name + ".lock")));
    EXPECT_TRUE(SecondProcessFindsMutex(name));
    CloseHandle(mine);
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("XDG_CACHE_HOME");
}

} // namespace
