#pragma once
// Running the lost-display probe (tests/support/LostDisplayProbe.cpp), or a
// server for it, as a process of its own, and hearing what it says on its
// pipe.
#include "platform/win32/Shell.h"
#include "tests/support/EndWithParent.h"
#include "tests/support/TempDir.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace sdltest {

inline bool OnPath(const std::string& program)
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

// Starts `argv` with `environment`, its stdout and stderr into `log`, the
// descriptors `keep` left open for it.
inline pid_t Start(const std::vector<std::string>& argv, Environment& environment, const std::string& log,
                   const std::vector<int>& keep = {})
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        testsupport::EndWithParent(parent);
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

// What the probe said on its pipe up to `until`, until it closed it or
// `limit` passed without a word. The limit only keeps a broken run from
// waiting for ever.
inline std::string Hear(int fd, char until, std::chrono::seconds limit)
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
inline int WaitForEnd(pid_t child, std::chrono::seconds limit)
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

inline std::string Contents(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Whether the probe's single-instance guard is free for the next copy, the
// probe having run with `runtime` as its XDG_RUNTIME_DIR.
inline bool GuardFree(const std::string& runtime)
{
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    const std::string previous = before ? before : "";
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    HANDLE guard = CreateMutexA(nullptr, TRUE, "LostDisplayProbe");
    const bool free = GetLastError() != ERROR_ALREADY_EXISTS;
    CloseHandle(guard);
    before ? setenv("XDG_RUNTIME_DIR", previous.c_str(), 1) : unsetenv("XDG_RUNTIME_DIR");
    return free;
}

// The probe (its window up, said on `said`, which this closes), run with
// `runtime` as its XDG_RUNTIME_DIR, draws while `stop` has its display
// server stop answering: three seconds of that end nothing. Then a stop
// signal ends it as a quit: code 0, no word of a lost display, its inbox
// gone, the guard free. `resume` has the server go on again.
inline void ExpectAStopSignalToEndItWhileTheServerIsStopped(pid_t probe, int said, const testsupport::TempDir& runtime,
                                                            const std::function<void()>& stop,
                                                            const std::function<void()>& resume)
{
    const std::string errors = runtime / "stderr";
    const std::string inbox = runtime / ("kivo-windows/" + std::to_string(probe));
    EXPECT_EQ(Hear(said, 'r', std::chrono::seconds(60)), "r") << Contents(errors);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const bool waited = waitpid(probe, nullptr, WNOHANG) == 0;
    kill(probe, SIGTERM);
    const int status = WaitForEnd(probe, std::chrono::seconds(30));
    resume();
    close(said);

    EXPECT_TRUE(waited) << "the probe ended while the server was stopped, before the stop signal";
    ASSERT_NE(status, -1) << "the probe is still running";
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status) << ": " << Contents(errors);
    EXPECT_EQ(WEXITSTATUS(status), 0) << Contents(errors);
    EXPECT_EQ(Contents(errors).find("The connection to the display was lost"), std::string::npos) << Contents(errors);
    EXPECT_FALSE(std::filesystem::exists(inbox));
    EXPECT_TRUE(GuardFree(runtime.Path()));
}

} // namespace sdltest
