#pragma once
// The watch on the window system's connection to the display server, beside
// SDL. SDL waits for the server inside some of its calls, and Xlib ends the
// process where the connection fails: this has a failed, stopped or lost
// server end the run as a lost display ends it, wherever the main thread
// waits. It holds the process-wide handlers of Xlib's failures, the
// sections in which SDL may wait for the server's events, and the watchdog
// thread that looks at them (see Watch). The window system calls it on the
// main thread, and marks its calls into SDL that may wait; of SDL's window
// it asks only for the connection.
#include "platform/WindowSystem.h"
#include "platform/sdl/Sockets.h"
#include "platform/sdl/X11Calls.h"

#include <SDL.h>
#include <atomic>
#include <csetjmp>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace platform {

class ServerWatch {
public:
    // The video driver that runs; only X11's and Wayland's connections are
    // watched.
    enum class Driver { Other, X11, Wayland };

    ServerWatch() = default;
    ~ServerWatch();
    ServerWatch(const ServerWatch&) = delete;
    ServerWatch& operator=(const ServerWatch&) = delete;

    // Marks the calls in which SDL may wait for the server's events: it
    // does while it shows, hides, restores or takes down a window, or
    // changes its full-screen state, and a connection that fails there
    // cannot return to the program (see ConnectionLost, Watch). The
    // outermost gives the section a number of its own. The watchdog may
    // take a section over (kHeld) to end the run from its own thread: the
    // main thread then never runs the program's code again, and stops for
    // good where it comes back from SDL.
    class Waiting {
    public:
        explicit Waiting(ServerWatch& watch) : watch_(watch)
        {
            if (watch.waitingIn_)
                return;
            section_ = ++watch.sections_;
            watch.waitingIn_ = section_;
        }
        ~Waiting()
        {
            uint64_t mine = section_;
            if (section_ && !watch_.waitingIn_.compare_exchange_strong(mine, 0))
                Held();
        }
        Waiting(const Waiting&) = delete;
        Waiting& operator=(const Waiting&) = delete;

    private:
        ServerWatch& watch_;
        // 0 inside another section.
        uint64_t section_ = 0;
    };

    // The video driver started: where its server is is found, the handlers
    // of Xlib's failures are set, and the watchdog starts (see Watch).
    // `handedOver`: the socket handed over to the process for its Wayland
    // connection, -1 where none was.
    void Start(Driver driver, int handedOver);
    // A window was made: the connection it tells is the one watched, and on
    // X its failure returns to the program from here on (see HandleExitOf).
    void WindowMade(SDL_Window* window);
    // The X window of the open window (0 without one): the one whose map
    // the watchdog tells, and whose refusals tell that the server took it
    // down (see RequestFailed).
    void SetXWindow(unsigned long window) { xWindow_ = window; }
    unsigned long XWindow() const { return xWindow_; }

    // The handlers of Xlib's failures no longer reach this watch: an X
    // connection that fails from here on ends the run at once.
    void Unwatch();
    // The watchdog ends, and then its own connection: the watchdog reads
    // SDL's connection, which goes with the video subsystem, and uses its
    // own, which goes before the library.
    void End();

    // Shuts the connection to the display server down from inside a
    // crash's signal handler (see SdlWindows::HideAfterCrash), with only
    // calls that are safe there: the watchdog and the handlers of Xlib's
    // failures stand aside for the crash's handler, and the display is gone
    // for the program.
    void CutForCrash();

    // The display is gone for the program: its connection was lost or
    // failed, or cut for a crash, or the server took the window down, or
    // the watchdog ended the run for the main thread.
    bool Gone() const { return gone_; }
    // The watchdog cut the connections for a stop signal (see CutForStop).
    bool Cut() const { return cut_; }
    // SDL's Wayland connection failed, for good; false off Wayland.
    bool ConnectionFailed() const;
    // Before each of SDL's pumps: the Wayland connection failed, and the
    // loss is told to the program.
    bool WaylandFailed();
    // The server took the window down under the program, and the loss is
    // told to the program.
    bool WindowTakenDown();

