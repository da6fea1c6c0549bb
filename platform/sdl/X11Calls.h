#pragma once
// The calls made on X beside SDL, through the libX11 that SDL loaded itself
// (asked, not loaded, so the program does not link it): what SDL does not
// tell of windows, frames and places, and the handlers of the connection's
// failures.
#include "platform/WindowSystem.h"
#include "platform/sdl/DesktopWord.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <bitset>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The X window of an SDL window; 0 off X.
unsigned long XWindowOf(SDL_Window* window);

#if defined(SDL_VIDEO_DRIVER_X11)
// The frame an X window manager gives a new window with a title bar, asked
// before the program has a window; `manager` gets the window manager's name
// (empty without one). Empty when no window manager answers, or answers
// with no frame.
std::optional<FrameExtents> AskFrameExtents(std::string& manager);
// Where the X server has the window's client area on the screen.
std::optional<SDL_Point> XClientOrigin(SDL_Window* window);
// Sets Xlib's handlers of a failed connection and of refused requests (for
// every connection); false where libX11 is not loaded.
bool SetXErrorHandlers(XIOErrorHandler connectionLost, XErrorHandler requestFailed);
// Has the failure of the window's connection return to the program (Xlib
// 1.7 on): its exit handler returns, and every later call on the
// connection fails at once. The connection; null off X or with an older
// Xlib, whose failed connection ends the process.
Display* LetLostConnectionReturn(SDL_Window* window);
// Whether the X server has the window mapped (on the screen, or in a frame
// that is not); false off X.
bool XWindowMapped(SDL_Window* window);
// The frame a reparenting window manager drew around the window, as the
// window tree has it: where the client area lies in its top-level
// ancestor, with that ancestor's border. Empty where the window was not
// reparented, or the ancestor holds no frame around it.
std::optional<FrameExtents> XFrameAround(SDL_Window* window);
// Asks for the window to be mapped and raised, without waiting for it.
void XMapAgain(SDL_Window* window);

// Where the X server shows the window's client area on the screen; empty
// where it is not shown (not mapped, or in a frame that is not).
std::optional<DesktopRect> XShownArea(SDL_Window* window);
// Puts the window at `area` over the window manager's head: for a window
// that no window manager keeps (it passes them by, or none runs).
void XPutWindow(SDL_Window* window, const DesktopRect& area);
// Asks for the window's client area to be `width` x `height` where it
// stands, whatever size SDL takes it for, its size limits with it (the
// player does not resize it).
void XResizeTo(SDL_Window* window, int width, int height);

// The monitors as the X server has them now, the primary first, each with
// its share of the desktop's work area (empty for a monitor that lies
// outside it). SDL reads its displays once, as its driver starts, and
// keeps them through a change of mode or place that its driver is not
// told of. Empty where the loaded libraries cannot tell. Only for a
// server that has RandR 1.5 (XHasMonitors): Xlib prints a line on stderr
// for each call of an extension the server lacks.
std::vector<DisplayArea> XMonitors(Display* display);
// Whether the X server tells its monitors (RandR 1.5); asked without a
// word on stderr where it lacks RandR.
bool XHasMonitors(Display* display);
// SDL's connection of an SDL window; null off X.
Display* XDisplayOf(SDL_Window* window);

// What the X window manager offers a full-screen window (see DesktopWord.h).
WindowManagerSeen XFullScreenManager(SDL_Window* window);
// Whether the window's list of states, as the window manager keeps it,
// holds the full-screen state.
bool XHoldsFullScreen(SDL_Window* window);
// The window as the desktop has it: shown (viewable, and not hidden: a
// minimised window is neither, and its list of states, which SDL rewrites
// while it is not mapped, says nothing of the player's), and whether its
// list of states holds the full-screen state.
struct XWindowState {
    bool shown = false;
    bool fullScreen = false;
};
XWindowState XStateOf(SDL_Window* window);

