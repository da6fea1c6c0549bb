#pragma once
// A desktop of a test's own for the SDL backend: an Xvfb with openbox on
// it, and this process's SDL backend on that server (DISPLAY and the X11
// driver set, no session bus: libdbus would start one on the X server for
// SDL and keep its connection for the rest of the process). The backend
// and the environment are put back when the object goes.
#include "tests/support/XServer.h"

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace sdltest {

class XDesktop {
public:
    // Whether openbox can be started (scripts/install-deps installs it).
    static bool HasWindowManager();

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

// Hands the window system's messages to their window procedures until
// `done` holds; a window manager answers in its own time, so this waits for
// it, up to five seconds.
bool PumpUntil(const std::function<bool()>& done);

} // namespace sdltest
