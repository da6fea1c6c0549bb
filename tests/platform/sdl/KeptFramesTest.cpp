#include "platform/sdl/KeptFrames.h"
#include "tests/support/TempDir.h"
#include "tests/support/XServer.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>
// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include "platform/sdl/X11Calls.h"

#include <X11/Xatom.h>

namespace {

std::string Read(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Same(const std::optional<platform::FrameExtents>& a, const platform::FrameExtents& b)
{
    return a && a->left == b.left && a->top == b.top && a->right == b.right && a->bottom == b.bottom;
}

// Each window manager keeps its own frame; keeping one again replaces only
// its line, in a folder made when missing.
TEST(KeptFrames, EachWindowManagerKeepsItsOwnFrame)
{
    testsupport::TempDir dir;
    const std::string path = dir.Path() + "/kivo/frames";
    EXPECT_FALSE(platform::KeptFrame(path, "Weston WM"));
    platform::KeepFrame(path, "Weston WM", { 6, 27, 6, 6 });
    platform::KeepFrame(path, "Other WM", { 1, 20, 1, 1 });
    EXPECT_TRUE(Same(platform::KeptFrame(path, "Weston WM"), { 6, 27, 6, 6 }));
    EXPECT_TRUE(Same(platform::KeptFrame(path, "Other WM"), { 1, 20, 1, 1 }));
    platform::KeepFrame(path, "Weston WM", { 4, 30, 4, 4 });
    EXPECT_TRUE(Same(platform::KeptFrame(path, "Weston WM"), { 4, 30, 4, 4 }));
    EXPECT_TRUE(Same(platform::KeptFrame(path, "Other WM"), { 1, 20, 1, 1 }));
    EXPECT_EQ(Read(path), "1 20 1 1 Other WM\n4 30 4 4 Weston WM\n");
    // No window manager, no frame kept.
    platform::KeepFrame(path, "", { 2, 2, 2, 2 });
    EXPECT_FALSE(platform::KeptFrame(path, ""));
    EXPECT_EQ(Read(path), "1 20 1 1 Other WM\n4 30 4 4 Weston WM\n");
}

// A window manager's name is the X server's bytes: each reads back as it
// was kept, and keeping the same frame again leaves the file as it was (it
// would grow by a line at each run otherwise). A name the file cannot hold
// is not kept: one with a line feed, or with a CR (which an editor elsewhere
// adds or drops at a line's end).
TEST(KeptFrames, ANameReadsBackByteForByteOrIsNotKept)
{
    const std::string kept[] = { " Leading blank", "\tLeading tab", "Trailing blank ", "Two  blanks", std::string("Nul\0WM", 6),
                                 "Ünïcode WM", "6 6 6 6 Numbers" };
    for (const std::string& manager : kept) {
        SCOPED_TRACE(manager);
        testsupport::TempDir dir;
        const std::string path = dir.Path() + "/frames";
        platform::KeepFrame(path, "Other WM", { 1, 20, 1, 1 });
        platform::KeepFrame(path, manager, { 6, 27, 6, 6 });
        EXPECT_TRUE(Same(platform::KeptFrame(path, manager), { 6, 27, 6, 6 }));
        const std::string file = Read(path);
        platform::KeepFrame(path, manager, { 6, 27, 6, 6 });
        EXPECT_EQ(Read(path), file);
        EXPECT_TRUE(Same(platform::KeptFrame(path, "Other WM"), { 1, 20, 1, 1 }));
    }
    for (const std::string manager : { "Two\nLines", "Ends in CR\r", "Mid\rCR" }) {
        SCOPED_TRACE(manager);
        testsupport::TempDir dir;
        const std::string path = dir.Path() + "/frames";
        platform::KeepFrame(path, manager, { 6, 27, 6, 6 });
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

// The file is the user's to damage: a line that is not a frame is skipped
// (and dropped when the file is written again), as is a side wider than a
// frame is or one below zero; a line ended as another system ends it is
// read.
TEST(KeptFrames, ALineThatIsNoFrameIsSkipped)
{
    testsupport::TempDir dir;
    const std::string path = dir.Path() + "/frames";
    std::ofstream(path) << "6 27 6\n"
                           "6 27 6 6\n"
                           "6 27 6 6 \n"
                           "x 27 6 6 Weston WM\n"
                           "6 65 6 6 Wide WM\n"
                           "-1 20 1 1 Negative WM\n"
                           "6 99999999999999999999 6 6 Wide WM\n"
                           "3 22 3 3 Good WM\n"
                           "2 21 2 2 Windows WM\r\n"
                           "4 24 4 4 Last WM";
    for (const char* manager : { "Weston WM", "Wide WM", "Negative WM", "6", "" }) {
        SCOPED_TRACE(manager);
        EXPECT_FALSE(platform::KeptFrame(path, manager));
    }
    EXPECT_TRUE(Same(platform::KeptFrame(path, "Good WM"), { 3, 22, 3, 3 }));
    EXPECT_TRUE(Same(platform::KeptFrame(path, "Windows WM"), { 2, 21, 2, 2 }));
    EXPECT_TRUE(Same(platform::KeptFrame(path, "Last WM"), { 4, 24, 4, 4 }));
    platform::KeepFrame(path, "Weston WM", { 6, 27, 6, 6 });
    EXPECT_EQ(Read(path), "3 22 3 3 Good WM\n2 21 2 2 Windows WM\n4 24 4 4 Last WM\n6 27 6 6 Weston WM\n");
}

// A file edited elsewhere may close a line with more than one CR, or hold a
// CR that closes no line. No CR becomes part of a name: a line closed by CRs
// is read as its window manager's, one with a CR inside is skipped, and
// keeping a frame for another window manager writes back a file that reads
// the same for every one it held.
TEST(KeptFrames, ACarriageReturnIsNoPartOfAName)
{
    struct Reading {
        const char* manager;
        std::optional<platform::FrameExtents> frame;
    };
    struct Case {
        std::string file;
        std::vector<Reading> readings;
    };
    const Case cases[] = {
        { "6 6 6 6 X\r\r\n", { { "X", platform::FrameExtents { 6, 6, 6, 6 } } } },
        { "1 1 1 1 a\r\r\n5 5 5 5 a\n", { { "a", platform::FrameExtents { 1, 1, 1, 1 } } } },
        { "2 2 2 2 b\r\r", { { "b", platform::FrameExtents { 2, 2, 2, 2 } } } },
        { "3 3 3 3 c\r4 4 4 4 d\n5 5 5 5 e\n",
          { { "c", std::nullopt }, { "d", std::nullopt }, { "e", platform::FrameExtents { 5, 5, 5, 5 } } } },
    };
    const platform::FrameExtents kept { 1, 22, 3, 4 };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.file));
        testsupport::TempDir dir;
        const std::string path = dir.Path() + "/frames";
        std::ofstream(path, std::ios::binary) << c.file;
        const auto readsAsBefore = [&](const char* skipped) {
            for (const Reading& r : c.readings) {
                SCOPED_TRACE(r.manager);
                const std::optional<platform::FrameExtents> frame = platform::KeptFrame(path, r.manager);
                if (std::string(r.manager) != skipped) {
                    EXPECT_TRUE(r.frame ? Same(frame, *r.frame) : !frame);
                }
            }
        };
        readsAsBefore("");
        platform::KeepFrame(path, "X", kept);
        EXPECT_TRUE(Same(platform::KeptFrame(path, "X"), kept));
        readsAsBefore("X");
        const std::string file = Read(path);
        platform::KeepFrame(path, "X", kept);
        EXPECT_EQ(Read(path), file);
    }
}

// What stands at the path may be no file of ours: a FIFO (whose reader
// would wait for a writer), a device that never ends, a folder, or a file
// too large to be one. None holds a frame, and the launch goes on; keeping a
// frame writes a file of its own in place of any but the folder.
TEST(KeptFrames, APathThatHoldsNoFramesFileIsReadAsNone)
{
    const std::string line = "6 27 6 6 Weston WM\n";
    struct Case {
        const char* name;
        void (*make)(const std::string& path, const std::string& line);
        bool replaced;
    };
    const Case cases[] = {
        { "fifo", [](const std::string& path, const std::string&) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
          true },
        { "endless device",
          [](const std::string& path, const std::string&) { std::filesystem::create_symlink("/dev/zero", path); },
          true },
        { "folder", [](const std::string& path, const std::string&) { std::filesystem::create_directory(path); },
          false },
        { "large file",
          [](const std::string& path, const std::string& line) {
              std::ofstream(path) << line << std::string(64 * 1024, '#') << "\n";
          },
          true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const std::string path = dir.Path() + "/frames";
        c.make(path, line);
        EXPECT_FALSE(platform::KeptFrame(path, "Weston WM"));
        platform::KeepFrame(path, "Other WM", { 1, 20, 1, 1 });
        if (c.replaced) {
            EXPECT_EQ(Read(path), "1 20 1 1 Other WM\n");
        }
    }
}

#if defined(SDL_VIDEO_DRIVER_X11)
// A window manager of the test's own on `display`: it names itself, lists
// _NET_REQUEST_FRAME_EXTENTS, and answers each request by setting `sides`
// (left, right, top, bottom) as the window's _NET_FRAME_EXTENTS, until the
// object goes.
class AnsweringManager {
public:
    AnsweringManager(const std::string& display, const long (&sides)[4])
        : x_(XOpenDisplay(display.c_str())), sides_ { sides[0], sides[1], sides[2], sides[3] }
    {
        if (!x_)
            return;
        const Window root = DefaultRootWindow(x_);
        const Window check = XCreateSimpleWindow(x_, root, 0, 0, 1, 1, 0, 0, 0);
        XChangeProperty(x_, root, XInternAtom(x_, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&check), 1);
        const char name[] = "Answering WM";
        XChangeProperty(x_, check, XInternAtom(x_, "_NET_WM_NAME", False), XInternAtom(x_, "UTF8_STRING", False), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(name), int(sizeof name - 1));
        request_ = XInternAtom(x_, "_NET_REQUEST_FRAME_EXTENTS", False);
        extents_ = XInternAtom(x_, "_NET_FRAME_EXTENTS", False);
        XChangeProperty(x_, root, XInternAtom(x_, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&request_), 1);
        XSelectInput(x_, root, SubstructureRedirectMask);
        XSync(x_, False);
        answering_ = std::thread([this] { Answer(); });
    }
    ~AnsweringManager()
    {
        stop_ = true;
        if (answering_.joinable())
            answering_.join();
        if (x_)
            XCloseDisplay(x_);
    }
    AnsweringManager(const AnsweringManager&) = delete;
    AnsweringManager& operator=(const AnsweringManager&) = delete;

    bool Ready() const { return x_ != nullptr; }

private:
    void Answer()
    {
        pollfd p { ConnectionNumber(x_), POLLIN, 0 };
        while (!stop_) {
            while (XPending(x_)) {
                XEvent e;
                XNextEvent(x_, &e);
                if (e.type == ClientMessage && e.xclient.message_type == request_) {
                    XChangeProperty(x_, e.xclient.window, extents_, XA_CARDINAL, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(sides_), 4);
                    XFlush(x_);
                }
            }
            poll(&p, 1, 20);
        }
    }

    Display* x_;
    long sides_[4];
    Atom request_ = 0, extents_ = 0;
    std::atomic<bool> stop_ { false };
    std::thread answering_;
};

// The X server's word for a frame is bounded as the file's is: a window
// manager's answer with a side out of bounds is no frame.
TEST(KeptFrames, AServersFrameOutOfBoundsIsNoFrame)
{
    if (system("command -v Xvfb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    struct Case {
        long sides[4]; // left, right, top, bottom
        bool frame;
    };
    const Case cases[] = {
        { { 6, 6, 27, 6 }, true },
        { { 0, 64, 64, 0 }, true },
        { { 6, 6, 65, 6 }, false },
        { { -1, 6, 27, 6 }, false },
        { { 6, 6, 27, 0xffffffff }, false },
    };
    testsupport::XServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    const char* before = std::getenv("DISPLAY");
    const std::string previous = before ? before : "";
    setenv("DISPLAY", server.Display().c_str(), 1);
    // Held, so that the server does not reset between the cases (it does
    // when its last client goes, and takes no client meanwhile).
    Display* held = XOpenDisplay(nullptr);
    ASSERT_TRUE(held);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sides[0] << " " << c.sides[1] << " " << c.sides[2] << " " << c.sides[3]);
        const AnsweringManager manager(server.Display(), c.sides);
        ASSERT_TRUE(manager.Ready());
        std::string name;
        const std::optional<platform::FrameExtents> frame = platform::AskFrameExtents(name);
        EXPECT_EQ(name, "Answering WM");
        if (c.frame) {
            EXPECT_TRUE(Same(frame, { int(c.sides[0]), int(c.sides[2]), int(c.sides[1]), int(c.sides[3]) }));
        } else {
            EXPECT_FALSE(frame);
        }
    }
    XCloseDisplay(held);
    before ? setenv("DISPLAY", previous.c_str(), 1) : unsetenv("DISPLAY");
}
#endif

} // namespace
