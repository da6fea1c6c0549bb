#pragma once
// Another program of the user posting a registered message to a process's
// notice inbox: "<runtime folder>/kivo-windows/<process id>", a datagram of
// the message's name, its terminator, then wParam and lParam as 64-bit words.
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {

class NoticeSender {
public:
    NoticeSender(const std::string& runtimeFolder, const std::string& name) : name_(name)
    {
        const std::string path = runtimeFolder + "/kivo-windows/" + std::to_string(getpid());
        address_.sun_family = AF_UNIX;
        std::memcpy(address_.sun_path, path.c_str(), path.size() + 1);
        socket_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    }
    ~NoticeSender()
    {
        if (socket_ >= 0)
            close(socket_);
    }
    NoticeSender(const NoticeSender&) = delete;
    NoticeSender& operator=(const NoticeSender&) = delete;

    // False when the inbox takes no more (it is full, or not there).
    bool Send(uint64_t wParam, uint64_t lParam)
    {
        char notice[512];
        const uint64_t words[2] = { wParam, lParam };
        std::memcpy(notice, name_.c_str(), name_.size() + 1);
        std::memcpy(notice + name_.size() + 1, words, sizeof words);
        return sendto(socket_, notice, name_.size() + 1 + sizeof words, 0, reinterpret_cast<sockaddr*>(&address_),
                      sizeof address_) >= 0;
    }
    // Sends notices until the inbox is full or `limit` were sent in all,
    // counting on from `sent`; the new count. Numbered ones carry their
    // number as wParam (lParam 7); others carry 0, 0, as a second copy of a
    // program does.
    uint64_t Fill(uint64_t sent, uint64_t limit, bool numbered)
    {
        while (sent < limit && Send(numbered ? sent : 0, numbered ? 7 : 0))
            ++sent;
        return sent;
    }

private:
    std::string name_;
    sockaddr_un address_ {};
    int socket_ = -1;
};

} // namespace testsupport
