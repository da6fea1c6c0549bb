#include "tests/platform/sdl/XDesktop.h"

#include "platform/Backend.h"
#include "platform/WindowSystem.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace sdltest {

bool WindowHasProperty(::Display* x, unsigned long window, const char* name)
{
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(x, window, XInternAtom(x, name, False), 0, 1, False, AnyPropertyType, &type,
                                          &format, &n, &after, &data) == Success &&
                       n > 0;
    if (data)
        XFree(data);
    return found;
}

std::vector<unsigned long> Items(::Display* x, unsigned long window, const char* name)
{
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(x, window, XInternAtom(x, name, False), 0, 4096, False, AnyPropertyType, &type, &format, &n,
                           &after, &data) == Success &&
        data && format == 32)
        items.assign(reinterpret_cast<const unsigned long*>(data), reinterpret_cast<const unsigned long*>(data) + n);
    if (data)
        XFree(data);
    return items;
}

bool Holds(const std::vector<unsigned long>& items, unsigned long item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

unsigned long GameWindow()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    auto* window = static_cast<SDL_Window*>(platform::CurrentBackend().GetWindows().NativeWindow());
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}

void AskManager(::Display* x, unsigned long window, const char* name, std::initializer_list<long> items)
{
    XEvent ask {};
    ask.xclient.type = ClientMessage;
    ask.xclient.window = window;
    ask.xclient.message_type = XInternAtom(x, name, False);
    ask.xclient.format = 32;
    std::copy(items.begin(), items.end(), ask.xclient.data.l);
    XSendEvent(x, DefaultRootWindow(x), False, SubstructureNotifyMask | SubstructureRedirectMask, &ask);
    XSync(x, False);
}

namespace {

// Waits up to five seconds for a window manager to run on `x`: it manages a
// window that is shown (it sets the window's WM_STATE). A window shown in
// its first moments is never mapped (its request is lost), so a window is
// tried until one is managed. The windows tried live until then: twm, asked
// to map a window that is gone by the time it looks at it, finds no place
// asked for and has the user place it, holding the server until a button
// is pressed.
bool ManagerRuns(::Display* x)
{
    const Window root = DefaultRootWindow(x);
    std::vector<Window> probes;
    bool managed = false;
    for (int tries = 0; tries < 500 && !managed;) {
        const Window probe = XCreateSimpleWindow(x, root, 0, 0, 16, 16, 0, 0, 0);
        probes.push_back(probe);
        // Placed by its maker, for the same reason.
        XSizeHints placed {};
        placed.flags = USPosition;
        XSetWMNormalHints(x, probe, &placed);
        XMapWindow(x, probe);
        XSync(x, False);
        for (int waited = 0; waited < 20 && tries < 500 && !(managed = WindowHasProperty(x, probe, "WM_STATE"));
             ++waited, ++tries)
            usleep(10000);
    }
    for (const Window probe : probes)
        XDestroyWindow(x, probe);
    XSync(x, False);
    return managed;
}

} // namespace

XDesktop::XDesktop(const char* manager, bool late, const std::vector<std::string>& server)
    : server_(server), managerName_(manager)
{
    if (server_.Display().empty() || (!late && !StartManager()))
        return;
    for (const auto& [name, value] : { std::pair<const char*, std::string> { "DISPLAY", server_.Display() },
                                       { "SDL_VIDEODRIVER", "x11" },
                                       { "DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent" } }) {
        const char* was = std::getenv(name);
        environment_.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
        setenv(name, value.c_str(), 1);
    }
    platform::RegisterSdlBackend();
    ready_ = platform::UseBackend("sdl");
}

bool XDesktop::StartManager()
{
    manager_ = fork();
    if (manager_ == 0) {
        // A process group of its own, ended whole (see EndManager).
        setpgid(0, 0);
        setenv("DISPLAY", server_.Display().c_str(), 1);
        // What it says of its configuration is no part of a test's output.
        if (const int quiet = open("/dev/null", O_WRONLY); quiet >= 0) {
            dup2(quiet, 1);
            dup2(quiet, 2);
        }
        if (managerName_ == "openbox")
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        else if (managerName_ == "i3")
            execlp("i3", "i3", "-c", KIVO_I3_CONFIG, static_cast<char*>(nullptr));
        else if (managerName_ == "xfwm4")
            // Its settings come from xfconf, over a session bus of its own.
            execlp("dbus-run-session", "dbus-run-session", "xfwm4", static_cast<char*>(nullptr));
        else
            execlp(managerName_.c_str(), managerName_.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ::Display* x = XOpenDisplay(server_.Display().c_str());
    if (!x)
        return false;
    const bool runs = ManagerRuns(x);
    XCloseDisplay(x);
    return runs;
}

void XDesktop::EndManager()
{
    if (manager_ <= 0)
        return;
    // With what it started (fluxbox shows a message through xmessage when
    // it cannot set the wallpaper, and waits for it as it ends); killed
    // when it does not end within two seconds.
    kill(-manager_, SIGTERM);
    kill(-manager_, SIGCONT);
    for (int tries = 0; tries < 200 && waitpid(manager_, nullptr, WNOHANG) == 0; ++tries)
        usleep(10000);
    if (kill(-manager_, SIGKILL) == 0)
        waitpid(manager_, nullptr, 0);
    manager_ = -1;
}

bool XDesktop::HoldManager(bool held)
{
    return manager_ > 0 && kill(-manager_, held ? SIGSTOP : SIGCONT) == 0;
}

bool XDesktop::ReplaceManager(const char* manager)
{
    EndManager();
    managerName_ = manager;
    return StartManager();
}

XDesktop::~XDesktop()
{
    if (ready_) {
        platform::ResetWindows();
        platform::UseBackend("headless");
    }
    for (const auto& [name, was] : environment_)
        was ? setenv(name.c_str(), was->c_str(), 1) : unsetenv(name.c_str());
    EndManager();
}

bool Installed(const char* name)
{
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

void DesktopTest::SetUp()
{
    if (!Installed("openbox"))
        GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
    desktop.emplace();
    ASSERT_TRUE(desktop->Ready());
    x = XOpenDisplay(desktop->Display().c_str());
    ASSERT_NE(x, nullptr);
}

void DesktopTest::TearDown()
{
    if (x)
        XCloseDisplay(x);
    desktop.reset();
}

void DesktopTest::RegisterClass(const char* name, WNDPROC proc)
{
    WNDCLASSA windowClass {};
    windowClass.lpfnWndProc = proc;
    windowClass.lpszClassName = name;
    RegisterClassA(&windowClass);
}

bool PumpUntil(const std::function<bool()>& done)
{
    for (int tries = 0; tries < 500; ++tries) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        if (done())
            return true;
        usleep(10000);
    }
    return false;
}

} // namespace sdltest
