#pragma once
// State shared by the window, message and cursor calls of this layer.
// Main thread only, as on Windows where windows belong to their thread.
#include "platform/WindowSystem.h"
#include "platform/win32/Messages.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace platform {

struct WindowRecord {
    WNDPROC proc = nullptr;
    LONG_PTR userData = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    // The client area on the desktop. The window's own rectangle, the one
    // its calls give and take, is this with the frame around it.
    int x = 0, y = 0, width = 0, height = 0;
    bool visible = false;
    bool minimized = false;
    // Shown through the backend (the main window); others live only here.
    bool backed = false;
    // The display mode a full-screen window shows (0 x 0: none). Its pixels
    // are then the screen's and the client area's: the frame is scaled into
    // the window at FitFrame's place, and the pointer, as on a screen in that
    // mode, never leaves it (over the bars it is at the nearest edge).
    int modeWidth = 0, modeHeight = 0;
};

struct Timer {
    HWND window;
    UINT_PTR id;
    DWORD period;
    DWORD next;
};

struct WindowState {
    std::map<std::string, WNDCLASSA> classes;
    std::map<HWND, WindowRecord> windows;
    uintptr_t nextHandle = 0x100;
    HWND backedWindow = nullptr;
    std::deque<MSG> queue;
    std::vector<Timer> timers;
    std::map<std::string, UINT> registeredMessages;
    HWND capture = nullptr;
    bool active = false;
    bool mouseInside = false;
    int lastMouseX = 0, lastMouseY = 0;
    WPARAM buttons = 0; // MK_LBUTTON, MK_RBUTTON, MK_MBUTTON
    float wheelCarry = 0;
    // Key state as the backend's events left it, and as the messages taken
    // from the queue so far left it (what TranslateMessage and GetKeyState
    // see, as on Windows).
    uint8_t keys[256] = {};
    uint8_t messageKeys[256] = {};
    // The window system's connection was lost: Backing() gives a scripted
    // window system that reaches no display.
    bool lost = false;
};

WindowState& Windows();
WindowRecord* FindWindowRecord(HWND window);
// The frame the desktop gives a window of `style`: the window system's for
// a window with a title bar, none for others.
FrameExtents FrameFor(DWORD style);
// A window's own rectangle (frame included) from its client rectangle.
RECT WindowRectOf(const WindowRecord& rec);
// A point in a window's own pixels (from its top-left corner) in client
// coordinates, and back. The same point unless the window shows its client
// area scaled: a display mode in a full-screen window, or a window the
// desktop resized; the client area then lies at FitFrame's place.
POINT WindowPixelToClient(const WindowRecord& rec, int x, int y);
POINT ClientToWindowPixel(const WindowRecord& rec, POINT client);
// True unless window pixels and client points are the same.
bool MapsWindowPixels(const WindowRecord& rec);
// The display's mode for the window, as DirectDraw sets and restores it.
void SetWindowDisplayMode(HWND window, int width, int height);
// The backend's window system; once its connection is lost, a scripted one
// that reaches no display.
WindowSystem& Backing();
// The main window becomes the active one or stops being it; the activation
// messages are queued only for a change.
void Activate(bool on);
// Turns one backend event into messages at the end of the queue.
void TranslateEvent(const WindowEvent& event);
// Takes every waiting backend event into the queue, and, once per pass of
// a message loop, the registered messages other processes broadcast.
void PumpBackend();
// While the process shows a window, other processes' broadcasts of
// registered messages reach it (PostMessageA to HWND_BROADCAST).
void OpenNoticeInbox();
void CloseNoticeInbox();

} // namespace platform
