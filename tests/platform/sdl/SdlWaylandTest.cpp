// A program with a window on the SDL backend, SDL on its Wayland driver,
// under weston (on its X11 backend, in an Xvfb of its own).
#include "tests/platform/sdl/ProbeProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/XServer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace sdltest;

// weston in an Xvfb, which gives it a seat, its one output of 640 x 400 at
// the Xvfb's top left.
class Weston {
public:
    Weston()
        : environment_({ "DISPLAY=" + server_.Display(), "XDG_RUNTIME_DIR=" + runtime_.Path() }),
          socket_(runtime_ / "wayland-probe")
    {
        if (server_.Display().empty())
            return;
        pid_ = Start({ "weston", "--backend=x11-backend.so", "--use-pixman", "--socket=wayland-probe",
                       "--idle-time=0", "--width=640", "--height=400" },
                     environment_, runtime_ / "weston.log");
        for (int tries = 0; tries < 600 && !std::filesystem::exists(socket_); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~Weston() { End(); }
    Weston(const Weston&) = delete;
    Weston& operator=(const Weston&) = delete;

    bool Started() const { return pid_ > 0 && std::filesystem::exists(socket_); }
    std::string Log() const { return Contents(runtime_ / "weston.log"); }
    // The compositor's socket, for WAYLAND_DISPLAY.
    const std::string& Socket() const { return socket_; }
    const std::string& XDisplay() const { return server_.Display(); }
    // A new connection to weston; -1 where none was made.
    int Connect() const
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        socket_.copy(address.sun_path, sizeof address.sun_path - 1);
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    // Ends weston as a session ends it (`how` SIGTERM), or as a crash does
    // (SIGKILL, which ends a stopped one too), and waits until it is gone.
    void End(int how = SIGTERM)
    {
        if (pid_ <= 0)
            return;
        kill(pid_, how);
        kill(pid_, SIGCONT);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // weston answers nothing until it ends.
    void Stop() { kill(pid_, SIGSTOP); }

private:
    testsupport::XServer server_;
    const testsupport::TempDir runtime_;
    Environment environment_;
    const std::string socket_;
    pid_t pid_ = -1;
};

// The probe (see LostDisplayProbe.cpp) on weston with `modes` as its
// further arguments, its stderr in runtime/stderr; `said` gets the reading
// end of its pipe. `handed`: a socket connected to the compositor that it
// is handed (WAYLAND_SOCKET; this closes it), as a program that a
// compositor starts is, instead of the socket's name (-1). `settings`:
// further environment variables.
pid_t StartProbe(const Weston& weston, const testsupport::TempDir& runtime, const std::vector<std::string>& modes,
                 int& said, std::vector<int> keep = {}, int handed = -1,
                 const std::vector<std::string>& settings = {})
{
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0)
        return -1;
    keep.push_back(pipe[1]);
    std::string compositor = "WAYLAND_DISPLAY=" + weston.Socket();
    if (handed >= 0) {
        keep.push_back(handed);
        compositor = "WAYLAND_SOCKET=" + std::to_string(handed);
    }
    std::vector<std::string> variables { compositor, "SDL_VIDEODRIVER=wayland", "XDG_RUNTIME_DIR=" + runtime.Path() };
    variables.insert(variables.end(), settings.begin(), settings.end());
    Environment environment(variables);
    std::vector<std::string> argv { KIVO_LOST_DISPLAY_PROBE, std::to_string(pipe[1]) };
    argv.insert(argv.end(), modes.begin(), modes.end());
    const pid_t probe = Start(argv, environment, runtime / "stderr", keep);
    close(pipe[1]);
    if (handed >= 0)
        close(handed);
    said = pipe[0];
    return probe;
}

// The probe in `mode` (see StartProbe), told when to go on through `tell`.
pid_t StartTold(const Weston& weston, const testsupport::TempDir& runtime, const std::string& mode, int& tell,
                int& said, int handed = -1)
{
    int told[2];
    if (pipe2(told, O_CLOEXEC) != 0)
        return -1;
    const pid_t probe = StartProbe(weston, runtime, { std::to_string(told[0]), mode }, said, { told[0] }, handed);
    close(told[0]);
    tell = told[1];
    return probe;
}

// The probe in `mode` (see LostDisplayProbe.cpp) has the compositor's
// answers queued when weston ends under it; it ends at once, as a program
// whose display is lost.
void EndsAtOnce(const std::string& mode)
{
    Weston weston;
    ASSERT_TRUE(weston.Started()) << "weston did not start: " << weston.Log();
    const testsupport::TempDir runtime;
    int told[2], said = -1;
    ASSERT_EQ(pipe2(told, O_CLOEXEC), 0);
    std::vector<std::string> modes { std::to_string(told[0]) };
    if (!mode.empty())
        modes.push_back(mode);
    const pid_t probe = StartProbe(weston, runtime, modes, said, { told[0] });
    ASSERT_GT(probe, 0);
    close(told[0]);
    const std::string errors = runtime / "stderr";

    // The window is up and the compositor's answer waits in the queue.
    const std::string ready = Hear(said, 's', std::chrono::seconds(60));
    weston.End();
    EXPECT_EQ(write(told[1], "g", 1), 1);
    close(told[1]);
    const std::string queued = Hear(said, 'q', std::chrono::seconds(30));
    const int status = WaitForEnd(probe, std::chrono::seconds(30));
    const std::string ended = Hear(said, 'e', std::chrono::seconds(1));
    close(said);

    EXPECT_EQ(ready, "rs") << Contents(errors);
    EXPECT_EQ(queued, "q") << "the answers are not queued as they should be";
    ASSERT_NE(status, -1) << "the probe is still running";
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ended, "e") << "the window did not hear that the session ends";
    EXPECT_NE(Contents(errors).find("The connection to the display was lost: the program ends.\n"), std::string::npos);
    EXPECT_TRUE(GuardFree(runtime.Path()));
}

// Where the connection fails with events still queued (read by another
// reader, as EGL's swap reads, before the end, or behind one whose handler's
// request fails), libdecor's dispatch at SDL's pump takes events until none
// is left, which on a failed connection never comes: the program spun there
// for ever, saving nothing and holding its single-instance guard.
TEST(SdlWayland, AProgramWhoseCompositorEndsWithEventsQueuedEndsAtOnce)
{
    if (!OnPath("Xvfb") || !OnPath("weston"))
        GTEST_SKIP() << "Xvfb or weston is not installed";
    // The connection failed before the pump, or fails in its dispatch.
    for (const char* mode : { "", "pump" }) {
        SCOPED_TRACE(mode);
        EndsAtOnce(mode);
    }
}

// Whether the main thread of `process` is blocked in poll(), as libwayland
// waits for the compositor.
bool InPoll(pid_t process)
{
    const std::string call = Contents("/proc/" + std::to_string(process) + "/syscall");
    return call.rfind(std::to_string(SYS_poll) + " ", 0) == 0;
}

// The probe in `mode` (see LostDisplayProbe.cpp) is told to make or show
// its window while weston answers nothing, and weston then ends; `heard`:
// what the probe says its window heard, null for either; `handOver`: the
// probe is handed its socket (see StartProbe); `stopSignal`: the probe is
// sent SIGTERM instead, and ends as a quit.
void EndsWhileWaiting(const std::string& mode, const char* heard, bool handOver, bool stopSignal = false)
{
    Weston weston;
    ASSERT_TRUE(weston.Started()) << "weston did not start: " << weston.Log();
    const testsupport::TempDir runtime;
    int tell = -1, said = -1;
    const int handed = handOver ? weston.Connect() : -1;
    ASSERT_TRUE(!handOver || handed >= 0) << "no connection to weston";
    const pid_t probe = StartTold(weston, runtime, mode, tell, said, handed);
    ASSERT_GT(probe, 0);
    const std::string errors = runtime / "stderr";

    const std::string ready = Hear(said, 'h', std::chrono::seconds(60));
    weston.Stop();
    EXPECT_EQ(write(tell, "g", 1), 1);
    close(tell);
    // The probe waits for the stopped compositor inside SDL's call.
    for (int tries = 0; tries < 3000 && !InPoll(probe); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool waited = InPoll(probe);
    if (stopSignal)
        kill(probe, SIGTERM);
    else
        weston.End(SIGKILL);
    const int status = WaitForEnd(probe, std::chrono::seconds(30));
    const std::string ended = Hear(said, 'e', std::chrono::seconds(1));
    close(said);

    EXPECT_NE(ready.find('h'), std::string::npos) << Contents(errors);
    EXPECT_TRUE(waited) << "the probe did not wait for the compositor";
    ASSERT_NE(status, -1) << "the probe is still running";
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), stopSignal ? 0 : 1) << Contents(errors);
    if (heard) {
        EXPECT_EQ(ended, heard) << "what the window heard of the session's end";
    }
    EXPECT_EQ(Contents(errors).find("The connection to the display was lost: the program ends.\n") != std::string::npos,
              !stopSignal);
    EXPECT_TRUE(GuardFree(runtime.Path()));
}

