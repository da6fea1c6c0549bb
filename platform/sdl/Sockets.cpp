#include "platform/sdl/Sockets.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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

// The path a local socket is connected to; "@" and the name for one in the
// abstract namespace (Linux's, where Xlib tries first); empty for others.
std::string LocalPath(const Peer& peer)
{
    const auto& local = reinterpret_cast<const sockaddr_un&>(peer.address);
    const size_t start = offsetof(sockaddr_un, sun_path);
    if (local.sun_family != AF_UNIX || peer.size <= start)
        return {};
    const size_t length = peer.size - start;
    if (local.sun_path[0] == '\0')
        return std::string(1, '@').append(local.sun_path + 1, length - 1);
    return std::string(local.sun_path, strnlen(local.sun_path, length));
}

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
    return FindSocket([&](int, const Peer& peer) { return LocalPath(peer) == path; });
}

int XServerSocket()
{
    // [protocol/][host]:number[.screen], as Xlib reads it.
    const char* name = std::getenv("DISPLAY");
    const std::string display = name ? name : "";
    const size_t colon = display.rfind(':');
    if (colon == std::string::npos)
        return -1;
    std::string host = display.substr(0, colon), protocol;
    if (const size_t slash = host.find('/'); slash != std::string::npos) {
        protocol = host.substr(0, slash);
        host.erase(0, slash + 1);
    }
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(display.c_str() + colon + 1, &end, 10);
    if (errno || end == display.c_str() + colon + 1 || (*end && *end != '.') || number < 0 || number > 59535)
        return -1;
    if (protocol == "unix" || (protocol.empty() && (host.empty() || host == "unix"))) {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        const std::string abstract = std::string(1, '@').append(path);
        return FindSocket([&](int, const Peer& peer) {
            const std::string at = LocalPath(peer);
            return at == path || at == abstract;
        });
    }
    // Over TCP, to the port of the display's number.
    const uint16_t port = htons(uint16_t(6000 + number));
    return FindSocket([&](int, const Peer& peer) {
        if (peer.address.ss_family == AF_INET)
            return reinterpret_cast<const sockaddr_in&>(peer.address).sin_port == port;
        if (peer.address.ss_family == AF_INET6)
            return reinterpret_cast<const sockaddr_in6&>(peer.address).sin6_port == port;
        return false;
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

bool ServerAnswers(int fd, const void* hello, size_t size, int waitMs)
{
    Peer server;
    if (fd < 0 || !PeerOf(fd, server))
        return false;
    if (!server.Named()) {
        // The state letter of /proc/<pid>/stat follows the name's ") ".
        ucred maker {};
        socklen_t length = sizeof maker;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &maker, &length) != 0 || maker.pid <= 0)
            return false;
        std::ifstream stat("/proc/" + std::to_string(maker.pid) + "/stat");
        const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const size_t named = line.rfind(") ");
        return named != std::string::npos && named + 2 < line.size() && line[named + 2] != 'T' &&
               line[named + 2] != 't' && line[named + 2] != 'Z' && line[named + 2] != 'X';
    }
    const int probe = socket(server.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    // A TCP connection may not be made at once: it counts against the same
    // wait. A local server whose queue of connections waiting to be taken
    // is full (EAGAIN) takes none: it does not answer.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    const auto ready = [&](short events) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p { probe, events, 0 };
        return poll(&p, 1, int(std::max<long long>(left.count(), 0))) == 1;
    };
    int error = 0;
    socklen_t length = sizeof error;
    char reply = 0;
    const bool answered =
        (connect(probe, reinterpret_cast<const sockaddr*>(&server.address), server.size) == 0 ||
         errno == EINPROGRESS) &&
        ready(POLLOUT) && getsockopt(probe, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && !error &&
        send(probe, hello, size, MSG_NOSIGNAL) == ssize_t(size) && ready(POLLIN) && recv(probe, &reply, 1, 0) == 1;
    close(probe);
    return answered;
}

} // namespace platform
