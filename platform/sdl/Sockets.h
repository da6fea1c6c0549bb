#pragma once
// The sockets of this process's connections to its display server, found
// where SDL does not tell them: by where they are connected.

#include <vector>

namespace platform {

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
// Every socket of this process connected where the socket `fd` is (the
// display server's address): the connections of SDL, of its libraries and
// of our own to that server. `fd` alone where its other end has no address
// (a socket pair handed over); none for -1.
std::vector<int> SocketsConnectedAsIs(int fd);

} // namespace platform