// SDL waits for the compositor's first word on a window it shows, and pumps
// its events as it makes the first, dispatching the connection in loops
// that, once the connection failed, spun for ever: a compositor that
// stopped answering and then ended left the program at 100 % of a core,
// saving nothing and holding its single-instance guard.
TEST(SdlWayland, AProgramWhoseCompositorEndsWhileItMakesOrShowsAWindowEndsAtOnce)
{
    if (!OnPath("Xvfb") || !OnPath("weston"))
        GTEST_SKIP() << "Xvfb or weston is not installed";
    // A window being made hears of the loss only where SDL gave it up
    // (the loss found after), and not where SDL spun in its making. A
    // program handed its socket has no socket name to find it by.
    struct Case {
        const char* mode;
        const char* heard;
        bool handOver;
    };
    for (const Case& c : { Case { "hidden", "e", false }, Case { "unmade", nullptr, false },
                           Case { "unmade", nullptr, true } }) {
        SCOPED_TRACE(std::string(c.mode) + (c.handOver ? " handed over" : ""));
        EndsWhileWaiting(c.mode, c.heard, c.handOver);
    }
}

// The probe's first show begins with a slow step that allocates and frees
// (see "slow" in LostDisplayProbe.cpp), and weston ends, by `how`, during
// it. The end ran in a signal handler that interrupted the step: its first
// allocation waited for ever on the allocator's lock that the interrupted
// free held, saving nothing and holding the single-instance guard.
TEST(SdlWayland, AProgramWhoseCompositorEndsDuringASlowStepOfAShowEndsAsALostDisplay)
{
    if (!OnPath("Xvfb") || !OnPath("weston"))
        GTEST_SKIP() << "Xvfb or weston is not installed";
    for (const int how : { SIGKILL, SIGTERM }) {
        SCOPED_TRACE(how);
        Weston weston;
        ASSERT_TRUE(weston.Started()) << "weston did not start: " << weston.Log();
        const testsupport::TempDir runtime;
        int tell = -1, said = -1;
        const pid_t probe = StartTold(weston, runtime, "slow", tell, said);
        ASSERT_GT(probe, 0);
        const std::string errors = runtime / "stderr";

        const std::string ready = Hear(said, 'h', std::chrono::seconds(60));
        EXPECT_EQ(write(tell, "g", 1), 1);
        close(tell);
        const std::string slow = Hear(said, 'w', std::chrono::seconds(30));
        weston.End(how);
        const int status = WaitForEnd(probe, std::chrono::seconds(30));
        const std::string ended = Hear(said, 'e', std::chrono::seconds(1));
        close(said);

        EXPECT_NE(ready.find('h'), std::string::npos) << Contents(errors);
        EXPECT_EQ(slow, "w");
        ASSERT_NE(status, -1) << "the probe is still running";
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(ended, "e") << "the window did not hear that the session ends";
        EXPECT_NE(Contents(errors).find("The connection to the display was lost: the program ends.\n"),
                  std::string::npos);
        EXPECT_TRUE(GuardFree(runtime.Path()));
    }
}

