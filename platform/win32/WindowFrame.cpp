/*
 * Answers the window-information and frame queries from the window records. The client rectangle
 * is moved onto the desktop, and the window rectangle is that rectangle with the style's frame
 * added around it.
 */
#include "platform/win32/WindowFrame.h"

#include "platform/win32/Window.h"
#include "platform/win32/WindowState.h"

#include <cstring>

BOOL GetWindowInfo(HWND window, WINDOWINFO* info)
{
    const platform::WindowRecord* rec = platform::FindWindowRecord(window);
    if (!rec || !info)
        return FALSE;
    // The caller's cbSize survives the zeroing. Status, border sizes and the other unset fields
    // stay zero.
    const DWORD size = info->cbSize;
    std::memset(info, 0, sizeof *info);
    info->cbSize = size;
    info->dwStyle = rec->style;
    info->dwExStyle = rec->exStyle;
    GetClientRect(window, &info->rcClient);
    POINT origin { 0, 0 };
    ClientToScreen(window, &origin);
    OffsetRect(&info->rcClient, origin.x, origin.y);
    info->rcWindow = info->rcClient;
    AdjustWindowRect(&info->rcWindow, rec->style, FALSE);
    return TRUE;
}

// The extended style is ignored, so only the style chooses the frame.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD) { return AdjustWindowRect(rect, style, menu); }

BOOL OffsetRect(RECT* rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}
