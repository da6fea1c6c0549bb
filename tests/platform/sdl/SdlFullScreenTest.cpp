// Full screen on a real X server under window managers of two kinds:
// openbox, which has the desktop's full-screen state, and twm, which has
// none; each either running as the window is made or starting after it (a
// session whose window manager starts late, one restarted). Full screen
// covers the screen, unframed, however the window manager came, and a
// window between is framed as usual.
#include "platform/Backend.h"
#include "platform/WindowSystem.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Window.h"
#include "tests/platform/sdl/XDesktop.h"
#include "tests/support/TempDir.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

namespace {

// What the window procedure heard: activations, left presses and the
// desktop's restore and maximise.
std::vector<std::string> gHeard;

LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ACTIVATEAPP)
        gHeard.push_back(wParam ? "active" : "inactive");
    if (message == WM_LBUTTONDOWN)
        gHeard.push_back("down");
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_RESTORE)
        gHeard.push_back("restore");
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MAXIMIZE)
        gHeard.push_back("maximize");
    return DefWindowProcA(window, message, wParam, lParam);
}

// The program's window as the X server has it.
struct Seen {
    int x = 0, y = 0, width = 0, height = 0;
    bool viewable = false;
    // A window manager took it over (it set WM_STATE), or it passes them by;
    // the window manager lists it among its windows.
    bool managed = false;
    bool unmanaged = false;
    bool listed = false;
    // Its list of states holds the full-screen state.
    bool full = false;

    bool Covers(int screenWidth, int screenHeight) const
    {
        return viewable && x == 0 && y == 0 && width == screenWidth && height == screenHeight;
    }
};

using sdltest::AskManager;
using sdltest::GameWindow;

using sdltest::Holds;
using sdltest::Items;

std::optional<Seen> SeenOf(Display* x)
{
    const Window id = GameWindow();
    if (!id)
        return {};
    XWindowAttributes attributes {};
    Window child = 0;
    Seen seen;
    if (!XGetWindowAttributes(x, id, &attributes) ||
        !XTranslateCoordinates(x, id, DefaultRootWindow(x), 0, 0, &seen.x, &seen.y, &child))
        return {};
    seen.width = attributes.width, seen.height = attributes.height;
    seen.viewable = attributes.map_state == IsViewable;
    seen.unmanaged = attributes.override_redirect;
    seen.managed = sdltest::WindowHasProperty(x, id, "WM_STATE");
    // The window manager's list of the windows it manages.
    seen.listed = Holds(Items(x, DefaultRootWindow(x), "_NET_CLIENT_LIST"), id);
    seen.full = Holds(Items(x, id, "_NET_WM_STATE"), XInternAtom(x, "_NET_WM_STATE_FULLSCREEN", False));
    return seen;
}

// The program's window covers the screen, managed, in the full-screen state.
bool CoveredFullScreen(Display* x)
{
    const std::optional<Seen> seen = SeenOf(x);
    return seen && seen->Covers(DisplayWidth(x, DefaultScreen(x)), DisplayHeight(x, DefaultScreen(x))) &&
           seen->managed && seen->full;
}

std::string Describe(Display* x)
{
    const std::optional<Seen> seen = SeenOf(x);
    return !seen ? std::string("no window")
                 : std::to_string(seen->x) + "," + std::to_string(seen->y) + " " + std::to_string(seen->width) + "x" +
                       std::to_string(seen->height) + (seen->managed ? " managed" : "") +
                       (seen->unmanaged ? " unmanaged" : "") + (seen->viewable ? "" : " not viewable") +
                       (seen->listed ? " listed" : "") + (seen->full ? " full" : "");
}

void RegisterTestClass()
{
    WNDCLASSA windowClass {};
    windowClass.lpfnWndProc = PlainProc;
    windowClass.lpszClassName = "FullTest";
    RegisterClassA(&windowClass);
}

HWND OpenFullScreen()
{
    RegisterTestClass();
    return CreateWindowExA(WS_EX_TOPMOST, "FullTest", "full", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                           nullptr, nullptr);
}

// The program's switch to a window: a framed one, its frame at x, y and of
// width x height, not shown yet.
HWND OpenFramed(int x, int y, int width, int height)
{
    RegisterTestClass();
    constexpr DWORD kFramed = WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    return CreateWindowExA(0, "FullTest", "full", kFramed, x, y, width, height, nullptr, nullptr, nullptr, nullptr);
}

// The program's window opened and shown full screen, or framed with its
// frame at 100, 80 and of 320 x 200; and shown so, as ShownAs sees it:
// covering the screen in the full-screen state, or framed, its client area
// inside the frame.
HWND OpenAs(bool full)
{
    if (full)
        return OpenFullScreen();
    HWND framed = OpenFramed(100, 80, 320, 200);
    ShowWindow(framed, SW_SHOWNORMAL);
    return framed;
}

bool ShownAs(Display* x, bool full)
{
    if (full)
        return CoveredFullScreen(x);
    const std::optional<Seen> seen = SeenOf(x);
    return seen && seen->viewable && seen->managed && !seen->full && seen->width < 320 && seen->x > 100 &&
           seen->y > 80;
}

// A pager's request: the window into the full-screen state or out of it
// (the source 2 is a pager).
void AskFullScreen(Display* x, Window id, bool on)
{
    AskManager(x, id, "_NET_WM_STATE",
               { on ? 1 : 0, long(XInternAtom(x, "_NET_WM_STATE_FULLSCREEN", False)), 0, 2 });
}