// SDL waits inside a show for a compositor that stopped answering; a stop
// signal then waited as long as the compositor did. The run ends as a quit
// ends it: the window hears that the session ends, code 0, and no word of a
// lost display.
TEST(SdlWayland, AStopSignalEndsAProgramWaitingForAStoppedCompositorAsAQuit)
{
    if (!OnPath("Xvfb") || !OnPath("weston"))
        GTEST_SKIP() << "Xvfb or weston is not installed";
    EndsWhileWaiting("hidden", "e", false, true);
}

// The compositor stops answering while the program draws: the program
// waits inside the present (EGL's swap) for buffers the compositor never
// gives back. A compositor stopped for a while ends nothing; a stop signal
// ends the run as a quit ends it.
TEST(SdlWayland, AStopSignalEndsAProgramDrawingForAStoppedCompositorAsAQuit)
{
    if (!OnPath("Xvfb") || !OnPath("weston"))
        GTEST_SKIP() << "Xvfb or weston is not installed";
    Weston weston;
    ASSERT_TRUE(weston.Started()) << "weston did not start: " << weston.Log();
    const testsupport::TempDir runtime;
    int said = -1;
    const pid_t probe = StartProbe(weston, runtime, {}, said);
    ASSERT_GT(probe, 0);
    // weston goes on as it ends.
    ExpectAStopSignalToEndItWhileTheServerIsStopped(
        probe, said, runtime, [&] { weston.Stop(); }, [] {});
}

