#include "platform/sdl/WaylandCalls.h"
#include "platform/sdl/LoadedLibrary.h"

#include <SDL_syswm.h>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>

namespace platform {
namespace {
constexpr const char* kWaylandClient = "libwayland-client.so.0";
} // namespace

void* WaylandDisplayOf(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    SDL_SysWMinfo info;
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
    return !dispatch || dispatch(display) >= 0;
}

int WaylandSocket(void* display)
{
    const LoadedLibrary wayland(kWaylandClient);
    const auto getFd = wayland.Find<int(void*)>("wl_display_get_fd");
    return display && getFd ? getFd(display) : -1;
}

int CompositorSocket()
{
    // Where libwayland connects.
    const char* name = std::getenv("WAYLAND_DISPLAY");
    std::string path = name && *name ? name : "wayland-0";
    if (path[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime)
            return -1;
        path = std::string(runtime) + "/" + path;
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_un peer {};
        socklen_t size = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0 && peer.sun_family == AF_UNIX &&
            path == std::string(peer.sun_path, strnlen(peer.sun_path, sizeof peer.sun_path)))
            return fd;
    }
    return -1;
}

int HandedOverSocket()
{
    const char* name = std::getenv("WAYLAND_SOCKET");
    if (!name || !*name)
        return -1;
    char* end = nullptr;
    errno = 0;
    const long fd = std::strtol(name, &end, 10);
    if (errno || *end || fd < 0 || fd > INT_MAX || fcntl(int(fd), F_GETFD) == -1)
        return -1;
    return int(fd);
}

bool SocketHungUp(int fd)
{
    pollfd p { fd, POLLRDHUP, 0 };
    return fd >= 0 && poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

} // namespace platform