    // Runs `call`, in which SDL takes the X server's events (its poll, its
    // wait for a clipboard's owner); false when the connection failed in
    // it. SDL goes on with the events it holds after a failed call returns,
    // and some of their handling takes the failed replies for answers (a
    // null modifier map after a focus event): where the connection fails
    // while SDL takes its events, ConnectionLost comes back here instead,
    // leaving SDL and Xlib as they stood, and neither is called again. No
    // frame between here and there has anything to undo.
    template <typename Call>
    bool TakingEvents(Call&& call)
    {
        if (sigsetjmp(takingJump_, 0) != 0) {
            taking_ = false;
            WindowSystemLost();
            return false;
        }
        taking_ = true;
        call();
        taking_ = false;
        return true;
    }

    // Runs `call`, in which SDL shows the window: the watchdog tells a map
    // that the server does not say (see Watch).
    template <typename Call>
    void Showing(Call&& call)
    {
        showing_ = ++shows_;
        call();
        showing_ = 0;
        StopIfHeld();
    }

    // Where SDL may have waited until the watchdog took the section over.
    void StopIfHeld() const;

    // The watchdog told SDL that a window whose map request a window
    // manager dropped was mapped: it is to be asked to be mapped again
    // until the server has it mapped (see SdlWindows::MapAgain).
    bool MappingAgain() const { return mapAgain_; }
    void StopMappingAgain() { mapAgain_ = false; }

#if defined(SDL_VIDEO_DRIVER_X11)
    // The watchdog's connection to the X server, which the window system
    // also hears the monitors' changes on; null where none was made.
    OwnXConnection* OwnX() { return ownX_ ? &*ownX_ : nullptr; }
#endif

private:
    static constexpr uint64_t kHeld = UINT64_MAX;

    [[noreturn]] static void Held();
    void Watch(std::stop_token stop);
    std::vector<int> ServerSockets() const;
    ServerAnswer AskServer() const;
    void CutForStop();
    [[noreturn]] void LostInWait();
    void EndHeld(uint64_t in);
#if defined(SDL_VIDEO_DRIVER_X11)
    void HandleExitOf(SDL_Window* window);
    static int ConnectionLost(Display* display);
    static int RequestFailed(Display*, XErrorEvent* error);
#endif

    // The watch whose connection the X error handlers or the Wayland
    // watchdog watch, and the process that watches.
    static inline std::atomic<ServerWatch*> watched_ { nullptr };
    static inline pid_t owner_ = 0;
    static inline std::atomic<bool> crashed_ { false };
#if defined(SDL_VIDEO_DRIVER_X11)
    // SDL's connection whose exit handler returns.
    static inline Display* exitHandled_ = nullptr;
#endif
    // The X11 or the Wayland driver runs.
    bool x11_ = false;
    bool wayland_ = false;
    // The number of the Waiting section the main thread is in, 0 outside
    // one, kHeld once the watchdog took it over; the sections counted; the
    // thread that calls the window system, the main thread (as
    // GetCurrentThreadId names it; set before the watchdog starts).
    std::atomic<uint64_t> waitingIn_ { 0 };
    uint64_t sections_ = 0;
    uint32_t caller_ = 0;
    // The shows counted, and the one inside SDL_ShowWindow (0 outside).
    uint64_t shows_ = 0;
    std::atomic<uint64_t> showing_ { 0 };
    // The window is asked to be mapped again (see MappingAgain).
    std::atomic<bool> mapAgain_ { false };
#if defined(SDL_VIDEO_DRIVER_X11)
    // The watchdog's connection to the X server (see Watch).
    std::optional<OwnXConnection> ownX_;
#endif
    std::jthread watchdog_;
    // SDL takes the server's events (TakingEvents), which a failed
    // connection leaves for.
    bool taking_ = false;
    sigjmp_buf takingJump_;
    // The X window of the open window (0 without one), and whether the
    // server said it took it down.
    std::atomic<unsigned long> xWindow_ { 0 };
    std::atomic<bool> takenDown_ { false };
    // The socket of the window's connection to the server, once a window
    // tells it; -1 before.
    std::atomic<int> connection_ { -1 };
    // SDL's Wayland connection (a wl_display), null off Wayland; it lasts
    // as long as the video subsystem.
    std::atomic<void*> waylandDisplay_ { nullptr };
    // Its socket, found as the driver started; -1 off Wayland.
    int compositorSocket_ = -1;
    // Where the X server that DISPLAY names listens, looked up as the
    // driver started (see ServerSockets); none off X.
    std::vector<SocketAddress> xServer_;
    std::atomic<bool> gone_ { false };
    // The watchdog cut the connections for a stop signal (see CutForStop).
    std::atomic<bool> cut_ { false };
};

} // namespace platform
