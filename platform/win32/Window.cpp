#include "platform/win32/WindowState.h"

#include "platform/Backend.h"
#include "platform/win32/Registry.h"
#include "platform/win32/Sync.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>
#include <unistd.h>

namespace platform {

WindowState& Windows()
{
    static WindowState state;
    return state;
}

WindowRecord* FindWindowRecord(HWND window)
{
    auto& windows = Windows().windows;
    auto it = windows.find(window);
    return it == windows.end() ? nullptr : &it->second;
}

FrameExtents FrameFor(DWORD style)
{
    return (style & WS_CAPTION) == WS_CAPTION ? Backing().Frame() : FrameExtents {};
}

RECT WindowRectOf(const WindowRecord& rec)
{
    RECT rect { rec.x, rec.y, rec.x + rec.width, rec.y + rec.height };
    AdjustWindowRect(&rect, rec.style, FALSE);
    return rect;
}

namespace {

// A window's own rectangle into the record's client rectangle.
void PlaceClient(WindowRecord& rec, int x, int y, int width, int height)
{
    const FrameExtents f = FrameFor(rec.style);
    rec.x = x + f.left, rec.y = y + f.top;
    rec.width = std::max(width - f.left - f.right, 0), rec.height = std::max(height - f.top - f.bottom, 0);
}

bool ShowsMode(const WindowRecord& rec)
{
    return rec.modeWidth > 0 && rec.modeHeight > 0 && rec.width > 0 && rec.height > 0;
}

// How a window shows its client area: the client size (the display mode a
// full-screen window shows, else the window's own client size) and the
// window's size in its own pixels (the window system's for the window it
// shows, which the desktop may have resized; else the record's).
struct Showing {
    int clientWidth, clientHeight;
    int pixelWidth, pixelHeight;
    bool mode;
    // Window pixels and client points differ: a display mode (the pointer
    // then never leaves it), or a client area shown at another size.
    bool Mapped() const
    {
        return clientWidth > 0 && clientHeight > 0 && pixelWidth > 0 && pixelHeight > 0 &&
               (mode || clientWidth != pixelWidth || clientHeight != pixelHeight);
    }
};

Showing ShowingOf(const WindowRecord& rec)
{
    Showing s { rec.width, rec.height, rec.width, rec.height, ShowsMode(rec) };
    if (s.mode)
        s.clientWidth = rec.modeWidth, s.clientHeight = rec.modeHeight;
    if (rec.backed) {
        int w = 0, h = 0;
        Backing().WindowSize(w, h);
        if (w > 0 && h > 0)
            s.pixelWidth = w, s.pixelHeight = h;
    }
    return s;
}

int64_t FloorDiv(int64_t n, int64_t d)
{
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}

} // namespace

POINT WindowPixelToClient(const WindowRecord& rec, int x, int y)
{
    const Showing s = ShowingOf(rec);
    if (!s.Mapped())
        return { x, y };
    // The client area is shown at FitFrame's place. A display mode is the
    // whole screen: the pointer over the bars is at the nearest edge. A
    // window's pointer may be outside its client area (captured drags).
    const DesktopRect fit = FitFrame(s.clientWidth, s.clientHeight, s.pixelWidth, s.pixelHeight);
    const bool clamp = s.mode;
    auto map = [clamp](int v, int start, int size, int client) {
        const int64_t c = FloorDiv(int64_t(v - start) * client, size);
        return int(clamp ? std::clamp<int64_t>(c, 0, client - 1) : c);
    };
    return { map(x, fit.x, fit.width, s.clientWidth), map(y, fit.y, fit.height, s.clientHeight) };
}

POINT ClientToWindowPixel(const WindowRecord& rec, POINT client)
{
    const Showing s = ShowingOf(rec);
    if (!s.Mapped())
        return client;
    const DesktopRect fit = FitFrame(s.clientWidth, s.clientHeight, s.pixelWidth, s.pixelHeight);
    // The first window pixel that maps back to the client point.
    auto map = [](int v, int start, int size, int clientSize) {
        return start + int(-FloorDiv(-int64_t(v) * size, clientSize));
    };
    return { map(client.x, fit.x, fit.width, s.clientWidth), map(client.y, fit.y, fit.height, s.clientHeight) };
}

bool MapsWindowPixels(const WindowRecord& rec)
{
    return ShowingOf(rec).Mapped();
}

void SetWindowDisplayMode(HWND window, int width, int height)
{
    if (WindowRecord* rec = FindWindowRecord(window))
        rec->modeWidth = width, rec->modeHeight = height;
}

WindowSystem& Backing()
{
    if (Windows().lost) {
        static ScriptedWindows gone;
        return gone;
    }
    return CurrentBackend().GetWindows();
}

namespace {
// The window system showing the backed window, for the crash handler, which
// may not look up the backend (that takes a lock).
std::atomic<WindowSystem*> gShowing { nullptr };
void (*gLostExit)(int) = nullptr;
// A lost (or cut) connection ends the process when the program ends.
std::atomic<bool> gEndsLost { false };
// The backend cut its connection to end a run whose stop signal waited in
// vain for the display server: the loss ends the run as a close, code 0.
std::atomic<bool> gCutForStop { false };

int LostCode()
{
    return gCutForStop ? 0 : 1;
}

// Ends the process with `code` and none of exit's clean-up, which would take
// the windows down over a connection that is gone or held; what a normal
// exit still writes (settings whose write failed) is written first.
[[noreturn]] void EndNow(int code)
{
    if (gLostExit)
        gLostExit(code);
    WriteUnwrittenRegistry();
    std::fflush(nullptr);
    _exit(code);
}

// At the program's end (exit, or a return from main), after a lost or cut
// connection. Registered after the window system was made, so it runs
// before that is destroyed.
void EndLostRun()
{
    if (!gEndsLost)
        return;
    CloseNoticeInbox();
    EndNow(LostCode());
}

// Has the program's end, whenever it comes, end the process at once (see
// EndNow); not where a test ends it its own way.
void EndAtExit()
{
    if (gLostExit)
        return;
    static const bool registered = std::atexit(EndLostRun) == 0;
    gEndsLost = registered;
}

// Takes the window system from the program, once, and has every window
// hear that the session ends; `forced`: the process ends right after (the
// windows save what needs no display at once, as nothing after is sure to
// run). A connection lost, not cut for a stop, is said on stderr.
void EndWindowSystem(bool forced)
{
    WindowState& s = Windows();
    // Taken again while the windows hear of it: no second round.
    if (s.lost)
        return;
    s.lost = true;
    gShowing = nullptr;
    if (!gCutForStop)
        std::fputs("The connection to the display was lost: the program ends.\n", stderr);
    if (!forced)
        EndAtExit();
    // Every window hears it, as every top-level window does on Windows; the
    // calls they make on the window system reach no display.
    std::vector<HWND> windows;
    for (const auto& [handle, rec] : s.windows)
        windows.push_back(handle);
    for (HWND window : windows)
        SendMessageA(window, WM_ENDSESSION, TRUE, forced ? ENDSESSION_CRITICAL : 0);
    CloseNoticeInbox();
}
} // namespace

void WindowSystemLost()
{
    EndWindowSystem(false);
}

void WindowSystemLostNow()
{
    EndWindowSystem(true);
    EndNow(LostCode());
}

void EndRunForHeldThread(DWORD held)
{
    StandInForThread(held);
    EndWindowSystem(true);
    EndNow(LostCode());
}

void WindowSystemCutForStop()
{
    gCutForStop = true;
    // The connection is gone for the library as well, which would wait on
    // it in exit's clean-up, before the program hears of the loss.
    EndAtExit();
}

bool WindowSystemIsLost()
{
    return Windows().lost;
}

void SetWindowSystemLostExit(void (*end)(int code))
{
    gLostExit = end;
}

void HideWindowAfterCrash()
{
    if (WindowSystem* shown = gShowing.load())
        shown->HideAfterCrash();
}

void ResetWindows()
{
    WindowState& s = Windows();
    if (s.backedWindow)
        Backing().Close();
    gShowing = nullptr;
    gEndsLost = false;
    gCutForStop = false;
    CloseNoticeInbox();
    s = WindowState();
}

} // namespace platform

