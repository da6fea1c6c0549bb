// One seeded sequence of what a player and a desktop do to the game's
// window, played on the built game under an X window manager, and what the
// game makes of it.
//
//   order_check --wm NAME --seed N [--busy] GAME
//
// The game starts on a fresh settings folder, full screen or in a window
// (the settings saying the last run ended in one), under the window manager
// NAME (openbox, fluxbox, i3, icewm, metacity, xfwm4, twm) on an Xvfb of
// 1024 x 768 of its own.
// The seed draws 3 to 8 events, each after a gap of 0 to 1.5 s: the
// player's Alt+Enter (XTest keys on the focused window), the window
// manager's add or remove of the full-screen state (a pager's
// _NET_WM_STATE), a minimise (WM_CHANGE_STATE to iconic; not under i3,
// which minimises nothing) and a restore (_NET_ACTIVE_WINDOW, as a task bar
// asks), and a move of the window by the player (_NET_MOVERESIZE_WINDOW, as
// a pager asks, to a place whole inside the work area). Each event is taken
// where a player or desktop could send it: Alt+Enter, the state and a
// minimise on a shown window, a move on a window, a restore of any; a
// sequence that leaves the window minimised ends with a restore. Under twm,
// which has no desktop words (no full-screen state, no pager's requests),
// there are no adds and removes, a minimise is the ICCCM's request and only
// of a window (its full screen is a window of the game's own, which no
// window manager minimises), a restore maps the window (as twm's icon
// does) and only of a minimised one, and a move is the window's configure
// request. An event
// goes to the window the game shows: after the game's own switch, which
// makes its window anew, to the new one once it is there.
// With --busy the seed also holds the game still (SIGSTOP, then SIGCONT)
// from just before some of the events for 50 ms to 1.2 s, as a busy
// machine does: the window manager carries out what it is asked meanwhile,
// and the game takes the X server's events late, in one batch. The
// events drawn are the same as without it.
//
// The last word holds: two seconds after the last event the window is what
// the sequence says, and the game has it so. An Alt+Enter sent just after
// the desktop's word, before the window manager carried the word out, may
// reach the game before the word or after it: there either mode holds.
//   - Full screen: the window covers the monitor, managed, in the
//     full-screen state (under twm, covering is all).
//   - A window: 800 x 600, framed, managed, without the state, whole on the
//     screen, its frame (as the window manager tells it, without the
//     invisible borders metacity grips by, else its frame window) where the
//     player last moved it (where the window
//     manager put it); without a move, where it stood before the sequence
//     when the game started in a window. (Where a game that started full
//     screen first puts its window depends on what it knows of the frame
//     then, which differs between window managers and paths: that first
//     place is checked only by the saved place agreeing with it.)
//   - A quit (the window's close as the window manager sends it, or, on one
//     seed in four, a click on the menu's Quit with the pointer arriving as
//     it clicks) ends the process within one second (2.5 s in a sanitizer
//     build) with code 0, and the settings it saved say the same mode
//     (ScreenMode) and, in a window, the window's place (PreferredX,
//     PreferredY: its frame's corner).
//
// It prints the seed, the window manager and the sequence with its gaps
// first, then "held" or each thing that was wrong and the command that
// plays the same sequence again. Exit code 0 when everything held, 1 when
// something did not, 2 when the desktop or the game could not be started,
// 3 when the window manager is not installed, 4 when the sequence holds an
// order the game is known to lose and lost it so: the player's move after
// the desktop's remove or as the game first placed its window (see Lost).
#include "tests/platform/sdl/XDesktop.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

double NowMs()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

constexpr int kScreenWidth = 1024, kScreenHeight = 768;
constexpr int kClientWidth = 800, kClientHeight = 600;
// A quit ends the process within a second. Under the sanitizers the game's
// teardown (every block freed through them) takes two to four times as
// long, beside other tests longer still: there the bound is 2.5 s, which
// still tells a quit held behind frames drawn on from one that runs at once.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kQuitMs = 2500;
#else
constexpr int kQuitMs = 1000;
#endif

enum class Event { AltEnter, Add, Remove, Minimise, Restore, Move };

const char* Name(Event e)
{
    switch (e) {
    case Event::AltEnter: return "alt-enter";
    case Event::Add: return "wm-add";
    case Event::Remove: return "wm-remove";
    case Event::Minimise: return "minimise";
    case Event::Restore: return "restore";
    case Event::Move: return "move";
    }
    return "?";
}

struct Step {
    int gapMs = 0; // before the event
    Event event = Event::AltEnter;
    int x = 0, y = 0; // a move's place for the frame's corner
    int holdMs = 0;   // the game held still from just before the event
};

// What a seed draws: how the game starts and ends, and the events between.
struct Plan {
    bool startWindowed = false;
    bool menuQuit = false;
    std::vector<Step> steps;
    // What the sequence leaves: the game full screen or in a window.
    bool endsFull = false;
};