// Forwards one read of `from` to `to`, the descriptors it carried along;
// false where `from` was closed or `to` takes nothing.
bool Forward(int from, int to)
{
    char bytes[4096];
    alignas(cmsghdr) char control[CMSG_SPACE(64 * sizeof(int))];
    iovec data { bytes, sizeof bytes };
    msghdr message {};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = recvmsg(from, &message, MSG_CMSG_CLOEXEC);
    if (got <= 0)
        return false;
    data.iov_len = size_t(got);
    const bool sent = sendmsg(to, &message, MSG_NOSIGNAL) == got;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header))
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS)
            for (size_t at = 0; at + sizeof(int) <= header->cmsg_len - CMSG_LEN(0); at += sizeof(int)) {
                int fd = -1;
                std::memcpy(&fd, CMSG_DATA(header) + at, sizeof fd);
                close(fd);
            }
    return sent;
}

// A relay between a program and weston, as a sandbox's proxy is: a
// launcher makes a socket pair, hands both ends on and ends; the relay
// forwards what comes on its end, descriptors along, over a connection of
// its own to weston, and back. Nothing tells the program whether the
// server behind its end runs: the pair's maker is gone.
class Relay {
public:
    explicit Relay(const Weston& weston)
    {
        int channel[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0)
            return;
        const pid_t launcher = fork();
        if (launcher == 0) {
            int pair[2];
            if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
                _exit(1);
            Message handing;
            handing.Carry(pair, 2);
            _exit(sendmsg(channel[1], &handing.message, 0) == 1 ? 0 : 1);
        }
        close(channel[1]);
        Message handed;
        const bool got =
            launcher > 0 && recvmsg(channel[0], &handed.message, MSG_CMSG_CLOEXEC) == 1 && handed.Carried(ends_, 2);
        close(channel[0]);
        if (launcher > 0)
            waitpid(launcher, nullptr, 0);
        const int server = weston.Connect();
        if (!got || server < 0)
            return;
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            testsupport::EndWithParent(parent);
            close(ends_[0]);
            pollfd sides[2] { { ends_[1], POLLIN, 0 }, { server, POLLIN, 0 } };
            for (;;) {
                if (poll(sides, 2, -1) < 0 && errno != EINTR)
                    _exit(1);
                for (int side = 0; side < 2; ++side)
                    if (sides[side].revents && !Forward(sides[side].fd, sides[1 - side].fd))
                        _exit(0);
            }
        }
        close(server);
        close(ends_[1]);
        ends_[1] = -1;
    }
    ~Relay()
    {
        if (ends_[0] >= 0)
            close(ends_[0]);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    bool Started() const { return pid_ > 0; }
    // The program's end of the pair, now the caller's; -1 once taken.
    int TakeEnd() { return std::exchange(ends_[0], -1); }
    // The relay forwards nothing until it goes on.
    void Stop() const { kill(pid_, SIGSTOP); }
    void Continue() const { kill(pid_, SIGCONT); }

private:
    // A message of one byte that carries up to two descriptors.
    struct Message {
        Message()
        {
            message.msg_iov = &data;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
        }
        Message(const Message&) = delete;
        Message& operator=(const Message&) = delete;
        void Carry(const int* fds, size_t count)
        {
            cmsghdr* header = CMSG_FIRSTHDR(&message);
            header->cmsg_level = SOL_SOCKET;
            header->cmsg_type = SCM_RIGHTS;
            header->cmsg_len = CMSG_LEN(count * sizeof(int));
            std::memcpy(CMSG_DATA(header), fds, count * sizeof(int));
            message.msg_controllen = CMSG_SPACE(count * sizeof(int));
        }
        bool Carried(int* fds, size_t count)
        {
            const cmsghdr* header = CMSG_FIRSTHDR(&message);
            if (!header || header->cmsg_type != SCM_RIGHTS || header->cmsg_len != CMSG_LEN(count * sizeof(int)))
                return false;
            std::memcpy(fds, CMSG_DATA(header), count * sizeof(int));
            return true;
        }

        char byte = 0;
        alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] {};
        iovec data { &byte, 1 };
        msghdr message {};
    };

    int ends_[2] { -1, -1 };
    pid_t pid_ = -1;
};

