#pragma once
// A desktop of a test's own for the SDL backend: an Xvfb with a window
// manager on it (openbox, or the one named; i3 floating every window),
// started with it or later, and
// this process's SDL backend on that server (DISPLAY and the X11
// driver set, no session bus: libdbus would start one on the X server for
// SDL and keep its connection for the rest of the process). The backend
// and the environment are put back when the object goes.
#include "platform/win32/Window.h"
#include "tests/support/XServer.h"

#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

struct _XDisplay;

namespace sdltest {

class XDesktop {
public:
    // `manager` is started now, or only when StartManager asks (`late`);
    // `server`: Xvfb's further arguments.
    explicit XDesktop(const char* manager = "openbox", bool late = false, const std::vector<std::string>& server = {});
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    // The server runs, the window manager manages it (unless it starts
    // late), and the SDL backend is in use.
    bool Ready() const { return ready_; }
    const std::string& Display() const { return server_.Display(); }
    // Starts the window manager; true once it manages windows.
    bool StartManager();
    // Ends the window manager and starts `manager` (a name on the PATH, or
    // a program's path) in its place; true once that one manages windows.
    bool ReplaceManager(const char* manager);
    // Holds the window manager still (a busy machine: it carries out
    // nothing it is asked) or lets it go on; false where none runs.
    bool HoldManager(bool held);

private:
    // Ends the window manager, if one runs, and waits until it is gone.
    void EndManager();

    testsupport::XServer server_;
    std::string managerName_;
    pid_t manager_ = -1;
    bool ready_ = false;
    std::vector<std::pair<std::string, std::optional<std::string>>> environment_;
};

// Whether the program `name` is installed.
bool Installed(const char* name);
// Whether the X window `window` has the property `name`.
bool WindowHasProperty(_XDisplay* x, unsigned long window, const char* name);
// The 32-bit items of the X window `window`'s property `name`; none where
// it has none.
std::vector<unsigned long> Items(_XDisplay* x, unsigned long window, const char* name);
// Whether `items` holds `item`.
bool Holds(const std::vector<unsigned long>& items, unsigned long item);
// The X window of the SDL backend's open window; 0 without one.
unsigned long GameWindow();
// A request of another client (a pager, a task bar) to the window manager
// on the X window `window`: the message `name` with its items.
void AskManager(_XDisplay* x, unsigned long window, const char* name, std::initializer_list<long> items);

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
