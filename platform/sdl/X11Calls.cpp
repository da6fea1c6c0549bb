/*
 * Reaches X11 for SDL's X11 windows, loading libX11, libxcb and libXrandr at run time and finding
 * each function by name, so none of them is linked in. Most functions get SDL's connection and X
 * window through XOf, give an empty, false or zero result where the window is not an X11 one or a
 * symbol is missing, and flush after the requests that change a window. AskFrameExtents and
 * OwnXConnection open connections of their own instead of using SDL's. XNewsOf, XToldPlaceOf,
 * XStateRequestOf and XKeyNewsOf only read events already received, and XAskedQueued peeks at
 * SDL's queue without taking anything from it. Without SDL's X11 driver only XWindowOf is built,
 * and it gives 0.
 */
#include "platform/sdl/X11Calls.h"
#include "platform/sdl/KeptFrames.h"
#include "platform/sdl/LoadedLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <initializer_list>
#include <vector>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <xcb/xcb.h>
#endif

namespace platform {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {
// Each function below opens its library through a LoadedLibrary of its own and looks up the
// symbols it needs every time it is called; nothing found is kept between calls.
constexpr const char* kXlib = "libX11.so.6";
// Loaded with libX11, which speaks through it.
constexpr const char* kXcb = "libxcb.so.1";
// Loaded by SDL's X11 driver for its displays.
constexpr const char* kXrandr = "libXrandr.so.2";

// SDL's connection and X window of an SDL window.
struct XWindowRef {
    Display* display;
    Window window;
};

// Empty for a null window, one SDL cannot describe, or one from a subsystem other than X11.
// SDL_VERSION has to fill info.version before SDL_GetWindowWMInfo, which checks that version.
std::optional<XWindowRef> XOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return {};
    return XWindowRef { info.info.x11.display, info.info.x11.window };
}

// Up to `count` 32-bit items of a window's property, as longs; empty where
// it has none (or libX11 is not loaded).
std::vector<long> ReadLongs(const LoadedLibrary& xlib, Display* display, Window window, Atom name, long count)
{
    const auto property = xlib.Find<int(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                                        unsigned long*, unsigned char**)>("XGetWindowProperty");
    const auto free = xlib.Find<int(void*)>("XFree");
    std::vector<long> items;
    if (!property || !free)
        return items;
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    // Xlib returns format-32 data as an array of C longs, whatever the size of long, so n items
    // are copied as longs. A failed call, no data, or format 8 or 16 leaves the vector empty.
    if (property(display, window, name, 0, count, False, AnyPropertyType, &type, &format, &n, &after, &data) ==
            Success &&
        data && format == 32)
        items.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + n);
    // Freed even when the format did not match, since Xlib allocated the buffer anyway.
    if (data)
        free(data);
    return items;
}

// Property items come back as longs, so the atom is widened before comparing; an empty list holds
// nothing.
bool Holds(const std::vector<long>& items, Atom atom)
{
    return std::find(items.begin(), items.end(), long(atom)) != items.end();
}
} // namespace

// 0 is X's None, which is never a real window id.
unsigned long XWindowOf(SDL_Window* window)
{
    const std::optional<XWindowRef> x = XOf(window);
    return x ? x->window : 0;
}