TEST(SdlFullScreen, CoversTheScreenUnframedUnderEveryKindOfWindowManagerEarlyOrLate)
{
    struct Case {
        const char* manager;
        bool late;
    };
    for (const Case& c : { Case { "openbox", false }, Case { "openbox", true }, Case { "twm", false },
                           Case { "twm", true } }) {
        SCOPED_TRACE(std::string(c.manager) + (c.late ? " late" : ""));
        if (!sdltest::Installed(c.manager))
            GTEST_SKIP() << c.manager << " is not installed (scripts/install-deps installs it)";
        sdltest::XDesktop desktop(c.manager, c.late);
        ASSERT_TRUE(desktop.Ready());
        Display* x = XOpenDisplay(desktop.Display().c_str());
        ASSERT_NE(x, nullptr);
        const int width = DisplayWidth(x, DefaultScreen(x)), height = DisplayHeight(x, DefaultScreen(x));
        const auto covered = [&] {
            const std::optional<Seen> seen = SeenOf(x);
            return seen && seen->Covers(width, height) && (seen->managed || seen->unmanaged);
        };

        HWND window = OpenFullScreen();
        ASSERT_NE(window, nullptr);
        if (c.late) {
            EXPECT_TRUE(sdltest::PumpUntil([&] {
                const std::optional<Seen> seen = SeenOf(x);
                return seen && seen->Covers(width, height);
            })) << Describe(x);
            ASSERT_TRUE(desktop.StartManager());
        }
        EXPECT_TRUE(sdltest::PumpUntil(covered)) << Describe(x);

        // Another window takes the focus; one click on the game gives it
        // back, whether or not a window manager stands between, and the
        // game hears it active before it hears the press, so the press
        // reaches what it lands on.
        XSetWindowAttributes unmanaged {};
        unmanaged.override_redirect = True;
        const Window other = XCreateWindow(x, DefaultRootWindow(x), 0, 0, 50, 50, 0, CopyFromParent, InputOutput,
                                           CopyFromParent, CWOverrideRedirect, &unmanaged);
        XMapRaised(x, other);
        XSync(x, False);
        XSetInputFocus(x, other, RevertToParent, CurrentTime);
        XSync(x, False);
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(x, &focused, &revert);
        EXPECT_EQ(focused, other);
        EXPECT_TRUE(sdltest::PumpUntil([] { return !gHeard.empty() && gHeard.back() == "inactive"; }));
        gHeard.clear();
        XTestFakeMotionEvent(x, -1, width - 10, height - 10, CurrentTime);
        XTestFakeButtonEvent(x, 1, True, CurrentTime);
        XTestFakeButtonEvent(x, 1, False, CurrentTime);
        XSync(x, False);
        EXPECT_TRUE(sdltest::PumpUntil([&] {
            XGetInputFocus(x, &focused, &revert);
            return focused == GameWindow();
        })) << "the click did not give the game the focus";
        sdltest::PumpUntil([] { return !gHeard.empty() && gHeard.back() == "down"; });
        EXPECT_EQ(gHeard, (std::vector<std::string> { "active", "down" }));
        XDestroyWindow(x, other);

        // A window between: framed by the window manager, away from the
        // corner.
        DestroyWindow(window);
        window = OpenFramed(100, 80, 200, 150);
        ShowWindow(window, SW_SHOWNORMAL);
        EXPECT_TRUE(sdltest::PumpUntil([&] {
            const std::optional<Seen> seen = SeenOf(x);
            return seen && seen->viewable && seen->managed && !seen->unmanaged && seen->x > 100 && seen->y > 80;
        })) << Describe(x);

        // And full screen again.
        DestroyWindow(window);
        window = OpenFullScreen();
        EXPECT_TRUE(sdltest::PumpUntil(covered)) << Describe(x);
        DestroyWindow(window);
        XCloseDisplay(x);
    }
}

// Full screen under a window manager that does not cover the screen with
// it: one that keeps it framed though it lists the full-screen state (a
// session's window manager still starting as the window is made), and one
// without the state (twm). Under twm the window covers the screen all the
// same, passing it by; the other keeps it: the window is asked for again,
// made anew once carrying the state before it is mapped, and left as that
// window manager has it, managed. When a window manager with the state
// replaces either, the window becomes one it manages, full screen: in its
// window list, covering the screen.
TEST(SdlFullScreen, CoversTheScreenWhereTheWindowManagerDoesNotAndIsManagedByOneThatReplacesIt)
{
    struct Case {
        const char* manager;
        const char* replacement;
        bool passedBy;
    };
    for (const Case& c : { Case { KIVO_FRAMING_WINDOW_MANAGER, "openbox", false }, Case { "twm", "openbox", true } }) {
        SCOPED_TRACE(c.manager);
        if (!sdltest::Installed(c.manager) || !sdltest::Installed(c.replacement))
            GTEST_SKIP() << c.manager << " or " << c.replacement
                         << " is not installed (scripts/install-deps installs them)";
        sdltest::XDesktop desktop(c.manager);
        ASSERT_TRUE(desktop.Ready());
        Display* x = XOpenDisplay(desktop.Display().c_str());
        ASSERT_NE(x, nullptr);
        const int width = DisplayWidth(x, DefaultScreen(x)), height = DisplayHeight(x, DefaultScreen(x));

        HWND window = OpenFullScreen();
        ASSERT_NE(window, nullptr);
        const Window first = GameWindow();
        if (c.passedBy) {
            EXPECT_TRUE(sdltest::PumpUntil([&] {
                const std::optional<Seen> seen = SeenOf(x);
                return seen && seen->Covers(width, height) && seen->unmanaged;
            })) << Describe(x);
        } else {
            EXPECT_TRUE(sdltest::PumpUntil([&] { return GameWindow() != first; })) << "not made anew";
        }
        // Once made anew, it stays the window it is, as it is.
        const Window kept = GameWindow();
        sdltest::PumpUntil([] { return false; });
        EXPECT_EQ(GameWindow(), kept) << "the window was made anew again";
        const std::optional<Seen> seen = SeenOf(x);
        ASSERT_TRUE(seen) << "no window";
        EXPECT_EQ(seen->unmanaged, c.passedBy) << Describe(x);
        EXPECT_EQ(seen->managed, !c.passedBy) << Describe(x);
        if (c.passedBy) {
            EXPECT_TRUE(seen->Covers(width, height)) << Describe(x);
        } else {
            EXPECT_TRUE(seen->full) << Describe(x);
        }

        ASSERT_TRUE(desktop.ReplaceManager(c.replacement));
        EXPECT_TRUE(sdltest::PumpUntil([&] {
            const std::optional<Seen> now = SeenOf(x);
            return now && now->Covers(width, height) && now->managed && !now->unmanaged && now->listed;
        })) << Describe(x);
        DestroyWindow(window);
        XCloseDisplay(x);
    }
}

