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

int DisplayHolding(const std::vector<DesktopRect>& displays, const DesktopRect& window)
{
    int best = 0;
    int64_t bestArea = 0;
    for (size_t i = 0; i < displays.size(); ++i) {
        const DesktopRect& d = displays[i];
        const int64_t w = std::min<int64_t>(int64_t(d.x) + d.width, int64_t(window.x) + window.width) -
                          std::max(d.x, window.x);
        const int64_t h = std::min<int64_t>(int64_t(d.y) + d.height, int64_t(window.y) + window.height) -
                          std::max(d.y, window.y);
        if (w > 0 && h > 0 && w * h > bestArea)
            best = int(i), bestArea = w * h;
    }
    return best;
}

int PlaceableDisplay(const std::vector<DesktopRect>& workAreas, int preferred)
{
    auto placeable = [&](size_t i) { return workAreas[i].width > 0 && workAreas[i].height > 0; };
    if (preferred >= 0 && size_t(preferred) < workAreas.size() && placeable(size_t(preferred)))
        return preferred;
    for (size_t i = 0; i < workAreas.size(); ++i)
        if (placeable(i))
            return int(i);
    return 0;
}

ScriptedWindows::Display ScriptedWindows::Holding() const
{
    std::vector<Display> displays { { screen, workArea } };
    displays.insert(displays.end(), otherDisplays.begin(), otherDisplays.end());
    std::vector<DesktopRect> bounds, areas;
    for (const Display& d : displays)
        bounds.push_back(d.bounds), areas.push_back(d.workArea);
    const int holding = opens == 0 ? 0 : DisplayHolding(bounds, { windowX, windowY, windowWidth, windowHeight });
    return displays[size_t(PlaceableDisplay(areas, holding))];
}

bool ScriptedWindows::Open(const std::string& t, int x, int y, int width, int height, bool full, bool show)
{
    title = t;
    visible = show;
    fullscreen = full;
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
    if (event.kind == WindowEvent::MouseMove)
        mouseX = windowX + event.x, mouseY = windowY + event.y;
    return true;
}

void* ScriptedWindows::CreateCursor(const uint8_t*, const uint8_t*, int, int)
{
    ++liveCursors;
    return new ScriptedCursor { 0 };
}

void* ScriptedWindows::SystemCursor(int idc)
{
    ScriptedCursor& c = SystemCursors()[idc];
    c.idc = idc;
    return &c;
}

void ScriptedWindows::DestroyCursor(void* cursor)
{
    auto* c = static_cast<ScriptedCursor*>(cursor);
    if (!c || c->idc != 0)
        return; // system cursors are never destroyed
    --liveCursors;
    delete c;
}

} // namespace platform
