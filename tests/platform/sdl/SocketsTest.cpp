// Finding this process's connections to the display server, and asking the
// server whether it answers, on servers of the test's own: listening
// sockets that answer or keep silent, as a live or a stopped server does.
#include "platform/sdl/Sockets.h"

#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using platform::ServerAnswer;

// A listening socket at a local address (`abstract`: in Linux's abstract
// namespace) or at a TCP address (`host`, in the host's byte order) and
// port (0: one of the system's choosing). It listens at nothing where the
// address is taken.
class Listener {
public:
    explicit Listener(const std::string& abstract)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        abstract.copy(address.sun_path + 1, sizeof address.sun_path - 2);
        Listen(AF_UNIX, reinterpret_cast<sockaddr*>(&address),
               socklen_t(offsetof(sockaddr_un, sun_path) + 1 + abstract.size()));
        EXPECT_TRUE(Listening()) << abstract;
    }
    explicit Listener(in_addr_t host, int port = 0)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(host);
        address.sin_port = htons(uint16_t(port));
        Listen(AF_INET, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    ~Listener()
    {
        if (fd_ >= 0)
            close(fd_);
    }

    // A new connection of this process to the listener.
    int Connect() const
    {
        const int fd = socket(address_.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address_), size_) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }
    // Takes the next connection; its socket.
    int Take() const { return accept(fd_, nullptr, nullptr); }
    // Takes the next connection and answers it with one byte.
    void AnswerOne() const
    {
        const int taken = Take();
        char hello[12];
        if (taken < 0)
            return;
        if (read(taken, hello, sizeof hello) > 0) {
            EXPECT_EQ(write(taken, "A", 1), 1);
        }
        close(taken);
    }
    int Port() const { return ntohs(reinterpret_cast<const sockaddr_in&>(address_).sin_port); }
    bool Listening() const { return fd_ >= 0; }

private:
    void Listen(int family, sockaddr* address, socklen_t size)
    {
        fd_ = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd_, 0);
        if (bind(fd_, address, size) != 0) {
            close(fd_);
            fd_ = -1;
            return;
        }
        ASSERT_EQ(listen(fd_, 8), 0);
        size_ = sizeof address_;
        ASSERT_EQ(getsockname(fd_, reinterpret_cast<sockaddr*>(&address_), &size_), 0);
    }

    int fd_ = -1;
    sockaddr_storage address_ {};
    socklen_t size_ = 0;
};

// DISPLAY set for the scope.
class DisplayName {
public:
    explicit DisplayName(const std::string& name)
    {
        if (const char* was = std::getenv("DISPLAY"))
            was_ = was;
        setenv("DISPLAY", name.c_str(), 1);
    }
    ~DisplayName() { was_ ? setenv("DISPLAY", was_->c_str(), 1) : unsetenv("DISPLAY"); }

private:
    std::optional<std::string> was_;
};

TEST(Sockets, TheConnectionToTheXServerIsFoundByTheDisplaysName)
{
    // A display number no real server here has.
    const Listener local("/tmp/.X11-unix/X977");
    const int connection = local.Connect();
    ASSERT_GE(connection, 0);
    for (const char* name : { ":977", ":977.0", "unix:977", "unix/:977" }) {
        const DisplayName display(name);
        const int found = platform::SocketConnectedTo(platform::XServerAddresses());
        EXPECT_EQ(found, connection) << name;
        EXPECT_EQ(platform::SocketsConnectedAsIs(found), std::vector<int> { connection }) << name;
    }
    {
        const DisplayName display(":978");
        EXPECT_EQ(platform::SocketConnectedTo(platform::XServerAddresses()), -1);
    }
    // Names Xlib does not read stand for no server.
    for (const char* name : { "", "977", ":x", ":977x", ":-1", ":59536" }) {
        const DisplayName display(name);
        EXPECT_TRUE(platform::XServerAddresses().empty()) << name;
    }
    close(connection);
}

// Two servers at the same port on two addresses of the loopback (Linux's
// takes all of 127.0.0.0/8): the connection to the display's host is the
// X server's, whichever the process opened first.
TEST(Sockets, TheConnectionToATcpDisplayIsTheOneToItsHost)
{
    std::optional<Listener> host, other;
    for (int attempt = 0; attempt < 20 && !(other && other->Listening()); ++attempt) {
        other.reset();
        host.emplace(INADDR_LOOPBACK);
        ASSERT_TRUE(host->Listening());
        if (host->Port() >= 6000)
            other.emplace(INADDR_LOOPBACK + 1, host->Port());
    }
    if (!other || !other->Listening())
        GTEST_SKIP() << "no port of the X displays was free on both 127.0.0.1 and 127.0.0.2";
    const std::string number = std::to_string(host->Port() - 6000);

    for (const bool hostFirst : { true, false }) {
        const int first = (hostFirst ? *host : *other).Connect();
        const int second = (hostFirst ? *other : *host).Connect();
        ASSERT_GE(first, 0);
        ASSERT_GE(second, 0);
        const int toHost = hostFirst ? first : second;
        for (const std::string name : { "127.0.0.1:", "tcp/127.0.0.1:" }) {
            const DisplayName display(name + number + ".0");
            const int found = platform::SocketConnectedTo(platform::XServerAddresses());
            EXPECT_EQ(found, toHost) << name << (hostFirst ? ", opened first" : ", opened second");
            EXPECT_EQ(platform::SocketsConnectedAsIs(found), std::vector<int> { toHost }) << name;
        }
        close(first);
        close(second);
    }
}

