#pragma once
// The window backend interface: one top-level window at a time, its events
// in the backend's own terms, the desktop, cursors and the clipboard.
// Backends only translate; platform/win32/Messages turns these events into
// Windows messages with Windows' order and rules.
#include <cstdint>
#include <deque>
#include <list>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct WindowEvent {
    enum Kind {
        MouseMove,    // x, y in client pixels
        MouseButton,  // button 1 left, 2 middle, 3 right; down; clicks (2 = second click of a double click)
        MouseWheel,   // wheel: notches up positive, fractional where the device reports precise steps
        MouseEnter,
        MouseLeave,
        Key,          // key: Windows virtual-key code; down; repeat
        Text,         // text: UTF-8
        FocusGained,
        FocusLost,
        Minimized,
        Maximized,
        Restored,
        Moved,        // x, y: the window's new position on the desktop
        Close,
        // The desktop took the full-screen window out of full screen, or
        // put the window full screen, at the player's word to it. Nothing
        // more changes until the program opens the window again in the mode
        // it decides on (see Open).
        LeftFullScreen,
        EnteredFullScreen,
    };
    Kind kind = MouseMove;
    int x = 0;
    int y = 0;
    int button = 0;
    int clicks = 1;
    bool down = false;
    bool repeat = false;
    int key = 0;
    float wheel = 0;
    std::string text;
};

struct DesktopRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const DesktopRect&) const = default;
};

// What a window manager draws around a window's client area: a border on
// each side, the title bar in the top one.
struct FrameExtents {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const FrameExtents&) const = default;
};

// Where a frame of frameWidth x frameHeight lies in an output of outWidth x
// outHeight (a full-screen window, or a window the desktop resized): scaled
// until it meets two opposite edges, its aspect kept, centred between bars
// on the other two. The whole output when the sizes are equal.
DesktopRect FitFrame(int frameWidth, int frameHeight, int outWidth, int outHeight);

// A display of the desktop: its bounds, and its work area (without task
// bars and panels), which is empty for a monitor switched off (the window
// system can keep one listed).
struct DisplayArea {
    DesktopRect bounds;
    DesktopRect workArea;
};

// The display (index into `displays`) to place a window at `place` on: the
// one that holds the most of it, where that one has a work area; else the
// first one (the primary) where it has one, else the first that has one;
// 0 when none has.
int DisplayForPlace(const std::vector<DisplayArea>& displays, const DesktopRect& place);