// The frame an X window manager gives a new window with a title bar, read
// before the program has a window (it sizes and places its window by the
// frame): a window manager that lists _NET_REQUEST_FRAME_EXTENTS answers
// that request by setting _NET_FRAME_EXTENTS on the window, which need not
// be mapped. The window is our own, unmapped, on a connection of our own,
// so SDL hears nothing of it. Empty when no window manager answers, or
// answers with no frame (see FrameOf). `manager` gets the window manager's
// name (empty without one).
std::optional<FrameExtents> AskFrameExtents(std::string& manager)
{
    // Cleared first, so every early return below leaves the name empty.
    manager.clear();
    const LoadedLibrary xlib(kXlib);
    const auto open = xlib.Find<Display*(const char*)>("XOpenDisplay");
    const auto close = xlib.Find<int(Display*)>("XCloseDisplay");
    const auto atom = xlib.Find<Atom(Display*, const char*, Bool)>("XInternAtom");
    const auto create = xlib.Find<Window(Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long,
                                         unsigned long)>("XCreateSimpleWindow");
    const auto destroy = xlib.Find<int(Display*, Window)>("XDestroyWindow");
    const auto send = xlib.Find<Status(Display*, Window, Bool, long, XEvent*)>("XSendEvent");
    const auto property = xlib.Find<int(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                                        unsigned long*, unsigned char**)>("XGetWindowProperty");
    const auto free = xlib.Find<int(void*)>("XFree");
    const auto sync = xlib.Find<int(Display*, Bool)>("XSync");
    const auto hints = xlib.Find<void(Display*, Window, XSizeHints*)>("XSetWMNormalHints");
    // All ten calls are needed; if any is missing, nothing is opened and no frame is given.
    if (!open || !close || !atom || !create || !destroy || !send || !property || !free || !sync || !hints)
        return {};
    // A null name connects to the display named by the DISPLAY environment variable.
    Display* display = open(nullptr);
    if (!display)
        return {};
    const auto read = [&](Window window, Atom name, long count) { return ReadLongs(xlib, display, window, name, count); };
    std::optional<FrameExtents> frame;
    const Window root = DefaultRootWindow(display);
    // The check window's id is the first and only item read from the root.
    if (const std::vector<long> check = read(root, atom(display, "_NET_SUPPORTING_WM_CHECK", False), 1);
        !check.empty()) {
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        // The length is counted in 32-bit units, so 64 asks for at most 256 bytes of the name;
        // only byte-sized (format 8) data is taken, n bytes long.
        if (property(display, Window(check[0]), atom(display, "_NET_WM_NAME", False), 0, 64, False, AnyPropertyType,
                     &type, &format, &n, &after, &data) == Success &&
            data && format == 8)
            manager.assign(reinterpret_cast<const char*>(data), n);
        if (data)
            free(data);
    }
    const Atom request = atom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    const Atom extents = atom(display, "_NET_FRAME_EXTENTS", False);
    // The window manager's list of supported atoms, read up to 1024 entries; the frame request is
    // sent only where it appears there.
    const std::vector<long> supported = read(root, atom(display, "_NET_SUPPORTED", False), 1024);
    if (Holds(supported, request)) {
        // 64 by 64 at the root's corner, without a border, and never mapped: only its properties
        // are used.
        const Window window = create(display, root, 0, 0, 64, 64, 0, 0, 0);
        // Of a fixed size, as the program's windows are: a window manager
        // gives a window that can be resized a grip to do it with.
        XSizeHints size {};
        size.flags = PMinSize | PMaxSize;
        size.min_width = size.max_width = 64;
        size.min_height = size.max_height = 64;
        hints(display, window, &size);
        XEvent ask {};
        ask.xclient.type = ClientMessage;
        ask.xclient.window = window;
        ask.xclient.message_type = request;
        ask.xclient.format = 32;
        // Client messages for the window manager go to the root with these masks, so the client
        // that redirects the root's children receives it; the window being asked about is in
        // xclient.window.
        send(display, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &ask);
        // The answer is a property change; a window manager that lists the
        // request answers at once, and this waits for it at most a quarter
        // of a second.
        for (int tries = 0; tries < 50; ++tries) {
            // XSync sends the request and waits for the server, so a property the window manager
            // has set by now can be read.
            sync(display, False);
            // Left, right, top and bottom; sides out of bounds are no frame.
            if (const std::vector<long> got = read(window, extents, 4); got.size() == 4) {
                // The property holds left, right, top and bottom; they are passed in FrameOf's
                // order of left, top, right, bottom, as XFrameAround also uses it.
                frame = FrameOf(got[0], got[2], got[1], got[3]);
                break;
            }
            SDL_Delay(5);
        }
        // Destroyed whether or not an answer came, before the connection closes.
        destroy(display, window);
    }
    close(display);
    return frame;
}

// Where the X server has the window's client area on the screen. SDL takes
// a window manager's word for it, which can be another point (weston 10
// tells one inside its frame's shadow).
std::optional<SDL_Point> XClientOrigin(SDL_Window* window)
{
    // XTranslateCoordinates maps the window's (0, 0) onto the root, which gives where the X server
    // puts the client area, frame or not. A false return (the windows are on different screens)
    // gives nothing.
    const std::optional<XWindowRef> x = XOf(window);
    if (!x)
        return {};
    const LoadedLibrary xlib(kXlib);
    const auto translate =
        xlib.Find<Bool(Display*, Window, Window, int, int, int*, int*, Window*)>("XTranslateCoordinates");
    SDL_Point at {};
    Window child = 0;
    if (!translate || !translate(x->display, x->window, DefaultRootWindow(x->display), 0, 0, &at.x, &at.y, &child))
        return {};
    return at;
}

// Installs both handlers for the whole process, replacing the previous ones; false only when
// libX11 lacks one of the two setters.
bool SetXErrorHandlers(XIOErrorHandler connectionLost, XErrorHandler requestFailed)
{
    const LoadedLibrary xlib(kXlib);
    const auto setIo = xlib.Find<XIOErrorHandler(XIOErrorHandler)>("XSetIOErrorHandler");
    const auto setError = xlib.Find<XErrorHandler(XErrorHandler)>("XSetErrorHandler");
    if (!setIo || !setError)
        return false;
    setIo(connectionLost);
    setError(requestFailed);
    return true;
}

// nullptr where the window is not X11 or libX11 has no XSetIOErrorExitHandler, in which case the
// exit handler is left as it was. Otherwise SDL's display gets an exit handler that returns
// without doing anything. The lambda captures nothing, so it converts to the plain function
// pointer, and the display is returned.
Display* LetLostConnectionReturn(SDL_Window* window)
{
    const std::optional<XWindowRef> x = XOf(window);
    if (!x)
        return nullptr;
    const LoadedLibrary xlib(kXlib);
    using ExitHandler = void (*)(Display*, void*);
    const auto set = xlib.Find<void(Display*, ExitHandler, void*)>("XSetIOErrorExitHandler");
    if (!set)
        return nullptr;
    set(x->display, [](Display*, void*) {}, nullptr);
    return x->display;
}

