// A framed window's place on a real X server with a window manager: the
// place read from a window is the place it opens at again, after the window
// is made anew and after full screen, as on a player's desktop where every
// launch reopens where the last one closed; and it changes only where the
// player moves the window, whatever the window manager does on the way
// (fluxbox, openbox, i3 and openbox replacing it).
#include "platform/Backend.h"
#include "platform/WindowSystem.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Window.h"
#include "tests/platform/sdl/XDesktop.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

// The game's side of its window's place, as the application keeps it: the
// place it keeps is the one the window system tells it (WM_MOVE) while it
// is windowed; its own switch (Alt+Enter) makes the window anew, full
// screen or framed at the place kept; it follows the desktop's word on full
// screen by the same switch, keeping the window's normal place as it
// follows one into full screen. Its client area is 320 x 200.
class Game {
public:
    explicit Game(POINT place) : kept(place) { current_ = this; }
    ~Game()
    {
        if (window)
            DestroyWindow(window);
        current_ = nullptr;
    }

    void Switch(bool toWindowed)
    {
        if (window)
            DestroyWindow(window);
        windowed = toWindowed;
        WNDCLASSA windowClass {};
        windowClass.lpfnWndProc = Proc;
        windowClass.lpszClassName = "PlaceGame";
        RegisterClassA(&windowClass);
        if (!windowed) {
            window = CreateWindowExA(WS_EX_TOPMOST, "PlaceGame", "game", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480,
                                     nullptr, nullptr, nullptr, nullptr);
            return;
        }
        const SIZE size = FrameSize();
        window = CreateWindowExA(0, "PlaceGame", "game", kFramed, kept.x, kept.y, size.cx, size.cy, nullptr, nullptr,
                                 nullptr, nullptr);
        ShowWindow(window, SW_SHOWNORMAL);
    }

    // The game follows the desktop's word, at its own time.
    void Follow(bool toWindowed)
    {
        if (!toWindowed && windowed) {
            const RECT place = Placement(window);
            kept = { place.left, place.top };
        }
        Switch(toWindowed);
    }

    // The game moves its window, its frame's corner to x, y (as it keeps a
    // window inside the work area).
    void Move(int x, int y)
    {
        const SIZE size = FrameSize();
        MoveWindow(window, x, y, size.cx, size.cy, FALSE);
    }

    // The place kept (its frame's corner).
    std::string Kept() const { return std::to_string(kept.x) + "," + std::to_string(kept.y); }

    // The desktop's last word not yet followed: "restore" or "maximize";
    // every word heard.
    std::string word;
    std::vector<std::string> words;
    POINT kept;
    bool windowed = true;
    HWND window = nullptr;

private:
    static SIZE FrameSize()
    {
        RECT frame { 0, 0, 320, 200 };
        AdjustWindowRect(&frame, kFramed, FALSE);
        return { frame.right - frame.left, frame.bottom - frame.top };
    }

    static LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        Game* game = current_;
        if (game && window == game->window) {
            if (message == WM_MOVE && game->windowed) {
                const RECT place = Placement(window);
                game->kept = { place.left, place.top };
            }
            if (message == WM_SYSCOMMAND && ((wParam & 0xFFF0) == SC_RESTORE || (wParam & 0xFFF0) == SC_MAXIMIZE)) {
                game->word = (wParam & 0xFFF0) == SC_RESTORE ? "restore" : "maximize";
                game->words.push_back(game->word);
            }
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }

    static inline Game* current_ = nullptr;
};

// Where the X server shows the game's client area, and how large it is;
// "hidden" where it is not viewable.
std::string ClientArea(Display* x)
{
    const Window id = sdltest::GameWindow();
    XWindowAttributes attributes {};
    Window child = 0;
    int at = 0, top = 0;
    if (!id || !XGetWindowAttributes(x, id, &attributes) ||
        !XTranslateCoordinates(x, id, DefaultRootWindow(x), 0, 0, &at, &top, &child))
        return "none";
    if (attributes.map_state != IsViewable)
        return "hidden";
    return std::to_string(at) + "," + std::to_string(top) + " " + std::to_string(attributes.width) + "x" +
           std::to_string(attributes.height);
}