using namespace platform;

namespace {

struct Icon {
    std::vector<uint32_t> argb;
    int width = 0;
    int height = 0;
};

std::map<std::string, Icon>& Icons()
{
    static std::map<std::string, Icon> icons;
    return icons;
}

} // namespace

void platform::RegisterIcon(const std::string& name, const uint32_t* argb, int width, int height)
{
    if (!argb || width <= 0 || height <= 0)
        return;
    Icons()[name] = Icon { std::vector<uint32_t>(argb, argb + size_t(width) * height), width, height };
}

HICON LoadIconA(HINSTANCE, LPCSTR name)
{
    auto it = Icons().find(name ? name : "");
    return it == Icons().end() ? nullptr : &it->second;
}

ATOM RegisterClassA(const WNDCLASSA* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName)
        return 0;
    Windows().classes[windowClass->lpszClassName] = *windowClass;
    return ATOM(Windows().classes.size());
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND, HMENU, HINSTANCE, LPVOID)
{
    WindowState& s = Windows();
    auto cls = s.classes.find(className ? className : "");
    if (cls == s.classes.end())
        return nullptr;
    WindowRecord rec;
    rec.proc = cls->second.lpfnWndProc;
    rec.style = style;
    rec.exStyle = exStyle;
    PlaceClient(rec, x, y, width, height);
    rec.visible = (style & WS_VISIBLE) != 0;
    // Only windows with a look of their own reach the backend; the backend
    // keeps one, so a newer one takes its place.
    rec.backed = (style & (WS_POPUP | WS_CAPTION)) != 0;
    if (rec.backed) {
        if (s.backedWindow)
            DestroyWindow(s.backedWindow);
        const bool fullscreen = (exStyle & WS_EX_TOPMOST) != 0;
        if (!Backing().Open(windowName ? windowName : "", rec.x, rec.y, rec.width, rec.height, fullscreen,
                            rec.visible))
            return nullptr;
        if (const auto* icon = static_cast<const Icon*>(cls->second.hIcon))
            Backing().SetIcon(icon->argb.data(), icon->width, icon->height);
        if (fullscreen) {
            DesktopRect screen = Backing().Screen();
            rec.x = screen.x, rec.y = screen.y, rec.width = screen.width, rec.height = screen.height;
        }
        s.active = rec.visible && Backing().HasInputFocus();
        gShowing = &Backing();
        OpenNoticeInbox();
    }
    HWND window = reinterpret_cast<HWND>(s.nextHandle++);
    s.windows[window] = rec;
    if (rec.backed)
        s.backedWindow = window;
    if (rec.proc)
        rec.proc(window, WM_CREATE, 0, 0);
    return window;
}

