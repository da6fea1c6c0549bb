// The built game under each window manager through a fixed set of seeded
// sequences of the player's and the desktop's events (see OrderCheck.cpp);
// one test per window manager, so that they run side by side. A failure
// shows the sequence and the command that plays it again.
#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <vector>

namespace {

// Runs the check on `seed`; its exit code and what it printed.
std::pair<int, std::string> Check(const char* manager, unsigned seed)
{
    const std::string command = std::string(KIVO_ORDER_CHECK) + " --wm " + manager + " --seed " +
                                std::to_string(seed) + " " + KIVO_GAME + " 2>&1";
    FILE* out = popen(command.c_str(), "r");
    if (!out)
        return { -1, "cannot run " + command };
    std::string text;
    std::array<char, 4096> chunk {};
    for (size_t n; (n = fread(chunk.data(), 1, chunk.size(), out)) > 0;)
        text.append(chunk.data(), n);
    const int status = pclose(out);
    return { WIFEXITED(status) ? WEXITSTATUS(status) : -1, text };
}

// The same seeds for each window manager: each draws its own sequence
// there (i3, which minimises nothing, draws no minimise; twm, which has no
// full-screen state, no add or remove).
const std::vector<unsigned> kSeeds { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };

// A sequence that fails is played once more, and fails the test only where
// it fails again: the window managers' own timing on a machine running the
// whole suite has each of them now and then leave a window a moment in a
// state of its own (fluxbox a full-screen window 19 pixels down while the
// player presses Alt+Enter again). The first failure is printed all the
// same; scripts/order-check counts every one.
void CheckSeeds(const char* manager, const std::vector<unsigned>& seeds)
{
    for (const unsigned seed : seeds) {
        auto [code, text] = Check(manager, seed);
        if (code == 3)
            GTEST_SKIP() << text;
        if (code != 0 && code != 4) {
            std::printf("played again after:\n%s", text.c_str());
            std::tie(code, text) = Check(manager, seed);
        }
        // An order the README names as lost, lost as it names it.
        if (code == 4) {
            std::printf("%s", text.c_str());
            continue;
        }
        EXPECT_EQ(code, 0) << text;
    }
}

TEST(OrderCheck, Openbox)
{
    CheckSeeds("openbox", kSeeds);
}

TEST(OrderCheck, Fluxbox)
{
    CheckSeeds("fluxbox", kSeeds);
}

TEST(OrderCheck, I3)
{
    CheckSeeds("i3", kSeeds);
}

TEST(OrderCheck, Icewm)
{
    CheckSeeds("icewm", kSeeds);
}

TEST(OrderCheck, Metacity)
{
    CheckSeeds("metacity", kSeeds);
}

TEST(OrderCheck, Xfwm4)
{
    CheckSeeds("xfwm4", kSeeds);
}

TEST(OrderCheck, Twm)
{
    CheckSeeds("twm", kSeeds);
}

} // namespace
