// A program with one window on the SDL backend that presents frames and
// takes its messages until its window hears that the session ends; then it
// returns from main, as a program that goes down does. The display-loss test
// runs it on an X server of its own and ends the server under it. Arguments:
// a descriptor on which it says "r" once its window is up and "e" when the
// window hears that the session ends; "clipboard" to read the clipboard at
// each turn as well. It holds the single-instance guard "LostDisplayProbe"
// as the game does.
//
// Under Wayland a second argument, a descriptor to wait on, has it play a
// reader of the connection beside SDL's pump, as EGL's swap is: once its
// window is up it asks the compositor for two answers, reads them into the
// queue SDL's pump takes its events from and says "s"; when told (a byte on
// the descriptor) that the compositor has ended, it reads the connection
// until the connection fails, the answers left queued, and says "q"; then
// it goes on as above. With "pump" as a third argument it reads no further
// but makes requests, unsent with the compositor gone, until the next one
// finds no room: the one that the handler of the first answer makes, in
// the pump's dispatch. With "hidden" as a third argument its window is made
// hidden instead; it says "h", and when told (a byte on the descriptor) it
// shows the window and goes on as above. With "unmade" it connects to the
// display, says "h" and makes its window when told. With "slow" it goes as
// with "hidden", but the first SDL_ShowWindow begins with a step of four
// seconds that allocates and frees all the while (a graphics driver setting
// up on a busy machine), and it says "w" as the step begins.
//
// A stop signal (SIGTERM, SIGINT, SIGHUP) ends it as a quit does: it
// returns from main.
//
// With "slowclose" as the second argument, a stop signal ends its loop, and
// its close takes four seconds (saves on a slow disk) before it draws once
// more and takes its messages; it says "k" when the window system is still
// there after that.
//
// With "full" as the second argument its window, once shown a while, is
// made full screen in its place, as a switch by the keyboard makes it, and
// it says "f"; its frames are of one colour, and no pointer is drawn over
// them. With "slowrenderer" its
// window's renderer takes a second and a half to make (a graphics driver
// setting up on a busy machine), before the window is shown. With "remade"
// its window, once up, is made anew full screen in its place, hidden, and
// it says "n"; it is never shown.
#include "platform/Backend.h"
#include "platform/StopSignal.h"
#include "platform/WindowSystem.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Shell.h"
#include "platform/win32/Window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>

namespace {

int gSay = -1;
bool gEnded = false;
bool gSlowShow = false;
bool gSlowRenderer = false;

LRESULT ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ENDSESSION) {
        if (write(gSay, "e", 1) != 1)
            _exit(3);
        gEnded = true;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void RequestOnAnswer(void* display, wl_callback*, uint32_t)
{
    wl_display_sync(static_cast<wl_display*>(display));
}

void MarkAnswered(void* answered, wl_callback*, uint32_t)
{
    *static_cast<bool*>(answered) = true;
}

// The reading described at the top; false where it could not be played.
// (The callbacks are never destroyed: the process ends first.)
bool ReadBesideThePump(int hear, bool failInPump)
{
    auto* window = static_cast<SDL_Window*>(platform::CurrentBackend().GetWindows().NativeWindow());
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND)
        return false;
    wl_display* display = info.info.wl.display;
    wl_event_queue* own = wl_display_create_queue(display);
    // Reads the connection on the queue of our own until `done`.
    const auto readUntil = [&](auto done) {
        for (int tries = 0; tries < 100; ++tries) {
            wl_display_dispatch_queue_pending(display, own);
            if (done())
                return;
            if (wl_display_prepare_read_queue(display, own) != 0)
                continue;
            pollfd p { wl_display_get_fd(display), POLLIN, 0 };
            if (poll(&p, 1, 100) == 1)
                wl_display_read_events(display);
            else
                wl_display_cancel_read(display);
        }
    };
    const auto queued = [&] {
        if (wl_display_prepare_read(display) != 0)
            return true;
        wl_display_cancel_read(display);
        return false;
    };
    // The answers, and one on the queue of our own that comes after them.
    static const wl_callback_listener request { RequestOnAnswer }, mark { MarkAnswered };
    wl_callback_add_listener(wl_display_sync(display), &request, display);
    wl_display_sync(display);
    wl_callback* last = wl_display_sync(display);
    bool answered = false;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(last), own);
    wl_callback_add_listener(last, &mark, &answered);
    wl_display_flush(display);
    readUntil([&] { return answered; });
    char c = 0;
    if (!answered || !queued() || write(gSay, "s", 1) != 1 || read(hear, &c, 1) != 1)
        return false;
    if (failInPump) {
        // The flush above left the 4096 bytes of room for requests empty;
        // 341 of 12 bytes leave none for another.
        for (int i = 0; i < 341; ++i)
            wl_display_sync(display);
        return wl_display_get_error(display) == 0 && queued() && write(gSay, "q", 1) == 1;
    }
    readUntil([&] { return wl_display_get_error(display) != 0; });
    return wl_display_get_error(display) != 0 && queued() && write(gSay, "q", 1) == 1;
}

} // namespace