BOOL SetWindowTextA(HWND window, LPCSTR text)
{
    WindowRecord* rec = FindWindowRecord(window);
    if (!rec)
        return FALSE;
    if (rec->backed && window == Windows().backedWindow)
        Backing().SetTitle(text ? text : "");
    return TRUE;
}

BOOL DestroyWindow(HWND window)
{
    WindowState& s = Windows();
    WindowRecord* rec = FindWindowRecord(window);
    if (!rec)
        return FALSE;
    if (rec->proc)
        rec->proc(window, WM_DESTROY, 0, 0);
    rec = FindWindowRecord(window);
    if (!rec)
        return TRUE;
    if (rec->backed && s.backedWindow == window) {
        Backing().Close();
        gShowing = nullptr;
        CloseNoticeInbox();
        s.backedWindow = nullptr;
        s.active = false;
        s.mouseInside = false;
    }
    std::erase_if(s.timers, [&](const Timer& t) { return t.window == window; });
    std::erase_if(s.queue, [&](const MSG& m) { return m.hwnd == window; });
    if (s.capture == window)
        ReleaseCapture();
    s.windows.erase(window);
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    return FindWindowRecord(window) != nullptr;
}

BOOL ShowWindow(HWND window, int command)
{
    WindowRecord* rec = FindWindowRecord(window);
    if (!rec)
        return FALSE;
    const bool wasVisible = rec->visible;
    const bool wasMinimized = rec->minimized;
    rec->visible = command != SW_HIDE;
    if (command == SW_RESTORE || command == SW_SHOWNORMAL)
        rec->minimized = false;
    if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED)
        rec->minimized = true;
    const bool minimized = rec->minimized;
    RECT client {};
    GetClientRect(window, &client);
    if (rec->backed) {
        Backing().Show(rec->visible);
        if (command == SW_RESTORE)
            Backing().Restore();
    }
    // As on Windows, the window hears at once that it was minimized or
    // restored; the window system may never say so itself (a restore it
    // did not start).
    if (minimized != wasMinimized)
        SendMessageA(window, WM_SIZE, minimized ? SIZE_MINIMIZED : SIZE_RESTORED,
                     minimized ? 0 : MAKELPARAM(client.right, client.bottom));
    return wasVisible ? TRUE : FALSE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL)
{
    WindowRecord* rec = FindWindowRecord(window);
    if (!rec)
        return FALSE;
    PlaceClient(*rec, x, y, width, height);
    if (rec->backed)
        Backing().Move(rec->x, rec->y, rec->width, rec->height);
    return TRUE;
}

