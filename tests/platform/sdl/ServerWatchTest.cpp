// The watch on a Wayland connection, without a compositor: the socket the
// watch is handed stands for the compositor's, and its other end closing
// for the compositor's end.
#include "platform/WindowSystem.h"
#include "platform/win32/Window.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

// After GoogleTest: it brings Xlib's headers, whose macros (None) GoogleTest's
// own names would take.
#include "platform/sdl/ServerWatch.h"

namespace {

using platform::ServerWatch;

// Before SDL tells its connection through a window, the compositor's end
// is told by its socket: the connection is failed from then on, and the
// loss is told to the program, the display gone for it. Nothing is told
// while the compositor runs.
TEST(ServerWatch, ACompositorThatEndsBeforeTheFirstWindowIsToldByItsSocket)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    // A lost connection would end this process at its exit.
    platform::SetWindowSystemLostExit([](int) { std::abort(); });
    {
        ServerWatch watch;
        watch.Start(ServerWatch::Driver::Wayland, pair[0]);
        EXPECT_FALSE(watch.ConnectionFailed());
        EXPECT_FALSE(watch.WaylandFailed());
        EXPECT_FALSE(watch.Gone());
        EXPECT_FALSE(platform::WindowSystemIsLost());

        close(pair[1]);
        EXPECT_TRUE(watch.ConnectionFailed());
        EXPECT_TRUE(watch.WaylandFailed());
        EXPECT_TRUE(watch.Gone());
        EXPECT_TRUE(platform::WindowSystemIsLost());
    }
    close(pair[0]);
    platform::ResetWindows();
    platform::SetWindowSystemLostExit(nullptr);
}

// SDL's Wayland driver spins for ever inside a call, on a connection that
// failed; here the main thread waits in a section of its own. The watchdog
// takes the section over and ends the run as a lost display ends it, also
// where a section inside it has ended meanwhile (the outer one still
// holds the main thread).
TEST(ServerWatch, TheWatchdogEndsARunHeldOnAFailedCompositor)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool inner : { false, true }) {
        SCOPED_TRACE(inner ? "a section ended inside it" : "one section");
        EXPECT_EXIT(
            {
                // A run the watchdog leaves held fails rather than hangs.
                alarm(20);
                int pair[2];
                if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
                    std::exit(2);
                ServerWatch watch;
                watch.Start(ServerWatch::Driver::Wayland, pair[0]);
                const ServerWatch::Waiting waiting(watch);
                if (inner) {
                    const ServerWatch::Waiting within(watch);
                }
                close(pair[1]);
                for (;;)
                    pause();
            },
            testing::ExitedWithCode(1), "The connection to the display was lost");
    }
}

} // namespace
