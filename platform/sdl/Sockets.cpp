#include "platform/sdl/Sockets.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>

namespace platform {
namespace {

// Where the other end of a socket is connected.
struct Peer {
    sockaddr_storage address {};
    socklen_t size = 0;

    bool operator==(const Peer& other) const
    {
        return size == other.size && std::memcmp(&address, &other.address, size) == 0;
    }
    // An unnamed end (a socket pair) has no address beyond its family.
    bool Named() const { return size > socklen_t(sizeof(sa_family_t)); }
};

bool PeerOf(int fd, Peer& peer)
{
    peer.size = sizeof peer.address;
    return getpeername(fd, reinterpret_cast<sockaddr*>(&peer.address), &peer.size) == 0 &&
           peer.size <= sizeof peer.address;
}

// Calls `take(fd, peer)` for each of this process's connected sockets
// until it returns true; that socket, or -1.
template <typename Take>
int FindSocket(Take&& take)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        if (Peer peer; PeerOf(fd, peer) && take(fd, peer))
            return fd;
    }
    return -1;
}

} // namespace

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
    return FindSocket([&](int, const Peer& peer) {
        const auto& local = reinterpret_cast<const sockaddr_un&>(peer.address);
        return local.sun_family == AF_UNIX &&
               path == std::string(local.sun_path, strnlen(local.sun_path, sizeof local.sun_path));
    });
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

std::vector<int> SocketsConnectedAsIs(int fd)
{
    Peer server;
    if (fd < 0 || !PeerOf(fd, server))
        return {};
    if (!server.Named())
        return { fd };
    std::vector<int> sockets;
    FindSocket([&](int other, const Peer& peer) {
        if (peer == server)
            sockets.push_back(other);
        return false;
    });
    return sockets;
}

} // namespace platform