// A small generator of its own, so that a seed draws the same sequence
// with any standard library.
class Draw {
public:
    explicit Draw(uint64_t seed) : state_(seed) {}
    // A number in [0, n).
    int Pick(int n) { return int(Next() % uint64_t(n)); }

private:
    uint64_t Next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint64_t state_;
};

// Half the gaps short (up to a quarter second, where the orders race), the
// rest anywhere up to 1.5 s.
int Gap(Draw& draw)
{
    return draw.Pick(2) ? draw.Pick(251) : draw.Pick(1501);
}

// What a window manager does of the events drawn.
struct Manager {
    // It minimises (i3 has no minimised windows and ignores the request).
    bool minimises = true;
    // It has the desktop's full-screen state, and a pager may ask it to add
    // or remove it (twm has neither).
    bool fullScreenState = true;
};

Manager ManagerNamed(const std::string& name)
{
    if (name == "i3")
        return { false, true };
    if (name == "twm")
        return { true, false };
    return {};
}

Plan MakePlan(uint64_t seed, const Manager& manager, bool busy)
{
    Draw draw(seed);
    Plan plan;
    plan.startWindowed = draw.Pick(2) == 1;
    plan.menuQuit = draw.Pick(4) == 0;
    bool full = !plan.startWindowed, minimised = false;
    const int count = 3 + draw.Pick(6);
    for (int i = 0; i < count; ++i) {
        std::vector<Event> open;
        if (minimised) {
            open = { Event::Restore };
        } else {
            open = { Event::AltEnter, Event::Add, Event::Remove, Event::Restore };
            // Without the desktop's words, a restore of a shown window
            // is nothing either.
            if (!manager.fullScreenState)
                open = { Event::AltEnter };
            if (manager.minimises && (manager.fullScreenState || !full))
                open.push_back(Event::Minimise);
            if (!full)
                open.push_back(Event::Move);
        }
        Step step;
        step.gapMs = Gap(draw);
        step.event = open[size_t(draw.Pick(int(open.size())))];
        // A second press of Alt+Enter comes a player's quickest press
        // after the first, once the window it made is there to take it (a
        // key pressed while the focus is on the window the switch destroys
        // is lost in X, whatever the game does).
        if (step.event == Event::AltEnter && !plan.steps.empty() && plan.steps.back().event == Event::AltEnter)
            step.gapMs = std::max(step.gapMs, 150);
        switch (step.event) {
        case Event::AltEnter: full = !full; break;
        case Event::Add: full = true; break;
        case Event::Remove: full = false; break;
        case Event::Minimise: minimised = true; break;
        case Event::Restore: minimised = false; break;
        case Event::Move:
            // Whole inside the work area of every window manager tried (a
            // panel at the top or bottom of up to 30 pixels), 4 pixels and
            // more from its edges, frames of up to 10 pixels a side and a
            // title bar of up to 30.
            step.x = 16 + draw.Pick(185);
            step.y = 36 + draw.Pick(60);
            break;
        }
        plan.steps.push_back(step);
    }
    if (minimised)
        plan.steps.push_back({ Gap(draw), Event::Restore, 0, 0 });
    plan.endsFull = full;
    // A draw of its own, so that the events stay those of the seed.
    if (busy) {
        Draw holds(seed ^ 0x6a09e667f3bcc908ull);
        for (Step& step : plan.steps)
            if (holds.Pick(3) == 0)
                step.holdMs = 50 + holds.Pick(1151);
    }
    return plan;
}

std::string Describe(const Plan& plan)
{
    std::ostringstream out;
    out << "starts " << (plan.startWindowed ? "in a window (saved ScreenMode 0)" : "full screen") << "; ";
    for (const Step& step : plan.steps) {
        char gap[32];
        std::snprintf(gap, sizeof gap, "+%.3f s ", step.gapMs / 1000.0);
        out << gap << Name(step.event);
        if (step.event == Event::Move)
            out << " " << step.x << "," << step.y;
        if (step.holdMs)
            out << " (the game held " << step.holdMs << " ms)";
        out << "; ";
    }
    out << "then " << (plan.menuQuit ? "the menu's Quit" : "the window's close") << "; ends "
        << (plan.endsFull ? "full screen" : "in a window");
    return out.str();
}

int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

Atom A(Display* x, const char* name)
{
    return XInternAtom(x, name, False);
}

using sdltest::Holds;
using sdltest::Items;

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Inside(const Rect& r) const
    {
        return x >= r.x && y >= r.y && x + width <= r.x + r.width && y + height <= r.y + r.height;
    }
    std::string Text() const
    {
        return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" +
               std::to_string(height);
    }
};

