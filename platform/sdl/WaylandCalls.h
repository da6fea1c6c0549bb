#pragma once
// The calls made on SDL's Wayland connection beside SDL, through the
// libwayland-client that SDL loaded itself.
#include <SDL.h>

namespace platform {

// The Wayland connection (a wl_display) of an SDL window; null off Wayland.
void* WaylandDisplayOf(SDL_Window* window);

// Whether the Wayland connection `display` (a wl_display) has failed: its
// compositor ended, or the library gave up on it. False for null and where
// no Wayland library is loaded.
bool WaylandConnectionFailed(void* display);
// Dispatches the events queued for the connection `display` (its default
// queue) to their handlers; false when that fails: the connection failed,
// before the call or in a handler's request. True for null.
bool DispatchWaylandEvents(void* display);
// The socket of the connection `display`; -1 for null or without the
// library.
int WaylandSocket(void* display);
// The socket of this process's connection to the compositor that
// WAYLAND_DISPLAY names, found among its descriptors (SDL tells its
// connection only through a window); -1 where there is none.
int CompositorSocket();
// The socket handed over to this process for its connection to the
// compositor (WAYLAND_SOCKET names it), -1 where none is. Read before SDL
// connects: libwayland takes the variable away as it connects through it.
int HandedOverSocket();
// Whether the other end of the socket `fd` closed it; false for -1.
bool SocketHungUp(int fd);

} // namespace platform