// The window manager takes the full-screen state off at the player's word
// (a key of its own, a pager's request): the window stays the window it is,
// managed and without the state, and the program hears the desktop's
// restore; it was asked for again, and the player's window lost to a
// window passing the window manager by. The program's own switch to a
// window keeps that window, and its switch back covers the screen.
TEST(SdlFullScreen, FollowsTheWindowManagerTakingFullScreenOff)
{
    if (!sdltest::Installed("openbox"))
        GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
    sdltest::XDesktop desktop;
    ASSERT_TRUE(desktop.Ready());
    Display* x = XOpenDisplay(desktop.Display().c_str());
    ASSERT_NE(x, nullptr);
    const auto covered = [&] { return CoveredFullScreen(x); };
    gHeard.clear();
    HWND window = OpenFullScreen();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(sdltest::PumpUntil(covered)) << Describe(x);
    // Seen holding the state for a while.
    sdltest::PumpUntil([] { return false; });
    const Window held = GameWindow();

    AskFullScreen(x, held, false);
    EXPECT_TRUE(sdltest::PumpUntil([] { return std::count(gHeard.begin(), gHeard.end(), "restore") == 1; }))
        << "the program did not hear the restore";
    sdltest::PumpUntil([] { return false; });
    std::optional<Seen> seen = SeenOf(x);
    ASSERT_TRUE(seen) << "no window";
    EXPECT_EQ(GameWindow(), held) << "made anew";
    EXPECT_TRUE(seen->managed && !seen->unmanaged && !seen->full && seen->listed) << Describe(x);
    EXPECT_EQ(std::count(gHeard.begin(), gHeard.end(), "restore"), 1);

    // The program follows into a window, as its own switch makes one (and
    // moves it, as a first run does): the same window, framed, its client
    // area inside the frame the window manager gives it. (openbox framed
    // the window it took out of full screen with a grip to resize it with,
    // SDL having lifted its size limits, and the window was sized by that
    // frame.)
    DestroyWindow(window);
    window = OpenFramed(64, 64, 320, 200);
    MoveWindow(window, 100, 80, 320, 200, FALSE);
    ShowWindow(window, SW_SHOWNORMAL);
    EXPECT_TRUE(sdltest::PumpUntil([&] {
        const std::optional<Seen> now = SeenOf(x);
        return now && now->viewable && now->managed && !now->full && now->width < 320 && now->x > 100 && now->y > 80;
    })) << Describe(x);
    sdltest::PumpUntil([] { return false; });
    EXPECT_EQ(GameWindow(), held) << "made anew";
    // Left, right, top, bottom.
    const std::vector<unsigned long> frame = Items(x, held, "_NET_FRAME_EXTENTS");
    ASSERT_EQ(frame.size(), 4u);
    seen = SeenOf(x);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->width, long(320 - frame[0] - frame[1])) << Describe(x);
    EXPECT_EQ(seen->height, long(200 - frame[2] - frame[3])) << Describe(x);

    // And full screen again.
    DestroyWindow(window);
    window = OpenFullScreen();
    EXPECT_TRUE(sdltest::PumpUntil(covered)) << Describe(x);
    DestroyWindow(window);
    XCloseDisplay(x);
}

// The desktop puts the framed window full screen, or takes the full-screen
// window out of it, and the program decides: it hears the desktop's
// maximise or restore and nothing else changes until it opens the window
// again. Followed (the program's switch into the mode the desktop gave),
// the window stays the same one; held in its mode (a game that no window
// fits, or whose full screen failed), the window is put back in it: full
// screen covering the screen, or framed without the state.
struct DesktopsWord {
    const char* name;
    bool fromFull;
    bool follow;
};

class SdlFullScreenWord : public ::testing::TestWithParam<DesktopsWord> {};

TEST_P(SdlFullScreenWord, WaitsForTheProgram)
{
    if (!sdltest::Installed("openbox"))
        GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
    const DesktopsWord& c = GetParam();
    sdltest::XDesktop desktop;
    ASSERT_TRUE(desktop.Ready());
    Display* x = XOpenDisplay(desktop.Display().c_str());
    ASSERT_NE(x, nullptr);
    const auto shown = [&](bool full) { return ShownAs(x, full); };
    const auto open = OpenAs;
    gHeard.clear();
    HWND window = open(c.fromFull);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(sdltest::PumpUntil([&] { return shown(c.fromFull); })) << Describe(x);
    // Seen as it was asked for a while.
    sdltest::PumpUntil([] { return false; });
    const Window made = GameWindow();

    AskFullScreen(x, made, !c.fromFull);
    const char* word = c.fromFull ? "restore" : "maximize";
    EXPECT_TRUE(sdltest::PumpUntil([&] { return std::count(gHeard.begin(), gHeard.end(), word) == 1; }))
        << "the program did not hear the desktop's word";
    const bool full = c.follow ? !c.fromFull : c.fromFull;
    DestroyWindow(window);
    window = open(full);
    EXPECT_TRUE(sdltest::PumpUntil([&] { return shown(full); })) << Describe(x);
    // And it stays so, heard once.
    sdltest::PumpUntil([] { return false; });
    EXPECT_TRUE(shown(full)) << Describe(x);
    EXPECT_EQ(std::count(gHeard.begin(), gHeard.end(), word), 1);
    if (c.follow) {
        EXPECT_EQ(GameWindow(), made) << "made anew";
    }
    DestroyWindow(window);
    XCloseDisplay(x);
}

