// A window manager that lists the desktop's full-screen state but keeps
// every window it manages framed: it puts each 19 pixels down, under a
// title bar of that height, and hears no request to change its place, its
// size or its state, though it writes the full-screen state into a window's
// list when asked. A desktop does this when its window manager takes over a
// full-screen window as it starts (fluxbox in a session's autostart). The
// full-screen test runs it on the display that DISPLAY names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <initializer_list>

namespace {

constexpr int kTitle = 19;

Atom Named(Display* x, const char* name)
{
    return XInternAtom(x, name, False);
}

// Puts the window under the title bar, of the size it has, and says it is
// managed (ICCCM's WM_STATE, normal).
void Manage(Display* x, Window window)
{
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(x, window, &attributes) || attributes.override_redirect)
        return;
    XMoveWindow(x, window, 0, kTitle);
    const long state[2] = { NormalState, 0 };
    XChangeProperty(x, window, Named(x, "WM_STATE"), Named(x, "WM_STATE"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(state), 2);
    XMapWindow(x, window);
}

} // namespace

int main()
{
    Display* x = XOpenDisplay(nullptr);
    if (!x)
        return 1;
    const Window root = DefaultRootWindow(x);
    XSelectInput(x, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(x, False);
    // It names itself, and lists the full-screen state.
    const Window check = XCreateSimpleWindow(x, root, -10, -10, 1, 1, 0, 0, 0);
    const long checkId = long(check);
    for (const Window on : { root, check })
        XChangeProperty(x, on, Named(x, "_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&checkId), 1);
    XChangeProperty(x, check, Named(x, "_NET_WM_NAME"), Named(x, "UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>("framing"), 7);
    const long supported[2] = { long(Named(x, "_NET_WM_STATE")), long(Named(x, "_NET_WM_STATE_FULLSCREEN")) };
    XChangeProperty(x, root, Named(x, "_NET_SUPPORTED"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(supported), 2);
    XSync(x, False);
    for (;;) {
        XEvent event;
        XNextEvent(x, &event);
        if (event.type == MapRequest) {
            Manage(x, event.xmaprequest.window);
        } else if (event.type == ConfigureRequest) {
            // Only its stacking; the place and size stay.
            const XConfigureRequestEvent& asked = event.xconfigurerequest;
            XWindowChanges changes {};
            changes.sibling = asked.above;
            changes.stack_mode = asked.detail;
            XConfigureWindow(x, asked.window, asked.value_mask & (CWSibling | CWStackMode), &changes);
        } else if (event.type == ClientMessage && event.xclient.message_type == Named(x, "_NET_WM_STATE") &&
                   event.xclient.data.l[0] == 1) {
            const long full = long(Named(x, "_NET_WM_STATE_FULLSCREEN"));
            XChangeProperty(x, event.xclient.window, Named(x, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&full), 1);
        }
        XFlush(x);
    }
}
