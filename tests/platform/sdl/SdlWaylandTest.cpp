// A program with a window on the SDL backend, SDL on its Wayland driver,
// under weston (on its X11 backend, in an Xvfb of its own).
#include "platform/win32/Shell.h"
#include "tests/support/TempDir.h"
#include "tests/support/XServer.h"

#include <algorithm>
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
#include <utility>
#include <unistd.h>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

    // Ends weston as a session ends it, and waits until it is gone.
    void End()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    testsupport::XServer server_;
    const testsupport::TempDir runtime_;
    Environment environment_;
    const std::string socket_;
    pid_t pid_ = -1;
};

// The probe (see LostDisplayProbe.cpp) on weston with `modes` as its
// further arguments, its stderr in runtime/stderr; `said` gets the reading
// end of its pipe.
pid_t StartProbe(const Weston& weston, const testsupport::TempDir& runtime, const std::vector<std::string>& modes,
                 int& said, std::vector<int> keep = {})
{
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0)
        return -1;
    keep.push_back(pipe[1]);
    Environment environment(
        { "WAYLAND_DISPLAY=" + weston.Socket(), "SDL_VIDEODRIVER=wayland", "XDG_RUNTIME_DIR=" + runtime.Path() });
    std::vector<std::string> argv { KIVO_LOST_DISPLAY_PROBE, std::to_string(pipe[1]) };
    argv.insert(argv.end(), modes.begin(), modes.end());
    const pid_t probe = Start(argv, environment, runtime / "stderr", keep);
    close(pipe[1]);
    said = pipe[0];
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
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    const std::string previous = before ? before : "";
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    HANDLE guard = CreateMutexA(nullptr, TRUE, "LostDisplayProbe");
    EXPECT_NE(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(guard);
    before ? setenv("XDG_RUNTIME_DIR", previous.c_str(), 1) : unsetenv("XDG_RUNTIME_DIR");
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
    for (int tries = 0; tries < 100 && !covered(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(covered()) << "middle, then the corners: " << ::testing::PrintToString(pixels);
    kill(probe, SIGKILL);
    waitpid(probe, nullptr, 0);
    close(said);
}

} // namespace