// The game's window as the X server has it.
struct Seen {
    Window id = 0;
    Rect client;   // in root coordinates
    Rect frame;    // its top-level ancestor (the client where unframed)
    bool viewable = false;
    bool managed = false; // it has a WM_STATE
    bool iconic = false;  // that state is iconic
    bool framed = false;  // reparented into a frame
    bool full = false;    // its states hold the full-screen state
    bool unmanaged = false;
    int shown = 0; // the game's windows that are viewable

    std::string Text() const
    {
        if (!id)
            return "no window";
        std::string text = "client " + client.Text() + ", frame " + frame.Text();
        for (const auto& [on, name] : { std::pair { viewable, " viewable" }, std::pair { managed, " managed" },
                                        std::pair { iconic, " iconic" }, std::pair { framed, " framed" },
                                        std::pair { full, " full-screen-state" },
                                        std::pair { unmanaged, " override-redirect" } })
            if (on)
                text += name;
        if (shown > 1)
            text += " (" + std::to_string(shown) + " windows shown)";
        return text;
    }
};

class Desk {
public:
    Desk(Display* x, pid_t pid) : x_(x), pid_(pid), root_(DefaultRootWindow(x)) {}

    // The game's top-level window: a viewable one (the last of them), else
    // one the window manager keeps iconic; 0 while it has none.
    Seen Look()
    {
        std::vector<Window> found;
        Collect(root_, 0, found);
        Seen best;
        for (const Window id : found) {
            Seen seen = Of(id);
            if (!seen.viewable && !seen.iconic)
                continue;
            const int shown = best.shown + (seen.viewable ? 1 : 0);
            if (seen.viewable || !best.viewable)
                best = seen;
            best.shown = shown;
        }
        if (!firstWindow_ && best.viewable && !best.full && best.client.width == kClientWidth &&
            best.client.height == kClientHeight)
            firstWindow_ = NowMs();
        return best;
    }

    // When the game's window was first seen as a window (800 x 600, without
    // the full-screen state).
    std::optional<double> FirstWindow() const { return firstWindow_; }

    // The game's window; while the game is between windows (its own
    // switch makes its window anew), the next, once it is shown: the one the
    // player and the desktop see. A game slowed by a busy machine may take
    // a few seconds to show it.
    Seen Current()
    {
        Seen seen = Look();
        for (const double end = NowMs() + 3000;
             ((!seen.viewable && !seen.iconic) || seen.id == replaced_) && NowMs() < end; seen = Look())
            usleep(2000);
        replaced_ = 0;
        return seen;
    }

    // Alt+Enter on the game's window, given the focus as the player's
    // click would (fluxbox gives a new window none).
    Seen AltEnter()
    {
        const Seen seen = Current();
        if (seen.viewable)
            XSetInputFocus(x_, seen.id, RevertToParent, CurrentTime);
        const KeyCode alt = XKeysymToKeycode(x_, XK_Alt_L), enter = XKeysymToKeycode(x_, XK_Return);
        XTestFakeKeyEvent(x_, alt, True, CurrentTime);
        XTestFakeKeyEvent(x_, enter, True, CurrentTime);
        XTestFakeKeyEvent(x_, enter, False, 30);
        XTestFakeKeyEvent(x_, alt, False, 10);
        XSync(x_, False);
        replaced_ = seen.id;
        return seen;
    }

    // Each returns the window it was sent to, as it was then.
    Seen FullScreenState(bool on)
    {
        return Ask("_NET_WM_STATE", { on ? 1 : 0, long(A(x_, "_NET_WM_STATE_FULLSCREEN")), 0, 2 });
    }
    Seen Minimise() { return Ask("WM_CHANGE_STATE", { IconicState }); }
    // As a task bar asks; where the window manager has none (twm), the
    // window mapped, as its icon does.
    Seen Restore()
    {
        if (Supports("_NET_ACTIVE_WINDOW"))
            return Ask("_NET_ACTIVE_WINDOW", { 2, CurrentTime, 0 });
        const Seen seen = Current();
        XMapWindow(x_, seen.id);
        XSync(x_, False);
        return seen;
    }