INSTANTIATE_TEST_SUITE_P(SdlFullScreen, SdlFullScreenWord,
                         ::testing::Values(DesktopsWord { "PutFullScreenFollowed", false, true },
                                           DesktopsWord { "PutFullScreenHeldInAWindow", false, false },
                                           DesktopsWord { "TakenOutOfFullScreenHeld", true, false }),
                         [](const ::testing::TestParamInfo<DesktopsWord>& info) { return info.param.name; });

// Pumps the window system's messages for `ms` milliseconds.
void PumpFor(int ms)
{
    int pumped = 0;
    sdltest::PumpUntil([&] { return (pumped += 10) > ms; });
}

// A task bar's requests: the window minimised (ICCCM's WM_CHANGE_STATE to
// iconic), or activated (the source 2 is a task bar).
void Minimize(Display* x, Window id)
{
    AskManager(x, id, "WM_CHANGE_STATE", { IconicState });
}

void Activate(Display* x, Window id)
{
    AskManager(x, id, "_NET_ACTIVE_WINDOW", { 2 });
}

// Minimised from the task bar and activated again, the window comes back
// as it was: full screen covering the screen, or framed where it stood; the
// same window, and the program hears no word on full screen (SDL takes the
// state off a window it minimises, and asks for it again as it comes back).
TEST(SdlFullScreen, AMinimisedWindowComesBackAsItWasAndSaysNothing)
{
    if (!sdltest::Installed("openbox"))
        GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
    for (const bool full : { true, false }) {
        SCOPED_TRACE(full ? "full screen" : "framed");
        sdltest::XDesktop desktop;
        ASSERT_TRUE(desktop.Ready());
        Display* x = XOpenDisplay(desktop.Display().c_str());
        ASSERT_NE(x, nullptr);
        gHeard.clear();
        HWND window = OpenAs(full);
        ASSERT_NE(window, nullptr);
        const auto shown = [&] { return ShownAs(x, full); };
        ASSERT_TRUE(sdltest::PumpUntil(shown)) << Describe(x);
        PumpFor(1500);
        const Window made = GameWindow();
        const std::optional<Seen> before = SeenOf(x);
        ASSERT_TRUE(before);

        Minimize(x, made);
        EXPECT_TRUE(sdltest::PumpUntil([&] {
            const std::optional<Seen> seen = SeenOf(x);
            return seen && !seen->viewable;
        })) << Describe(x);
        PumpFor(2500);
        EXPECT_FALSE(SeenOf(x)->viewable) << "came back by itself: " << Describe(x);

        Activate(x, made);
        EXPECT_TRUE(sdltest::PumpUntil(shown)) << Describe(x);
        PumpFor(2500);
        const std::optional<Seen> after = SeenOf(x);
        ASSERT_TRUE(after);
        EXPECT_TRUE(shown()) << Describe(x);
        EXPECT_EQ(GameWindow(), made) << "made anew";
        EXPECT_EQ(after->x, before->x);
        EXPECT_EQ(after->y, before->y);
        EXPECT_EQ(std::count(gHeard.begin(), gHeard.end(), "restore"), 0);
        EXPECT_EQ(std::count(gHeard.begin(), gHeard.end(), "maximize"), 0);
        DestroyWindow(window);
        XCloseDisplay(x);
    }
}

// The desktop says one thing, the program follows, and the desktop says the
// other a moment later, before or after the window manager has seen the
// program's window in its new mode: every word is heard, and followed, the
// window ends as the last word says, the same window throughout.
TEST(SdlFullScreen, EveryWordIsHeardAndTheLastHolds)
{
    if (!sdltest::Installed("openbox"))
        GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
    for (const bool fromFull : { true, false }) {
        for (const int later : { 0, 100, 600 }) {
            SCOPED_TRACE(std::string(fromFull ? "from full screen" : "from a window") + ", " +
                         std::to_string(later) + " ms later");
            sdltest::XDesktop desktop;
            ASSERT_TRUE(desktop.Ready());
            Display* x = XOpenDisplay(desktop.Display().c_str());
            ASSERT_NE(x, nullptr);
            const auto shown = [&](bool full) { return ShownAs(x, full); };
            const auto open = OpenAs;
            const auto heard = [](const char* word, long count) {
                return [=] { return std::count(gHeard.begin(), gHeard.end(), word) == count; };
            };
            gHeard.clear();
            HWND window = open(fromFull);
            ASSERT_TRUE(sdltest::PumpUntil([&] { return shown(fromFull); })) << Describe(x);
            PumpFor(1500);
            const Window made = GameWindow();

            // The first word, followed as the program's switch follows it.
            AskFullScreen(x, made, !fromFull);
            ASSERT_TRUE(sdltest::PumpUntil(heard(fromFull ? "restore" : "maximize", 1)));
            DestroyWindow(window);
            window = open(!fromFull);
            // The other word.
            PumpFor(later);
            AskFullScreen(x, made, fromFull);
            EXPECT_TRUE(sdltest::PumpUntil(heard(fromFull ? "maximize" : "restore", 1)))
                << "the second word was not heard: " << Describe(x);
            DestroyWindow(window);
            window = open(fromFull);
            EXPECT_TRUE(sdltest::PumpUntil([&] { return shown(fromFull); })) << Describe(x);
            PumpFor(2500);
            EXPECT_TRUE(shown(fromFull)) << Describe(x);
            EXPECT_EQ(GameWindow(), made) << "made anew";
            EXPECT_EQ(std::count(gHeard.begin(), gHeard.end(), "restore") +
                          std::count(gHeard.begin(), gHeard.end(), "maximize"),
                      2);
            DestroyWindow(window);
            XCloseDisplay(x);
        }
    }
}

