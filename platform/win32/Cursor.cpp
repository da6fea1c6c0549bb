/*
 * Backs the Win32 cursor calls with the window system that Backing() returns. Each HCURSOR points
 * to a CursorHandle that holds the backend cursor, whether it is a system cursor, and the window
 * system that made it. System cursors are made once per id, cached in a static map and never
 * destroyed, while created cursors are heap handles that DestroyCursor frees. gCurrent holds the
 * cursor last set. Through Of, a handle reaches only the window system that made it, and gives
 * null to any other.
 */
#include "platform/win32/Cursor.h"

#include "platform/win32/WindowState.h"

#include <vector>

namespace platform {

// mask is set where the AND bit is 0; data is set where AND and XOR agree: AND 0 with XOR 1 gives
// mask 1 and data 0.
void ConvertCursorMasks(const uint8_t* andMask, const uint8_t* xorMask, size_t bytes, uint8_t* data, uint8_t* mask)
{
    for (size_t i = 0; i < bytes; ++i) {
        mask[i] = uint8_t(~andMask[i]);
        data[i] = uint8_t(~(andMask[i] ^ xorMask[i]));
    }
}

namespace {
// A cursor of the window system `maker`, which alone may use it: once the
// display's connection is lost, a stand-in takes the calls, and the
// cursors made on the connection go with it.
struct CursorHandle {
    void* backend;
    bool system;
    WindowSystem* maker;
    void* Of(WindowSystem& windows) const { return &windows == maker ? backend : nullptr; }
};
HCURSOR gCurrent = nullptr;
}

} // namespace platform

using namespace platform;

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name)
{
    const int idc = int(reinterpret_cast<uintptr_t>(name));
    // Only ids from 1 to 0xFFFF are looked up; any other name gives null.
    if (idc <= 0 || idc > 0xFFFF)
        return nullptr;
    static std::map<int, CursorHandle> loaded;
    auto it = loaded.find(idc);
    if (it == loaded.end()) {
        WindowSystem& windows = Backing();
        void* backend = windows.SystemCursor(idc);
        if (!backend)
            return nullptr;
        it = loaded.emplace(idc, CursorHandle { backend, true, &windows }).first;
    }
    return &it->second;
}

HCURSOR CreateCursor(HINSTANCE, int hotX, int hotY, int width, int height, const void* andMask, const void* xorMask)
{
    if (width != 32 || height != 32 || !andMask || !xorMask)
        return nullptr;
    // 32 rows of 32 one-bit pixels make 128 bytes per mask.
    uint8_t data[128], mask[128];
    ConvertCursorMasks(static_cast<const uint8_t*>(andMask), static_cast<const uint8_t*>(xorMask), 128, data, mask);
    WindowSystem& windows = Backing();
    void* backend = windows.CreateCursor(data, mask, hotX, hotY);
    return backend ? new CursorHandle { backend, false, &windows } : nullptr;
}

BOOL DestroyCursor(HCURSOR cursor)
{
    auto* c = static_cast<CursorHandle*>(cursor);
    if (!c || c->system)
        return FALSE;
    // Cleared first, so the window system is not left holding a cursor about to be destroyed.
    if (gCurrent == cursor)
        SetCursor(nullptr);
    WindowSystem& windows = Backing();
    if (void* backend = c->Of(windows))
        windows.DestroyCursor(backend);
    delete c;
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR old = gCurrent;
    gCurrent = cursor;
    WindowSystem& windows = Backing();
    windows.SetCursor(cursor ? static_cast<CursorHandle*>(cursor)->Of(windows) : nullptr);
    return old;
}

HCURSOR GetCursor()
{
    return gCurrent;
}