// Where the X server has the frame around the game's window: its top-level
// ancestor's corner.
std::string FrameCorner(Display* x)
{
    Window at = sdltest::GameWindow(), root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    while (at && XQueryTree(x, at, &root, &parent, &children, &count)) {
        if (children)
            XFree(children);
        if (parent == root)
            break;
        at = parent;
    }
    XWindowAttributes attributes {};
    if (!at || !XGetWindowAttributes(x, at, &attributes))
        return "none";
    return std::to_string(attributes.x) + "," + std::to_string(attributes.y);
}

// Asks the window manager on the game's window, as a pager or a task bar
// does.
void AskManager(Display* x, const char* name, std::initializer_list<long> items)
{
    sdltest::AskManager(x, sdltest::GameWindow(), name, items);
}

// The player moves the window: its frame's corner to x, y, as a pager asks
// (north-west gravity; x and y given, and the size where `sized`: fluxbox
// makes a window moved without it its title bar's height taller).
void MoveByPlayer(Display* x, int at, int top, bool sized = true)
{
    AskManager(x, "_NET_MOVERESIZE_WINDOW",
               { 1 | 1 << 8 | 1 << 9 | (sized ? 1 << 10 | 1 << 11 : 0) | 2 << 12, at, top, sized ? 320 : 0,
                 sized ? 200 : 0 });
}

void SetFullScreenByDesktop(Display* x, bool on)
{
    AskManager(x, "_NET_WM_STATE", { on ? 1 : 0, long(XInternAtom(x, "_NET_WM_STATE_FULLSCREEN", False)), 0, 2 });
}

// Pumps the window system's messages for `ms` milliseconds.
void PumpFor(int ms)
{
    int pumped = 0;
    sdltest::PumpUntil([&] { return (pumped += 10) > ms; });
}

// The game is held still for `ms` milliseconds (a busy machine): it looks
// at nothing while the window manager carries out what it was asked.
void HoldStill(int ms)
{
    usleep(useconds_t(ms) * 1000);
}

// The game windowed at `place` on a desktop of its own under `manager`,
// its window shown and placed; a home of the test's own, where the window
// managers write their settings (fluxbox) and the window system keeps
// frames.
class PlaceDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : { "HOME", "XDG_CONFIG_HOME" }) {
            const char* was = std::getenv(name);
            environment_.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
            setenv(name, home_.Path().c_str(), 1);
        }
    }
    void TearDown() override
    {
        End();
        for (const auto& [name, was] : environment_)
            was ? setenv(name, was->c_str(), 1) : unsetenv(name);
    }

    // False where the desktop did not start.
    bool Start(const char* manager, POINT place)
    {
        End();
        desktop.emplace(manager);
        if (!desktop->Ready() || !(x = XOpenDisplay(desktop->Display().c_str())))
            return false;
        game.emplace(place);
        game->Switch(true);
        const bool shown = sdltest::PumpUntil([&] { return Shown(); });
        PumpFor(1500);
        return shown;
    }

    bool Shown() const { return ClientArea(x) != "hidden" && ClientArea(x) != "none"; }

    std::optional<sdltest::XDesktop> desktop;
    Display* x = nullptr;
    std::optional<Game> game;

private:
    void End()
    {
        game.reset();
        if (x)
            XCloseDisplay(x);
        x = nullptr;
        desktop.reset();
    }

    testsupport::TempDir home_;
    std::vector<std::pair<const char*, std::optional<std::string>>> environment_;
};

