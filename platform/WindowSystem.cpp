/*
 * Fits a frame into an output, picks the display for a window's place, and implements the scripted
 * backend used in tests and tools. ScriptedWindows keeps its window as plain fields that Open and
 * Move write, serves queued events in Poll, and answers Screen and WorkArea from the display
 * holding the last window place. Made cursors are entries of a std::list, whose addresses stay
 * valid as others are erased. System cursors live in a map kept for the whole run.
 */
#include "platform/WindowSystem.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace platform {

namespace {
struct ScriptedCursor {
    int idc;
};
// System cursors live for the whole run, one per IDC_* number.
std::map<int, ScriptedCursor>& SystemCursors()
{
    static std::map<int, ScriptedCursor> cursors;
    return cursors;
}
}

// Zero or negative frame sizes give the whole output. Aspects are compared by cross-multiplying in
// 64 bits, so large sizes do not overflow. Example: 800 x 600 in 1920 x 1080 gives 1920*600 >
// 1080*800, so width = 1080*800/600 = 1440, at x 240, y 0.
DesktopRect FitFrame(int frameWidth, int frameHeight, int outWidth, int outHeight)
{
    if (frameWidth <= 0 || frameHeight <= 0)
        return { 0, 0, outWidth, outHeight };
    DesktopRect fit { 0, 0, outWidth, outHeight };
    if (int64_t(outWidth) * frameHeight > int64_t(outHeight) * frameWidth)
        fit.width = int(int64_t(outHeight) * frameWidth / frameHeight);
    else
        fit.height = int(int64_t(outWidth) * frameHeight / frameWidth);
    fit.x = (outWidth - fit.width) / 2;
    fit.y = (outHeight - fit.height) / 2;
    return fit;
}

// Overlaps are measured in 64 bits, since x + width can overflow int. Only a strictly larger area
// replaces the best, so ties keep the earlier display. A place that overlaps nothing, such as an
// empty rect, leaves holding at -1 and falls through to the first display with a work area.
int DisplayForPlace(const std::vector<DisplayArea>& displays, const DesktopRect& place)
{
    auto placeable = [&](size_t i) { return displays[i].workArea.width > 0 && displays[i].workArea.height > 0; };
    int holding = -1;
    int64_t most = 0;
    for (size_t i = 0; i < displays.size(); ++i) {
        const DesktopRect& d = displays[i].bounds;
        const int64_t w = std::min<int64_t>(int64_t(d.x) + d.width, int64_t(place.x) + place.width) -
                          std::max(d.x, place.x);
        const int64_t h = std::min<int64_t>(int64_t(d.y) + d.height, int64_t(place.y) + place.height) -
                          std::max(d.y, place.y);
        if (w > 0 && h > 0 && w * h > most)
            holding = int(i), most = w * h;
    }
    if (holding >= 0 && placeable(size_t(holding)))
        return holding;
    for (size_t i = 0; i < displays.size(); ++i)
        if (placeable(i))
            return int(i);
    return 0;
}

// The primary always comes first, so index 0 is the primary and the list is never empty.
std::vector<DisplayArea> ScriptedWindows::Displays()
{
    std::vector<DisplayArea> displays { { screen, workArea } };
    displays.insert(displays.end(), otherDisplays.begin(), otherDisplays.end());
    return displays;
}

// Before any Open the place is an empty rect, which overlaps no display, so the first display with
// a work area is chosen; after that the last window rect counts, open or closed.
DisplayArea ScriptedWindows::Holding()
{
    const std::vector<DisplayArea> displays = Displays();
    const DesktopRect window = opens == 0 ? DesktopRect {} : DesktopRect { windowX, windowY, windowWidth, windowHeight };
    return displays[size_t(DisplayForPlace(displays, window))];
}

bool ScriptedWindows::Open(const std::string& t, int x, int y, int width, int height, bool full, bool show)
{
    title = t;
    visible = show;
    fullscreen = full;
    // The display is looked up before Move, so it is the one that held the previous window.
    if (full) {
        const DesktopRect display = Holding().bounds;
        x = display.x, y = display.y, width = display.width, height = display.height;
    }
    open = true;
    ++opens;
    Move(x, y, width, height);
    return true;
}

void ScriptedWindows::Move(int x, int y, int width, int height)
{
    windowX = x, windowY = y, windowWidth = width, windowHeight = height;
}

// connectionLost is never cleared here, so every later Poll reports the loss again; with
// returnsWhenLost false, WindowSystemLostNow does not return.
bool ScriptedWindows::Poll(WindowEvent& event)
{
    if (connectionLost) {
        if (!returnsWhenLost)
            WindowSystemLostNow();
        WindowSystemLost();
        return false;
    }
    if (events.empty())
        return false;
    event = events.front();
    events.pop_front();
    // Mouse moves come in client pixels; the pointer is kept in desktop coordinates by adding the
    // window origin.
    if (event.kind == WindowEvent::MouseMove)
        mouseX = windowX + event.x, mouseY = windowY + event.y;
    return true;
}

// The handle is the address of a new list entry, which stays valid until DestroyCursor erases that
// entry.
void* ScriptedWindows::CreateCursor(const uint8_t*, const uint8_t*, int, int)
{
    ++liveCursors;
    return &cursors_.emplace_back(0);
}

// The map entry is made on first use, so the same idc always gives the same address.
void* ScriptedWindows::SystemCursor(int idc)
{
    ScriptedCursor& c = SystemCursors()[idc];
    c.idc = idc;
    return &c;
}

void ScriptedWindows::DestroyCursor(void* cursor)
{
    // Only a cursor made here: system cursors are never destroyed.
    const auto made = std::find_if(cursors_.begin(), cursors_.end(), [&](const int& c) { return &c == cursor; });
    // Handles not found, null included, are ignored.
    if (made == cursors_.end())
        return;
    --liveCursors;
    cursors_.erase(made);
}

} // namespace platform
