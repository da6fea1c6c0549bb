#include "platform/sdl/WaylandCalls.h"
#include "platform/sdl/LoadedLibrary.h"

namespace platform {
namespace {
constexpr const char* kWaylandClient = "libwayland-client.so.0";
} // namespace

bool WaylandConnectionFailed(void* display)
{
    if (!display)
        return false;
    const LoadedLibrary wayland(kWaylandClient);
    const auto getError = wayland.Find<int(void*)>("wl_display_get_error");
    return getError && getError(display) != 0;
}

int WaylandSocket(void* display)
{
    const LoadedLibrary wayland(kWaylandClient);
    const auto getFd = wayland.Find<int(void*)>("wl_display_get_fd");
    return display && getFd ? getFd(display) : -1;
}

} // namespace platform