// Mapped counts both viewable windows and unviewable ones (mapped under an unmapped ancestor); a
// failed attributes call counts as unmapped.
bool XWindowMapped(SDL_Window* window)
{
    const std::optional<XWindowRef> x = XOf(window);
    if (!x)
        return false;
    const LoadedLibrary xlib(kXlib);
    const auto attributes = xlib.Find<Status(Display*, Window, XWindowAttributes*)>("XGetWindowAttributes");
    XWindowAttributes got {};
    return attributes && attributes(x->display, x->window, &got) && got.map_state != IsUnmapped;
}

// The frame is measured from the window tree: the client's offset inside its top-level ancestor,
// and the difference in size between the two.
std::optional<FrameExtents> XFrameAround(SDL_Window* window)
{
    const std::optional<XWindowRef> x = XOf(window);
    if (!x)
        return {};
    const LoadedLibrary xlib(kXlib);
    const auto tree = xlib.Find<Status(Display*, Window, Window*, Window*, Window**, unsigned*)>("XQueryTree");
    const auto free = xlib.Find<int(void*)>("XFree");
    const auto attributes = xlib.Find<Status(Display*, Window, XWindowAttributes*)>("XGetWindowAttributes");
    const auto translate =
        xlib.Find<Bool(Display*, Window, Window, int, int, int*, int*, Window*)>("XTranslateCoordinates");
    if (!tree || !free || !attributes || !translate)
        return {};
    // The ancestor that is a child of the root; a few levels at most.
    Window top = x->window;
    // Each XQueryTree steps up one parent; the walk stops at the child of the root, or after eight
    // steps.
    for (int level = 0; level < 8; ++level) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!tree(x->display, top, &root, &parent, &children, &count))
            return {};
        if (children)
            free(children);
        // The parent is the root, so `top` is the window the window manager made around the client
        // (or the client itself).
        if (parent == root || !parent)
            break;
        top = parent;
    }
    XWindowAttributes client {}, frame {};
    int left = 0, above = 0;
    Window child = 0;
    // No frame where the client is itself a child of the root, where any call fails, or where the
    // client sits at its ancestor's corner, with both offsets zero.
    if (top == x->window || !attributes(x->display, x->window, &client) || !attributes(x->display, top, &frame) ||
        !translate(x->display, x->window, top, 0, 0, &left, &above, &child) || !(left || above))
        return {};
    // The ancestor's own border is the frame's too (twm draws one around
    // its frame window).
    const int border = frame.border_width;
    // For an ancestor of 810 by 630 with no border and a client of 800 by 600 at (5, 25), this
    // gives left 5, top 25, right 810 - 800 - 5 = 5 and bottom 630 - 600 - 25 = 5. The ancestor's
    // border is added on each side.
    return FrameOf(left + border, above + border, long(frame.width) - client.width - left + border,
                   long(frame.height) - client.height - above + border);
}

// XMapRaised maps the window on top of its siblings; XFlush sends the request without waiting for
// a reply.
void XMapAgain(SDL_Window* window)
{
    const std::optional<XWindowRef> x = XOf(window);
    if (!x)
        return;
    const LoadedLibrary xlib(kXlib);
    const auto map = xlib.Find<int(Display*, Window)>("XMapRaised");
    const auto flush = xlib.Find<int(Display*)>("XFlush");
    if (map && flush) {
        map(x->display, x->window);
        flush(x->display);
    }
}

// Only a viewable window counts, meaning it and all its ancestors are mapped. The size is the
// client area's own, and the place is on the root.
std::optional<DesktopRect> XShownArea(SDL_Window* window)
{
    const std::optional<XWindowRef> x = XOf(window);
    if (!x)
        return {};
    const LoadedLibrary xlib(kXlib);
    const auto attributes = xlib.Find<Status(Display*, Window, XWindowAttributes*)>("XGetWindowAttributes");
    const auto translate =
        xlib.Find<Bool(Display*, Window, Window, int, int, int*, int*, Window*)>("XTranslateCoordinates");
    XWindowAttributes got {};
    DesktopRect area;
    Window child = 0;
    if (!attributes || !translate || !attributes(x->display, x->window, &got) || got.map_state != IsViewable ||
        !translate(x->display, x->window, DefaultRootWindow(x->display), 0, 0, &area.x, &area.y, &child))
        return {};
    area.width = got.width, area.height = got.height;
    return area;
}

// Sizes of zero or less are dropped, since X takes sizes as unsigned. A window manager that
// redirects the window may change the place and size it asks for.
void XPutWindow(SDL_Window* window, const DesktopRect& area)
{
    const std::optional<XWindowRef> x = XOf(window);
    if (!x || area.width <= 0 || area.height <= 0)
        return;
    const LoadedLibrary xlib(kXlib);
    const auto put = xlib.Find<int(Display*, Window, int, int, unsigned, unsigned)>("XMoveResizeWindow");
    const auto flush = xlib.Find<int(Display*)>("XFlush");
    if (put && flush) {
        put(x->display, x->window, area.x, area.y, unsigned(area.width), unsigned(area.height));
        flush(x->display);
    }
}

