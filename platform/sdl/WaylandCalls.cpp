/*
 * Runs libwayland-client's display calls on the wl_display that SDL's window tells, finding each
 * call by name in the library when it is used; where the symbol is missing or the display is null,
 * each call gives the neutral answer instead.
 */
#include "platform/sdl/WaylandCalls.h"
#include "platform/sdl/LoadedLibrary.h"

#include <SDL_syswm.h>

namespace platform {
namespace {
constexpr const char* kWaylandClient = "libwayland-client.so.0";
} // namespace

void* WaylandDisplayOf(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads this version field, so it must be set before the call.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_WAYLAND)
        return info.info.wl.display;
#endif
    return nullptr;
}

bool WaylandConnectionFailed(void* display)
{
    if (!display)
        return false;
    const LoadedLibrary wayland(kWaylandClient);
    const auto getError = wayland.Find<int(void*)>("wl_display_get_error");
    return getError && getError(display) != 0;
}

bool DispatchWaylandEvents(void* display)
{
    if (!display)
        return true;
    const LoadedLibrary wayland(kWaylandClient);
    const auto dispatch = wayland.Find<int(void*)>("wl_display_dispatch_pending");
    // Without the symbol nothing is dispatched and nothing counts as failed; only a negative
    // return from the dispatch counts as failure.
    return !dispatch || dispatch(display) >= 0;
}

int WaylandSocket(void* display)
{
    const LoadedLibrary wayland(kWaylandClient);
    const auto getFd = wayland.Find<int(void*)>("wl_display_get_fd");
    return display && getFd ? getFd(display) : -1;
}

} // namespace platform
