// The X server ends under a program with a window on the SDL backend (a
// session that ends, a crashed server, Xwayland taking the windows down
// before its compositor ends). Xlib's own handlers would print the server's
// refusals raw and end the program through exit(), whose clean-up asks SDL
// to take the window down and waits for the dead server for ever, the
// single-instance guard held.
#include "tests/platform/sdl/ProbeProcess.h"
#include "tests/platform/sdl/XConnectionCutter.h"
#include "tests/support/TempDir.h"
#include "tests/support/XServer.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include <X11/Xlib.h>

namespace {

using namespace sdltest;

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

// The probe (see LostDisplayProbe.cpp) with `modes` as its further
// arguments on the X server `display`, with `runtime` as its
// XDG_RUNTIME_DIR and its stderr in runtime/stderr, and no session bus
// (libdbus's connection to one would be left to the leak checker); `said`
// gets the reading end of its pipe.
pid_t StartOnX(const std::string& display, const testsupport::TempDir& runtime, const std::vector<std::string>& modes,
               int& said)
{
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0)
        return -1;
    Environment environment({ "DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "XDG_RUNTIME_DIR=" + runtime.Path(),
                              "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent" });
    std::vector<std::string> argv { KIVO_LOST_DISPLAY_PROBE, std::to_string(pipe[1]) };
    argv.insert(argv.end(), modes.begin(), modes.end());
    const pid_t probe = Start(argv, environment, runtime / "stderr", { pipe[1] });
    close(pipe[1]);
    said = pipe[0];
    return probe;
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
        Environment environment(
            { "DISPLAY=" + server.Display(), "SDL_VIDEODRIVER=x11", "XDG_RUNTIME_DIR=" + runtime.Path() });
        const std::string errors = runtime / "stderr";
        const pid_t probe = Start({ KIVO_LOST_DISPLAY_PROBE, std::to_string(said[1]) }, environment, errors, { said[1] });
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
        const std::string printed = Contents(errors);
        // The line, and a developer's line in a debug build for the first
        // request the server refused.
        EXPECT_EQ(printed.find("X Error"), std::string::npos) << printed;
        EXPECT_NE(printed.find("The connection to the display was lost: the program ends.\n"), std::string::npos);
        EXPECT_TRUE(GuardFree(runtime.Path()));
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
        // The probe's window goes with its connection, which a request SDL
        // makes for its own events may have cut before the test's focus
        // event reaches the window: that refusal is no failure (Xlib's
        // default handler would end the test).
        const XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        const Window owner = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(x, XInternAtom(x, "CLIPBOARD", False), owner, CurrentTime);
        XSync(x, False);

        const testsupport::TempDir runtime;
        int said[2];
        ASSERT_EQ(pipe2(said, O_CLOEXEC), 0);
        Environment environment(
            { "DISPLAY=" + cutter.Display(), "SDL_VIDEODRIVER=x11", "XDG_RUNTIME_DIR=" + runtime.Path() });
        std::vector<std::string> argv { KIVO_LOST_DISPLAY_PROBE, std::to_string(said[1]) };
        if (clipboard)
            argv.push_back("clipboard");
        const pid_t probe = Start(argv, environment, runtime / "stderr", { said[1] });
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
        XSetErrorHandler(before);

        EXPECT_TRUE(cutter.Cut());
        ASSERT_NE(status, -1) << "the probe is still running";
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(ended, "e") << "the window did not hear that the session ends";
        EXPECT_FALSE(std::filesystem::exists(inbox));
    }
}