    // Moves the window's frame corner to x, y as a pager asks (north-west
    // gravity, source 2; the size given as it is: fluxbox takes a size left
    // out for the frame's and makes the window a title bar taller at each
    // move); returns once the window manager has moved it (true), or after
    // a second (false).
    //
    // The player moves the game's window: one the game has made a window
    // of (800 x 600, without the full-screen state), standing still. A move of the window
    // the desktop has just taken out of full screen, before the game has
    // followed, is another matter (the game then puts its window where it
    // last stood); it waits up to a second for the game to follow and its
    // window to stand still for a tenth of a second, and moves nothing
    // when it does not.
    bool Move(int x, int y)
    {
        Seen seen = Current();
        bool window = false;
        for (const double end = NowMs() + 1000; !window && NowMs() < end;) {
            usleep(100000);
            const Seen now = Current();
            const bool still = now.id == seen.id && now.frame.x == seen.frame.x && now.frame.y == seen.frame.y;
            seen = now;
            window = still && !seen.full && seen.client.width == kClientWidth && seen.client.height == kClientHeight;
        }
        // No window to move: the game is not in the mode the sequence says,
        // which the check finds in the end.
        if (!window)
            return false;
        Seen before = seen;
        if (Supports("_NET_MOVERESIZE_WINDOW")) {
            before = Ask("_NET_MOVERESIZE_WINDOW", { NorthWestGravity | (0xF << 8) | (2 << 12), x, y,
                                                     seen.client.width, seen.client.height });
        } else {
            // The window's own request, which places its frame's corner
            // (north-west gravity) where the window manager has no pager's.
            XMoveWindow(x_, seen.id, x, y);
            XSync(x_, False);
        }
        for (const double end = NowMs() + 1000; NowMs() < end;) {
            const Seen now = Look();
            if (now.id == before.id && (now.frame.x != before.frame.x || now.frame.y != before.frame.y))
                return true;
            usleep(2000);
        }
        return false;
    }

    // The window's close, as the window manager sends it when the player
    // closes the window (its close button, Alt+F4).
    void Close()
    {
        XEvent close {};
        close.xclient.type = ClientMessage;
        close.xclient.window = Current().id;
        close.xclient.message_type = A(x_, "WM_PROTOCOLS");
        close.xclient.format = 32;
        close.xclient.data.l[0] = long(A(x_, "WM_DELETE_WINDOW"));
        close.xclient.data.l[1] = CurrentTime;
        XSendEvent(x_, close.xclient.window, False, NoEventMask, &close);
        XSync(x_, False);
    }

    // A click at (px, py) of the game's 800 x 600 picture (scaled to the
    // client area), the pointer arriving as it clicks or `restMs` before.
    void Click(int px, int py, int restMs)
    {
        const Seen seen = Look();
        const int rx = seen.client.x + px * seen.client.width / kClientWidth;
        const int ry = seen.client.y + py * seen.client.height / kClientHeight;
        XTestFakeMotionEvent(x_, -1, rx, ry, CurrentTime);
        XSync(x_, False);
        if (restMs)
            usleep(useconds_t(restMs) * 1000);
        XTestFakeButtonEvent(x_, 1, True, CurrentTime);
        XTestFakeButtonEvent(x_, 1, False, CurrentTime);
        XSync(x_, False);
    }

    // Whether the menu's Quit button shows: the red of its face at a point
    // of the picture.
    bool QuitShown()
    {
        const Seen seen = Look();
        if (!seen.viewable)
            return false;
        XImage* image = XGetImage(x_, root_, seen.client.x + 28 * seen.client.width / kClientWidth,
                                  seen.client.y + 561 * seen.client.height / kClientHeight, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return false;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        const int red = int(pixel >> 16 & 255), green = int(pixel >> 8 & 255), blue = int(pixel & 255);
        return red > 110 && red > 2 * green && red > 2 * blue;
    }

private:
    // Whether the window manager takes the request `name` (_NET_SUPPORTED).
    bool Supports(const char* name) { return Holds(Items(x_, root_, "_NET_SUPPORTED"), A(x_, name)); }

    void Collect(Window window, int depth, std::vector<Window>& found)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(x_, window, &root, &parent, &children, &count))
            return;
        for (unsigned i = 0; i < count; ++i) {
            const std::vector<unsigned long> pid = Items(x_, children[i], "_NET_WM_PID");
            if (!pid.empty() && pid_t(pid[0]) == pid_)
                found.push_back(children[i]);
            else if (depth < 3)
                Collect(children[i], depth + 1, found);
        }
        if (children)
            XFree(children);
    }

    Seen Of(Window id)
    {
        Seen seen;
        XWindowAttributes attributes {};
        Window child = 0;
        if (!XGetWindowAttributes(x_, id, &attributes) ||
            !XTranslateCoordinates(x_, id, root_, 0, 0, &seen.client.x, &seen.client.y, &child))
            return seen;
        seen.id = id;
        seen.client.width = attributes.width, seen.client.height = attributes.height;
        seen.viewable = attributes.map_state == IsViewable;
        seen.unmanaged = attributes.override_redirect;
        const std::vector<unsigned long> state = Items(x_, id, "WM_STATE");
        seen.managed = !state.empty();
        seen.iconic = !state.empty() && state[0] == IconicState;
        seen.full = Holds(Items(x_, id, "_NET_WM_STATE"), A(x_, "_NET_WM_STATE_FULLSCREEN"));
        // The frame: the ancestor that is the root's child.
        Window at = id;
        for (;;) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(x_, at, &root, &parent, &children, &count))
                break;
            if (children)
                XFree(children);
            if (parent == root_ || !parent)
                break;
            at = parent;
        }
        seen.framed = at != id;
        XWindowAttributes frame {};
        if (XGetWindowAttributes(x_, at, &frame))
            seen.frame = { frame.x, frame.y, frame.width + 2 * frame.border_width,
                           frame.height + 2 * frame.border_width };
        // The frame the window manager tells, where it tells one: metacity's
        // frame window holds invisible borders to grip by around it.
        const std::vector<unsigned long> extents = Items(x_, id, "_NET_FRAME_EXTENTS");
        if (seen.framed && extents.size() == 4) {
            const int left = int(extents[0]), right = int(extents[1]), top = int(extents[2]),
                      bottom = int(extents[3]);
            seen.frame = { seen.client.x - left, seen.client.y - top, seen.client.width + left + right,
                           seen.client.height + top + bottom };
        }
        return seen;
    }

    // Sends the game's window the request `name` to the window manager.
    Seen Ask(const char* name, std::initializer_list<long> items)
    {
        const Seen seen = Current();
        XEvent ask {};
        ask.xclient.type = ClientMessage;
        ask.xclient.window = seen.id;
        ask.xclient.message_type = A(x_, name);
        ask.xclient.format = 32;
        std::copy(items.begin(), items.end(), ask.xclient.data.l);
        XSendEvent(x_, root_, False, SubstructureNotifyMask | SubstructureRedirectMask, &ask);
        XSync(x_, False);
        return seen;
    }

    Display* x_;
    pid_t pid_;
    Window root_;
    // The window an Alt+Enter was sent to, which the switch replaces.
    Window replaced_ = 0;
    std::optional<double> firstWindow_;
};