// The window stands where the player moved it through the game's own
// switches to full screen and back and the desktop's round trip (its word
// to full screen and back, each followed), under a window manager that puts
// a window leaving full screen where it likes (fluxbox put it in the
// screen's corner), and so when the game is held still (a busy machine)
// while the window manager carries the desktop's word out: each time the
// client area stands where it stood, and the place the game keeps is the
// one the player gave.
TEST_F(PlaceDesktop, AWindowStaysWhereThePlayerMovedItThroughEveryRoundTrip)
{
    for (const char* manager : { "fluxbox", "openbox" }) {
        for (const int held : { 0, 700 }) {
            if (!sdltest::Installed(manager))
                GTEST_SKIP() << manager << " is not installed (scripts/install-deps installs it)";
            ASSERT_TRUE(Start(manager, { 40, 30 }));
            MoveByPlayer(x, 100, 80);
            EXPECT_TRUE(sdltest::PumpUntil([&] { return game->Kept() == "100,80"; })) << game->Kept();
            PumpFor(1000);
            const std::string moved = ClientArea(x);
            std::vector<std::string> places;
            const auto windowedAgain = [&] {
                EXPECT_TRUE(sdltest::PumpUntil([&] { return ClientArea(x) == moved; })) << ClientArea(x);
                PumpFor(2000);
                places.push_back(ClientArea(x) + " kept " + game->Kept());
            };
            for (int round = 0; round < 2; ++round) {
                game->Switch(false);
                PumpFor(1500);
                game->Switch(true);
                windowedAgain();
            }
            for (const bool on : { true, false }) {
                game->word.clear();
                SetFullScreenByDesktop(x, on);
                HoldStill(held);
                ASSERT_TRUE(sdltest::PumpUntil([&] { return !game->word.empty(); })) << "no word heard";
                game->Switch(!on);
                HoldStill(held);
                if (on)
                    PumpFor(1500);
            }
            windowedAgain();
            EXPECT_EQ(places, std::vector<std::string>(3, moved + " kept 100,80"));
        }
    }
}

// fluxbox makes a window the player moves without saying its size its
// title bar's height taller (and so again at each restore from minimised):
// the window stays where the player moved it, of its own size.
TEST_F(PlaceDesktop, AWindowResizedAsThePlayerMovesItKeepsThePlaceAndItsSize)
{
    if (!sdltest::Installed("fluxbox"))
        GTEST_SKIP() << "fluxbox is not installed (scripts/install-deps installs it)";
    ASSERT_TRUE(Start("fluxbox", { 40, 30 }));
    MoveByPlayer(x, 100, 80, false);
    const std::string moved = "101,100 320x200 kept 100,80";
    sdltest::PumpUntil([&] { return ClientArea(x) + " kept " + game->Kept() == moved; });
    PumpFor(1500);
    EXPECT_EQ(ClientArea(x) + " kept " + game->Kept(), moved);
    AskManager(x, "WM_CHANGE_STATE", { IconicState });
    PumpFor(1000);
    AskManager(x, "_NET_ACTIVE_WINDOW", { 2 });
    sdltest::PumpUntil([&] { return ClientArea(x) + " kept " + game->Kept() == moved; });
    PumpFor(1500);
    EXPECT_EQ(ClientArea(x) + " kept " + game->Kept(), moved);
}

// A minimise and a restore from the task bar, the game's own switch to full
// screen and the desktop's word back to a window, the game held still or
// not while the window manager carries each out: the window stands where
// it stood (openbox was seen putting it elsewhere, and the game kept that
// place).
TEST_F(PlaceDesktop, AWindowMinimisedAndRestoredComesBackWhereItStoodAfterFullScreen)
{
    if (!sdltest::Installed("openbox"))
        GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
    for (const int held : { 0, 300, 700 }) {
        ASSERT_TRUE(Start("openbox", { 113, 84 }));
        const std::string stood = ClientArea(x) + " kept " + game->Kept();
        AskManager(x, "WM_CHANGE_STATE", { IconicState });
        EXPECT_TRUE(sdltest::PumpUntil([&] { return ClientArea(x) == "hidden"; })) << ClientArea(x);
        PumpFor(500);
        AskManager(x, "_NET_ACTIVE_WINDOW", { 2 });
        HoldStill(held);
        EXPECT_TRUE(sdltest::PumpUntil([&] { return Shown(); }));
        game->Switch(false);
        PumpFor(1500);
        game->word.clear();
        SetFullScreenByDesktop(x, false);
        HoldStill(held);
        ASSERT_TRUE(sdltest::PumpUntil([&] { return game->word == "restore"; })) << "no word heard";
        game->Switch(true);
        HoldStill(held);
        sdltest::PumpUntil([&] { return ClientArea(x) + " kept " + game->Kept() == stood; });
        PumpFor(2000);
        EXPECT_EQ(ClientArea(x) + " kept " + game->Kept(), stood);
    }
}