// A window manager that starts as a window is shown can take the window's
// map request over and drop it (openbox as it starts): SDL's X11 driver
// waited for the window to be mapped for ever, and the program hung with no
// window, deaf to a stop signal. Here the test plays that window manager,
// dropping the first request and granting the next. Where the window was
// slow to make (its renderer), the window manager that maps it in its own
// time is asked once: the wait for the map counts from the show. And a
// window made anew hidden right after a dropped request stays unmapped
// until the program shows it.
TEST(SdlLostDisplay, AWindowWhoseMapRequestAWindowManagerDropsIsShownAndAStopSignalEndsTheRun)
{
    if (!OnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    struct Case {
        const char* name;
        bool dropFirst;
        std::chrono::milliseconds grantAfter;
        // What the probe says, and the map requests that come: at least
        // two where the first is dropped (the next may be on its way as
        // the window is asked again), else exactly one.
        const char* says;
        bool exactlyOne;
    };
    for (const Case& c : { Case { "first dropped", true, std::chrono::milliseconds(0), "r", false },
                           Case { "slowrenderer", false, std::chrono::milliseconds(300), "r", true },
                           Case { "remade", true, std::chrono::milliseconds(0), "rn", true } }) {
        SCOPED_TRACE(c.name);
        testsupport::XServer server;
        ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
        Display* x = XOpenDisplay(server.Display().c_str());
        ASSERT_TRUE(x);
        // A window may go before its request is granted.
        const XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        XSelectInput(x, DefaultRootWindow(x), SubstructureRedirectMask);
        XSync(x, False);
        const testsupport::TempDir runtime;
        int said[2];
        ASSERT_EQ(pipe2(said, O_CLOEXEC), 0);
        // No session bus: the probe's exit would leave libdbus's connection
        // to one to the leak checker.
        Environment environment({ "DISPLAY=" + server.Display(), "SDL_VIDEODRIVER=x11",
                                  "XDG_RUNTIME_DIR=" + runtime.Path(),
                                  "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent" });
        const std::string errors = runtime / "stderr";
        std::vector<std::string> argv { KIVO_LOST_DISPLAY_PROBE, std::to_string(said[1]) };
        if (c.name != std::string("first dropped"))
            argv.push_back(c.name);
        const pid_t probe = Start(argv, environment, errors, { said[1] });
        close(said[1]);

        std::string heard;
        int requests = 0;
        bool shown = false;
        std::vector<std::pair<std::chrono::steady_clock::time_point, Window>> granting;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!shown && heard != "rn" && std::chrono::steady_clock::now() < end) {
            while (XPending(x)) {
                XEvent event;
                XNextEvent(x, &event);
                if (event.type == MapRequest && (++requests > 1 || !c.dropFirst))
                    granting.emplace_back(std::chrono::steady_clock::now() + c.grantAfter, event.xmaprequest.window);
            }
            while (!granting.empty() && granting.front().first <= std::chrono::steady_clock::now()) {
                XMapWindow(x, granting.front().second);
                granting.erase(granting.begin());
            }
            XFlush(x);
            pollfd p { said[0], POLLIN, 50 };
            char ch = 0;
            if (poll(&p, 1, 50) == 1 && read(said[0], &ch, 1) == 1)
                heard += ch;
            XWindowAttributes attributes {};
            const Window window = WindowNamed(x, "probe");
            shown = heard == "r" && window && XGetWindowAttributes(x, window, &attributes) &&
                    attributes.map_state == IsViewable;
        }
        // Any request asked again comes within a second or so, and is
        // granted.
        for (const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
             std::chrono::steady_clock::now() < settled;) {
            while (XPending(x)) {
                XEvent event;
                XNextEvent(x, &event);
                if (event.type == MapRequest) {
                    ++requests;
                    XMapWindow(x, event.xmaprequest.window);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        XWindowAttributes attributes {};
        const Window last = WindowNamed(x, "probe");
        const bool mapped = last && XGetWindowAttributes(x, last, &attributes) && attributes.map_state != IsUnmapped;
        kill(probe, SIGTERM);
        const int status = WaitForEnd(probe, std::chrono::seconds(30));
        close(said[0]);
        XCloseDisplay(x);
        XSetErrorHandler(before);

        EXPECT_EQ(heard, c.says) << "the probe's window did not come up: " << Contents(errors);
        if (c.exactlyOne) {
            EXPECT_EQ(requests, 1) << "the window was asked to be mapped again";
        } else {
            EXPECT_GE(requests, 2);
        }
        EXPECT_EQ(mapped, heard == "r") << "the window is mapped, or not, against the program's word";
        ASSERT_NE(status, -1) << "the probe is still running";
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status) << ": " << Contents(errors);
        EXPECT_EQ(WEXITSTATUS(status), 0) << Contents(errors);
        EXPECT_TRUE(GuardFree(runtime.Path()));
    }
}

// The X server stops answering (stopped, or hung) while the program draws:
// the program waits inside the present for the server's answer. A stop
// signal waited with it. A server that stops for a while ends nothing, and
// a stop signal ends the run as a quit ends it: code 0, no word of a lost
// display, the guard free for the next copy.
// The probe on an X server of the test's own.
class SdlStopSignal : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!OnPath("Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed";
        server.emplace();
        ASSERT_FALSE(server->Display().empty()) << "Xvfb did not start";
    }

    std::optional<testsupport::XServer> server;
    const testsupport::TempDir runtime;
};

TEST_F(SdlStopSignal, EndsAProgramWaitingForAStoppedXServerAsAQuit)
{
    int said = -1;
    const pid_t probe = StartOnX(server->Display(), runtime, {}, said);
    ASSERT_GT(probe, 0);
    ExpectAStopSignalToEndItWhileTheServerIsStopped(
        probe, said, runtime, [&] { server->Send(SIGSTOP); }, [&] { server->Send(SIGCONT); });
}

// A stop signal on a server that answers: the program's close takes longer
// than a server that does not answer is given (saves on a slow disk), and
// runs its whole path on a connection that stays: it draws and takes its
// messages at its end, and ends with code 0 and nothing said.
TEST_F(SdlStopSignal, LetsASlowCloseRunItsWholePathOnALiveServer)
{
    int said = -1;
    const pid_t probe = StartOnX(server->Display(), runtime, { "slowclose" }, said);
    ASSERT_GT(probe, 0);
    const std::string errors = runtime / "stderr";
    EXPECT_EQ(Hear(said, 'r', std::chrono::seconds(60)), "r") << Contents(errors);
    kill(probe, SIGTERM);
    const int status = WaitForEnd(probe, std::chrono::seconds(30));
    const std::string closed = Hear(said, 'k', std::chrono::seconds(1));
    close(said);

    ASSERT_NE(status, -1) << "the probe is still running";
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status) << ": " << Contents(errors);
    EXPECT_EQ(WEXITSTATUS(status), 0) << Contents(errors);
    EXPECT_EQ(closed, "k") << "the connection was cut under the close";
    EXPECT_EQ(Contents(errors).find("The connection to the display was lost"), std::string::npos) << Contents(errors);
    EXPECT_TRUE(GuardFree(runtime.Path()));
}

} // namespace
