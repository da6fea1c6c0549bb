// A framed window's place on a real X server with a window manager
// (openbox): the place read from a window is the place it opens at again,
// after the window is made anew and after full screen, as on a player's
// desktop where every launch reopens where the last one closed.
#include "platform/Backend.h"
#include "platform/WindowSystem.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Window.h"
#include "tests/support/XServer.h"

#include <csignal>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>
// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>

namespace {

bool OnPath(const char* program)
{
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// openbox on `display`, ended when the object goes. Ready once it has put
// its check window on the root window.
class WindowManager {
public:
    explicit WindowManager(const std::string& display)
    {
        pid_ = fork();
        if (pid_ == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        Display* x = XOpenDisplay(display.c_str());
        if (!x)
            return;
        // Set on the root window once it runs: its check window, and the
        // list of what it supports.
        auto set = [&](const char* name) {
            Atom type = 0;
            int format = 0;
            unsigned long n = 0, after = 0;
            unsigned char* data = nullptr;
            const bool found = XGetWindowProperty(x, DefaultRootWindow(x), XInternAtom(x, name, False), 0, 1, False,
                                                  AnyPropertyType, &type, &format, &n, &after, &data) == Success &&
                               n > 0;
            if (data)
                XFree(data);
            return found;
        };
        for (int tries = 0; tries < 500 && !ready_; ++tries) {
            ready_ = set("_NET_SUPPORTING_WM_CHECK") && set("_NET_SUPPORTED");
            if (!ready_)
                usleep(10000);
        }
        XCloseDisplay(x);
    }
    ~WindowManager()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool Ready() const { return ready_; }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

constexpr DWORD kFramed = WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Takes the window system's events until `done` holds; the window manager
// answers in its own time, so this waits for it, up to five seconds.
bool PumpUntil(const std::function<bool()>& done)
{
    for (int tries = 0; tries < 500; ++tries) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        if (done())
            return true;
        usleep(10000);
    }
    return false;
}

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

TEST(SdlWindowPlace, AFramedWindowReopensWhereItStoodAfterANewWindowAndAfterFullScreen)
{
    if (!OnPath("openbox"))
        GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
    testsupport::XServer server;
    ASSERT_FALSE(server.Display().empty());
    WindowManager manager(server.Display());
    ASSERT_TRUE(manager.Ready());
    // The process's environment, put back at the end. No session bus:
    // libdbus would start one on the X server for SDL and keep its
    // connection for the rest of the process.
    std::vector<std::pair<const char*, std::optional<std::string>>> environment;
    for (const auto& [name, value] : { std::pair { "DISPLAY", server.Display().c_str() },
                                       std::pair { "SDL_VIDEODRIVER", "x11" },
                                       std::pair { "DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent" } }) {
        const char* was = std::getenv(name);
        environment.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
        setenv(name, value, 1);
    }
    platform::RegisterSdlBackend();
    ASSERT_TRUE(platform::UseBackend("sdl"));
    WNDCLASSA windowClass {};
    windowClass.lpfnWndProc = PlainProc;
    windowClass.lpszClassName = "PlaceTest";
    RegisterClassA(&windowClass);

    // The first window of the run: the window manager frames it around the
    // place asked for, and the frame's corner stands there.
    const POINT corner { 100, 80 };
    HWND window = OpenFramed(corner);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(PumpUntil([&] {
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
    EXPECT_TRUE(PumpUntil([&] {
        const POINT now = ClientOrigin(window);
        return now.x == client.x && now.y == client.y;
    })) << "client area at " << ClientOrigin(window).x << ", " << ClientOrigin(window).y;

    // Full screen, then a window again at the place kept: where it stood.
    DestroyWindow(window);
    window = CreateWindowExA(WS_EX_TOPMOST, "PlaceTest", "place", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                             nullptr, nullptr, nullptr);
    EXPECT_TRUE(PumpUntil([&] {
        int width = 0, height = 0;
        platform::CurrentBackend().GetWindows().WindowSize(width, height);
        return width == 640 && height == 480;
    }));
    DestroyWindow(window);
    window = OpenFramed({ kept.left, kept.top });
    EXPECT_TRUE(PumpUntil([&] {
        const POINT now = ClientOrigin(window);
        const RECT place = Placement(window);
        return now.x == client.x && now.y == client.y && place.left == kept.left && place.top == kept.top;
    })) << "client area at " << ClientOrigin(window).x << ", " << ClientOrigin(window).y;

    DestroyWindow(window);
    platform::ResetWindows();
    ASSERT_TRUE(platform::UseBackend("headless"));
    for (const auto& [name, was] : environment)
        was ? setenv(name, was->c_str(), 1) : unsetenv(name);
}

} // namespace