// The current hints are read first, so that flags already set are kept. If that read fails, the
// zeroed struct carries only the new limits.
void XResizeTo(SDL_Window* window, int width, int height)
{
    const std::optional<XWindowRef> x = XOf(window);
    if (!x || width <= 0 || height <= 0)
        return;
    const LoadedLibrary xlib(kXlib);
    const auto resize = xlib.Find<int(Display*, Window, unsigned, unsigned)>("XResizeWindow");
    const auto flush = xlib.Find<int(Display*)>("XFlush");
    const auto hints = xlib.Find<Status(Display*, Window, XSizeHints*, long*)>("XGetWMNormalHints");
    const auto setHints = xlib.Find<void(Display*, Window, XSizeHints*)>("XSetWMNormalHints");
    if (!resize || !flush || !hints || !setHints)
        return;
    // The window keeps the size it is given: its limits are that size.
    XSizeHints size {};
    long supplied = 0;
    hints(x->display, x->window, &size, &supplied);
    // The minimum and maximum are both the new size, and they are set before the resize, so a
    // window manager that checks hints on the request allows it and gives no resize grip.
    size.flags |= PMinSize | PMaxSize;
    size.min_width = size.max_width = width;
    size.min_height = size.max_height = height;
    setHints(x->display, x->window, &size);
    resize(x->display, x->window, unsigned(width), unsigned(height));
    flush(x->display);
}

Display* XDisplayOf(SDL_Window* window)
{
    const std::optional<XWindowRef> x = XOf(window);
    return x ? x->display : nullptr;
}

// XRRGetMonitors needs RandR 1.5, so older servers, or a missing libXrandr, give false; the
// extension is queried before its version.
bool XHasMonitors(Display* display)
{
    const LoadedLibrary xrandr(kXrandr);
    const auto query = xrandr.Find<Bool(Display*, int*, int*)>("XRRQueryExtension");
    const auto version = xrandr.Find<Status(Display*, int*, int*)>("XRRQueryVersion");
    int event = 0, error = 0, major = 0, minor = 0;
    return display && query && version && query(display, &event, &error) && version(display, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 5));
}

std::vector<DisplayArea> XMonitors(Display* display)
{
    std::vector<DisplayArea> monitors;
    const LoadedLibrary xlib(kXlib), xrandr(kXrandr);
    const auto get = xrandr.Find<XRRMonitorInfo*(Display*, Window, Bool, int*)>("XRRGetMonitors");
    const auto release = xrandr.Find<void(XRRMonitorInfo*)>("XRRFreeMonitors");
    const auto atom = xlib.Find<Atom(Display*, const char*, Bool)>("XInternAtom");
    if (!display || !get || !release || !atom)
        return monitors;
    const Window root = DefaultRootWindow(display);
    int count = 0;
    // True asks for the active monitors only. The list is freed with XRRFreeMonitors once it is
    // copied.
    XRRMonitorInfo* listed = get(display, root, True, &count);
    if (!listed)
        return monitors;
    // The work area of the first desktop, as SDL reads it; the whole
    // desktop where no window manager sets one.
    const std::vector<long> work = ReadLongs(xlib, display, root, atom(display, "_NET_WORKAREA", False), 4);
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = listed[i];
        if (m.width <= 0 || m.height <= 0)
            continue;
        // Both the area and the work area start as the whole monitor, and the work area stays so
        // where no _NET_WORKAREA is set.
        DisplayArea area { { m.x, m.y, m.width, m.height }, { m.x, m.y, m.width, m.height } };
        if (work.size() == 4) {
            // The work area is clipped to the monitor. For a monitor at (1920, 0), 1920 by 1080,
            // and a work area of (0, 30, 3840, 1050), this gives left 1920, top 30, right 3840 and
            // bottom 1080, so (1920, 30, 1920, 1050). A work area that misses the monitor gives an
            // empty rectangle.
            const long left = std::max<long>(m.x, work[0]), top = std::max<long>(m.y, work[1]);
            const long right = std::min<long>(long(m.x) + m.width, work[0] + work[2]);
            const long bottom = std::min<long>(long(m.y) + m.height, work[1] + work[3]);
            area.workArea = right > left && bottom > top
                                ? DesktopRect { int(left), int(top), int(right - left), int(bottom - top) }
                                : DesktopRect {};
        }
        // The primary monitor is put first; the others keep the server's order behind it.
        monitors.insert(m.primary ? monitors.begin() : monitors.end(), area);
    }
    release(listed);
    return monitors;
}

