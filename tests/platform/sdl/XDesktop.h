#pragma once
// A desktop of a test's own for the SDL backend: an Xvfb with openbox on
// it, and this process's SDL backend on that server (DISPLAY and the X11
// driver set, no session bus: libdbus would start one on the X server for
// SDL and keep its connection for the rest of the process). The backend
// and the environment are put back when the object goes.
#include "platform/win32/Window.h"
#include "tests/support/XServer.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

struct _XDisplay;

namespace sdltest {

class XDesktop {
public:
    XDesktop();
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    // The server runs, openbox manages it, and the SDL backend is in use.
    bool Ready() const { return ready_; }
    const std::string& Display() const { return server_.Display(); }

private:
    testsupport::XServer server_;
    pid_t manager_ = -1;
    bool ready_ = false;
    std::vector<std::pair<std::string, std::optional<std::string>>> environment_;
};

// A test on such a desktop: skipped where openbox is missing, failed where
// the desktop does not start. `x` is a connection of the test's own to it.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Registers the window class `name` with the procedure `proc`.
    static void RegisterClass(const char* name, WNDPROC proc);

    std::optional<XDesktop> desktop;
    _XDisplay* x = nullptr;
};

// Hands the window system's messages to their window procedures until
// `done` holds; a window manager answers in its own time, so this waits for
// it, up to five seconds.
bool PumpUntil(const std::function<bool()>& done);

} // namespace sdltest