// The DWORD value `name` of the settings file; nothing where it has none.
std::optional<long> Saved(const fs::path& file, const std::string& name)
{
    std::ifstream in(file);
    const std::string prefix = "\"" + name + "\"=dword:";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            return long(int32_t(std::stoul(line.substr(prefix.size()), nullptr, 16)));
    return std::nullopt;
}

void Sleep(int ms)
{
    if (ms > 0)
        usleep(useconds_t(ms) * 1000);
}

// Holds the game still for a while and lets it go on, on a thread of its
// own, so that the events and the waits for the window go on meanwhile. A
// hold while one lasts lasts as long as the later ends. Gone, it lets the
// game go on.
class Holder {
public:
    explicit Holder(pid_t pid) : pid_(pid), thread_([this](std::stop_token stop) { Run(stop); }) {}
    ~Holder()
    {
        thread_.request_stop();
        wake_.notify_all();
        thread_.join();
        if (held_)
            kill(pid_, SIGCONT);
    }

    void Hold(int ms)
    {
        std::lock_guard lock(mutex_);
        if (!held_)
            kill(pid_, SIGSTOP);
        held_ = true;
        until_ = std::max(until_, std::chrono::steady_clock::now() + std::chrono::milliseconds(ms));
        wake_.notify_all();
    }

    // Lets the game go on now.
    void Release()
    {
        std::lock_guard lock(mutex_);
        if (std::exchange(held_, false))
            kill(pid_, SIGCONT);
    }

private:
    void Run(std::stop_token stop)
    {
        std::unique_lock lock(mutex_);
        while (!stop.stop_requested()) {
            if (!held_) {
                wake_.wait(lock, stop, [&] { return held_; });
                continue;
            }
            // Woken only by the time or the end: a later hold moves the
            // time on, and is waited for in turn.
            wake_.wait_until(lock, stop, until_, [] { return false; });
            if (held_ && std::chrono::steady_clock::now() >= until_) {
                kill(pid_, SIGCONT);
                held_ = false;
            }
        }
    }

    const pid_t pid_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    bool held_ = false;
    std::chrono::steady_clock::time_point until_ {};
    std::jthread thread_;
};

// Starts `program` in its folder, on a fresh home folder (the settings,
// profiles and runtime folder under `home`), its output in `log`.
pid_t Start(const std::string& program, const fs::path& home, const fs::path& log)
{
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all);
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
        for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
            unsetenv(name);
        // In a sanitizer build, without the leak scan at exit: its time is
        // the sanitizer's, not the quit's (the leak check has tests of its
        // own).
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", (std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0").c_str(), 1);
        if (const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644); out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
            close(out);
        }
        if (chdir(fs::path(program).parent_path().c_str()) != 0)
            _exit(126);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// What a sequence met of the orders the game is known to lose (the README
