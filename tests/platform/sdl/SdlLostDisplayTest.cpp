// The X server ends under a program with a window on the SDL backend (a
// session that ends, a crashed server, Xwayland taking the windows down
// before its compositor ends). Xlib's own handlers would print the server's
// refusals raw and end the program through exit(), whose clean-up asks SDL
// to take the window down and waits for the dead server for ever, the
// single-instance guard held.
#include "platform/win32/Shell.h"
#include "tests/platform/sdl/XConnectionCutter.h"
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

#include <X11/Xlib.h>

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

// This process's environment without a display of its own, with `extra`.
std::vector<std::string> ProbeEnvironment(const std::vector<std::string>& extra)
{
    std::vector<std::string> out;
    for (char** variable = environ; *variable; ++variable) {
        const std::string v = *variable;
        const std::string name = v.substr(0, v.find('='));
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "SDL_VIDEODRIVER" && name != "XDG_RUNTIME_DIR")
            out.push_back(v);
    }
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

// What the probe said on its pipe, until it closed it or `limit` passed
// without a word. The limit only keeps a broken run from waiting for ever.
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

// The probe's exit status, or -1 when it did not end within `limit` (it is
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

// The top-level window named `name`; 0 when there is none.
Window WindowNamed(Display* x, const char* name)
{
    Window root = 0, parent = 0, *children = nullptr, found = 0;
    unsigned count = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
            char* title = nullptr;
            if (XFetchName(x, children[i], &title) && title && std::string(title) == name)
                found = children[i];
            if (title)
                XFree(title);
        }
        XFree(children);
    }
    return found;
}

// Takes down, as another client, the top-level window named `name`, as
// Xwayland takes a program's windows down before it ends; false when there
// is none.
bool DestroyWindowNamed(const std::string& display, const char* name)
{
    Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return false;
    const Window found = WindowNamed(x, name);
    if (found)
        XDestroyWindow(x, found);
    XSync(x, False);
    XCloseDisplay(x);
    return found != 0;
}

TEST(SdlLostDisplay, AProgramWhoseXServerEndsEndsAtOnceAndLetsTheNextCopyStart)
{
    if (!OnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    struct Case {
        const char* name;
        bool windowTakenDown;
        int signal; // 0: the server goes on
    };
    // An orderly end (the session closes), a crash, a server that takes the
    // program's window down first (as Xwayland does), and a window taken
    // down by another client while the server goes on.
    for (const Case& c : { Case { "terminated", false, SIGTERM }, Case { "killed", false, SIGKILL },
                           Case { "window first", true, SIGTERM }, Case { "window only", true, 0 } }) {
        SCOPED_TRACE(c.name);
        testsupport::XServer server;
        ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
        const testsupport::TempDir runtime;
        int said[2];
        ASSERT_EQ(pipe2(said, O_CLOEXEC), 0);
        // Made before the fork: the child only execs.
        const std::vector<std::string> environment = ProbeEnvironment(
            { "DISPLAY=" + server.Display(), "SDL_VIDEODRIVER=x11", "XDG_RUNTIME_DIR=" + runtime.Path() });
        std::vector<char*> envp;
        for (const std::string& variable : environment)
            envp.push_back(const_cast<char*>(variable.c_str()));
        envp.push_back(nullptr);
        const std::string fd = std::to_string(said[1]);
        char* const argv[] = { const_cast<char*>(KIVO_LOST_DISPLAY_PROBE), const_cast<char*>(fd.c_str()), nullptr };
        const std::string errors = runtime / "stderr";
        const pid_t probe = fork();
        if (probe == 0) {
            fcntl(said[1], F_SETFD, 0);
            const int out = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || dup2(out, 2) < 0)
                _exit(127);
            execve(argv[0], argv, envp.data());
            _exit(127);
        }
        close(said[1]);
        const std::string inbox = runtime / ("kivo-windows/" + std::to_string(probe));

        const std::string ready = Hear(said[0], 'r', std::chrono::seconds(60));
        EXPECT_EQ(ready, "r") << "the probe's window did not come up";
        EXPECT_TRUE(std::filesystem::exists(inbox));
        if (c.windowTakenDown) {
            EXPECT_TRUE(DestroyWindowNamed(server.Display(), "probe"));
        }
        if (c.signal)
            server.End(c.signal);
        const int status = WaitForEnd(probe, std::chrono::seconds(60));
        const std::string ended = Hear(said[0], 'e', std::chrono::seconds(1));
        close(said[0]);

        ASSERT_NE(status, -1) << "the probe is still running";
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(ended, "e") << "the window did not hear that the session ends";
        EXPECT_FALSE(std::filesystem::exists(inbox));
        std::ifstream in(errors);
        const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The line, and a developer's line in a debug build for the first
        // request the server refused.
        EXPECT_EQ(printed.find("X Error"), std::string::npos) << printed;
        EXPECT_NE(printed.find("The connection to the display was lost: the program ends.\n"), std::string::npos);
        const char* before = std::getenv("XDG_RUNTIME_DIR");
        const std::string previous = before ? before : "";
        setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
        HANDLE guard = CreateMutexA(nullptr, TRUE, "LostDisplayProbe");
        EXPECT_NE(GetLastError(), ERROR_ALREADY_EXISTS);
        CloseHandle(guard);
        before ? setenv("XDG_RUNTIME_DIR", previous.c_str(), 1) : unsetenv("XDG_RUNTIME_DIR");
    }
}