// What the program listens for among SDL's connection's events: the atoms
// of the properties that hold a window's state, and of the full-screen
// state.
struct XWatched {
    unsigned long netWmState = 0;
    unsigned long wmState = 0;
    unsigned long fullScreen = 0;
};
XWatched XWatch(Display* display);
// Has the connection hear the requests sent to the window manager through
// the root window (as pagers and the program send them), in the order the
// window manager takes them; asked again for each window SDL makes, as SDL
// sets what it hears on the root anew.
void XHearRequests(Display* display);
// What an event of SDL's connection tells of the X window `window`: a
// change of its state (its list of states or WM_STATE; mapped or
// unmapped), or of its place or size; or a request to the window manager
// for its full-screen state (see XStateRequestOf).
enum class XNews { Nothing, State, Place, Asked };
XNews XNewsOf(const XWatched& watched, const XEvent& event, unsigned long window);
// Whether a request for the X window `window`'s full-screen state waits
// among the events SDL's connection has read and not handed on yet, or that
// the X server has sent it since.
bool XAskedQueued(Display* display, const XWatched& watched, unsigned long window);
// Where the window manager says it put the X window `window`: its client
// area on the screen, as told by the configure event it sends the window
// as it moves or sizes its frame. Empty for any other event.
std::optional<DesktopRect> XToldPlaceOf(const XEvent& event, unsigned long window);
// Such a request: the state it asks for (empty for a toggle), and whether
// it says it was sent by a pager or another tool acting for the player,
// as the program's requests never are.
struct XStateRequest {
    std::optional<bool> full;
    bool byPager = false;
};
XStateRequest XStateRequestOf(const XEvent& event);
// What an event of SDL's connection tells of the keyboard: a key pressed
// or let go, by its keycode, or, as a window got the focus, the keys held
// (KeymapNotify), by keycode.
struct XKeyNews {
    enum Kind { Nothing, Pressed, Released, Holding } kind = Nothing;
    unsigned keycode = 0;
    std::bitset<256> held;
};
XKeyNews XKeyNewsOf(const XEvent& event);
// Asks the window manager again for the full-screen state of the mapped
// window, which it holds: out of it, then into it; in between, where
// `between` is given, for that place and size of the window.
void XAskFullScreenAgain(SDL_Window* window, const std::optional<DesktopRect>& between = {});
// Asks the window manager to put the mapped window in the full-screen state
// (`full`) or to take it out.
void XAskFullScreen(SDL_Window* window, bool full);
// Puts the full-screen state into the window's own list of states, which a
// window manager reads as it takes a window over; for a window not mapped
// yet, or with no window manager to keep the list.
void XAnnounceFullScreen(SDL_Window* window);
// Has the window, not mapped yet, pass the window manager by
// (override-redirect): it is mapped where it stands, with no frame.
void XPassByManager(SDL_Window* window);
// Gives the window the keyboard's focus, and brings it to the front
// (`raise`), as no window manager does for a window that passes it by.
void XTakeFocus(SDL_Window* window, bool raise);

// A connection of the program's own to the X server, beside SDL's, that
// another thread uses while the one calling SDL waits in it. It is an XCB
// connection, not an Xlib one: Xlib's error handlers, set for SDL's
// connection, are every connection's, and this one's failure must reach
// none of them. It must be closed before SDL takes its video subsystem
// down, which unloads the library.
class OwnXConnection {
public:
    // On the display `name` (DISPLAY's form); none where it cannot be
    // opened.
    explicit OwnXConnection(const char* name);
    ~OwnXConnection();
    OwnXConnection(const OwnXConnection&) = delete;
    OwnXConnection& operator=(const OwnXConnection&) = delete;

    explicit operator bool() const { return connection_ != nullptr; }
    // Tells those that hear of `window`'s state (SDL among them) that it
    // was mapped, as the X server tells it.
    void TellMapped(unsigned long window);
    // The connection's socket; -1 without one.
    int Socket() const;
    // Asks the X server to tell this connection of every change of its
    // screen, its outputs and its monitors (RandR, through libxcb-randr;
    // SDL's connection passes such events to nobody); false where it
    // cannot.
    bool WatchMonitors();
    // Takes the events that came: whether one told of such a change.
    bool MonitorsChanged();

private:
    void* connection_ = nullptr;
    // The first of RandR's events; -1 until WatchMonitors.
    int randrEvents_ = -1;
};
#endif

} // namespace platform