// names them), as it played: the player's last move, to `movedTo` (the frame's
// corner), came within a second after the game's window was first seen as
// a window in a run that started full screen (`nearWord`: the game, with no place
// saved, opens its window at a place of its own and then centres it, and
// the window manager may carry out either after the move), or within a
// second after the desktop's remove where the window manager had put the
// window back elsewhere than where it stood (metacity, fluxbox in the
// screen's corner: the game tells a move from the putting back only where
// the window was put back where it stood).
struct Lost {
    std::pair<int, int> movedFrom, movedTo;
    // Where the window was to stand before the move, if anywhere.
    std::optional<std::pair<int, int>> placeBefore;
    double movedAt = -1e9;
    bool nearWord = false;
    // Where the window's frame stood at the end, and whether the window
    // stood centred across the screen there, as the game centres its first
    // window (by the frame it knows: none yet under a window manager that
    // tells none).
    std::pair<int, int> endedAt;
    bool endedCentred = false;
    // The move was lost: the window ended where it stood before the move,
    // or where it was to stand then, or centred where the move was not, or
    // elsewhere further off than a frame told wrong by a few pixels would
    // put it.
    bool MoveUndone() const
    {
        return nearWord && (endedAt == movedFrom || endedAt == placeBefore ||
                            (endedCentred && endedAt.first != movedTo.first) ||
                            std::abs(endedAt.first - movedTo.first) > 16 ||
                            std::abs(endedAt.second - movedTo.second) > 16);
    }
};