bool XHoldsFullScreen(SDL_Window* window)
{
    const std::optional<XWindowRef> x = XOf(window);
    if (!x)
        return false;
    const LoadedLibrary xlib(kXlib);
    const auto atom = xlib.Find<Atom(Display*, const char*, Bool)>("XInternAtom");
    // True only where _NET_WM_STATE, read to 64 atoms, lists the full-screen state.
    return atom && Holds(ReadLongs(xlib, x->display, x->window, atom(x->display, "_NET_WM_STATE", False), 64),
                         atom(x->display, "_NET_WM_STATE_FULLSCREEN", False));
}

XWindowState XStateOf(SDL_Window* window)
{
    const std::optional<XWindowRef> x = XOf(window);
    if (!x)
        return {};
    const LoadedLibrary xlib(kXlib);
    const auto atom = xlib.Find<Atom(Display*, const char*, Bool)>("XInternAtom");
    const auto attributes = xlib.Find<Status(Display*, Window, XWindowAttributes*)>("XGetWindowAttributes");
    XWindowAttributes got {};
    // A window that is not viewable gives the default state, as does one where any call fails.
    if (!atom || !attributes || !attributes(x->display, x->window, &got) || got.map_state != IsViewable)
        return {};
    const std::vector<long> states =
        ReadLongs(xlib, x->display, x->window, atom(x->display, "_NET_WM_STATE", False), 64);
    // Shown unless the state lists hidden, which a minimised window has; full screen where the
    // state lists it.
    return { !Holds(states, atom(x->display, "_NET_WM_STATE_HIDDEN", False)),
             Holds(states, atom(x->display, "_NET_WM_STATE_FULLSCREEN", False)) };
}

// The atoms XNewsOf compares against, interned once on the given display; empty without a display
// or libX11.
XWatched XWatch(Display* display)
{
    const LoadedLibrary xlib(kXlib);
    const auto atom = xlib.Find<Atom(Display*, const char*, Bool)>("XInternAtom");
    if (!display || !atom)
        return {};
    return { atom(display, "_NET_WM_STATE", False), atom(display, "WM_STATE", False),
             atom(display, "_NET_WM_STATE_FULLSCREEN", False) };
}

// Adds SubstructureNotify to whatever mask this connection already has on the root, so that client
// messages sent to the root with that mask, such as another client's _NET_WM_STATE requests, reach
// this connection too. Nothing is sent where the bit is already set.
void XHearRequests(Display* display)
{
    const LoadedLibrary xlib(kXlib);
    const auto attributes = xlib.Find<Status(Display*, Window, XWindowAttributes*)>("XGetWindowAttributes");
    const auto select = xlib.Find<int(Display*, Window, long)>("XSelectInput");
    XWindowAttributes root {};
    if (display && attributes && select && attributes(display, DefaultRootWindow(display), &root) &&
        !(root.your_event_mask & SubstructureNotifyMask))
        select(display, DefaultRootWindow(display), root.your_event_mask | SubstructureNotifyMask);
}

// Sorts an event about `window`: its state properties, mapping or unmapping are State, a configure
// is Place, and a full-screen state request is Asked; anything else, or one about another window,
// is Nothing.
XNews XNewsOf(const XWatched& watched, const XEvent& event, unsigned long window)
{
    switch (event.type) {
    case PropertyNotify:
        return event.xproperty.window == window &&
                       (event.xproperty.atom == watched.netWmState || event.xproperty.atom == watched.wmState)
                   ? XNews::State
                   : XNews::Nothing;
    case MapNotify:
        return event.xmap.window == window ? XNews::State : XNews::Nothing;
    case UnmapNotify:
        return event.xunmap.window == window ? XNews::State : XNews::Nothing;
    case ConfigureNotify:
        return event.xconfigure.window == window ? XNews::Place : XNews::Nothing;
    case ClientMessage: {
        // _NET_WM_STATE's request: the action (0 takes the states away, 1
        // adds them, 2 toggles them), one or two states, and the source.
        const XClientMessageEvent& ask = event.xclient;
        // A zero fullScreen atom (XWatch failed) never matches. The full-screen state may be
        // either of the two states the request names, and actions outside 0 to 2 are not requests.
        return ask.window == window && ask.message_type == watched.netWmState && ask.format == 32 &&
                       watched.fullScreen &&
                       (ask.data.l[1] == long(watched.fullScreen) || ask.data.l[2] == long(watched.fullScreen)) &&
                       ask.data.l[0] >= 0 && ask.data.l[0] <= 2
                   ? XNews::Asked
                   : XNews::Nothing;
    }
    default:
        return XNews::Nothing;
    }
}

// False without a display, a symbol, or any event queued. QueuedAfterReading also reads what has
// arrived on the socket, without blocking.
bool XAskedQueued(Display* display, const XWatched& watched, unsigned long window)
{
    const LoadedLibrary xlib(kXlib);
    using Predicate = Bool (*)(Display*, XEvent*, XPointer);
    const auto queued = xlib.Find<int(Display*, int)>("XEventsQueued");
    const auto check = xlib.Find<Bool(Display*, XEvent*, Predicate, XPointer)>("XCheckIfEvent");
    if (!display || !queued || !check || queued(display, QueuedAfterReading) == 0)
        return false;
    // A predicate that takes no event sees each one queued, and leaves the
    // queue as it is.
    struct Seek {
        const XWatched& watched;
        unsigned long window;
        bool found = false;
    } seek { watched, window };
    XEvent none;
    // XCheckIfEvent calls the predicate on every queued event, and since it always answers False,
    // it removes none and leaves `none` unwritten; the result is carried in `seek`.
    check(
        display, &none,
        [](Display*, XEvent* event, XPointer arg) -> Bool {
            auto& seek = *reinterpret_cast<Seek*>(arg);
            seek.found = seek.found || XNewsOf(seek.watched, *event, seek.window) == XNews::Asked;
            return False;
        },
        reinterpret_cast<XPointer>(&seek));
    return seek.found;
}