// The desktop takes full screen off, and the player moves the window before
// the game followed (the game held still, a busy machine), the game having
// followed the desktop's word into full screen or not yet: the window
// stays where the player moved it, and the game keeps that place; without
// the move it comes back where it stood. openbox puts the window back where
// it stood; metacity elsewhere, at the full screen's size, where a move is
// not told from its putting back: there the window comes back where it
// stood, not where metacity put it.
TEST_F(PlaceDesktop, AMoveBeforeTheGameFollowedTheDesktopsRemoveStands)
{
    for (const char* manager : { "openbox", "metacity" }) {
        if (!sdltest::Installed(manager))
            GTEST_SKIP() << manager << " is not installed (scripts/install-deps installs it)";
        for (const bool followedAdd : { true, false })
            for (const bool move : { true, false }) {
                if (move && std::string(manager) == "metacity")
                    continue;
                ASSERT_TRUE(Start(manager, { 40, 30 }));
                const std::string stood = game->Kept();
                game->word.clear();
                game->words.clear();
                SetFullScreenByDesktop(x, true);
                if (followedAdd) {
                    ASSERT_TRUE(sdltest::PumpUntil([&] { return game->word == "maximize"; })) << "no word heard";
                    game->Switch(false);
                    PumpFor(1500);
                    game->word.clear();
                } else {
                    HoldStill(500);
                }
                SetFullScreenByDesktop(x, false);
                HoldStill(500);
                if (move) {
                    MoveByPlayer(x, 100, 80, false);
                    HoldStill(500);
                }
                // The client area's corner.
                const auto corner = [&] { return ClientArea(x).substr(0, ClientArea(x).find(' ')); };
                const std::string placed = corner();
                // The game follows each word in turn.
                ASSERT_TRUE(sdltest::PumpUntil([&] { return game->word == "restore"; })) << "no word heard";
                if (!followedAdd) {
                    EXPECT_EQ(game->words, (std::vector<std::string> { "maximize", "restore" })) << manager;
                    game->Switch(false);
                }
                game->Switch(true);
                PumpFor(2000);
                const std::string what = std::string(manager) + (followedAdd ? ", add followed" : ", add not followed");
                if (move)
                    EXPECT_EQ(corner() + " kept " + game->Kept(), placed + " kept 100,80") << what;
                else
                    EXPECT_EQ(game->Kept(), stood) << what;
            }
    }
}

// The places the window manager tells the game's window it put it at (the
// client area's corner, with its size), since Told was last asked: `x`
// hears them once it asked with Hear.
void Hear(Display* x)
{
    XSelectInput(x, sdltest::GameWindow(), StructureNotifyMask);
    XSync(x, False);
}
std::vector<std::string> Told(Display* x)
{
    std::vector<std::string> told;
    while (XPending(x)) {
        XEvent event;
        XNextEvent(x, &event);
        const XConfigureEvent& c = event.xconfigure;
        if (event.type == ConfigureNotify && c.send_event)
            told.push_back(std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.width) + "x" +
                           std::to_string(c.height));
    }
    return told;
}