// Plays `plan` on the game `pid` (`pidFd` its process descriptor) and
// returns what was wrong; `placeOnly`: the window's place was all that was
// wrong.
std::vector<std::string> Play(const Plan& plan, const Manager& manager, pid_t pid, int pidFd, const fs::path& home,
                              bool& placeOnly, Lost& lost)
{
    placeOnly = false;
    std::vector<std::string> wrong;
    Display* x = XOpenDisplay(nullptr);
    if (!x)
        return { "no connection to the X server" };
    Desk desk(x, pid);
    // The game's window, shown; then it settles in its first mode (a window
    // stands where it first stood through the sequence unless the player
    // moves it).
    pollfd ended { pidFd, POLLIN, 0 };
    for (const double end = NowMs() + 60000; !desk.Look().viewable;) {
        if (NowMs() > end || poll(&ended, 1, 20) > 0) {
            XCloseDisplay(x);
            return { "the game showed no window" };
        }
    }
    Sleep(1500);
    std::optional<std::pair<int, int>> place;
    const Seen first = desk.Look();
    if (plan.startWindowed)
        place = std::pair { first.frame.x, first.frame.y };

    if (plan.menuQuit) {
        // Clicks past the logo and the title, once a second, until the
        // menu shows.
        for (const double end = NowMs() + 60000; !desk.QuitShown(); Sleep(1000)) {
            if (NowMs() > end) {
                XCloseDisplay(x);
                return { "the menu did not show" };
            }
            desk.Click(400, 300, 50);
        }
    }

    // What each event was sent to, for the report.
    const double begin = NowMs();
    const auto trace = [&](Event event, const Seen& on) {
        std::printf("  %7.3f s %-9s on 0x%lx: %s\n", (NowMs() - begin) / 1000, Name(event), on.id, on.Text().c_str());
    };
    double removedAt = -1e9;
    // The desktop's word just sent (the window it went to, full screen or
    // not). An Alt+Enter sent before the window manager carried it out may
    // reach the game before the word or after it: either mode is then the
    // last word, until the next word.
    std::optional<std::pair<Window, bool>> word;
    bool eitherMode = false;
    const auto sayWord = [&](bool full, const Seen& on) {
        trace(full ? Event::Add : Event::Remove, on);
        word = { on.id, full };
        eitherMode = false;
    };
    Holder holder(pid);
    for (const Step& step : plan.steps) {
        Sleep(step.gapMs);
        if (step.holdMs) {
            holder.Hold(step.holdMs);
            std::printf("  %7.3f s the game held %d ms\n", (NowMs() - begin) / 1000, step.holdMs);
        }
        const std::optional<std::pair<Window, bool>> lastWord = std::exchange(word, std::nullopt);
        switch (step.event) {
        case Event::AltEnter: {
            const Seen on = desk.AltEnter();
            trace(step.event, on);
            if (lastWord && lastWord->first == on.id && on.full != lastWord->second) {
                eitherMode = true;
                std::printf("  (the window manager had not carried the word out: either mode may end it)\n");
            }
            break;
        }
        case Event::Add:
            sayWord(true, desk.FullScreenState(true));
            break;
        case Event::Remove:
            sayWord(false, desk.FullScreenState(false));
            removedAt = NowMs();
            break;
        case Event::Minimise: trace(step.event, desk.Minimise()); break;
        case Event::Restore: trace(step.event, desk.Restore()); break;
        case Event::Move: {
            // Where the window manager put the frame is the player's place;
            // a move it did not carry out changes nothing.
            const Seen before = desk.Look();
            const bool putElsewhere = !place || before.frame.x != place->first || before.frame.y != place->second;
            const bool moved = desk.Move(step.x, step.y);
            const Seen now = desk.Look();
            trace(step.event, now);
            std::printf("            (the frame stood at %d,%d before)\n", before.frame.x, before.frame.y);
            if (moved) {
                lost.placeBefore = place;
                place = std::pair { now.frame.x, now.frame.y };
                lost.movedFrom = { before.frame.x, before.frame.y };
                lost.movedTo = *place;
                lost.movedAt = NowMs();
                lost.nearWord = (!plan.startWindowed && desk.FirstWindow() &&
                                 lost.movedAt - *desk.FirstWindow() < 1000) ||
                                (putElsewhere && lost.movedAt - removedAt < 1000);
            }
            else
                std::printf("  (the move to %d,%d was not carried out: no 800x600 window standing still within "
                            "1 s, or the window manager did not move it within 1 s)\n",
                            step.x, step.y);
            break;
        }
        }
    }
    holder.Release();
    Sleep(2000);

    const Seen seen = desk.Look();
    lost.endedAt = { seen.frame.x, seen.frame.y };
    lost.endedCentred = seen.client.x == (kScreenWidth - kClientWidth) / 2 ||
                        seen.frame.x == (kScreenWidth - kClientWidth) / 2;
    const Rect screen { 0, 0, kScreenWidth, kScreenHeight };
    const bool covers = seen.viewable && seen.client.x == 0 && seen.client.y == 0 &&
                        seen.client.width == kScreenWidth && seen.client.height == kScreenHeight &&
                        (!manager.fullScreenState || (seen.managed && seen.full && !seen.unmanaged));
    const bool framed = seen.viewable && seen.client.width == kClientWidth && seen.client.height == kClientHeight &&
                        seen.managed && seen.framed && !seen.full && !seen.unmanaged && seen.frame.Inside(screen);
    const bool endsFull = eitherMode ? covers : plan.endsFull;
    if (endsFull) {
        if (!covers)
            wrong.push_back(std::string("expected full screen (covering 0,0 1024x768") +
                            (manager.fullScreenState ? ", managed, full-screen state" : "") + "); seen " +
                            seen.Text());
    } else {
        if (!framed)
            wrong.push_back("expected a window (800x600 client, framed, managed, without the full-screen state, "
                            "whole on the screen); seen " +
                            seen.Text());
        else if (place && (seen.frame.x != place->first || seen.frame.y != place->second) &&
                 (placeOnly = wrong.empty()))
            wrong.push_back("expected the window's frame at " + std::to_string(place->first) + "," +
                            std::to_string(place->second) + " (where the player last left it, or where it stood "
                            "first); "
                            "seen " + seen.Text());
    }
    if (seen.shown > 1)
        wrong.push_back(std::to_string(seen.shown) + " of the game's windows shown");
    // Whether a wrong state was still being mended (a repair that takes
    // longer than the settling under load) or stays: told, still wrong.
    if (!wrong.empty()) {
        Sleep(3000);
        std::printf("  3 s later: %s\n", desk.Look().Text().c_str());
    }

    // The quit.
    const double start = NowMs();
    if (plan.menuQuit) {
        // The red button at the panel's left end, the pointer arriving as
        // it clicks (a quick flick of the mouse).
        desk.Click(58, 539, 0);
    } else {
        desk.Close();
    }
    // When the window goes (the quit hides it as it begins), and when the
    // process ends.
    double hidden = 0;
    bool quit = false;
    while (!(quit = poll(&ended, 1, 5) > 0) && NowMs() - start < 10000)
        if (!hidden && !desk.Look().viewable)
            hidden = NowMs() - start;
    const double took = NowMs() - start;
    std::printf("  the quit: the window gone after %.2f s, the process after %.2f s\n", hidden / 1000, took / 1000);
    siginfo_t info {};
    const size_t beforeQuit = wrong.size();
    if (!quit) {
        wrong.push_back(std::string("the game still ran 10 s after ") +
                        (plan.menuQuit ? "the menu's Quit" : "the window's close"));
    } else {
        if (took > kQuitMs) {
            char text[96];
            std::snprintf(text, sizeof text, "the game ended %.2f s after the quit (within %.1f s expected)",
                          took / 1000, kQuitMs / 1000.0);
            wrong.push_back(text);
        }
        // Its code, leaving it for the launcher to collect.
        if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) == 0 &&
            !(info.si_code == CLD_EXITED && info.si_status == 0))
            wrong.push_back("the game ended with " +
                            std::string(info.si_code == CLD_EXITED ? "code " : "signal ") +
                            std::to_string(info.si_status));
        const fs::path settings = home / ".config" / "kivo" / "registry.ini";
        const std::optional<long> mode = Saved(settings, "ScreenMode");
        placeOnly = placeOnly && wrong.size() == beforeQuit;
        if (!mode || *mode != (endsFull ? 1 : 0))
            wrong.push_back("saved ScreenMode " + (mode ? std::to_string(*mode) : std::string("none")) + ", expected " +
                            (endsFull ? "1" : "0"));
        if (!endsFull && seen.viewable) {
            const std::optional<long> savedX = Saved(settings, "PreferredX"), savedY = Saved(settings, "PreferredY");
            if (!savedX || !savedY || *savedX != seen.frame.x || *savedY != seen.frame.y)
                wrong.push_back("saved place " + (savedX ? std::to_string(*savedX) : "none") + "," +
                                (savedY ? std::to_string(*savedY) : "none") + ", the frame stood at " +
                                std::to_string(seen.frame.x) + "," + std::to_string(seen.frame.y));
        }
    }
    XCloseDisplay(x);
    return wrong;
}