BOOL SetForegroundWindow(HWND window)
{
    WindowRecord* rec = FindWindowRecord(window);
    if (!rec)
        return FALSE;
    if (rec->backed) {
        Backing().Raise();
        // As on Windows, the program's own window comes to the front and is
        // activated at once; the backend's focus event that follows changes
        // nothing more.
        if (rec->visible && !rec->minimized)
            Activate(true);
    }
    return TRUE;
}

HWND GetActiveWindow()
{
    WindowState& s = Windows();
    return s.active ? s.backedWindow : nullptr;
}

BOOL IsIconic(HWND window)
{
    WindowRecord* rec = FindWindowRecord(window);
    return rec && rec->minimized ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement)
{
    WindowRecord* rec = FindWindowRecord(window);
    if (!rec || !placement)
        return FALSE;
    placement->flags = 0;
    placement->showCmd = rec->minimized ? SW_SHOWMINIMIZED : rec->visible ? SW_SHOWNORMAL : SW_HIDE;
    placement->ptMinPosition = { -1, -1 };
    placement->ptMaxPosition = { -1, -1 };
    // The backed window's place as the desktop has it, where the window
    // system has yet to tell of a move.
    WindowRecord normal = *rec;
    if (rec->backed)
        Backing().UntoldPlace(normal.x, normal.y);
    placement->rcNormalPosition = WindowRectOf(normal);
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    WindowRecord* rec = FindWindowRecord(window);
    if (!rec || !rect)
        return FALSE;
    *rect = ShowsMode(*rec) ? RECT { 0, 0, rec->modeWidth, rec->modeHeight } : RECT { 0, 0, rec->width, rec->height };
    return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL)
{
    if (!rect)
        return FALSE;
    const FrameExtents f = FrameFor(style);
    *rect = { rect->left - f.left, rect->top - f.top, rect->right + f.right, rect->bottom + f.bottom };
    return TRUE;
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value)
{
    WindowRecord* rec = FindWindowRecord(window);
    if (!rec || index != GWL_USERDATA)
        return 0;
    LONG_PTR old = rec->userData;
    rec->userData = value;
    return old;
}

LONG_PTR GetWindowLongPtrA(HWND window, int index)
{
    WindowRecord* rec = FindWindowRecord(window);
    return rec && index == GWL_USERDATA ? rec->userData : 0;
}

static POINT ClientOrigin(HWND window, const WindowRecord& rec)
{
    POINT origin { rec.x, rec.y };
    if (ShowsMode(rec))
        return { 0, 0 }; // the whole screen
    if (rec.backed && window == Windows().backedWindow) {
        int x = 0, y = 0;
        Backing().ClientOrigin(x, y);
        origin = { x, y };
    }
    return origin;
}

BOOL ClientToScreen(HWND window, POINT* point)
{
    WindowRecord* rec = FindWindowRecord(window);
    if (!rec || !point)
        return FALSE;
    POINT o = ClientOrigin(window, *rec);
    point->x += o.x, point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point)
{
    WindowRecord* rec = FindWindowRecord(window);
    if (!rec || !point)
        return FALSE;
    POINT o = ClientOrigin(window, *rec);
    point->x -= o.x, point->y -= o.y;
    return TRUE;
}