// The desktop takes full screen off while the window manager is held still
// (a busy machine), and the game follows before the window manager carries
// the word out, the player minimising the window meanwhile or not: the
// window manager puts the window back where it stood, and nowhere else at
// its own size on the way. (The game's requests reach the window manager
// after the desktop's: fluxbox put the window at the screen's corner, where
// it had stood in full screen, and at times left it there.)
TEST_F(PlaceDesktop, AWindowTheGameTookOutOfFullScreenBeforeItsWindowManagerGoesOnlyWhereItStood)
{
    for (const char* manager : { "fluxbox", "openbox" }) {
        if (!sdltest::Installed(manager))
            GTEST_SKIP() << manager << " is not installed (scripts/install-deps installs it)";
        for (const bool minimise : { false, true }) {
            ASSERT_TRUE(Start(manager, { 112, 56 }));
            const std::string stood = ClientArea(x);
            const std::string kept = game->Kept();
            game->word.clear();
            SetFullScreenByDesktop(x, true);
            ASSERT_TRUE(sdltest::PumpUntil([&] { return game->word == "maximize"; })) << "no word heard";
            game->Follow(false);
            PumpFor(1500);
            game->word.clear();
            ASSERT_TRUE(desktop->HoldManager(true));
            SetFullScreenByDesktop(x, false);
            ASSERT_TRUE(sdltest::PumpUntil([&] { return game->word == "restore"; })) << "no word heard";
            if (minimise)
                AskManager(x, "WM_CHANGE_STATE", { IconicState });
            Hear(x);
            game->Follow(true);
            PumpFor(500);
            ASSERT_TRUE(desktop->HoldManager(false));
            PumpFor(1000);
            if (minimise)
                AskManager(x, "_NET_ACTIVE_WINDOW", { 2 });
            sdltest::PumpUntil([&] { return ClientArea(x) == stood && game->Kept() == kept; });
            PumpFor(1500);
            const std::string what = std::string(manager) + (minimise ? ", minimised" : "");
            EXPECT_EQ(ClientArea(x) + " kept " + game->Kept(), stood + " kept " + kept) << what;
            const std::string size = stood.substr(stood.find(' '));
            std::vector<std::string> elsewhere;
            for (const std::string& told : Told(x))
                if (told.ends_with(size) && told != stood)
                    elsewhere.push_back(told);
            EXPECT_EQ(elsewhere, std::vector<std::string> {}) << what;
        }
    }
}

// The player moves the window, and the desktop puts it in full screen just
// after, the game held still or not (a busy machine) until it follows: the
// window manager tells the move as the window is on its way into full
// screen (openbox puts it in the screen's corner first), and SDL passes on
// only that place. The game keeps the player's place, and its window comes
// back there.
TEST_F(PlaceDesktop, AMoveJustBeforeTheDesktopsAddStands)
{
    for (const char* manager : { "openbox", "fluxbox", "icewm" }) {
        if (!sdltest::Installed(manager))
            GTEST_SKIP() << manager << " is not installed (scripts/install-deps installs it)";
        for (const int held : { 0, 500 }) {
            ASSERT_TRUE(Start(manager, { 40, 30 }));
            game->word.clear();
            MoveByPlayer(x, 100, 80);
            SetFullScreenByDesktop(x, true);
            HoldStill(held);
            ASSERT_TRUE(sdltest::PumpUntil([&] { return game->word == "maximize"; })) << "no word heard";
            game->Follow(false);
            PumpFor(1500);
            game->Switch(true);
            sdltest::PumpUntil([&] { return FrameCorner(x) == "100,80"; });
            PumpFor(1500);
            EXPECT_EQ("frame at " + FrameCorner(x) + " kept " + game->Kept(), "frame at 100,80 kept 100,80")
                << manager << ", held " << held << " ms";
        }
    }
}

// The game moves its window under i3, which takes a move for the client
// area's place, and then under openbox, which replaced i3 and takes one for
// the frame's corner: each move lands where it was asked, and the game
// keeps that place.
TEST_F(PlaceDesktop, WhatIsLearntOfAWindowManagerHoldsForItOnly)
{
    if (!sdltest::Installed("i3") || !sdltest::Installed("openbox"))
        GTEST_SKIP() << "i3 or openbox is not installed (scripts/install-deps installs them)";
    ASSERT_TRUE(Start("i3", { 40, 30 }));
    const auto moveTo = [&](int at, int top) {
        game->Move(at, top);
        const std::string asked = std::to_string(at) + "," + std::to_string(top);
        sdltest::PumpUntil([&] { return FrameCorner(x) == asked && game->Kept() == asked; });
        PumpFor(1500);
        return "frame at " + FrameCorner(x) + " kept " + game->Kept();
    };
    EXPECT_EQ(moveTo(100, 80), "frame at 100,80 kept 100,80");
    EXPECT_EQ(moveTo(60, 50), "frame at 60,50 kept 60,50");
    ASSERT_TRUE(desktop->ReplaceManager("openbox"));
    ASSERT_TRUE(sdltest::PumpUntil([&] { return Shown(); }));
    PumpFor(1500);
    EXPECT_EQ(moveTo(120, 90), "frame at 120,90 kept 120,90");
    EXPECT_EQ(moveTo(80, 60), "frame at 80,60 kept 80,60");
}

} // namespace
