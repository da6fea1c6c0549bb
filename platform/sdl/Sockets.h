#pragma once
// The sockets of this process's connections to its display server, found
// where SDL does not tell them: by where they are connected.

#include <cstddef>
#include <sys/socket.h>
#include <vector>

namespace platform {

// An address a socket is connected to or a server listens at, as
// getpeername() and connect() take it.
struct SocketAddress {
    sockaddr_storage address {};
    socklen_t size = 0;
};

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
// The addresses of the X server that DISPLAY names: a local display's two
// sockets (its path, and the same name in Linux's abstract namespace), or
// every address a TCP display's host stands for, at the port of its
// number. None for a name Xlib would not read. A host's name is looked up,
// which may wait on the network for long: asked once as the window system
// starts, and kept for the sockets found later (SocketConnectedTo).
std::vector<SocketAddress> XServerAddresses();
// The socket of this process connected to one of `addresses` (the same
// path, or the same family, host address and port); -1 where there is none.
int SocketConnectedTo(const std::vector<SocketAddress>& addresses);
// Every socket of this process connected where the socket `fd` is (the
// display server's address): the connections of SDL, of its libraries and
// of our own to that server. `fd` alone where its other end has no address
// (a socket pair handed over); none for -1.
std::vector<int> SocketsConnectedAsIs(int fd);

// What the display server says to a connection of this process's own.
enum class ServerAnswer {
    kAnswers,
    // Stopped, hung or gone.
    kSilent,
    // Nothing tells: a socket pair whose maker this process cannot see.
    kCannotBeAsked,
};

// What the display server at the other end of `fd` says within `waitMs`:
// a new connection to its address is sent `hello`, the opening words of
// the server's protocol, and any reply is an answer (a refusal too). Where
// the end has no address (a socket pair handed over), the process that
// made the pair stands for the server: silent where this process sees it
// stopped or dead; a maker it cannot see (outside its pid namespace, or
// gone while what it started lives on) leaves a server that cannot be
// asked. Silent for -1.
ServerAnswer AskServer(int fd, const void* hello, size_t size, int waitMs);

} // namespace platform
