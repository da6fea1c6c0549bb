#include "platform/sdl/KeptFrames.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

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

// The file is the user's to damage: a line that is not a frame is skipped
// (and dropped when the file is written again), as is a side wider than a
// frame is or one below zero.
TEST(KeptFrames, ALineThatIsNoFrameIsSkipped)
{
    testsupport::TempDir dir;
    const std::string path = dir.Path() + "/frames";
    std::ofstream(path) << "6 27 6\n"
                           "6 27 6 6\n"
                           "x 27 6 6 Weston WM\n"
                           "6 65 6 6 Wide WM\n"
                           "-1 20 1 1 Negative WM\n"
                           "3 22 3 3 Good WM\n";
    for (const char* manager : { "Weston WM", "Wide WM", "Negative WM", "6" }) {
        SCOPED_TRACE(manager);
        EXPECT_FALSE(platform::KeptFrame(path, manager));
    }
    EXPECT_TRUE(Same(platform::KeptFrame(path, "Good WM"), { 3, 22, 3, 3 }));
    platform::KeepFrame(path, "Weston WM", { 6, 27, 6, 6 });
    EXPECT_EQ(Read(path), "3 22 3 3 Good WM\n6 27 6 6 Weston WM\n");
}

} // namespace
