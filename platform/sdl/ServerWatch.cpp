#include "platform/sdl/ServerWatch.h"
#include "platform/StopSignal.h"
#include "platform/sdl/WaylandCalls.h"
#include "platform/win32/DebugOutput.h"
#include "platform/win32/Sync.h"

#include <SDL_syswm.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

// The socket of the window's connection to the display server, -1 when it
// cannot be told.
int ConnectionSocket(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info))
        return -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11)
        return ConnectionNumber(info.info.x11.display);
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    if (info.subsystem == SDL_SYSWM_WAYLAND)
        return WaylandSocket(info.info.wl.display);
#endif
    return -1;
}

} // namespace

ServerWatch::~ServerWatch()
{
    Unwatch();
    End();
}

// Xlib calls its I/O error handler when the connection to the X server
// fails, and then its exit handler, whose default ends the process through
// exit(): the clean-up of exit then destroys the window system, and SDL,
// asked to take the window down, waits for the dead server's answer for
// ever, spinning, while the process keeps its single-instance guard. Ours
// has the program go down as a close takes it (see ConnectionLost). The
// errors the server reports on requests (on a window it took down, as
// Xwayland does first when its compositor ends) go to Xlib's error handler,
// whose default prints them raw and ends the process through exit() as
// well: ours see to them (see RequestFailed). Loading libX11 again (a second
// start of the video subsystem) forgets the handlers, so each start sets
// them.
void ServerWatch::Start(Driver driver, int handedOver)
{
    x11_ = driver == Driver::X11;
    wayland_ = driver == Driver::Wayland;
    if (x11_)
        xServer_ = XServerAddresses();
    if (wayland_)
        compositorSocket_ = handedOver >= 0 ? handedOver : CompositorSocket();
    owner_ = getpid();
    watched_ = this;
    caller_ = GetCurrentThreadId();
#if defined(SDL_VIDEO_DRIVER_X11)
    // Made here: connecting reads the X authority file's name into
    // libXau's one buffer, as the main thread's connections do.
    if (x11_)
        ownX_.emplace(std::getenv("DISPLAY"));
#endif
    if (wayland_ || x11_)
        watchdog_ = std::jthread([this](std::stop_token stop) { Watch(stop); });
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!x11_)
        return;
    exitHandled_ = nullptr;
    SetXErrorHandlers(ConnectionLost, RequestFailed);
    // A request written after the server went raises SIGPIPE, whose
    // default ends the process before Xlib can tell of the failure;
    // ignored, the write fails and Xlib calls ConnectionLost. A handler
    // the program set stays.
    struct sigaction pipe {};
    if (sigaction(SIGPIPE, nullptr, &pipe) == 0 && pipe.sa_handler == SIG_DFL)
        std::signal(SIGPIPE, SIG_IGN);
#endif
}

void ServerWatch::WindowMade(SDL_Window* window)
{
    connection_ = ConnectionSocket(window);
    waylandDisplay_ = WaylandDisplayOf(window);
#if defined(SDL_VIDEO_DRIVER_X11)
    HandleExitOf(window);
#endif
}

void ServerWatch::Unwatch()
{
    if (watched_ == this)
        watched_ = nullptr;
}

void ServerWatch::End()
{
    watchdog_ = {};
#if defined(SDL_VIDEO_DRIVER_X11)
    ownX_.reset();
#endif
}

void ServerWatch::CutForCrash()
{
    crashed_ = true;
    gone_ = true;
    if (const int fd = connection_.load(); fd >= 0)
        shutdown(fd, SHUT_RDWR);
}

// The watchdog took the main thread's section over and ends the run.
void ServerWatch::Held()
{
    for (;;)
        pause();
}

void ServerWatch::StopIfHeld() const
{
    if (waitingIn_ == kHeld)
        Held();
}