class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // False when no window can be made (no video driver).
    virtual bool Available() { return true; }
    // Opens the window with its client area at x, y (desktop coordinates)
    // and of width x height; where a window manager frames it, the frame
    // stands around that, as Frame() says it will. A `fullscreen` window
    // takes the window system's full-screen state on the display that holds
    // the window, or held the last one (the primary display when there was
    // none); x, y, width and height are then not used. A window opened
    // right after Close (a switch between windowed and full screen) may be
    // the same window in its new state, keeping its place on the desktop
    // and its last picture, or a new one in its place showing that picture.
    virtual bool Open(const std::string& title, int x, int y, int width, int height, bool fullscreen, bool visible) = 0;
    virtual void Close() = 0;
    virtual void Show(bool show) = 0;
    // The client area to x, y, width x height, as Open places it.
    virtual void Move(int x, int y, int width, int height) = 0;
    virtual void Raise() = 0;
    virtual void Restore() = 0;
    virtual void SetTitle(const std::string& title) = 0;
    // The open window's icon, 32-bit ARGB rows top down.
    virtual void SetIcon(const uint32_t* argb, int width, int height) { (void)argb, (void)width, (void)height; }
    // The next event, false when none waits. Never blocks.
    virtual bool Poll(WindowEvent& event) = 0;
    // The bounds and the work area (without task bars and panels) of the
    // display that holds the window, or held the last one; the primary
    // display's before any window. A display without a work area (switched
    // off) is never the one.
    virtual DesktopRect Screen() = 0;
    virtual DesktopRect WorkArea() = 0;
    // Every display of the desktop, the primary first, as they are now.
    virtual std::vector<DisplayArea> Displays() = 0;
    // The frame a window with a title bar gets on this desktop: the open
    // window's once its window manager framed it, else the last one seen;
    // none where nothing frames windows (or before a window was framed).
    virtual FrameExtents Frame() { return {}; }
    // The open window's size in its own pixels, the ones mouse positions are
    // given in: the client area it was opened with unless the desktop
    // resized it (a maximised or full-screen window). 0 x 0 when none is
    // open.
    virtual void WindowSize(int& width, int& height) = 0;
    // Cursor images: 32 x 32, one bit per pixel, rows of 4 bytes, in the
    // SDL sense (data 1 mask 1 black, data 0 mask 1 white, mask 0 clear).
    virtual void* CreateCursor(const uint8_t* data, const uint8_t* mask, int hotX, int hotY) = 0;
    // A system cursor by Windows IDC_* number; null when there is none.
    virtual void* SystemCursor(int idc) = 0;
    // Null hides the cursor.
    virtual void SetCursor(void* cursor) = 0;
    virtual void DestroyCursor(void* cursor) = 0;
    virtual void WarpMouse(int x, int y) = 0;
    virtual void SetCapture(bool on) = 0;
    // Desktop coordinates of the pointer and of the window's client origin.
    virtual void MousePosition(int& x, int& y) = 0;
    virtual void ClientOrigin(int& x, int& y) = 0;
    // The open window's client origin where the desktop last put it at a
    // size of its own, where that is not the place the last Moved event
    // told: a move made just before the desktop's word to put the window
    // in full screen, which the window system tells late or not at all, as
    // the window is on its way there. False where there is none.
    virtual bool UntoldPlace(int& x, int& y) { return (void)x, (void)y, false; }
    virtual bool HasInputFocus() = 0;
    // UTF-8 text.
    virtual void SetClipboard(const std::string& text) = 0;
    virtual std::string GetClipboard() = 0;
    // The display's refresh rate in Hz, 0 when unknown.
    virtual int RefreshRate() { return 0; }
    // The backend's own handle of the open window (for its presenter); null
    // when none is open.
    virtual void* NativeWindow() { return nullptr; }
    // Takes the window off the screen from inside a crash's signal handler:
    // only calls that are safe there, no locks, whatever the crashed thread
    // was doing. Nothing of the window system is used in this process after.
    virtual void HideAfterCrash() {}
};

// The connection to the window system is lost: its server ended under the
// program (a session that ended, a crashed server). A backend calls this
// from whichever of its calls found out, and returns from that call as a
// window system with no display does. The backend is never called again:
// every window of the program hears that the session ends (WM_ENDSESSION),
// and the program goes down as a close takes it down; the notice inbox
// goes, and when the program ends (exit, or a return from main) the process
// ends with code 1, without the clean-up of exit, which would take the
// window down over the dead connection (settings whose write failed get
// the last try that exit gives them).
void WindowSystemLost();
// The same from a call that cannot return: its library would wait for the
// dead server for ever. The windows hear that the session ends with the
// process made to end right after (ENDSESSION_CRITICAL in lParam), where a
// program saves what needs no display, and the process ends with code 1 at
// once, as above.
[[noreturn]] void WindowSystemLostNow();
// The same, run by another thread for the thread `held` (as
// GetCurrentThreadId names it) that calls the window system, held inside
// its library in a wait that cannot return on a server that went. The
// calling thread stands in for the held one (see StandInForThread); the
// held one must never run the program's code again.
[[noreturn]] void EndRunForHeldThread(uint32_t held);
// A stop signal waited in vain while the program waited for a display
// server that does not answer (a stopped X server or compositor): the
// backend cuts its connection, so that whatever waits for the server
// fails, and calls this first. The loss that follows ends the run as a
// close ends it: code 0, and no line on stderr; so does the program's end
// if it comes first (a program that acts on the stop before it hears of
// the loss), without the clean-up of exit. Any thread may call it.
void WindowSystemCutForStop();
// True once the connection was lost (until ResetWindows).
bool WindowSystemIsLost();
// Tests: what ends the process after WindowSystemLostNow instead of _exit
// (it must not return; a test's throws). With one set, a run whose
// connection was lost is not ended at exit either.
void SetWindowSystemLostExit(void (*end)(int code));