// Stands in for SDL's, for the program's calls: the slow step of "slow".
extern "C" void SDL_ShowWindow(SDL_Window* window)
{
    static const auto real = reinterpret_cast<void (*)(SDL_Window*)>(dlsym(RTLD_NEXT, "SDL_ShowWindow"));
    if (gSlowShow) {
        gSlowShow = false;
        if (write(gSay, "w", 1) != 1)
            _exit(3);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
        while (std::chrono::steady_clock::now() < end)
            for (size_t i = 1; i < 64; ++i) {
                auto* block = static_cast<volatile char*>(std::malloc(i * 512));
                if (block)
                    block[0] = 1;
                std::free(const_cast<char*>(block));
            }
    }
    real(window);
}

// Stands in for SDL's, for the program's calls: the slow making of
// "slowrenderer".
extern "C" SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags)
{
    static const auto real =
        reinterpret_cast<SDL_Renderer* (*)(SDL_Window*, int, Uint32)>(dlsym(RTLD_NEXT, "SDL_CreateRenderer"));
    if (gSlowRenderer)
        usleep(1500000);
    return real(window, index, flags);
}

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4)
        return 2;
    gSay = std::atoi(argv[1]);
    // A second argument of a word, else a descriptor (see the top).
    const auto word = [&](int i, const char* name) { return argc > i && std::strcmp(argv[i], name) == 0; };
    const bool clipboard = word(2, "clipboard");
    const bool full = word(2, "full");
    const bool slowClose = word(2, "slowclose");
    gSlowRenderer = word(2, "slowrenderer");
    const bool remade = word(2, "remade");
    gSlowShow = word(3, "slow");
    const bool hidden = word(3, "hidden") || gSlowShow;
    const bool unmade = word(3, "unmade");
    // Says "h" and waits until told.
    const auto told = [&] {
        char c = 0;
        return write(gSay, "h", 1) == 1 && read(std::atoi(argv[2]), &c, 1) == 1;
    };
    platform::CatchStopSignals();
    platform::RegisterSdlBackend();
    if (!platform::UseBackend("sdl"))
        return 2;
    // Held until the process ends.
    HANDLE guard = CreateMutexA(nullptr, TRUE, "LostDisplayProbe");
    if (GetLastError() == ERROR_ALREADY_EXISTS)
        return 2;
    if (unmade && (!platform::CurrentBackend().GetWindows().Available() || !told()))
        return 2;
    WNDCLASSA wc {};
    wc.lpfnWndProc = ProbeProc;
    wc.lpszClassName = "Probe";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "Probe", "probe", WS_POPUP | WS_CAPTION | (hidden ? 0 : WS_VISIBLE), 0, 0, 320,
                                  200, nullptr, nullptr, nullptr, nullptr);
    if (!window)
        return 2;
    if (write(gSay, "r", 1) != 1)
        return 2;
    if (hidden) {
        if (!told())
            return 2;
        ShowWindow(window, SW_SHOW);
    } else if (argc >= 3 && !full && !clipboard && !unmade && !gSlowRenderer && !remade && !slowClose &&
               !ReadBesideThePump(std::atoi(argv[2]), word(3, "pump"))) {
        return 2;
    }
    if (remade) {
        window = CreateWindowExA(WS_EX_TOPMOST, "Probe", "probe", WS_POPUP | WS_CAPTION, 0, 0, 320, 200, nullptr,
                                 nullptr, nullptr, nullptr);
        if (!window || write(gSay, "n", 1) != 1)
            return 2;
    }
    platform::Presenter& presenter = platform::CurrentBackend().GetPresenter();
    const platform::PixelLayout layout;
    std::vector<uint32_t> frame(320 * 200);
    for (uint32_t n = 0; !gEnded && platform::StopSignal() == 0; ++n) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (clipboard && OpenClipboard(window)) {
            GetClipboardData(CF_TEXT);
            CloseClipboard();
        }
        if (full && n == 100) {
            window = CreateWindowExA(WS_EX_TOPMOST, "Probe", "probe", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 320,
                                     200, nullptr, nullptr, nullptr, nullptr);
            if (!window || write(gSay, "f", 1) != 1)
                return 2;
            // Only the picture is on the screen: no pointer over it, where
            // a cursor theme would draw one.
            SDL_ShowCursor(SDL_DISABLE);
        }
        std::fill(frame.begin(), frame.end(), full ? 0xff8040u : n * 0x010203u);
        presenter.Present(reinterpret_cast<const uint8_t*>(frame.data()), 320 * 4, 320, 200, layout, false);
        usleep(5000);
    }
    if (slowClose && !gEnded) {
        sleep(4);
        presenter.Present(reinterpret_cast<const uint8_t*>(frame.data()), 320 * 4, 320, 200, layout, false);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        if (!platform::WindowSystemIsLost() && write(gSay, "k", 1) != 1)
            return 2;
    }
    CloseHandle(guard);
    return 0;
}
