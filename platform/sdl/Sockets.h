#pragma once
// The sockets of this process's connections to its display server, found
// where SDL does not tell them: by where they are connected.

#include <cstddef>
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
// The socket of this process's connection to the X server that DISPLAY
// names (a local display's socket, or a TCP display's port); -1 where
// there is none.
int XServerSocket();
// Every socket of this process connected where the socket `fd` is (the
// display server's address): the connections of SDL, of its libraries and
// of our own to that server. `fd` alone where its other end has no address
// (a socket pair handed over); none for -1.
std::vector<int> SocketsConnectedAsIs(int fd);

// Whether the display server at the other end of `fd` answers within
// `waitMs`: a new connection to its address is sent `hello`, the opening
// words of the server's protocol, and any reply is an answer (a refusal
// too). Where the end has no address (a socket pair handed over), whether
// the process that made the pair runs, not stopped. False for -1.
bool ServerAnswers(int fd, const void* hello, size_t size, int waitMs);

} // namespace platform
