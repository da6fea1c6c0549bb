// Alt+Enter held on a real X server, the window made anew at its press as
// the application's switch between windowed and full screen makes it: the
// X server's auto-repeats that follow on the new window are repeats (the
// key was down already, lParam bit 30), the keys are not let go until the
// player lets them go, and a press after that is a press.
#include "platform/win32/Messages.h"
#include "platform/win32/Window.h"
#include "tests/platform/sdl/XDesktop.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>
// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using Clock = std::chrono::steady_clock;

bool gActive = false;

LRESULT HeldKeyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ACTIVATEAPP)
        gActive = wParam != 0;
    return DefWindowProcA(window, message, wParam, lParam);
}

class SdlHeldKey : public sdltest::DesktopTest {
protected:
    // A framed window, active; the X server repeats held keys.
    void SetUp() override;
    void TearDown() override;

    // The window the switch makes: full screen, or framed and shown.
    static HWND MakeWindow(bool full)
    {
        if (full)
            return CreateWindowExA(WS_EX_TOPMOST, "HeldKeyTest", "held", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480,
                                   nullptr, nullptr, nullptr, nullptr);
        constexpr DWORD kFramed = WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        HWND window =
            CreateWindowExA(0, "HeldKeyTest", "held", kFramed, 100, 80, 320, 200, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(window, SW_SHOWNORMAL);
        return window;
    }

    // Takes the messages for `seconds`, or until `count` things were heard
    // in all, switching at each press of Alt+Enter (WM_SYSKEYDOWN VK_RETURN
    // without bit 30): the window goes and the next one is made, as the
    // application does it.
    void Pump(double seconds, size_t count = 0)
    {
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(int(seconds * 1000));
        while (Clock::now() < end && (count == 0 || heard.size() < count)) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                const bool key = msg.wParam == VK_RETURN || msg.wParam == VK_MENU;
                if (key && (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP))
                    heard.push_back(msg.wParam == VK_RETURN ? "Enter up" : "Alt up");
                if (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_RETURN && !(msg.lParam & (LPARAM(1) << 30))) {
                    heard.push_back("Alt+Enter");
                    DestroyWindow(window);
                    if (beforeNext)
                        std::exchange(beforeNext, nullptr)();
                    full = !full;
                    window = MakeWindow(full);
                    if (afterNext)
                        std::exchange(afterNext, nullptr)();
                    continue;
                }
                DispatchMessageA(&msg);
            }
            usleep(5000);
        }
    }

    void Key(KeySym key, bool down)
    {
        XTestFakeKeyEvent(x, XKeysymToKeycode(x, key), down ? True : False, CurrentTime);
        XSync(x, False);
    }

    // Done once, at the next switch, before the next window is made and
    // after.
    std::function<void()> beforeNext, afterNext;
    HWND window = nullptr;
    bool full = false;
    std::vector<std::string> heard;
};

void SdlHeldKey::SetUp()
{
    sdltest::DesktopTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(x, &event, &error, &major, &minor));
    // The X server repeats a held key as a keyboard does: after 660 ms, 25
    // times a second.
    XAutoRepeatOn(x);
    RegisterClass("HeldKeyTest", HeldKeyProc);
    gActive = false;
    window = MakeWindow(false);
    ASSERT_NE(window, nullptr);
    SetForegroundWindow(window);
    ASSERT_TRUE(sdltest::PumpUntil([] { return gActive; }));
    Pump(0.3);
}

void SdlHeldKey::TearDown()
{
    if (window)
        DestroyWindow(window);
    sdltest::DesktopTest::TearDown();
}

TEST_F(SdlHeldKey, AltEnterHeldIsOnePressWhateverWindowItMakes)
{
    // Held 1.5 s: the repeats come from 660 ms on, each on a window made
    // anew for the press.
    Key(XK_Alt_L, true);
    Key(XK_Return, true);
    Pump(1.5);
    EXPECT_EQ(heard, std::vector<std::string> { "Alt+Enter" });
    Key(XK_Return, false);
    Key(XK_Alt_L, false);
    Pump(5, 3);
    EXPECT_EQ(heard, (std::vector<std::string> { "Alt+Enter", "Enter up", "Alt up" }));

    // Pressed again: a second switch.
    Key(XK_Alt_L, true);
    Key(XK_Return, true);
    Pump(0.3);
    Key(XK_Return, false);
    Key(XK_Alt_L, false);
    Pump(5, 6);
    EXPECT_EQ(heard,
              (std::vector<std::string> { "Alt+Enter", "Enter up", "Alt up", "Alt+Enter", "Enter up", "Alt up" }));
}

// Enter let go while no window of the program's is there to hear it: its
// next press is a press.
TEST_F(SdlHeldKey, AKeyLetGoBetweenTheWindowsIsUp)
{
    // The window manager, held still, does not show the next window, nor
    // give it the focus, until Enter was let go.
    beforeNext = [&] { EXPECT_TRUE(desktop->HoldManager(true)) << "no window manager to hold"; };
    afterNext = [&] {
        Key(XK_Return, false);
        EXPECT_TRUE(desktop->HoldManager(false));
    };
    Key(XK_Alt_L, true);
    Key(XK_Return, true);
    Pump(5, 2);
    EXPECT_EQ(heard, (std::vector<std::string> { "Alt+Enter", "Enter up" }));
    Key(XK_Return, true);
    Pump(0.3);
    Key(XK_Return, false);
    Key(XK_Alt_L, false);
    Pump(5, 5);
    EXPECT_EQ(heard, (std::vector<std::string> { "Alt+Enter", "Enter up", "Alt+Enter", "Enter up", "Alt up" }));
}

} // namespace