TEST(Sockets, AServerAnswersWhenItRepliesToANewConnection)
{
    const char hello[12] = { 'l', 0, 11 };
    const Listener server("kivo-sockets-test-" + std::to_string(getpid()));
    const int connection = server.Connect();
    ASSERT_GE(connection, 0);
    const int taken = server.Take();
    ASSERT_GE(taken, 0);

    std::thread answering([&] { server.AnswerOne(); });
    EXPECT_EQ(platform::AskServer(connection, hello, sizeof hello, 5000), ServerAnswer::kAnswers);
    answering.join();

    // Takes the connection into its queue (the system does) and says
    // nothing: a stopped server.
    EXPECT_EQ(platform::AskServer(connection, hello, sizeof hello, 200), ServerAnswer::kSilent);
    EXPECT_EQ(platform::AskServer(-1, hello, sizeof hello, 200), ServerAnswer::kSilent);
    close(taken);
    close(connection);
}

// A message of one byte that carries one descriptor.
struct Handing {
    Handing()
    {
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
    }
    Handing(const Handing&) = delete;
    Handing& operator=(const Handing&) = delete;

    char byte = 0;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] {};
    iovec data { &byte, 1 };
    msghdr message {};
};

// A socket pair has no address to connect to: the server is the process
// that made the pair, and it answers unless it is stopped; once the maker
// is gone, nothing tells.
TEST(Sockets, AServerBehindASocketPairIsAskedThroughItsMaker)
{
    const char hello[12] = {};
    int channel[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel), 0);
    const pid_t maker = fork();
    if (maker == 0) {
        // Makes the pair and hands one end over, as a compositor does to a
        // program it starts.
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
            _exit(1);
        Handing handing;
        cmsghdr* header = CMSG_FIRSTHDR(&handing.message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &pair[1], sizeof(int));
        if (sendmsg(channel[1], &handing.message, 0) != 1)
            _exit(1);
        pause();
        _exit(0);
    }
    ASSERT_GT(maker, 0);
    // The child's end only: a child that fails ends the wait below.
    close(channel[1]);
    Handing handing;
    ASSERT_EQ(recvmsg(channel[0], &handing.message, 0), 1);
    int handed = -1;
    std::memcpy(&handed, CMSG_DATA(CMSG_FIRSTHDR(&handing.message)), sizeof(int));

    EXPECT_EQ(platform::SocketsConnectedAsIs(handed), std::vector<int> { handed });
    EXPECT_EQ(platform::AskServer(handed, hello, sizeof hello, 200), ServerAnswer::kAnswers);
    kill(maker, SIGSTOP);
    siginfo_t info {};
    waitid(P_PID, id_t(maker), &info, WSTOPPED);
    EXPECT_EQ(platform::AskServer(handed, hello, sizeof hello, 200), ServerAnswer::kSilent);
    // Dead, and not yet reaped: it says so as well.
    kill(maker, SIGKILL);
    waitid(P_PID, id_t(maker), &info, WEXITED | WNOWAIT);
    EXPECT_EQ(platform::AskServer(handed, hello, sizeof hello, 200), ServerAnswer::kSilent);
    // Gone: the pair outlives a maker that handed it on (a launcher that
    // ended), and whatever serves behind it may run or be stopped.
    waitpid(maker, nullptr, 0);
    EXPECT_EQ(platform::AskServer(handed, hello, sizeof hello, 200), ServerAnswer::kCannotBeAsked);
    close(handed);
    close(channel[0]);
}

// A program in a sandbox sees nothing of the compositor that made its
// pair: the maker is outside its pid namespace, and its pid reads 0. Seen
// from a process in a pid namespace of its own, a pair of the test's.
TEST(Sockets, AServerBehindASocketPairCannotBeAskedWhereItsMakerCannotBeSeen)
{
    // What the process in the namespace found, as its exit code: the
    // answer's, or one of these.
    enum Found { kMakerSeen = 10, kNoNamespace, kFailed };
    const char hello[12] = {};
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const pid_t child = fork();
    if (child == 0) {
        // Root may make a pid namespace; others in a user namespace of
        // their own, where the system lets them. Its first process is the
        // next child.
        if (unshare(CLONE_NEWPID) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0)
            _exit(kNoNamespace);
        const pid_t inside = fork();
        if (inside == 0) {
            ucred maker {};
            socklen_t length = sizeof maker;
            if (getsockopt(pair[1], SOL_SOCKET, SO_PEERCRED, &maker, &length) != 0 || maker.pid != 0)
                _exit(kMakerSeen);
            _exit(int(platform::AskServer(pair[1], hello, sizeof hello, 200)));
        }
        int status = 0;
        if (inside < 0 || waitpid(inside, &status, 0) != inside || !WIFEXITED(status))
            _exit(kFailed);
        _exit(WEXITSTATUS(status));
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(pair[0]);
    close(pair[1]);
    ASSERT_TRUE(WIFEXITED(status));
    switch (WEXITSTATUS(status)) {
    case kNoNamespace:
        GTEST_SKIP() << "this process may not make a pid namespace (unshare is not permitted)";
    case kMakerSeen:
        GTEST_SKIP() << "the pair's maker is seen from the new pid namespace: its pid does not read 0";
    default:
        EXPECT_EQ(WEXITSTATUS(status), int(ServerAnswer::kCannotBeAsked)) << "answers 0, silent 1";
    }
}

} // namespace