// A window that gains the focus has SDL ask the X server for the keyboard's
// modifier map as it takes the event; the connection is cut right there,
// and SDL would go on with a null map. SDL takes events in the program's
// poll, and inside its wait for the clipboard's owner (here the test's own,
// which never answers). Either way the program goes down as at any other
// loss of its display.
TEST(SdlLostDisplay, AConnectionCutWhileSdlTakesEventsEndsTheProgramAsALostDisplay)
{
    if (!OnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    for (const bool clipboard : { false, true }) {
        SCOPED_TRACE(clipboard ? "clipboard" : "poll");
        testsupport::XServer server;
        ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
        sdltest::XConnectionCutter cutter(server.Display());
        ASSERT_FALSE(cutter.Display().empty());
        Display* x = XOpenDisplay(server.Display().c_str());
        ASSERT_TRUE(x);
        const Window owner = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(x, XInternAtom(x, "CLIPBOARD", False), owner, CurrentTime);
        XSync(x, False);

        const testsupport::TempDir runtime;
        int said[2];
        ASSERT_EQ(pipe2(said, O_CLOEXEC), 0);
        const std::vector<std::string> environment = ProbeEnvironment(
            { "DISPLAY=" + cutter.Display(), "SDL_VIDEODRIVER=x11", "XDG_RUNTIME_DIR=" + runtime.Path() });
        std::vector<char*> envp;
        for (const std::string& variable : environment)
            envp.push_back(const_cast<char*>(variable.c_str()));
        envp.push_back(nullptr);
        const std::string fd = std::to_string(said[1]);
        char* const argv[] = { const_cast<char*>(KIVO_LOST_DISPLAY_PROBE), const_cast<char*>(fd.c_str()),
                               const_cast<char*>(clipboard ? "clipboard" : nullptr), nullptr };
        const pid_t probe = fork();
        if (probe == 0) {
            fcntl(said[1], F_SETFD, 0);
            execve(argv[0], argv, envp.data());
            _exit(127);
        }
        close(said[1]);
        const std::string inbox = runtime / ("kivo-windows/" + std::to_string(probe));

        EXPECT_EQ(Hear(said[0], 'r', std::chrono::seconds(60)), "r") << "the probe's window did not come up";
        // The probe waits for the clipboard once its owner was asked.
        pollfd p { ConnectionNumber(x), POLLIN, 0 };
        for (bool asked = !clipboard; !asked && poll(&p, 1, 60000) == 1;) {
            for (XEvent e; !asked && XPending(x);) {
                XNextEvent(x, &e);
                asked = e.type == SelectionRequest;
            }
        }
        const Window window = WindowNamed(x, "probe");
        EXPECT_NE(window, 0u);
        // X_GetModifierMapping (X11/Xproto.h would clash with the program's
        // BOOL).
        cutter.ArmAt(119);
        XEvent focus {};
        focus.xfocus.type = FocusIn;
        focus.xfocus.window = window;
        focus.xfocus.mode = NotifyNormal;
        focus.xfocus.detail = NotifyNonlinear;
        XSendEvent(x, window, False, FocusChangeMask, &focus);
        XSync(x, False);
        const int status = WaitForEnd(probe, std::chrono::seconds(60));
        const std::string ended = Hear(said[0], 'e', std::chrono::seconds(1));
        close(said[0]);
        XCloseDisplay(x);

        EXPECT_TRUE(cutter.Cut());
        ASSERT_NE(status, -1) << "the probe is still running";
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(ended, "e") << "the window did not hear that the session ends";
        EXPECT_FALSE(std::filesystem::exists(inbox));
    }
}

} // namespace