// SDL waits inside some calls where nothing of the program runs until the
// wait ends, and some waits never end:
// - Its Wayland driver dispatches the connection in loops that end only on
//   an event: its wait for a shown window's first configure, and libdecor's
//   dispatch in the pump that the first window's making runs (see
//   ConnectionFailed). On a failed connection they spin for ever. Xlib has
//   an error handler for this; libwayland has none.
// - Its X11 driver maps a shown window and waits for the server to say so,
//   with no time limit. A window manager that starts as the window is shown
//   may take the map request over and then drop it: the window is never
//   mapped, and the wait never ends.
// - Any call that asks the server something waits for its answer, and a
//   stopped server (or compositor) never gives one: the present's sync or
//   swap, a round trip. A stop signal would wait with it.
// A watchdog thread does what those waits leave undone. A few times a
// second it looks at the Waiting section the main thread is in. When it has
// been in one for a second with the Wayland connection failed (which never
// clears; SDL's other waits there, its round trips, return on the failure),
// it takes the section over and ends the run as a lost display does
// (EndRunForHeldThread): the main thread stays inside SDL, and stops for
// good if it comes back (see Waiting). When the X11 driver has waited a
// second for a window to be mapped, the watchdog tells SDL, on a connection
// of its own, that it was, and the window is asked to be mapped again from
// Poll until it is (see MappingAgain). And when a stop signal has waited a
// second and the server does not answer within another, it cuts the
// connections to the server (see CutForStop): every wait for it fails,
// wherever the main thread is, and the loss ends the run as a close ends
// it. A server that answers is never cut: the main thread acts on the
// signal in its own time, however long the close takes (saves on a slow
// disk). One that cannot be asked (behind a socket pair whose maker this
// process does not see) is cut once the signal has waited eight seconds: a
// close has had that long, and a stopped server holds the run no longer.
// wl_display_get_error takes the display's lock, so it is safe beside the
// main thread. The thread ends with the window system (End), before SDL's
// connection goes; an end of the process without it takes the thread along.
void ServerWatch::Watch(std::stop_token stop)
{
    using Clock = std::chrono::steady_clock;
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // What was last seen, and since when: a stop signal, the main thread's
    // section and its show; when the server was last asked.
    uint64_t stopped = 0, section = 0, show = 0, told = 0;
    Clock::time_point stopSince, sectionSince, showSince, askedSince;
    while (!wake.wait_for(lock, stop, std::chrono::milliseconds(100), [] { return false; }) &&
           !stop.stop_requested()) {
        if (crashed_)
            continue;
        const auto now = Clock::now();
        const auto since = [&](uint64_t& seen, uint64_t in, Clock::time_point& from) {
            if (seen != in)
                seen = in, from = now;
            return now - from;
        };
        // The server is asked once a second while the signal waits.
        const uint64_t stopping = StopSignal() != 0;
        const auto waited = since(stopped, stopping, stopSince);
        if (waited >= std::chrono::seconds(1) && stopping && !cut_ && now - askedSince >= std::chrono::seconds(1)) {
            askedSince = now;
            const ServerAnswer answer = AskServer();
            if (answer == ServerAnswer::kSilent ||
                (answer == ServerAnswer::kCannotBeAsked && waited >= std::chrono::seconds(8)))
                CutForStop();
        }
        const uint64_t in = waitingIn_;
        if (since(section, in, sectionSince) >= std::chrono::seconds(1) && in && in != kHeld && ConnectionFailed())
            EndHeld(in);
#if defined(SDL_VIDEO_DRIVER_X11)
        const uint64_t showing = showing_;
        if (since(show, showing, showSince) >= std::chrono::seconds(1) && showing && told != showing && ownX_ &&
            *ownX_) {
            told = showing;
            mapAgain_ = true;
            ownX_->TellMapped(xWindow_);
        }
#endif
    }
}

// The sockets that tell where the display server is: the ones the program
// knows, and the one found by the server's name (SDL's connection, before
// it tells of it with a window; a connection made by a library of its own).
// Some may be -1.
std::vector<int> ServerWatch::ServerSockets() const
{
    if (wayland_)
        return { compositorSocket_, CompositorSocket() };
    int own = -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (ownX_ && *ownX_)
        own = ownX_->Socket();
#endif
    return { own, connection_.load(), SocketConnectedTo(xServer_) };
}

// What the display server says to a connection of the watchdog's own
// within a second (see AskServer in Sockets.h): the opening of an X
// connection (byte order, protocol 11.0, no authorisation; a server answers
// a refusal too), or a Wayland sync on the display object (object 1,
// request 0 of 12 bytes, into the new object 2).
ServerAnswer ServerWatch::AskServer() const
{
    static constexpr unsigned char kXHello[12] = { 'l', 0, 11, 0 };
    static constexpr uint32_t kWaylandHello[3] = { 1, 12 << 16, 2 };
    for (const int server : ServerSockets())
        if (server >= 0)
            return wayland_ ? platform::AskServer(server, kWaylandHello, sizeof kWaylandHello, 1000)
                            : platform::AskServer(server, kXHello, sizeof kXHello, 1000);
    return ServerAnswer::kSilent;
}

// A stop signal waited in vain for a display server that does not answer or
// cannot be asked (see Watch): every connection of the process to the
// server is shut down under its library, as a server that went shuts it.
// The main thread's wait fails where it is, and the loss, told to the
// window system as cut for the stop, ends the run as a close. The
// connections are found by where they are connected, so that one SDL has
// not told of yet (before its first window) is cut too, and a library's own
// beside one handed over to the process. Runs on the watchdog, once.
void ServerWatch::CutForStop()
{
    if (cut_.exchange(true))
        return;
    WindowSystemCutForStop();
    std::vector<int> cut;
    for (const int server : ServerSockets())
        for (const int fd : SocketsConnectedAsIs(server))
            if (std::find(cut.begin(), cut.end(), fd) == cut.end()) {
                cut.push_back(fd);
                shutdown(fd, SHUT_RDWR);
            }
}