// Empty for anything but a sent configure event about `window`; only those give the place on the
// screen.
std::optional<DesktopRect> XToldPlaceOf(const XEvent& event, unsigned long window)
{
    // The X server's own configure events tell the place in the parent,
    // which is the frame for a framed window; the window manager's (sent
    // events) tell it on the screen.
    if (event.type != ConfigureNotify || !event.xconfigure.send_event || event.xconfigure.window != window)
        return {};
    const XConfigureEvent& told = event.xconfigure;
    return DesktopRect { told.x, told.y, told.width, told.height };
}

// The event has to be a ClientMessage, as XNewsOf's Asked makes sure: xclient is read unchecked. A
// toggle (2) leaves `full` unset; source 2 is a pager.
XStateRequest XStateRequestOf(const XEvent& event)
{
    const long action = event.xclient.data.l[0];
    XStateRequest request;
    if (action != 2)
        request.full = action == 1;
    request.byPager = event.xclient.data.l[3] == 2;
    return request;
}

// Key presses and releases carry their keycode. A keymap notice gives the held state of keycodes 8
// to 255, and every other event gives the default news.
XKeyNews XKeyNewsOf(const XEvent& event)
{
    XKeyNews news;
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
        news.kind = event.type == KeyPress ? XKeyNews::Pressed : XKeyNews::Released;
        news.keycode = event.xkey.keycode;
        break;
    case KeymapNotify:
        news.kind = XKeyNews::Holding;
        // The first byte, keycodes 0 to 7, is not sent: no key has them.
        for (unsigned keycode = 8; keycode < 256; ++keycode)
            news.held[keycode] = (event.xkeymap.key_vector[keycode / 8] >> (keycode % 8)) & 1;
        break;
    default:
        break;
    }
    return news;
}

// No manager at all gives the default result. A stale check window gives WithoutState with id 0;
// otherwise the state depends on whether _NET_SUPPORTED lists full screen, and the id is the check
// window's.
WindowManagerSeen XFullScreenManager(SDL_Window* window)
{
    const std::optional<XWindowRef> x = XOf(window);
    if (!x)
        return {};
    const LoadedLibrary xlib(kXlib);
    const auto attributes = xlib.Find<Status(Display*, Window, XWindowAttributes*)>("XGetWindowAttributes");
    const auto atom = xlib.Find<Atom(Display*, const char*, Bool)>("XInternAtom");
    const Window root = DefaultRootWindow(x->display);
    XWindowAttributes got {};
    // A window manager is the client that redirects the root's children.
    if (!attributes || !atom || !attributes(x->display, root, &got) ||
        !(got.all_event_masks & SubstructureRedirectMask))
        return {};
    // Its check window names itself; one left by a window manager that
    // went names nothing, as it is gone with it.
    const Atom check = atom(x->display, "_NET_SUPPORTING_WM_CHECK", False);
    const std::vector<long> named = ReadLongs(xlib, x->display, root, check, 1);
    // A live check window holds the same property pointing to itself; one that reads otherwise, or
    // not at all, is taken as stale.
    if (named.empty() || ReadLongs(xlib, x->display, Window(named[0]), check, 1) != named)
        return { FullScreenManager::WithoutState, 0 };
    const std::vector<long> supported = ReadLongs(xlib, x->display, root, atom(x->display, "_NET_SUPPORTED", False), 1024);
    return { Holds(supported, atom(x->display, "_NET_WM_STATE_FULLSCREEN", False)) ? FullScreenManager::WithState
                                                                                  : FullScreenManager::WithoutState,
             static_cast<unsigned long>(named[0]) };
}