[[noreturn]] void Usage()
{
    std::fprintf(stderr, "usage: order_check --wm openbox|fluxbox|i3|icewm|metacity|xfwm4|twm --seed N [--busy] GAME\n");
    std::exit(2);
}

} // namespace

int main(int argc, char** argv)
{
    std::string wm;
    std::optional<uint64_t> seed;
    bool busy = false;
    int i = 1;
    for (; i + 1 < argc && argv[i][0] == '-'; ++i) {
        if (std::strcmp(argv[i], "--busy") == 0)
            busy = true;
        else if (std::strcmp(argv[i], "--wm") == 0)
            wm = argv[++i];
        else if (std::strcmp(argv[i], "--seed") == 0)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else
            Usage();
    }
    if (wm.empty() || !seed || i + 1 != argc)
        Usage();
    const std::string program = fs::absolute(argv[i]).string();
    if (!sdltest::Installed(wm.c_str())) {
        std::printf("order_check: %s is not installed (scripts/install-deps installs it)\n", wm.c_str());
        return 3;
    }
    const Manager manager = ManagerNamed(wm);
    const Plan plan = MakePlan(*seed, manager, busy);
    const std::string header = "order_check: " + wm + " seed " + std::to_string(*seed) + ": " + Describe(plan);
    std::printf("%s\n", header.c_str());
    std::fflush(stdout);

    XSetErrorHandler(IgnoreXError);
    sdltest::XDesktop desktop(wm.c_str(), false, { "-screen", "0", "1024x768x24" });
    if (!desktop.Ready()) {
        std::printf("order_check: the X server or %s did not start\n", wm.c_str());
        return 2;
    }
    char pattern[] = "/tmp/order_check.XXXXXX";
    if (!mkdtemp(pattern)) {
        std::printf("order_check: no scratch folder\n");
        return 2;
    }
    const fs::path scratch = pattern;
    // A game the player left in a window on the last run starts in one (a
    // window asked for on the command line would be this run's only, and
    // the mode saved at the end would not be the one the run ended in).
    if (plan.startWindowed) {
        fs::create_directories(scratch / "home" / ".config" / "kivo");
        std::ofstream(scratch / "home" / ".config" / "kivo" / "registry.ini")
            << "[\"HKEY_CURRENT_USER\\\\SOFTWARE\\\\Olvane Studio\\\\Marrowfen\"]\n\"ScreenMode\"=dword:00000000\n";
    }
    const fs::path log = scratch / "game.log";
    const pid_t pid = Start(program, scratch / "home", log);
    const int pidFd = int(syscall(SYS_pidfd_open, pid, 0));
    if (pid < 0 || pidFd < 0) {
        std::printf("order_check: cannot start %s\n", program.c_str());
        return 2;
    }
    bool placeOnly = false;
    Lost lost;
    const std::vector<std::string> wrong =
        Play(plan, manager, pid, pidFd, scratch / "home", placeOnly, lost);
    // A game that did not end is asked to, then killed.
    pollfd ended { pidFd, POLLIN, 0 };
    if (poll(&ended, 1, 0) == 0) {
        kill(pid, SIGTERM);
        if (poll(&ended, 1, 10000) == 0)
            kill(pid, SIGKILL);
    }
    waitpid(pid, nullptr, 0);
    close(pidFd);
    if (wrong.empty()) {
        std::printf("held\n");
        fs::remove_all(scratch);
        return 0;
    }
    // An order the game is known to lose, lost as it is known to be: told,
    // and not counted as a failure.
    std::string known;
    if (placeOnly && lost.MoveUndone())
        known = "a move as the game first places its window in a run that started full screen, or after the "
                "window manager took full screen off and put the window elsewhere, is lost";
    for (const std::string& line : wrong)
        std::printf("  %s: %s\n", known.empty() ? "WRONG" : "known", line.c_str());
    if (!known.empty())
        std::printf("  KNOWN: %s (see the README)\n", known.c_str());
    std::printf("  replay: SDL_AUDIODRIVER=dummy %s --wm %s --seed %" PRIu64 "%s %s\n  (the game's output: %s)\n",
                fs::absolute(argv[0]).c_str(), wm.c_str(), *seed, busy ? " --busy" : "", program.c_str(),
                log.c_str());
    return known.empty() ? 1 : 4;
}
