// A framed window's place on a real X server with a window manager
// (openbox): the place read from a window is the place it opens at again,
// after the window is made anew and after full screen, as on a player's
// desktop where every launch reopens where the last one closed.
#include "platform/Backend.h"
#include "platform/WindowSystem.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Window.h"
#include "tests/platform/sdl/XDesktop.h"

#include <gtest/gtest.h>

namespace {

LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

constexpr DWORD kFramed = WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

RECT Placement(HWND window)
{
    WINDOWPLACEMENT placement {};
    placement.length = sizeof placement;
    GetWindowPlacement(window, &placement);
    return placement.rcNormalPosition;
}

POINT ClientOrigin(HWND window)
{
    POINT origin { 0, 0 };
    ClientToScreen(window, &origin);
    return origin;
}

// A framed window of 200 x 150 client pixels with its own rectangle's corner
// at `corner`, as the program makes its window.
HWND OpenFramed(POINT corner)
{
    RECT frame { 0, 0, 200, 150 };
    AdjustWindowRect(&frame, kFramed, FALSE);
    HWND window = CreateWindowExA(0, "PlaceTest", "place", kFramed, corner.x, corner.y, frame.right - frame.left,
                                  frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    return window;
}

class SdlWindowPlace : public sdltest::DesktopTest {};

TEST_F(SdlWindowPlace, AFramedWindowReopensWhereItStoodAfterANewWindowAndAfterFullScreen)
{
    RegisterClass("PlaceTest", PlainProc);

    // The first window of the run: the window manager frames it around the
    // place asked for, and the frame's corner stands there.
    const POINT corner { 100, 80 };
    HWND window = OpenFramed(corner);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(sdltest::PumpUntil([&] {
        const platform::FrameExtents frame = platform::CurrentBackend().GetWindows().Frame();
        const POINT client = ClientOrigin(window);
        return frame.top > 0 && client.x == corner.x + frame.left && client.y == corner.y + frame.top;
    })) << "client area at " << ClientOrigin(window).x << ", " << ClientOrigin(window).y;
    const RECT kept = Placement(window);
    EXPECT_EQ(kept.left, corner.x);
    EXPECT_EQ(kept.top, corner.y);
    const POINT client = ClientOrigin(window);

    // The next run's window, at the place kept: the same place.
    DestroyWindow(window);
    window = OpenFramed({ kept.left, kept.top });
    EXPECT_TRUE(sdltest::PumpUntil([&] {
        const POINT now = ClientOrigin(window);
        return now.x == client.x && now.y == client.y;
    })) << "client area at " << ClientOrigin(window).x << ", " << ClientOrigin(window).y;

    // Full screen, then a window again at the place kept: where it stood.
    DestroyWindow(window);
    window = CreateWindowExA(WS_EX_TOPMOST, "PlaceTest", "place", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                             nullptr, nullptr, nullptr);
    EXPECT_TRUE(sdltest::PumpUntil([&] {
        int width = 0, height = 0;
        platform::CurrentBackend().GetWindows().WindowSize(width, height);
        return width == 640 && height == 480;
    }));
    DestroyWindow(window);
    window = OpenFramed({ kept.left, kept.top });
    EXPECT_TRUE(sdltest::PumpUntil([&] {
        const POINT now = ClientOrigin(window);
        const RECT place = Placement(window);
        return now.x == client.x && now.y == client.y && place.left == kept.left && place.top == kept.top;
    })) << "client area at " << ClientOrigin(window).x << ", " << ClientOrigin(window).y;

    DestroyWindow(window);
}

} // namespace
