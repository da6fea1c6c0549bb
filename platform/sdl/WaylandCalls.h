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

} // namespace platform