// The program's window framed as OpenAs(false) makes it, without the
// state, under any window manager (i3 frames it inside the size asked for).
bool Windowed(Display* x)
{
    const std::optional<Seen> seen = SeenOf(x);
    return seen && seen->viewable && seen->managed && !seen->full && seen->width <= 320 && seen->height <= 200;
}

// The desktop's words heard and followed so far (see PumpFollowing).
size_t gFollowed = 0;

// The game's mode, as its switch and its follows of the desktop's words
// leave it.
bool gFull = false;

// Follows each word of the desktop heard and not followed yet, as the
// game's switch follows it: the window made again framed, or full screen.
void Follow(HWND& window)
{
    for (; gFollowed < gHeard.size(); ++gFollowed)
        if (gHeard[gFollowed] == "restore" || gHeard[gFollowed] == "maximize") {
            DestroyWindow(window);
            gFull = gHeard[gFollowed] == "maximize";
            window = OpenAs(gFull);
        }
}

// The player's Alt+Enter: the game's switch to the other mode.
void Switch(HWND& window)
{
    DestroyWindow(window);
    gFull = !gFull;
    window = OpenAs(gFull);
}

// Pumps the window system's messages for `ms` milliseconds, following the
// desktop's words.
void PumpFollowing(int ms, HWND& window)
{
    for (int pumped = 0; pumped < ms; pumped += 100) {
        PumpFor(100);
        Follow(window);
    }
}

// Waits up to five seconds, without pumping the program's messages (the
// game busy), until the window manager has the window `id` in the
// full-screen state or out of it.
bool CarriedOut(Display* x, Window id, bool full)
{
    const Atom state = XInternAtom(x, "_NET_WM_STATE_FULLSCREEN", False);
    for (int tries = 0; tries < 500; ++tries) {
        if (Holds(Items(x, id, "_NET_WM_STATE"), state) == full)
            return true;
        usleep(10000);
    }
    return false;
}

// A test on a desktop run by the window manager it is given: skipped where
// that is not installed. `x` is a connection of the test's own.
class SdlFullScreenUnder : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (!sdltest::Installed(GetParam()))
            GTEST_SKIP() << GetParam() << " is not installed (scripts/install-deps installs it)";
        desktop.emplace(GetParam());
        ASSERT_TRUE(desktop->Ready());
        x = XOpenDisplay(desktop->Display().c_str());
        ASSERT_NE(x, nullptr);
        gHeard.clear();
        gFollowed = 0;
    }
    void TearDown() override
    {
        if (x)
            XCloseDisplay(x);
    }

    std::optional<sdltest::XDesktop> desktop;
    Display* x = nullptr;
};

// The player's own switch into full screen, and the window manager's
// remove carried out 0 or 0.1 s after the new window showed, while the game
// is held still for half a second (a busy machine): the remove is the last
// word. The game follows it into a window, and its next switch covers the
// screen.
TEST_P(SdlFullScreenUnder, TheDesktopsRemoveRightAfterTheSwitchHolds)
{
    for (const int gap : { 0, 100 }) {
        SCOPED_TRACE("removed " + std::to_string(gap) + " ms after");
        HWND window = OpenAs(false);
        ASSERT_TRUE(sdltest::PumpUntil([&] { return Windowed(x); })) << Describe(x);
        PumpFor(1500);
        const long heard = std::count(gHeard.begin(), gHeard.end(), "restore");

        DestroyWindow(window);
        window = OpenFullScreen();
        const Window made = GameWindow();
        usleep(useconds_t(gap) * 1000);
        AskFullScreen(x, made, false);
        usleep(useconds_t(500 - gap) * 1000);
        PumpFollowing(6000, window);
        EXPECT_TRUE(Windowed(x)) << Describe(x);
        EXPECT_EQ(std::count(gHeard.begin(), gHeard.end(), "restore"), heard + 1);

        DestroyWindow(window);
        window = OpenFullScreen();
        EXPECT_TRUE(sdltest::PumpUntil([&] { return CoveredFullScreen(x); })) << Describe(x);
        PumpFollowing(2000, window);
        EXPECT_TRUE(CoveredFullScreen(x)) << Describe(x);
        DestroyWindow(window);
    }
}

