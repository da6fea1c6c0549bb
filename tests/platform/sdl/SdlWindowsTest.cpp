// The SDL backend's half of the translation: SDL events in, window events
// out. It runs on SDL's dummy video driver.
#include "platform/Backend.h"
#include "platform/WindowSystem.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SdlWindows.h"
#include "platform/sdl/WaylandCalls.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

using platform::WindowEvent;

SDL_Event Key(SDL_Keycode key, bool down)
{
    SDL_Event e {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    return e;
}

SDL_Event Click(Uint8 button, Uint8 clicks)
{
    SDL_Event e {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = button;
    e.button.clicks = clicks;
    e.button.x = 7;
    e.button.y = 9;
    return e;
}

SDL_Event Wheel(float precise, bool flipped)
{
    SDL_Event e {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = precise;
    e.wheel.y = int(precise);
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}

SDL_Event Window(Uint8 event)
{
    SDL_Event e {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

SDL_Event Text(const char* utf8)
{
    SDL_Event e {};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    return e;
}

TEST(SdlWindows, SdlEventsBecomeWindowEvents)
{
    platform::RegisterSdlBackend();
    ASSERT_TRUE(platform::UseBackend("sdl"));
    platform::WindowSystem& windows = platform::CurrentBackend().GetWindows();
    ASSERT_TRUE(windows.Open("test", 0, 0, 320, 200, false, true));
    WindowEvent e;
    while (windows.Poll(e)) {
    }

    struct Case {
        const char* name;
        SDL_Event in;
        bool out;
        WindowEvent::Kind kind;
        int value; // key, button, clicks or wheel x 100, by kind
    };
    SDL_Event quit {};
    quit.type = SDL_QUIT;
    const std::vector<Case> cases = {
        { "return", Key(SDLK_RETURN, true), true, WindowEvent::Key, 13 },
        { "keypad enter", Key(SDLK_KP_ENTER, true), true, WindowEvent::Key, 13 },
        { "letter", Key(SDLK_q, true), true, WindowEvent::Key, 'Q' },
        { "digit", Key(SDLK_7, false), true, WindowEvent::Key, '7' },
        { "right shift", Key(SDLK_RSHIFT, true), true, WindowEvent::Key, 16 },
        { "alt", Key(SDLK_LALT, true), true, WindowEvent::Key, 18 },
        { "f4", Key(SDLK_F4, true), true, WindowEvent::Key, 0x73 },
        { "key Windows lacks", Key(SDLK_AUDIOPLAY, true), false, WindowEvent::Key, 0 },
        { "double click", Click(SDL_BUTTON_LEFT, 2), true, WindowEvent::MouseButton, 2 },
        { "right button", Click(SDL_BUTTON_RIGHT, 1), true, WindowEvent::MouseButton, 3 },
        { "half a notch", Wheel(0.5f, false), true, WindowEvent::MouseWheel, 50 },
        { "flipped notch", Wheel(1, true), true, WindowEvent::MouseWheel, -100 },
        { "close", Window(SDL_WINDOWEVENT_CLOSE), true, WindowEvent::Close, 0 },
        { "quit", quit, true, WindowEvent::Close, 0 },
        { "focus", Window(SDL_WINDOWEVENT_FOCUS_LOST), true, WindowEvent::FocusLost, 0 },
        { "minimised", Window(SDL_WINDOWEVENT_MINIMIZED), true, WindowEvent::Minimized, 0 },
        { "text", Text("\xC3\xA9"), true, WindowEvent::Text, 0 },
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SDL_PushEvent(&c.in), 1);
        const bool got = windows.Poll(e);
        ASSERT_EQ(got, c.out);
        if (!got)
            continue;
        EXPECT_EQ(e.kind, c.kind);
        switch (c.kind) {
        case WindowEvent::Key: EXPECT_EQ(e.key, c.value); break;
        case WindowEvent::MouseButton:
            if (c.value == 2)
                EXPECT_EQ(e.clicks, 2);
            else
                EXPECT_EQ(e.button, c.value);
            EXPECT_EQ(e.x, 7);
            EXPECT_EQ(e.y, 9);
            break;
        case WindowEvent::MouseWheel: EXPECT_EQ(int(e.wheel * 100), c.value); break;
        case WindowEvent::Text: EXPECT_EQ(e.text, "\xC3\xA9"); break;
        default: break;
        }
        while (windows.Poll(e)) {
        }
    }
    windows.Close();
    ASSERT_TRUE(platform::UseBackend("headless"));
}

// SDL's Wayland driver ends its event pump with a quit when the connection
// fails, as if the user had asked to quit. The backend tells the two apart
// by the error that libwayland keeps on a connection once a dispatch failed:
// here its compositor's end of the socket goes away.
TEST(SdlWindows, AFailedWaylandConnectionIsToldFromALiveOne)
{
    void* library = dlopen("libwayland-client.so.0", RTLD_NOW);
    if (!library)
        GTEST_SKIP() << "libwayland-client is not installed";
    const auto connect = reinterpret_cast<void* (*)(int)>(dlsym(library, "wl_display_connect_to_fd"));
    const auto roundtrip = reinterpret_cast<int (*)(void*)>(dlsym(library, "wl_display_roundtrip"));
    const auto disconnect = reinterpret_cast<void (*)(void*)>(dlsym(library, "wl_display_disconnect"));
    ASSERT_TRUE(connect && roundtrip && disconnect);
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    void* display = connect(ends[0]);
    ASSERT_NE(display, nullptr);
    EXPECT_FALSE(platform::WaylandConnectionFailed(display));
    close(ends[1]);
    EXPECT_EQ(roundtrip(display), -1);
    EXPECT_TRUE(platform::WaylandConnectionFailed(display));
    disconnect(display);
    EXPECT_FALSE(platform::WaylandConnectionFailed(nullptr));
    dlclose(library);
}

TEST(SdlWindows, TheWindowHasItsRendererBeforeItIsShownAndKeepsItsId)
{
    // A renderer made at the first present, after the window is shown, can
    // make a driver re-create the window: the user sees it vanish and come
    // back as another window. Open makes it first.
    auto windows = platform::MakeSdlWindows();
    ASSERT_TRUE(windows->Open("one window", 0, 0, 64, 48, false, true));
    auto* window = static_cast<SDL_Window*>(windows->NativeWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_NE(SDL_GetRenderer(window), nullptr);
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN, 0u);
    const Uint32 id = SDL_GetWindowID(window);
    windows->Show(false);
    windows->Show(true);
    EXPECT_EQ(SDL_GetWindowID(window), id);
    EXPECT_EQ(windows->NativeWindow(), window);
    windows->Close();
}

// The window's pixel at (x, y) as 0xRRGGBB: what the software renderer put
// on the screen.
uint32_t ShownPixel(SDL_Window* window, int x, int y)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || x >= surface->w || y >= surface->h)
        return 0xDEAD;
    Uint32 pixel = 0;
    std::memcpy(&pixel, static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * surface->format->BytesPerPixel,
                surface->format->BytesPerPixel);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(pixel, surface->format, &r, &g, &b);
    return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

void Blacken(SDL_Window* window)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, 0);
}

void PresentFrame(platform::Backend& backend, int width, int height, uint32_t rgb)
{
    std::vector<uint32_t> pixels(size_t(width) * height, 0xFF000000u | rgb);
    backend.GetPresenter().Present(reinterpret_cast<const uint8_t*>(pixels.data()), width * 4, width, height,
                                   platform::PixelLayout {}, false);
}

void DrainEvents(platform::WindowSystem& windows)
{
    WindowEvent e;
    while (windows.Poll(e)) {
    }
}

class SdlWindowStates : public testing::Test {
protected:
    void SetUp() override
    {
        platform::RegisterSdlBackend();
        ASSERT_TRUE(platform::UseBackend("sdl"));
    }
    void TearDown() override { ASSERT_TRUE(platform::UseBackend("headless")); }

    platform::Backend& Backend() { return platform::CurrentBackend(); }
    platform::WindowSystem& Windows() { return Backend().GetWindows(); }
    SDL_Window* Native() { return static_cast<SDL_Window*>(Windows().NativeWindow()); }
};

// Between windowed and full screen the window stays the same window: it
// takes the window system's full-screen state and leaves it, showing its
// last frame in each size without the game drawing again (a game waiting
// for the focus would never give a new window its first picture).
TEST_F(SdlWindowStates, AModeSwitchKeepsTheWindowAndItsPicture)
{
    ASSERT_TRUE(Windows().Open("switch", 0, 0, 80, 60, false, true));
    ASSERT_NE(Native(), nullptr);
    const Uint32 id = SDL_GetWindowID(Native());
    PresentFrame(Backend(), 80, 60, 0x336699);
    ASSERT_EQ(ShownPixel(Native(), 40, 30), 0x336699u);

    Windows().Close();
    EXPECT_EQ(Native(), nullptr);
    ASSERT_TRUE(Windows().Open("switch", 0, 0, 80, 60, true, true));
    ASSERT_NE(Native(), nullptr);
    EXPECT_EQ(SDL_GetWindowID(Native()), id);
    EXPECT_EQ(SDL_GetWindowFlags(Native()) & SDL_WINDOW_FULLSCREEN_DESKTOP, Uint32(SDL_WINDOW_FULLSCREEN_DESKTOP));
    EXPECT_NE(SDL_GetWindowFlags(Native()) & SDL_WINDOW_SHOWN, 0u);
    DrainEvents(Windows());
    int width = 0, height = 0;
    Windows().WindowSize(width, height);
    const platform::DesktopRect screen = Windows().Screen();
    EXPECT_EQ(width, screen.width);
    EXPECT_EQ(height, screen.height);
    EXPECT_EQ(ShownPixel(Native(), width / 2, height / 2), 0x336699u);

    Windows().Close();
    ASSERT_TRUE(Windows().Open("switch", 30, 20, 80, 60, false, false));
    DrainEvents(Windows());
    EXPECT_EQ(SDL_GetWindowID(Native()), id);
    EXPECT_EQ(SDL_GetWindowFlags(Native()) & SDL_WINDOW_FULLSCREEN, 0u);
    Windows().WindowSize(width, height);
    EXPECT_EQ(width, 80);
    EXPECT_EQ(height, 60);
    EXPECT_EQ(ShownPixel(Native(), 0, 0), 0x336699u);

    // A window closed for good goes at the next look at the events.
    Windows().Close();
    DrainEvents(Windows());
    EXPECT_EQ(SDL_GetWindowFromID(id), nullptr);
}

// A window uncovered while the game does not draw (it waits for the focus)
// shows its last frame again.
TEST_F(SdlWindowStates, AnUncoveredWindowShowsItsLastFrameAgain)
{
    ASSERT_TRUE(Windows().Open("exposed", 0, 0, 64, 48, false, true));
    PresentFrame(Backend(), 64, 48, 0x00FF00);
    DrainEvents(Windows());
    Blacken(Native()); // what the covering window left
    SDL_Event exposed = Window(SDL_WINDOWEVENT_EXPOSED);
    exposed.window.windowID = SDL_GetWindowID(Native());
    ASSERT_EQ(SDL_PushEvent(&exposed), 1);
    DrainEvents(Windows());
    EXPECT_EQ(ShownPixel(Native(), 10, 10), 0x00FF00u);
    Windows().Close();
}

// A window the desktop made wider than the frame shows the frame at its
// height, its aspect kept, between black bars.
TEST_F(SdlWindowStates, AResizedWindowShowsTheFrameWithItsAspectKept)
{
    ASSERT_TRUE(Windows().Open("resized", 0, 0, 80, 60, false, true));
    SDL_SetWindowSize(Native(), 160, 60);
    DrainEvents(Windows());
    PresentFrame(Backend(), 80, 60, 0xFF0000);
    EXPECT_EQ(ShownPixel(Native(), 10, 30), 0x000000u);
    EXPECT_EQ(ShownPixel(Native(), 40, 30), 0xFF0000u);
    EXPECT_EQ(ShownPixel(Native(), 119, 30), 0xFF0000u);
    EXPECT_EQ(ShownPixel(Native(), 150, 30), 0x000000u);
    Windows().Close();
}

// Runs the window system in a child with the display variables given (null
// unsets), answering whether it could open a window and what it printed.
std::pair<bool, std::string> OpenWith(const char* videoDriver, const char* display)
{
    char path[] = "/tmp/sdl-display-XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(fd, 2);
        videoDriver ? setenv("SDL_VIDEODRIVER", videoDriver, 1) : unsetenv("SDL_VIDEODRIVER");
        display ? setenv("DISPLAY", display, 1) : unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("XDG_RUNTIME_DIR");
        auto windows = platform::MakeSdlWindows();
        const bool opened = windows->Open("t", 0, 0, 32, 32, false, true);
        windows.reset();
        std::fflush(stderr);
        _exit(opened ? 0 : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    close(fd);
    unlink(path);
    EXPECT_TRUE(WIFEXITED(status));
    return { WIFEXITED(status) && WEXITSTATUS(status) == 0, text.str() };
}

TEST(SdlWindows, ADriverThatShowsNothingServesOnlyRunsThatAskForIt)
{
    // `told`: what the line says besides that no display could be opened.
    struct Case {
        const char* name;
        const char* driver;
        const char* display;
        bool opens;
        const char* told;
    };
    const Case cases[] = {
        { "no display, SDL left to choose", nullptr, nullptr, false, "neither DISPLAY nor WAYLAND_DISPLAY" },
        { "no display, X11 forced", "x11", nullptr, false, "x11" },
        // A display that went away as the program started: it is named, not
        // the last driver SDL tried.
        { "a display that is gone", nullptr, ":4093", false, "\":4093\" (DISPLAY) could not be opened" },
        { "off-screen asked for by name", "offscreen", nullptr, true, "" },
        { "dummy asked for by name", "dummy", nullptr, true, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [opened, err] = OpenWith(c.driver, c.display);
        EXPECT_EQ(opened, c.opens) << err;
        if (!c.opens) {
            EXPECT_NE(err.find("No display could be opened"), std::string::npos) << err;
            EXPECT_NE(err.find(c.told), std::string::npos) << err;
            if (!c.driver) {
                EXPECT_EQ(err.find("not available"), std::string::npos) << err;
            }
            // Ours is the only line: no driver the user has no display for
            // (Wayland without WAYLAND_DISPLAY) gets to print its own.
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        }
    }
}

} // namespace