HWND WindowFromPoint(POINT point)
{
    WindowState& s = Windows();
    WindowRecord* rec = FindWindowRecord(s.backedWindow);
    if (!rec || !rec->visible || rec->minimized || !s.mouseInside)
        return nullptr;
    POINT o = ClientOrigin(s.backedWindow, *rec);
    RECT client {};
    GetClientRect(s.backedWindow, &client);
    const int x = point.x - o.x, y = point.y - o.y;
    return x >= 0 && y >= 0 && x < client.right && y < client.bottom ? s.backedWindow : nullptr;
}

HWND SetCapture(HWND window)
{
    WindowState& s = Windows();
    HWND old = s.capture;
    s.capture = window;
    Backing().SetCapture(window != nullptr);
    return old;
}

BOOL ReleaseCapture()
{
    Windows().capture = nullptr;
    Backing().SetCapture(false);
    return TRUE;
}

HWND GetCapture()
{
    return Windows().capture;
}

BOOL SetCursorPos(int x, int y)
{
    WindowState& s = Windows();
    WindowRecord* rec = FindWindowRecord(s.backedWindow);
    if (!rec)
        return FALSE;
    POINT o = ClientOrigin(s.backedWindow, *rec);
    const POINT at = ClientToWindowPixel(*rec, { x - o.x, y - o.y });
    Backing().WarpMouse(at.x, at.y);
    return TRUE;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    int x = 0, y = 0;
    Backing().MousePosition(x, y);
    *point = { x, y };
    // Over a window that shows a mode or its client area scaled, the pointer
    // is where it is over the client area, so that ScreenToClient gives the
    // client point the mouse messages give.
    WindowState& s = Windows();
    if (WindowRecord* rec = FindWindowRecord(s.backedWindow); rec && MapsWindowPixels(*rec)) {
        int ox = 0, oy = 0;
        Backing().ClientOrigin(ox, oy);
        const POINT client = WindowPixelToClient(*rec, x - ox, y - oy);
        const POINT origin = ClientOrigin(s.backedWindow, *rec);
        *point = { origin.x + client.x, origin.y + client.y };
    }
    return TRUE;
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
        return Backing().Screen().width;
    case SM_CYSCREEN:
        return Backing().Screen().height;
    case SM_CXFULLSCREEN:
        return Backing().WorkArea().width;
    case SM_CYFULLSCREEN:
        return Backing().WorkArea().height;
    default:
        return 0; // SM_TABLETPC among others: not a tablet
    }
}

BOOL SystemParametersInfoA(UINT action, UINT, LPVOID out, UINT)
{
    if (!out)
        return FALSE;
    switch (action) {
    case SPI_GETWORKAREA: {
        DesktopRect area = Backing().WorkArea();
        *static_cast<RECT*>(out) = { area.x, area.y, area.x + area.width, area.y + area.height };
        return TRUE;
    }
    case SPI_GETSCREENSAVEACTIVE:
    case SPI_GETSCREENSAVERRUNNING:
        *static_cast<BOOL*>(out) = FALSE;
        return TRUE;
    case SPI_GETSCREENSAVETIMEOUT:
        *static_cast<UINT*>(out) = 0;
        return TRUE;
    default:
        return FALSE;
    }
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags)
{
    if (!rect || flags != MONITOR_DEFAULTTOPRIMARY)
        return nullptr;
    const DesktopRect place { rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top };
    // Monitor n is the handle n + 1: no monitor is null.
    return reinterpret_cast<HMONITOR>(intptr_t(DisplayForPlace(Backing().Displays(), place)) + 1);
}

BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info)
{
    if (!info || info->cbSize < sizeof(MONITORINFO))
        return FALSE;
    const std::vector<DisplayArea> displays = Backing().Displays();
    const intptr_t index = reinterpret_cast<intptr_t>(monitor) - 1;
    if (index < 0 || size_t(index) >= displays.size())
        return FALSE;
    auto rect = [](const DesktopRect& r) { return RECT { r.x, r.y, r.x + r.width, r.y + r.height }; };
    info->rcMonitor = rect(displays[size_t(index)].bounds);
    info->rcWork = rect(displays[size_t(index)].workArea);
    info->dwFlags = index == 0 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

HMODULE GetModuleHandleA(LPCSTR name)
{
    static char programModule;
    return name ? nullptr : reinterpret_cast<HMODULE>(&programModule);
}