// The desktop's word is told, and a second one is carried out before the
// program follows the first: the program's follow does not override it. It
// is told in turn, and the window ends as it says, the same window.
TEST_P(SdlFullScreenUnder, ASecondWordBeforeTheFollowHolds)
{
    for (const bool fromFull : { true, false }) {
        SCOPED_TRACE(fromFull ? "from full screen" : "from a window");
        const auto shown = [&] { return fromFull ? CoveredFullScreen(x) : Windowed(x); };
        const char* second = fromFull ? "maximize" : "restore";
        const long heard = std::count(gHeard.begin(), gHeard.end(), second);
        HWND window = OpenAs(fromFull);
        ASSERT_TRUE(sdltest::PumpUntil(shown)) << Describe(x);
        PumpFor(1500);
        const Window made = GameWindow();

        const char* first = fromFull ? "restore" : "maximize";
        const long before = std::count(gHeard.begin(), gHeard.end(), first);
        AskFullScreen(x, made, !fromFull);
        ASSERT_TRUE(
            sdltest::PumpUntil([&] { return std::count(gHeard.begin(), gHeard.end(), first) == before + 1; }));
        AskFullScreen(x, made, fromFull);
        ASSERT_TRUE(CarriedOut(x, made, fromFull));
        gFollowed = gHeard.size();
        DestroyWindow(window);
        window = OpenAs(!fromFull);
        PumpFollowing(5000, window);
        EXPECT_TRUE(shown()) << Describe(x);
        EXPECT_EQ(std::count(gHeard.begin(), gHeard.end(), second), heard + 1);
        EXPECT_EQ(GameWindow(), made) << "made anew";
        DestroyWindow(window);
    }
}

// A pager asks for the state the full-screen window has, then takes it
// away, while the game is busy; the window manager carries both out, and
// the game looks at its window before it takes the requests from the
// queue: one word, the last, followed into a window.
TEST_P(SdlFullScreenUnder, RequestsHeardLateAreOneWord)
{
    const auto words = [] {
        return std::count(gHeard.begin(), gHeard.end(), "restore") +
               std::count(gHeard.begin(), gHeard.end(), "maximize");
    };
    gFull = true;
    HWND window = OpenAs(gFull);
    ASSERT_TRUE(sdltest::PumpUntil([&] { return CoveredFullScreen(x); })) << Describe(x);
    PumpFor(1500);
    const long before = words();
    const Window made = GameWindow();
    AskFullScreen(x, made, true);
    AskFullScreen(x, made, false);
    ASSERT_TRUE(CarriedOut(x, made, false));
    // Past the game's next look.
    usleep(1100000);
    PumpFollowing(3000, window);
    EXPECT_TRUE(Windowed(x)) << Describe(x);
    EXPECT_EQ(words(), before + 1);
    DestroyWindow(window);
}

