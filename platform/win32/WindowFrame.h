#pragma once
// Window frames. A window's own rectangle holds the frame its window
// manager draws around the client area (the window system's Frame()), as
// on Windows, so that a place read from a window is the place to give it.
#include "platform/win32/WinTypes.h"

struct WINDOWINFO {
    DWORD cbSize;
    RECT rcWindow;
    RECT rcClient;
    DWORD dwStyle;
    DWORD dwExStyle;
    DWORD dwWindowStatus;
    UINT cxWindowBorders;
    UINT cyWindowBorders;
    WORD atomWindowType;
    WORD wCreatorVersion;
};

BOOL GetWindowInfo(HWND window, WINDOWINFO* info);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL OffsetRect(RECT* rect, int dx, int dy);