// The main thread found the connection lost inside a Waiting section: it
// takes the section, so that the watchdog does not end the run beside it,
// or stops for good where the watchdog has it already.
void ServerWatch::LostInWait()
{
    uint64_t in = waitingIn_;
    if (in == kHeld || !waitingIn_.compare_exchange_strong(in, kHeld))
        Held();
    WindowSystemLostNow();
}

// Runs on the watchdog: takes the main thread's section `in` over, and ends
// the run for it (see Watch); returns where the main thread left the
// section since the watchdog looked.
void ServerWatch::EndHeld(uint64_t in)
{
    if (!waitingIn_.compare_exchange_strong(in, kHeld))
        return;
    gone_ = true;
    EndRunForHeldThread(caller_);
}

#if defined(SDL_VIDEO_DRIVER_X11)
// The failure of SDL's connection returns to the program once a window
// shows which connection that is.
void ServerWatch::HandleExitOf(SDL_Window* window)
{
    if (Display* display = LetLostConnectionReturn(window))
        exitHandled_ = display;
}

// Runs on the thread whose Xlib call failed, the main thread (the only one
// that calls the window system), possibly deep inside SDL with Xlib's lock
// on the display held: nothing here may call Xlib or SDL's video functions.
// While SDL takes its events it goes back to TakingEvents. Elsewhere, where
// the connection's exit handler returns, this returns as well: the failed
// call returns to SDL and SDL to the program, which goes down as a close
// takes it down. It cannot return inside a call that waits for the server's
// events (SDL waits so while it shows, hides or takes down a window, and
// Xlib would wait there for ever), or on a connection whose exit handler
// ends the process.
int ServerWatch::ConnectionLost(Display* display)
{
    // A process SDL forked (a message box shown from a child) has its own
    // connection and nothing to save: it goes at once.
    if (getpid() != owner_)
        _exit(1);
    // A crash took the connection down: its handler, on the crashed thread,
    // writes the report and then ends the process.
    if (crashed_)
        for (;;)
            pause();
    ServerWatch* watch = watched_.load();
    if (watch)
        watch->gone_ = true;
    if (!watch)
        WindowSystemLostNow();
    if (watch->waitingIn_)
        watch->LostInWait();
    if (watch->taking_)
        siglongjmp(watch->takingJump_, 1);
    if (display != watch->exitHandled_)
        WindowSystemLostNow();
    WindowSystemLost();
    return 0;
}

// A request the server refused. Where it names the program's window as
// gone, the server took the window down under the program, as Xwayland does
// before its compositor ends (and then the connection), and as any other
// client may: the display is gone for the program, which goes down at the
// next Poll (see WindowTakenDown). Inside a call in which SDL waits for the
// window's events it would wait for ever: the process ends at once. Other
// refusals are nothing the program could mend; the first is told to the
// developer's output.
int ServerWatch::RequestFailed(Display*, XErrorEvent* error)
{
    ServerWatch* watch = watched_.load();
    if (watch && (error->error_code == BadWindow || error->error_code == BadDrawable) &&
        error->resourceid == watch->xWindow_) {
        watch->takenDown_ = true;
        if (watch->waitingIn_) {
            watch->gone_ = true;
            watch->LostInWait();
        }
        return 0;
    }
    static std::atomic<bool> told { false };
    if (told.exchange(true))
        return 0;
    char line[96];
    std::snprintf(line, sizeof line, "sdl: the X server refused request %d.%d (error %d)\n", error->request_code,
                  error->minor_code, error->error_code);
    OutputDebugStringA(line);
    return 0;
}
#endif

// The server took the window down under the program (RequestFailed): the
// display is lost for it.
bool ServerWatch::WindowTakenDown()
{
    if (!takenDown_)
        return false;
    gone_ = true;
    WindowSystemLost();
    return true;
}

// SDL's Wayland connection failed: the compositor ended, or libwayland gave
// up on it. SDL answers a failed dispatch with a quit event, as if the user
// had asked to quit, and then goes on calling the connection: libdecor's
// dispatch, at each of SDL's pumps, takes the events queued on it until none
// is left, which on a failed connection never comes, and spins for ever
// (libdecor 0.1). Events wait there whenever a reader other than the
// dispatch (EGL's swap) read them before the failure, or a request failed in
// the handler of one before them. Until a window tells SDL's connection, the
// compositor's end is told by its socket. (Xlib's failures reach
// ConnectionLost instead.)
bool ServerWatch::ConnectionFailed() const
{
    return wayland_ && (WaylandConnectionFailed(waylandDisplay_) || SocketHungUp(compositorSocket_));
}

// The Wayland connection failed: the display is lost for the program, told
// before SDL is called on it again. Called before each of SDL's pumps, it
// takes the events queued first, so that libdecor's dispatch finds none and
// no request of their handlers can fail in it (a compositor that went leaves
// the requests unsent until one finds no room).
bool ServerWatch::WaylandFailed()
{
    if (!wayland_ || (DispatchWaylandEvents(waylandDisplay_) && !ConnectionFailed()))
        return false;
    gone_ = true;
    WindowSystemLost();
    return true;
}

} // namespace platform