namespace {

// Asks the window manager for the full-screen state of the window: each of
// `actions` in turn (0 takes the state away, 1 adds it), the window given
// `between`'s place and size after one that takes it away.
void AskFullScreenState(SDL_Window* window, std::initializer_list<long> actions,
                        const std::optional<DesktopRect>& between)
{
    const std::optional<XWindowRef> x = XOf(window);
    if (!x)
        return;
    const LoadedLibrary xlib(kXlib);
    const auto atom = xlib.Find<Atom(Display*, const char*, Bool)>("XInternAtom");
    const auto send = xlib.Find<Status(Display*, Window, Bool, long, XEvent*)>("XSendEvent");
    const auto flush = xlib.Find<int(Display*)>("XFlush");
    const auto put = xlib.Find<int(Display*, Window, int, int, unsigned, unsigned)>("XMoveResizeWindow");
    // The move and resize are optional, so a missing XMoveResizeWindow only drops `between`.
    if (!atom || !send || !flush)
        return;
    // _NET_WM_STATE's request; the source 1 is an application.
    for (const long action : actions) {
        XEvent ask {};
        ask.xclient.type = ClientMessage;
        ask.xclient.window = x->window;
        ask.xclient.message_type = atom(x->display, "_NET_WM_STATE", False);
        ask.xclient.format = 32;
        ask.xclient.data.l[0] = action;
        ask.xclient.data.l[1] = long(atom(x->display, "_NET_WM_STATE_FULLSCREEN", False));
        // data.l[2], the second state, stays 0, so only full screen is asked for.
        ask.xclient.data.l[3] = 1;
        send(x->display, DefaultRootWindow(x->display), False, SubstructureNotifyMask | SubstructureRedirectMask, &ask);
        // Applied straight after the request that removes the state, and before any later request
        // adds it again, so that the window stands at `between` in between.
        if (action == 0 && between && put)
            put(x->display, x->window, between->x, between->y, unsigned(between->width), unsigned(between->height));
    }
    // One flush sends every request at once, in the order they were made.
    flush(x->display);
}

} // namespace

// Takes the state off and puts it on again, optionally at `between` in the middle.
void XAskFullScreenAgain(SDL_Window* window, const std::optional<DesktopRect>& between)
{
    AskFullScreenState(window, { 0L, 1L }, between);
}

void XAskFullScreen(SDL_Window* window, bool full)
{
    AskFullScreenState(window, { full ? 1L : 0L }, std::nullopt);
}

