#include "platform/sdl/Sockets.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

// An unnamed end (a socket pair) has no address beyond its family.
bool Named(const SocketAddress& peer) { return peer.size > socklen_t(sizeof(sa_family_t)); }

// The path a local socket is connected to; "@" and the name for one in the
// abstract namespace (Linux's, where Xlib tries first); empty for others.
std::string LocalPath(const SocketAddress& peer)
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

// Whether `a` and `b` are the same place: the same path for local
// sockets; for TCP's, the same family, host address and port, whatever
// the rest holds (padding, an IPv6 flow label: the system's lookup and
// getpeername() need not fill them alike); the same bytes for others.
bool SamePlace(const SocketAddress& a, const SocketAddress& b)
{
    if (a.address.ss_family != b.address.ss_family)
        return false;
    switch (a.address.ss_family) {
    case AF_UNIX:
        return LocalPath(a) == LocalPath(b);
    case AF_INET: {
        const auto& x = reinterpret_cast<const sockaddr_in&>(a.address);
        const auto& y = reinterpret_cast<const sockaddr_in&>(b.address);
        return x.sin_port == y.sin_port && x.sin_addr.s_addr == y.sin_addr.s_addr;
    }
    case AF_INET6: {
        const auto& x = reinterpret_cast<const sockaddr_in6&>(a.address);
        const auto& y = reinterpret_cast<const sockaddr_in6&>(b.address);
        return x.sin6_port == y.sin6_port && std::memcmp(&x.sin6_addr, &y.sin6_addr, sizeof x.sin6_addr) == 0;
    }
    default:
        return a.size == b.size && std::memcmp(&a.address, &b.address, a.size) == 0;
    }
}

bool PeerOf(int fd, SocketAddress& peer)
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
        if (SocketAddress peer; PeerOf(fd, peer) && take(fd, peer))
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
    return FindSocket([&](int, const SocketAddress& peer) { return LocalPath(peer) == path; });
}

std::vector<SocketAddress> XServerAddresses()
{
    // [protocol/][host]:number[.screen], as Xlib reads it.
    const char* name = std::getenv("DISPLAY");
    const std::string display = name ? name : "";
    const size_t colon = display.rfind(':');
    if (colon == std::string::npos)
        return {};
    std::string host = display.substr(0, colon), protocol;
    if (const size_t slash = host.find('/'); slash != std::string::npos) {
        protocol = host.substr(0, slash);
        host.erase(0, slash + 1);
    }
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(display.c_str() + colon + 1, &end, 10);
    if (errno || end == display.c_str() + colon + 1 || (*end && *end != '.') || number < 0 || number > 59535)
        return {};
    if (protocol == "unix" || (protocol.empty() && (host.empty() || host == "unix"))) {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        std::vector<SocketAddress> addresses;
        for (size_t abstract = 0; abstract < 2; ++abstract) {
            SocketAddress& address = addresses.emplace_back();
            auto& local = reinterpret_cast<sockaddr_un&>(address.address);
            local.sun_family = AF_UNIX;
            path.copy(local.sun_path + abstract, path.size());
            address.size = socklen_t(offsetof(sockaddr_un, sun_path) + abstract + path.size());
        }
        return addresses;
    }
    // Over TCP, at the port of the display's number on every address the
    // host stands for (this machine's loopback where the name has none).
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.empty() ? nullptr : host.c_str(), std::to_string(6000 + number).c_str(), &hints, &found) != 0)
        return {};
    std::vector<SocketAddress> addresses;
    for (const addrinfo* at = found; at; at = at->ai_next)
        if ((at->ai_family == AF_INET || at->ai_family == AF_INET6) && at->ai_addrlen <= sizeof(sockaddr_storage)) {
            SocketAddress& address = addresses.emplace_back();
            std::memcpy(&address.address, at->ai_addr, at->ai_addrlen);
            address.size = at->ai_addrlen;
        }
    freeaddrinfo(found);
    return addresses;
}

int SocketConnectedTo(const std::vector<SocketAddress>& addresses)
{
    if (addresses.empty())
        return -1;
    return FindSocket([&](int, const SocketAddress& peer) {
        return std::any_of(addresses.begin(), addresses.end(),
                           [&](const SocketAddress& address) { return SamePlace(peer, address); });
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
    SocketAddress server;
    if (fd < 0 || !PeerOf(fd, server))
        return {};
    if (!Named(server))
        return { fd };
    std::vector<int> sockets;
    FindSocket([&](int other, const SocketAddress& peer) {
        if (SamePlace(peer, server))
            sockets.push_back(other);
        return false;
    });
    return sockets;
}

ServerAnswer AskServer(int fd, const void* hello, size_t size, int waitMs)
{
    SocketAddress server;
    if (fd < 0 || !PeerOf(fd, server))
        return ServerAnswer::kSilent;
    if (!Named(server)) {
        // The state letter of /proc/<pid>/stat follows the name's ") ". The
        // maker is not seen where it is outside this process's pid
        // namespace (its pid reads 0: a sandbox's), where its entry is gone
        // (a launcher that handed the pair on and ended; the server behind
        // the pair may run or not) or cannot be read.
        ucred maker {};
        socklen_t length = sizeof maker;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &maker, &length) != 0 || maker.pid <= 0)
            return ServerAnswer::kCannotBeAsked;
        std::ifstream stat("/proc/" + std::to_string(maker.pid) + "/stat");
        const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const size_t named = line.rfind(") ");
        if (named == std::string::npos || named + 2 >= line.size())
            return ServerAnswer::kCannotBeAsked;
        return std::string_view("TtZX").find(line[named + 2]) == std::string_view::npos ? ServerAnswer::kAnswers
                                                                                        : ServerAnswer::kSilent;
    }
    const int probe = socket(server.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return ServerAnswer::kSilent;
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
    return answered ? ServerAnswer::kAnswers : ServerAnswer::kSilent;
}

} // namespace platform
