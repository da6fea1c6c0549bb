// The click that brings the program's window to the front, on desktops
// whose window manager gives the focus on a click, before the press reaches
// the window (openbox) or after it (fluxbox): the window hears that it is
// active and then the press, so the click that activates it also presses
// what it lands on, as a click on any other window does.
#include "platform/win32/Messages.h"
#include "platform/win32/Window.h"
#include "tests/platform/sdl/XDesktop.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>
// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

// What the window procedure heard: activations and left presses.
std::vector<std::string> gHeard;

LRESULT HearingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ACTIVATEAPP)
        gHeard.push_back(wParam ? "active" : "inactive");
    if (message == WM_LBUTTONDOWN)
        gHeard.push_back("down at " + std::to_string(GET_X_LPARAM(lParam)) + "," + std::to_string(GET_Y_LPARAM(lParam)));
    return DefWindowProcA(window, message, wParam, lParam);
}

bool HeardLast(const std::string& what)
{
    return !gHeard.empty() && gHeard.back().rfind(what, 0) == 0;
}

// A click of the left button at x, y on the screen, as the user's mouse
// makes it.
void Click(Display* x, int atX, int atY)
{
    XTestFakeMotionEvent(x, -1, atX, atY, CurrentTime);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XSync(x, False);
}

// The window, shown and active, loses the focus to another program's
// window, and one click in it gives it back.
void ClickOnceFromAnotherWindow(Display* x)
{
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(x, &event, &error, &major, &minor));

    WNDCLASSA windowClass {};
    windowClass.lpfnWndProc = HearingProc;
    windowClass.lpszClassName = "ClickTest";
    RegisterClassA(&windowClass);
    gHeard.clear();
    constexpr DWORD kFramed = WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame { 0, 0, 200, 150 };
    AdjustWindowRect(&frame, kFramed, FALSE);
    HWND window = CreateWindowExA(0, "ClickTest", "click", kFramed, 20, 60, frame.right - frame.left,
                                  frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    ASSERT_TRUE(sdltest::PumpUntil([] { return HeardLast("active"); }));

    // Another program's window beside it takes the focus from a click.
    XSizeHints place {};
    place.flags = USPosition;
    place.x = 380, place.y = 60;
    const Window other = XCreateSimpleWindow(x, DefaultRootWindow(x), place.x, place.y, 200, 150, 0, 0, 0);
    XSetWMNormalHints(x, other, &place);
    XMapWindow(x, other);
    XWindowAttributes attributes {};
    for (int tries = 0; tries < 500 && (XGetWindowAttributes(x, other, &attributes), attributes.map_state != IsViewable);
         ++tries)
        usleep(10000);
    int otherX = 0, otherY = 0;
    Window child = 0;
    XTranslateCoordinates(x, other, DefaultRootWindow(x), 100, 75, &otherX, &otherY, &child);
    Click(x, otherX, otherY);
    ASSERT_TRUE(sdltest::PumpUntil([] { return HeardLast("inactive"); }));

    // One click in the window's client area. The program does not look at
    // its messages for a while (its loop sleeps while it is in the
    // background), so the focus and the press come to it together.
    gHeard.clear();
    POINT target { 120, 70 };
    ClientToScreen(window, &target);
    Click(x, target.x, target.y);
    usleep(100000);
    sdltest::PumpUntil([] { return HeardLast("down"); });
    // The click is heard whole, the focus and then the press. A window
    // manager may move the focus away and back as it takes the click in
    // (fluxbox on a busy machine, for longer than SDL waits to tell a loss
    // it takes back): what it says after the click is heard as it comes,
    // and leaves the window active.
    ASSERT_GE(gHeard.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(gHeard.begin(), gHeard.begin() + 2),
              (std::vector<std::string> { "active", "down at 120,70" }));
    EXPECT_EQ(gHeard.back().rfind("down", 0) == 0 ? "active" : gHeard.back(), "active")
        << ::testing::PrintToString(gHeard);

    DestroyWindow(window);
    XDestroyWindow(x, other);
}

TEST(SdlFocusClick, TheClickThatActivatesTheWindowReachesItAsAPress)
{
    for (const char* manager : { "openbox", "fluxbox" }) {
        SCOPED_TRACE(manager);
        if (!sdltest::Installed(manager))
            GTEST_SKIP() << manager << " is not installed (scripts/install-deps installs it)";
        sdltest::XDesktop desktop(manager);
        ASSERT_TRUE(desktop.Ready());
        Display* x = XOpenDisplay(desktop.Display().c_str());
        ASSERT_NE(x, nullptr);
        ClickOnceFromAnotherWindow(x);
        XCloseDisplay(x);
    }
}

} // namespace
