/*
 * Relays X clients, who connect over loopback TCP, to the real server's Unix socket on one thread,
 * and can cut every connection at a chosen request. Pass polls a wake pipe, the listening socket
 * and each connection's two sockets. Server bytes go straight to the client. Client bytes are
 * buffered and forwarded one whole set-up or request at a time, so each request's opcode is
 * checked before the server sees it. armed_ and cut_ are atomics shared with the test's thread.
 * The destructor writes to the wake pipe to end Pass, then joins it.
 */
#include "tests/platform/sdl/XConnectionCutter.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace sdltest {
namespace {

// Returns a connected socket or -1. A path longer than sun_path is cut short, and the zeroed
// address keeps the final byte as the terminator.
int ConnectUnix(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

// Loops over partial sends and fails on 0 or an error. MSG_NOSIGNAL makes a closed peer an error
// instead of SIGPIPE.
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n, size -= size_t(n);
    }
    return true;
}

// One client's connection: what it sent that does not yet make a whole
// request waits in `pending`.
struct Connection {
    int client = -1;
    int server = -1;
    bool setUp = false;
    // The set-up's first byte, kept once the set-up is forwarded, since `pending` no longer starts
    // with it.
    char order = 0;
    // Marks the connection for closing after this round.
    bool gone = false;
    std::string pending;

    // The size of the unit at the front of `pending` (the set-up, then a
    // request), 0 while it is incomplete.
    size_t Whole() const
    {
        const auto byte = [&](size_t i) { return size_t(uint8_t(pending[i])); };
        // The set-up's first byte tells the byte order of what follows.
        const bool little = (setUp ? order : pending[0]) == 'l';
        // For example, bytes 0x03 0x00 read 3 when little and 768 otherwise.
        const auto card16 = [&](size_t i) { return little ? byte(i) | byte(i + 1) << 8 : byte(i) << 8 | byte(i + 1); };
        size_t size = 0;
        if (!setUp) {
            if (pending.size() < 12)
                return 0;
            const auto padded = [](size_t n) { return (n + 3) & ~size_t(3); };
            // Bytes 6 and 8 give the authorisation name and data lengths, each padded to four; a
            // name of 18 bytes takes 20.
            size = 12 + padded(card16(6)) + padded(card16(8));
        } else {
            if (pending.size() < 4)
                return 0;
            // Bytes 2 and 3 count 4-byte units, so 3 means a 12-byte request.
            size = card16(2) * 4;
            // BIG-REQUESTS: a length of 0 is followed by the 32-bit length.
            if (size == 0) {
                if (pending.size() < 8)
                    return 0;
                size = little ? byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24
                              : byte(4) << 24 | byte(5) << 16 | byte(6) << 8 | byte(7);
                size *= 4;
            }
        }
        return pending.size() >= size ? size : 0;
    }
};

} // namespace

XConnectionCutter::XConnectionCutter(const std::string& display) : server_("/tmp/.X11-unix/X" + display.substr(1))
{
    // The pipe's only use is to wake Pass so it can end.
    if (pipe2(wake_, O_CLOEXEC) != 0)
        return;
    // Over TCP on the loopback address, as display 500 to 599 (ports 6500
    // to 6599): a Unix socket would take a display number that an X server
    // may want, and no X server here listens on TCP.
    listening_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // display_ is set by the first bind that succeeds, which ends the loop.
    for (int number = 500; listening_ >= 0 && number < 600 && display_.empty(); ++number) {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(6000 + number));
        if (bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            display_ = "127.0.0.1:" + std::to_string(number);
    }
    // On failure Display() is empty and no thread runs, so the destructor only closes descriptors.
    if (display_.empty() || listen(listening_, 8) != 0) {
        display_.clear();
        return;
    }
    passing_ = std::thread([this] { Pass(); });
}

XConnectionCutter::~XConnectionCutter()
{
    // Without the wake, join would wait forever on poll's endless timeout.
    if (wake_[1] >= 0 && write(wake_[1], "x", 1) != 1)
        std::abort();
    if (passing_.joinable())
        passing_.join();
    for (int fd : { listening_, wake_[0], wake_[1] })
        if (fd >= 0)
            close(fd);
}

void XConnectionCutter::Pass()
{
    std::vector<Connection> connections;
    for (;;) {
        // Rebuilt every round: 0 is the wake pipe, 1 the listener, then 2+2i is connection i's
        // client and 3+2i its server.
        std::vector<pollfd> fds { { wake_[0], POLLIN, 0 }, { listening_, POLLIN, 0 } };
        for (const Connection& c : connections) {
            fds.push_back({ c.client, POLLIN, 0 });
            fds.push_back({ c.server, POLLIN, 0 });
        }
        if (poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds[0].revents)
            break;
        char buffer[65536];
        // Once cut, no further bytes pass in either direction.
        for (size_t i = 0; i < connections.size() && !cut_; ++i) {
            Connection& c = connections[i];
            if (fds[2 + 2 * i + 1].revents) {
                const ssize_t n = read(c.server, buffer, sizeof buffer);
                c.gone = c.gone || n <= 0 || !WriteAll(c.client, buffer, size_t(n));
            }
            if (c.gone || !fds[2 + 2 * i].revents)
                continue;
            const ssize_t n = read(c.client, buffer, sizeof buffer);
            c.gone = n <= 0;
            if (n > 0)
                c.pending.append(buffer, size_t(n));
            for (size_t size; !c.gone && (size = c.Whole()) > 0;) {
                // A request's first byte is its major opcode. An unarmed -1 matches no byte, and
                // the matching request is never forwarded.
                if (c.setUp && armed_ == uint8_t(c.pending[0])) {
                    cut_ = true;
                    break;
                }
                c.gone = !WriteAll(c.server, c.pending.data(), size);
                if (!c.setUp)
                    c.order = c.pending[0];
                c.pending.erase(0, size);
                c.setUp = true;
            }
        }
        // A connection that one side ended goes; the cut takes them all.
        for (size_t i = connections.size(); i-- > 0;) {
            if (cut_ || connections[i].gone) {
                close(connections[i].client), close(connections[i].server);
                connections.erase(connections.begin() + long(i));
            }
        }
        if (fds[1].revents & POLLIN) {
            const int client = accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
            // After a cut, a new client is accepted only to be closed.
            const int server = client >= 0 && !cut_ ? ConnectUnix(server_) : -1;
            if (server >= 0) {
                connections.emplace_back();
                connections.back().client = client;
                connections.back().server = server;
            } else if (client >= 0) {
                close(client);
            }
        }
    }
    for (const Connection& c : connections)
        close(c.client), close(c.server);
}

} // namespace sdltest