// Windows for tests and tools: nothing is shown; events come from a script,
// the desktop is one display of 1024 x 768 with a 40-pixel task bar at the
// bottom (more displays can be added beside it), windows get the frame set
// in `frame` (none unless a test gives one), and the clipboard is a
// string.
class ScriptedWindows final : public WindowSystem {
public:
    bool Open(const std::string& title, int x, int y, int width, int height, bool fullscreen, bool visible) override;
    void Close() override { open = false; }
    void Show(bool show) override { visible = show; }
    void Move(int x, int y, int width, int height) override;
    void Raise() override { focused = true; }
    void Restore() override { minimized = false; }
    void SetTitle(const std::string& t) override { title = t; }
    void SetIcon(const uint32_t*, int width, int height) override { iconWidth = width, iconHeight = height; }
    bool Poll(WindowEvent& event) override;
    DesktopRect Screen() override { return Holding().bounds; }
    DesktopRect WorkArea() override { return Holding().workArea; }
    std::vector<DisplayArea> Displays() override;
    FrameExtents Frame() override { return frame; }
    void WindowSize(int& width, int& height) override
    {
        width = open ? windowWidth : 0, height = open ? windowHeight : 0;
    }
    void* CreateCursor(const uint8_t* data, const uint8_t* mask, int hotX, int hotY) override;
    void* SystemCursor(int idc) override;
    void SetCursor(void* cursor) override { currentCursor = cursor; }
    void DestroyCursor(void* cursor) override;
    void WarpMouse(int x, int y) override { mouseX = windowX + x, mouseY = windowY + y; }
    void SetCapture(bool on) override { captured = on; }
    void MousePosition(int& x, int& y) override { x = mouseX, y = mouseY; }
    void ClientOrigin(int& x, int& y) override { x = windowX, y = windowY; }
    bool UntoldPlace(int& x, int& y) override
    {
        if (untoldPlace)
            x = untoldPlace->x, y = untoldPlace->y;
        return untoldPlace.has_value();
    }
    bool HasInputFocus() override { return focused; }
    void SetClipboard(const std::string& text) override { clipboard = text; }
    std::string GetClipboard() override { return clipboard; }
    int RefreshRate() override { return refreshRate; }
    void HideAfterCrash() override { visible = false; }

    void Push(const WindowEvent& event) { events.push_back(event); }
    // The next Poll finds the connection lost, as a real window system's
    // call finds its server gone; `canReturn` false: inside a call that
    // cannot return (WindowSystemLostNow).
    void LoseConnection(bool canReturn = true)
    {
        connectionLost = true;
        returnsWhenLost = canReturn;
    }

    std::deque<WindowEvent> events;
    // The primary display.
    DesktopRect screen { 0, 0, 1024, 768 };
    DesktopRect workArea { 0, 0, 1024, 728 };
    // Displays beside the primary, anywhere on the desktop.
    std::vector<DisplayArea> otherDisplays;
    FrameExtents frame;
    std::string title;
    int iconWidth = 0;
    int iconHeight = 0;
    bool open = false;
    bool visible = false;
    bool fullscreen = false;
    bool focused = true;
    bool minimized = false;
    bool captured = false;
    int windowX = 0, windowY = 0, windowWidth = 0, windowHeight = 0;
    // Where the desktop has the window, no Moved event having told it.
    struct Place {
        int x = 0, y = 0;
    };
    std::optional<Place> untoldPlace;
    int mouseX = 0, mouseY = 0;
    int refreshRate = 60;
    int opens = 0;
    void* currentCursor = nullptr;
    int liveCursors = 0;
    std::string clipboard;
    bool connectionLost = false;
    bool returnsWhenLost = true;

private:
    // The display that holds the window (open or last), else the primary;
    // one with a work area.
    DisplayArea Holding();

    // The cursors made and not destroyed, freed with the window system (a
    // lost display's stand-in never frees them).
    std::list<int> cursors_;
};

} // namespace platform