// The player's switch to a window, and the window manager's add 0.12 s
// after the window showed, carried out before the game looks at its new
// window: the game hears the add before the player's next switch, which
// then leaves the full screen the player sees.
TEST_P(SdlFullScreenUnder, TheDesktopsAddRightAfterTheSwitchIsHeardBeforeTheNextSwitch)
{
    gFull = true;
    HWND window = OpenAs(gFull);
    ASSERT_TRUE(sdltest::PumpUntil([&] { return CoveredFullScreen(x); })) << Describe(x);
    PumpFor(1500);
    Switch(window);
    const Window made = GameWindow();
    usleep(120000);
    AskFullScreen(x, made, true);
    ASSERT_TRUE(CarriedOut(x, made, true));
    PumpFollowing(300, window);
    Switch(window);
    PumpFollowing(3000, window);
    EXPECT_TRUE(Windowed(x)) << Describe(x);
    DestroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(SdlFullScreen, SdlFullScreenUnder, ::testing::Values("openbox", "i3"));

// A pager takes a minimised full-screen window out of full screen, and the
// window comes back before the program answers (a busy program): SDL asks
// for the state again as the window comes back, told as restored (openbox
// tells the state first) or as shown (xfwm4 maps the window first), and
// that request is the window's own, no word. The remove holds.
class SdlFullScreenMinimisedUnder : public SdlFullScreenUnder {};

TEST_P(SdlFullScreenMinimisedUnder, ARemoveOnTheMinimisedWindowHoldsAsItComesBack)
{
    HWND window = OpenAs(true);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(sdltest::PumpUntil([&] { return ShownAs(x, true); })) << Describe(x);
    PumpFor(1500);
    const Window made = GameWindow();
    const auto viewable = [&] {
        const std::optional<Seen> seen = SeenOf(x);
        return seen && seen->viewable;
    };

    Minimize(x, made);
    ASSERT_TRUE(sdltest::PumpUntil([&] { return !viewable(); })) << Describe(x);
    AskFullScreen(x, made, false);
    ASSERT_TRUE(sdltest::PumpUntil([] { return std::count(gHeard.begin(), gHeard.end(), "restore") == 1; }));
    Activate(x, made);
    EXPECT_TRUE(sdltest::PumpUntil(viewable)) << Describe(x);
    PumpFor(2500);
    EXPECT_EQ(std::count(gHeard.begin(), gHeard.end(), "maximize"), 0)
        << "the window's own request as it came back was taken for the desktop's word";

    // The program answers the remove.
    DestroyWindow(window);
    window = OpenAs(false);
    EXPECT_TRUE(sdltest::PumpUntil([&] { return Windowed(x); })) << Describe(x);
    PumpFor(2500);
    EXPECT_TRUE(Windowed(x)) << Describe(x);
    EXPECT_EQ(std::count(gHeard.begin(), gHeard.end(), "restore"), 1);
    EXPECT_EQ(std::count(gHeard.begin(), gHeard.end(), "maximize"), 0);
    DestroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(SdlFullScreen, SdlFullScreenMinimisedUnder, ::testing::Values("openbox", "xfwm4"));

// fluxbox, words in quick succession, each followed as the game follows
// it: the window manager's remove, add and remove 0.2 s apart end in a
// whole window without the state that the next switch takes to full
// screen; the game's switch to a window and the manager's add 0.1 s after
// end full screen, and the next switch gives the window where it stood.
class SdlFullScreenUnderFluxbox : public SdlFullScreenUnder {};

TEST_P(SdlFullScreenUnderFluxbox, QuickWordsEndWholeAndAgreed)
{
    const int width = DisplayWidth(x, DefaultScreen(x)), height = DisplayHeight(x, DefaultScreen(x));
    const auto whole = [&] {
        const std::optional<Seen> seen = SeenOf(x);
        return Windowed(x) && seen->x >= 0 && seen->y >= 0 && seen->x + seen->width <= width &&
               seen->y + seen->height <= height;
    };
    const auto covered = [&] { return CoveredFullScreen(x); };
    HWND window = OpenAs(false);
    ASSERT_TRUE(sdltest::PumpUntil(whole)) << Describe(x);
    PumpFor(1500);
    const std::optional<Seen> stood = SeenOf(x);
    ASSERT_TRUE(stood);
    DestroyWindow(window);
    window = OpenFullScreen();
    ASSERT_TRUE(sdltest::PumpUntil(covered)) << Describe(x);
    PumpFor(1500);

    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Window id = GameWindow();
        // Followed at once; or by a game slow to follow (setting its display
        // up), which hears the first two words and follows them once the
        // window manager carried out the third.
        if (round == 1) {
            for (const bool on : { false, true, false }) {
                AskFullScreen(x, id, on);
                PumpFollowing(200, window);
            }
        } else {
            for (const bool on : { false, true }) {
                AskFullScreen(x, id, on);
                PumpFor(200);
            }
            AskFullScreen(x, id, false);
            ASSERT_TRUE(CarriedOut(x, id, false));
            Follow(window);
        }
        PumpFollowing(4000, window);
        EXPECT_TRUE(whole()) << Describe(x);
        DestroyWindow(window);
        window = OpenFullScreen();
        EXPECT_TRUE(sdltest::PumpUntil(covered)) << Describe(x);
        PumpFollowing(1500, window);
        EXPECT_TRUE(covered()) << Describe(x);

        DestroyWindow(window);
        window = OpenAs(false);
        PumpFollowing(100, window);
        AskFullScreen(x, GameWindow(), true);
        PumpFollowing(4000, window);
        EXPECT_TRUE(covered()) << Describe(x);
        DestroyWindow(window);
        window = OpenAs(false);
        EXPECT_TRUE(sdltest::PumpUntil(whole)) << Describe(x);
        PumpFollowing(1500, window);
        const std::optional<Seen> seen = SeenOf(x);
        ASSERT_TRUE(seen);
        EXPECT_TRUE(whole()) << Describe(x);
        EXPECT_EQ(seen->x, stood->x) << Describe(x);
        EXPECT_EQ(seen->y, stood->y) << Describe(x);
        DestroyWindow(window);
        window = OpenFullScreen();
        EXPECT_TRUE(sdltest::PumpUntil(covered)) << Describe(x);
        PumpFollowing(1500, window);
    }
    DestroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(SdlFullScreen, SdlFullScreenUnderFluxbox, ::testing::Values("fluxbox"));

void FollowI3ThereAndBack();

// i3 tells no frame, frames a new window by where it is asked for but moves
// a window it framed by its client area. Taken out of full screen by i3
// three times (put back in between), and through the program's own switch
// and back, the window comes back to the same place each time, its title
// bar on the screen: the place the program keeps is the one the window
// system tells it, as the game keeps it. So on a first run, when i3's frame
// is not known yet, and on the next, which keeps it.
TEST(SdlFullScreen, UnderI3TheWindowComesBackWhereItStood)
{
    if (!sdltest::Installed("i3"))
        GTEST_SKIP() << "i3 is not installed (scripts/install-deps installs it)";
    const testsupport::TempDir config;
    const char* was = std::getenv("XDG_CONFIG_HOME");
    const std::optional<std::string> kept = was ? std::optional<std::string>(was) : std::nullopt;
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    for (const char* run : { "first run", "next run" }) {
        SCOPED_TRACE(run);
        FollowI3ThereAndBack();
    }
    kept ? setenv("XDG_CONFIG_HOME", kept->c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
}

void FollowI3ThereAndBack()
{
    sdltest::XDesktop desktop("i3");
    ASSERT_TRUE(desktop.Ready());
    Display* x = XOpenDisplay(desktop.Display().c_str());
    ASSERT_NE(x, nullptr);
    gHeard.clear();
    HWND window = OpenFullScreen();
    ASSERT_TRUE(sdltest::PumpUntil([&] { return CoveredFullScreen(x); })) << Describe(x);
    PumpFor(1500);
    const Window made = GameWindow();
    // The window's place as the program keeps it (its frame's corner),
    // first a game's first window's.
    POINT place { 100, 80 };
    std::vector<std::string> places;
    const auto framed = [&] {
        window = OpenFramed(place.x, place.y, 320, 200);
        ShowWindow(window, SW_SHOWNORMAL);
        EXPECT_TRUE(sdltest::PumpUntil([&] {
            const std::optional<Seen> seen = SeenOf(x);
            return seen && seen->viewable && !seen->full && seen->width <= 320;
        })) << Describe(x);
        PumpFor(1500);
        const std::optional<Seen> seen = SeenOf(x);
        ASSERT_TRUE(seen);
        places.push_back(std::to_string(seen->x) + "," + std::to_string(seen->y));
        // The title bar on the screen: the frame i3 drew stands inside it.
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        ASSERT_TRUE(XQueryTree(x, GameWindow(), &root, &parent, &children, &count));
        if (children)
            XFree(children);
        int frameX = 0, frameY = 0;
        Window child = 0;
        XTranslateCoordinates(x, parent, root, 0, 0, &frameX, &frameY, &child);
        EXPECT_GE(frameY, 0) << Describe(x);
        WINDOWPLACEMENT kept {};
        kept.length = sizeof kept;
        GetWindowPlacement(window, &kept);
        place = { kept.rcNormalPosition.left, kept.rcNormalPosition.top };
    };
    for (int round = 1; round <= 3; ++round) {
        AskFullScreen(x, made, false);
        ASSERT_TRUE(sdltest::PumpUntil([&] { return std::count(gHeard.begin(), gHeard.end(), "restore") == round; }));
        DestroyWindow(window);
        framed();
        AskFullScreen(x, made, true);
        ASSERT_TRUE(
            sdltest::PumpUntil([&] { return std::count(gHeard.begin(), gHeard.end(), "maximize") == round; }));
        DestroyWindow(window);
        window = OpenFullScreen();
        ASSERT_TRUE(sdltest::PumpUntil([&] { return CoveredFullScreen(x); })) << Describe(x);
    }
    // The program's own switch to a window, to full screen and back.
    DestroyWindow(window);
    framed();
    DestroyWindow(window);
    window = OpenFullScreen();
    ASSERT_TRUE(sdltest::PumpUntil([&] { return CoveredFullScreen(x); })) << Describe(x);
    DestroyWindow(window);
    framed();
    EXPECT_EQ(places, std::vector<std::string>(places.size(), places.front()));
    DestroyWindow(window);
    XCloseDisplay(x);
}

// The monitor under a full-screen window changes (its mode is set in the
// desktop's settings, a monitor is docked or undocked; here the X server's
// output is made to show a monitor of its left half, then its own again):
// the window covers the monitor as it is now, the window it was. openbox
// fits it to the monitor, and the program keeps it so, managed; where no
// window manager runs, the program fits it itself. SDL is told nothing of
// such a change and keeps the monitor's old size: the program took the
// window openbox fitted for one that did not cover, and made it anew
// passing openbox by, at the old size.
TEST(SdlFullScreen, CoversItsMonitorAsItIsAfterAChange)
{
    for (const bool managed : { true, false }) {
        SCOPED_TRACE(managed ? "openbox" : "no window manager");
        if (!sdltest::Installed("openbox"))
            GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
        sdltest::XDesktop desktop("openbox", !managed);
        ASSERT_TRUE(desktop.Ready());
        Display* x = XOpenDisplay(desktop.Display().c_str());
        ASSERT_NE(x, nullptr);
        const Window root = DefaultRootWindow(x);
        const int width = DisplayWidth(x, DefaultScreen(x)), height = DisplayHeight(x, DefaultScreen(x));
        const auto covering = [&](int w) {
            return [&, w] {
                const std::optional<Seen> seen = SeenOf(x);
                return seen && seen->Covers(w, height) && !seen->unmanaged && seen->managed == managed;
            };
        };
        HWND window = OpenFullScreen();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(sdltest::PumpUntil(covering(width))) << Describe(x);
        const Window made = GameWindow();

        XRRScreenResources* resources = XRRGetScreenResources(x, root);
        ASSERT_TRUE(resources && resources->noutput > 0);
        XRRMonitorInfo* half = XRRAllocateMonitor(x, 1);
        half->name = XInternAtom(x, "left", False);
        half->primary = True;
        half->width = width / 2, half->height = height;
        half->mwidth = 100, half->mheight = 100;
        half->outputs[0] = resources->outputs[0];
        XRRSetMonitor(x, root, half);
        XSync(x, False);
        EXPECT_TRUE(sdltest::PumpUntil(covering(width / 2))) << Describe(x);
        // And it stays so.
        sdltest::PumpUntil([] { return false; });
        EXPECT_TRUE(covering(width / 2)()) << Describe(x);
        EXPECT_EQ(GameWindow(), made) << "made anew";
        XRRDeleteMonitor(x, root, half->name);
        XSync(x, False);
        EXPECT_TRUE(sdltest::PumpUntil(covering(width))) << Describe(x);
        EXPECT_EQ(GameWindow(), made) << "made anew";
        XFree(half);
        XRRFreeScreenResources(resources);
        DestroyWindow(window);
        XCloseDisplay(x);
    }
}

// An X server without RandR (some remote desktops): the monitors are the
// ones SDL lists, and the once-a-second look at them leaves stderr quiet
// (Xlib prints a line for each call of an extension the server lacks, and
// asking whether it has it is told once).
TEST(SdlFullScreen, CoversTheScreenQuietlyWithoutRandR)
{
    if (!sdltest::Installed("openbox"))
        GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
    sdltest::XDesktop desktop("openbox", false, { "-extension", "RANDR" });
    ASSERT_TRUE(desktop.Ready());
    Display* x = XOpenDisplay(desktop.Display().c_str());
    ASSERT_NE(x, nullptr);
    const int width = DisplayWidth(x, DefaultScreen(x)), height = DisplayHeight(x, DefaultScreen(x));
    const testsupport::TempDir dir;
    const std::string said = dir.Path() + "/stderr";
    std::fflush(stderr);
    const int kept = dup(STDERR_FILENO);
    const int file = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    dup2(file, STDERR_FILENO);
    close(file);
    HWND window = OpenFullScreen();
    EXPECT_TRUE(sdltest::PumpUntil([&] {
        const std::optional<Seen> seen = SeenOf(x);
        return seen && seen->Covers(width, height) && seen->managed;
    })) << Describe(x);
    // A few looks at the monitors.
    sdltest::PumpUntil([] { return false; });
    DestroyWindow(window);
    std::fflush(stderr);
    dup2(kept, STDERR_FILENO);
    close(kept);
    std::ifstream in(said);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Xlib tells once that the extension is missing, as the server is asked
    // whether it has it.
    size_t lines = 0;
    for (size_t at = text.find("RANDR"); at != std::string::npos; at = text.find("RANDR", at + 1))
        ++lines;
    EXPECT_LE(lines, 1u) << text;
    XCloseDisplay(x);
}

} // namespace