// The program was handed one end of a socket pair that a launcher made
// before it ended, and the relay behind it stops forwarding: nothing tells
// whether the compositor runs, and the stop signal waited for it as long
// as the relay stood still. It ends the run as a quit, within 12 s.
TEST(SdlWayland, AStopSignalEndsAProgramOnAStoppedRelayWhoseMakerIsGoneAsAQuit)
{
    if (!OnPath("Xvfb") || !OnPath("weston"))
        GTEST_SKIP() << "Xvfb or weston is not installed";
    Weston weston;
    ASSERT_TRUE(weston.Started()) << "weston did not start: " << weston.Log();
    Relay relay(weston);
    ASSERT_TRUE(relay.Started());
    const testsupport::TempDir runtime;
    int said = -1;
    const pid_t probe = StartProbe(weston, runtime, {}, said, {}, relay.TakeEnd());
    ASSERT_GT(probe, 0);
    // The signal comes three seconds after the stop, at the earliest.
    using Clock = std::chrono::steady_clock;
    Clock::time_point stopped, ended;
    ExpectAStopSignalToEndItWhileTheServerIsStopped(
        probe, said, runtime,
        [&] {
            relay.Stop();
            stopped = Clock::now();
        },
        [&] {
            ended = Clock::now();
            relay.Continue();
        });
    EXPECT_LT(ended - stopped, std::chrono::seconds(3 + 12));
}