// Writes the state into the window's own _NET_WM_STATE property, appending one atom, instead of
// asking the window manager. Skipped where it is already listed, so the atom is never added twice.
void XAnnounceFullScreen(SDL_Window* window)
{
    const std::optional<XWindowRef> x = XOf(window);
    if (!x)
        return;
    const LoadedLibrary xlib(kXlib);
    const auto atom = xlib.Find<Atom(Display*, const char*, Bool)>("XInternAtom");
    const auto change = xlib.Find<int(Display*, Window, Atom, Atom, int, int, const unsigned char*, int)>(
        "XChangeProperty");
    if (!atom || !change)
        return;
    if (XHoldsFullScreen(window))
        return;
    const long item = long(atom(x->display, "_NET_WM_STATE_FULLSCREEN", False));
    change(x->display, x->window, atom(x->display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeAppend,
           reinterpret_cast<const unsigned char*>(&item), 1);
}

// Once override_redirect is set, the server stops passing the window's later map and configure
// requests to the window manager. Nothing is flushed here.
void XPassByManager(SDL_Window* window)
{
    const std::optional<XWindowRef> x = XOf(window);
    if (!x)
        return;
    const LoadedLibrary xlib(kXlib);
    const auto change = xlib.Find<int(Display*, Window, unsigned long, XSetWindowAttributes*)>(
        "XChangeWindowAttributes");
    XSetWindowAttributes set {};
    set.override_redirect = True;
    if (change)
        change(x->display, x->window, CWOverrideRedirect, &set);
}

// RevertToParent hands focus to the parent if the window goes away; CurrentTime stamps the request
// with the server's time.
void XTakeFocus(SDL_Window* window, bool raise)
{
    const std::optional<XWindowRef> x = XOf(window);
    if (!x)
        return;
    const LoadedLibrary xlib(kXlib);
    const auto toFront = xlib.Find<int(Display*, Window)>("XRaiseWindow");
    const auto focus = xlib.Find<int(Display*, Window, int, Time)>("XSetInputFocus");
    const auto flush = xlib.Find<int(Display*)>("XFlush");
    if (toFront && focus && flush) {
        if (raise)
            toFront(x->display, x->window);
        focus(x->display, x->window, RevertToParent, CurrentTime);
        flush(x->display);
    }
}

// A separate xcb connection; a null name uses DISPLAY. A connection in error is closed again, and
// connection_ is left unset.
OwnXConnection::OwnXConnection(const char* name)
{
    const LoadedLibrary xcb(kXcb);
    const auto connect = xcb.Find<xcb_connection_t*(const char*, int*)>("xcb_connect");
    const auto failed = xcb.Find<int(xcb_connection_t*)>("xcb_connection_has_error");
    const auto disconnect = xcb.Find<void(xcb_connection_t*)>("xcb_disconnect");
    if (!connect || !failed || !disconnect)
        return;
    xcb_connection_t* connection = connect(name, nullptr);
    // xcb_connect returns an object in the failed state rather than null.
    if (failed(connection))
        disconnect(connection);
    else
        connection_ = connection;
}

// Disconnects only what the constructor connected.
OwnXConnection::~OwnXConnection()
{
    const LoadedLibrary xcb(kXcb);
    if (const auto disconnect = xcb.Find<void(xcb_connection_t*)>("xcb_disconnect"); connection_ && disconnect)
        disconnect(static_cast<xcb_connection_t*>(connection_));
}

// -1 without a connection or symbol, otherwise the socket that can be polled for this connection's
// events.
int OwnXConnection::Socket() const
{
    const LoadedLibrary xcb(kXcb);
    const auto socket = xcb.Find<int(xcb_connection_t*)>("xcb_get_file_descriptor");
    return connection_ && socket ? socket(static_cast<xcb_connection_t*>(connection_)) : -1;
}

bool OwnXConnection::WatchMonitors()
{
    if (!connection_)
        return false;
    // Loaded here: SDL's drivers do not use it (the GL driver may have).
    void* randr = dlopen("libxcb-randr.so.0", RTLD_LAZY);
    if (!randr)
        return false;
    const LoadedLibrary xcb(kXcb);
    const auto extension = xcb.Find<const xcb_query_extension_reply_t*(xcb_connection_t*, xcb_extension_t*)>(
        "xcb_get_extension_data");
    const auto setup = xcb.Find<const xcb_setup_t*(xcb_connection_t*)>("xcb_get_setup");
    const auto screens = xcb.Find<xcb_screen_iterator_t(const xcb_setup_t*)>("xcb_setup_roots_iterator");
    const auto discard = xcb.Find<void(xcb_connection_t*, unsigned)>("xcb_discard_reply");
    const auto flush = xcb.Find<int(xcb_connection_t*)>("xcb_flush");
    auto* id = static_cast<xcb_extension_t*>(dlsym(randr, "xcb_randr_id"));
    // RandR's requests as libxcb-randr makes them: the version the client
    // speaks (1.5: the notices of outputs and monitors), and the notices
    // it asks for on a window.
    const auto version = reinterpret_cast<xcb_void_cookie_t (*)(xcb_connection_t*, uint32_t, uint32_t)>(
        dlsym(randr, "xcb_randr_query_version"));
    const auto select = reinterpret_cast<xcb_void_cookie_t (*)(xcb_connection_t*, xcb_window_t, uint16_t)>(
        dlsym(randr, "xcb_randr_select_input"));
    auto* connection = static_cast<xcb_connection_t*>(connection_);
    const xcb_query_extension_reply_t* reply = extension && id ? extension(connection, id) : nullptr;
    if (reply && reply->present && setup && screens && discard && flush && version && select) {
        // The version has to be agreed on before selecting input; its reply is discarded rather
        // than awaited.
        discard(connection, version(connection, 1, 5).sequence);
        // Screen changes, CRTC changes and output changes.
        select(connection, screens(setup(connection)).data->root, 1 | 2 | 4);
        flush(connection);
        // RandR's first event code, which MonitorsChanged compares against. It is set only where
        // every request was made, and the return value reports whether it is set.
        randrEvents_ = reply->first_event;
    }
    dlclose(randr);
    return randrEvents_ >= 0;
}

// Drains every event already received on this connection and reports whether any of them is one of
// RandR's first two events. Each event is freed with free, as xcb allocates them.
bool OwnXConnection::MonitorsChanged()
{
    const LoadedLibrary xcb(kXcb);
    const auto poll = xcb.Find<xcb_generic_event_t*(xcb_connection_t*)>("xcb_poll_for_event");
    if (!connection_ || randrEvents_ < 0 || !poll)
        return false;
    bool changed = false;
    while (xcb_generic_event_t* event = poll(static_cast<xcb_connection_t*>(connection_))) {
        // The screen's change, or one of RandR's notices.
        const int type = event->response_type & 0x7f;
        changed = changed || type == randrEvents_ || type == randrEvents_ + 1;
        std::free(event);
    }
    return changed;
}

// Sends a synthetic MapNotify about `window` to the window itself, with StructureNotify's mask, so
// clients that watch its structure, SDL among them, receive one with send_event set. Propagation
// is off.
void OwnXConnection::TellMapped(unsigned long window)
{
    const LoadedLibrary xcb(kXcb);
    const auto send = xcb.Find<xcb_void_cookie_t(xcb_connection_t*, uint8_t, xcb_window_t, uint32_t, const char*)>(
        "xcb_send_event");
    const auto flush = xcb.Find<int(xcb_connection_t*)>("xcb_flush");
    if (!connection_ || !window || !send || !flush)
        return;
    xcb_map_notify_event_t map {};
    map.response_type = XCB_MAP_NOTIFY;
    map.event = xcb_window_t(window);
    map.window = xcb_window_t(window);
    // The server takes every event as 32 bytes, whatever its kind.
    char event[32] {};
    // xcb_send_event copies 32 bytes, so the struct has to fit in the zeroed buffer.
    static_assert(sizeof map <= sizeof event);
    std::memcpy(event, &map, sizeof map);
    auto* connection = static_cast<xcb_connection_t*>(connection_);
    send(connection, 0, xcb_window_t(window), XCB_EVENT_MASK_STRUCTURE_NOTIFY, event);
    flush(connection);
}
#else
// Without the X11 driver no window has an X id.
unsigned long XWindowOf(SDL_Window*)
{
    return 0;
}
#endif

} // namespace platform
