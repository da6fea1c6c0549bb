// The Wayland compositor ends under a program with a window on the SDL
// backend, SDL on its Wayland driver. Where the connection failed with events
// still queued unread (read by another reader, as EGL's swap reads, before
// the end), libdecor's dispatch at SDL's next pump waits for the queue to
// empty, which a failed connection never does: the program spun there for
// ever, saving nothing and holding its single-instance guard.
#include "platform/win32/Shell.h"
#include "tests/support/TempDir.h"
#include "tests/support/XServer.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

bool OnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    for (std::string rest = path ? path : ""; !rest.empty();) {
        const size_t colon = rest.find(':');
        const std::string folder = rest.substr(0, colon);
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0)
            return true;
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    }
    return false;
}

// This process's environment without the display settings, with `extra`;
// made before a fork, as the child only execs.
struct Environment {
    explicit Environment(const std::vector<std::string>& extra)
    {
        for (char** variable = environ; *variable; ++variable) {
            const std::string v = *variable;
            const std::string name = v.substr(0, v.find('='));
            if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "SDL_VIDEODRIVER" &&
                name != "XDG_RUNTIME_DIR")
                strings.push_back(v);
        }
        strings.insert(strings.end(), extra.begin(), extra.end());
        for (const std::string& s : strings)
            pointers.push_back(const_cast<char*>(s.c_str()));
        pointers.push_back(nullptr);
    }
    std::vector<std::string> strings;
    std::vector<char*> pointers;
};

// Starts `argv` with `environment`, its stderr (and stdout) into `log`, the
// descriptors `keep` left open for it.
pid_t Start(const std::vector<std::string>& argv, Environment& environment, const std::string& log,
            const std::vector<int>& keep = {})
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        for (int fd : keep)
            fcntl(fd, F_SETFD, 0);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0)
            _exit(127);
        execvpe(args[0], args.data(), environment.pointers.data());
        _exit(127);
    }
    return child;
}

// What the probe said on its pipe up to `until`, or until `limit` passed
// without a word.
std::string Hear(int fd, char until, std::chrono::seconds limit)
{
    std::string heard;
    pollfd p { fd, POLLIN, 0 };
    char c = 0;
    while (heard.find(until) == std::string::npos && poll(&p, 1, int(limit.count() * 1000)) == 1 &&
           read(fd, &c, 1) == 1)
        heard += c;
    return heard;
}

// The child's exit status, or -1 when it did not end within `limit` (it is
// killed then).
int WaitForEnd(pid_t child, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        const pid_t got = waitpid(child, &status, WNOHANG);
        if (got == child)
            return status;
        if (got < 0 && errno != EINTR)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return -1;
}

std::string Contents(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(SdlWaylandLost, AProgramWhoseCompositorEndsWithEventsQueuedEndsAtOnce)
{
    if (!OnPath("Xvfb") || !OnPath("weston"))
        GTEST_SKIP() << "Xvfb or weston is not installed";
    testsupport::XServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    // weston on its X11 backend, which gives it a seat, in the Xvfb.
    const testsupport::TempDir compositorRuntime;
    Environment compositorEnvironment(
        { "DISPLAY=" + server.Display(), "XDG_RUNTIME_DIR=" + compositorRuntime.Path() });
    const std::string westonLog = compositorRuntime / "weston.log";
    const pid_t weston = Start({ "weston", "--backend=x11-backend.so", "--use-pixman", "--socket=wayland-probe",
                                 "--idle-time=0", "--width=640", "--height=400" },
                               compositorEnvironment, westonLog);
    const std::string socket = compositorRuntime / "wayland-probe";
    for (int tries = 0; tries < 600 && !std::filesystem::exists(socket); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!std::filesystem::exists(socket)) {
        kill(weston, SIGKILL);
        waitpid(weston, nullptr, 0);
        FAIL() << "weston did not start: " << Contents(westonLog);
    }

    const testsupport::TempDir runtime;
    int said[2], told[2];
    ASSERT_EQ(pipe2(said, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(told, O_CLOEXEC), 0);
    Environment probeEnvironment(
        { "WAYLAND_DISPLAY=" + socket, "SDL_VIDEODRIVER=wayland", "XDG_RUNTIME_DIR=" + runtime.Path() });
    const std::string errors = runtime / "stderr";
    const pid_t probe = Start({ KIVO_LOST_DISPLAY_PROBE, std::to_string(said[1]), std::to_string(told[0]) },
                              probeEnvironment, errors, { said[1], told[0] });
    close(said[1]);
    close(told[0]);

    // The window is up and the compositor's answer waits in the queue.
    const std::string ready = Hear(said[0], 's', std::chrono::seconds(60));
    kill(weston, SIGTERM);
    waitpid(weston, nullptr, 0);
    EXPECT_EQ(write(told[1], "g", 1), 1);
    close(told[1]);
    const std::string queued = Hear(said[0], 'q', std::chrono::seconds(30));
    const int status = WaitForEnd(probe, std::chrono::seconds(30));
    const std::string ended = Hear(said[0], 'e', std::chrono::seconds(1));
    close(said[0]);

    EXPECT_EQ(ready, "rs") << Contents(errors);
    EXPECT_EQ(queued, "q") << "the connection did not fail with the answer queued";
    ASSERT_NE(status, -1) << "the probe is still running";
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ended, "e") << "the window did not hear that the session ends";
    EXPECT_NE(Contents(errors).find("The connection to the display was lost: the program ends.\n"), std::string::npos);
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    const std::string previous = before ? before : "";
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    HANDLE guard = CreateMutexA(nullptr, TRUE, "LostDisplayProbe");
    EXPECT_NE(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(guard);
    before ? setenv("XDG_RUNTIME_DIR", previous.c_str(), 1) : unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