// A stop signal on a live compositor ends the run as a quit: the program
// returns from main, code 0, with nothing on stderr, and the next run can
// start. The end of the process released fontconfig while pango, which
// libdecor draws the title bar with, still held its caches: fontconfig's
// assertion aborted the process, windowed and full screen.
TEST(SdlWayland, AStopSignalOnALiveCompositorEndsTheRunAsAQuit)
{
    if (!OnPath("Xvfb") || !OnPath("weston"))
        GTEST_SKIP() << "Xvfb or weston is not installed";
    for (const bool full : { false, true }) {
        SCOPED_TRACE(full ? "full screen" : "windowed");
        Weston weston;
        ASSERT_TRUE(weston.Started()) << "weston did not start: " << weston.Log();
        const testsupport::TempDir runtime;
        int said = -1;
        // Libraries loaded for the compositor (libdecor's plugin, pango)
        // keep what they allocated until the process ends: the probe's end
        // is looked at, not their leaks.
        const pid_t probe = StartProbe(weston, runtime, full ? std::vector<std::string> { "full" }
                                                             : std::vector<std::string> {},
                                       said, {}, -1, { "LSAN_OPTIONS=detect_leaks=0" });
        ASSERT_GT(probe, 0);
        const std::string up = Hear(said, full ? 'f' : 'r', std::chrono::seconds(60));
        // Its title bar drawn, its frames on the screen.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        kill(probe, SIGTERM);
        const int status = WaitForEnd(probe, std::chrono::seconds(30));
        close(said);
        const std::string errors = Contents(runtime / "stderr");

        EXPECT_EQ(up, full ? "rf" : "r") << errors;
        ASSERT_NE(status, -1) << "the probe is still running";
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status) << ": " << errors;
        EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
        EXPECT_EQ(errors, "");
        EXPECT_TRUE(GuardFree(runtime.Path()));
    }
}

// The output's corners and middle as the Xvfb shows them.
std::vector<unsigned long> OutputPixels(const std::string& display)
{
    std::vector<unsigned long> pixels;
    Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return pixels;
    if (XImage* image = XGetImage(x, DefaultRootWindow(x), 0, 0, 640, 400, AllPlanes, ZPixmap)) {
        for (const auto& [px, py] : { std::pair { 320, 200 }, { 0, 0 }, { 639, 0 }, { 0, 399 }, { 639, 399 } })
            pixels.push_back(XGetPixel(image, px, py));
        XDestroyImage(image);
    }
    XCloseDisplay(x);
    return pixels;
}

// A shown window made full screen (weston centres a full-screen window by
// its bounds with the title bar and shadow libdecor drew around it) covers
// the output with its picture, from corner to corner.
TEST(SdlWayland, AWindowMadeFullScreenCoversItsOutput)
{
    if (!OnPath("Xvfb") || !OnPath("weston"))
        GTEST_SKIP() << "Xvfb or weston is not installed";
    Weston weston;
    ASSERT_TRUE(weston.Started()) << "weston did not start: " << weston.Log();
    const testsupport::TempDir runtime;
    int said = -1;
    const pid_t probe = StartProbe(weston, runtime, { "full" }, said);
    ASSERT_GT(probe, 0);
    const std::string full = Hear(said, 'f', std::chrono::seconds(60));
    EXPECT_EQ(full, "rf") << Contents(runtime / "stderr");
    // weston shows the window in a few frames; a picture off its place stays.
    std::vector<unsigned long> pixels;
    const auto covered = [&] {
        pixels = OutputPixels(weston.XDisplay());
        return pixels.size() == 5 && pixels[0] != 0 &&
               std::all_of(pixels.begin(), pixels.end(), [&](unsigned long p) { return p == pixels[0]; });
    };
    for (int tries = 0; tries < 400 && !covered(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(covered()) << "middle, then the corners: " << ::testing::PrintToString(pixels);
    kill(probe, SIGKILL);
    waitpid(probe, nullptr, 0);
    close(said);
}

} // namespace
