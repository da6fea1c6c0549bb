// The window's place as events tell it, without a window system: each case
// is a sequence of what the window system saw and did, and what the place
// answers at each step (what a look means, where to ask for the window).
#include "platform/sdl/WindowPlace.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::FrameExtents;
using platform::WindowPlace;
using Area = WindowPlace::Area;
using Verdict = WindowPlace::Verdict;

// The game's window, 800 x 600, framed by a fluxbox-like frame.
constexpr FrameExtents kFrame { 5, 24, 5, 5 };

Area At(int x, int y)
{
    return { x, y, 800, 600 };
}

struct Step {
    enum Kind { Made, MadeFull, Shown, Hidden, Asked, Seen, SeenHidden, SeenFull, Manager } kind;
    uint32_t at = 0;
    Area area {};
    // Seen: what the look means. Made, Asked, and a look that asks again:
    // where the window is asked for.
    Verdict verdict = Verdict::Quiet;
    std::optional<Area> request {};
    unsigned long manager = 0;
};

Step Made(uint32_t at, Area area, Area request)
{
    return { Step::Made, at, area, Verdict::Quiet, request };
}
Step Shown(uint32_t at)
{
    return { Step::Shown, at };
}
Step Hidden(uint32_t at)
{
    return { Step::Hidden, at };
}
Step Asked(uint32_t at, Area area, Area request)
{
    return { Step::Asked, at, area, Verdict::Quiet, request };
}
Step Seen(uint32_t at, Area area, Verdict verdict = Verdict::Quiet, std::optional<Area> request = {})
{
    return { Step::Seen, at, area, verdict, request };
}
Step SeenHidden(uint32_t at, Area area)
{
    return { Step::SeenHidden, at, area };
}
Step SeenFull(uint32_t at)
{
    return { Step::SeenFull, at, { 0, 0, 1024, 768 } };
}
Step Manager(uint32_t at, unsigned long check)
{
    return { Step::Manager, at, {}, Verdict::Quiet, {}, check };
}

struct Sequence {
    const char* name;
    // The frame known before the window is made; told by the window manager
    // at every look where it tells one.
    std::optional<FrameExtents> frame;
    bool told;
    std::vector<Step> steps;
};

std::string Show(const Area& a)
{
    return std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(a.width) + "x" +
           std::to_string(a.height);
}

const char* Show(Verdict v)
{
    return v == Verdict::Tell ? "tell" : v == Verdict::AskAgain ? "ask again" : "quiet";
}

// A player's move of a window at 100,80 that was made there.
std::vector<Step> MadeAt100x80()
{
    return { Made(0, At(100, 80), At(95, 56)), Shown(10), Seen(50, At(100, 80), Verdict::Tell) };
}

std::vector<Step> Then(std::vector<Step> first, const std::vector<Step>& more)
{
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

const std::vector<Sequence> kSequences = {
    { "a window placed where it was made is at its place, and the player's moves are told",
      kFrame,
      true,
      Then(MadeAt100x80(),
           { Seen(2000, At(300, 200), Verdict::Tell), Seen(2300, At(300, 200)), Seen(2600, At(40, 30), Verdict::Tell) }) },
    { "the window manager's own place for a new window is not told, and the window is asked back once",
      kFrame,
      true,
      { Made(0, At(100, 80), At(95, 56)), Shown(10), Seen(100, At(112, 92)), Seen(900, At(112, 92)),
        Seen(1100, At(112, 92), Verdict::AskAgain, At(95, 56)), Seen(1300, At(100, 80), Verdict::Tell),
        Seen(3000, At(200, 100), Verdict::Tell) } },
    { "a window the window manager keeps elsewhere stays there untold; the player's next move is told",
      kFrame,
      true,
      { Made(0, At(100, 80), At(95, 56)), Shown(10), Seen(100, At(112, 92)),
        Seen(1100, At(112, 92), Verdict::AskAgain, At(95, 56)), Seen(1400, At(112, 92)), Seen(2200, At(112, 92)),
        Seen(2500, At(200, 100), Verdict::Tell) } },
    { "out of the desktop's full screen, the window manager's places on the way back are not the window's (fluxbox "
      "at load)",
      kFrame,
      true,
      Then(MadeAt100x80(),
           { SeenFull(1000), Seen(1200, At(117, 92)), Seen(1500, At(117, 92)),
             Seen(2300, At(117, 92), Verdict::AskAgain, At(95, 56)), Seen(2500, At(100, 80), Verdict::Tell) }) },
    { "the program held still after its request: a late first look at a passing place asks again, not tells",
      kFrame,
      true,
      Then(MadeAt100x80(), { Asked(1000, At(200, 100), At(195, 76)), Seen(2600, At(117, 92)),
                             Seen(2900, At(117, 92)), Seen(3100, At(117, 92), Verdict::AskAgain, At(195, 76)),
                             Seen(3300, At(200, 100), Verdict::Tell) }) },
    { "minimised and restored: the places on the way are not told, and the window comes back where it stood",
      kFrame,
      true,
      Then(MadeAt100x80(),
           { Hidden(1000), SeenHidden(1100, At(100, 80)), Shown(2000), Seen(2100, At(219, 163)),
             Seen(3100, At(219, 163), Verdict::AskAgain, At(95, 56)), Seen(3300, At(100, 80), Verdict::Tell) }) },
    { "restored by the desktop, not the program: the same",
      kFrame,
      true,
      Then(MadeAt100x80(), { SeenHidden(1000, At(100, 80)), Seen(2000, At(219, 163)), Seen(2600, At(219, 163)),
                             Seen(3000, At(219, 163), Verdict::AskAgain, At(95, 56)) }) },
    { "resized where it stands: the window manager's; the size is asked back",
      kFrame,
      true,
      Then(MadeAt100x80(), { Seen(1000, { 100, 80, 800, 619 }), Seen(1500, { 100, 80, 800, 619 }),
                             Seen(2000, { 100, 80, 800, 619 }, Verdict::AskAgain, At(95, 56)),
                             Seen(2100, At(100, 80), Verdict::Tell) }) },
    { "resized by the window manager as the player moved it (fluxbox): the place is the player's, the size is "
      "asked back",
      kFrame,
      true,
      Then(MadeAt100x80(), { Seen(300, { 67, 99, 800, 619 }, Verdict::Tell), Seen(800, { 67, 99, 800, 619 }),
                             Seen(1300, { 67, 99, 800, 619 }, Verdict::AskAgain, At(62, 75)),
                             Seen(1400, At(67, 99), Verdict::Tell), Seen(1700, At(67, 99)) }) },
    { "the player's move right after the window reached its place is the player's",
      kFrame,
      true,
      Then(MadeAt100x80(), { Seen(150, At(300, 200), Verdict::Tell), Seen(2000, At(300, 200)) }) },
    { "a window made full screen and taken out of it by the desktop: no place of its own until the program gives one",
      kFrame,
      true,
      { { Step::MadeFull, 0 }, Shown(10), SeenFull(100), Seen(500, At(112, 84)), Seen(2000, At(112, 84)),
        Asked(2100, At(100, 80), At(95, 56)), Seen(2200, At(100, 80), Verdict::Tell) } },
    { "a window manager that moves the client area (i3) is learnt from where the window lands, and asked again",
      FrameExtents { 2, 20, 2, 2 },
      true,
      { Manager(0, 1), Made(0, At(100, 80), At(98, 60)), Shown(10), Seen(50, At(100, 80), Verdict::Tell),
        Asked(1000, At(200, 100), At(198, 80)), Seen(1050, At(198, 80), Verdict::AskAgain, At(200, 100)),
        Seen(1100, At(200, 100), Verdict::Tell), Asked(2000, At(300, 150), At(300, 150)),
        Seen(2050, At(300, 150), Verdict::Tell) } },
    { "what was learnt of a window manager holds for it only: openbox replacing i3 is asked for the frame's corner",
      FrameExtents { 2, 20, 2, 2 },
      true,
      { Manager(0, 1), Made(0, At(100, 80), At(98, 60)), Shown(10), Seen(50, At(100, 80), Verdict::Tell),
        Asked(1000, At(200, 100), At(198, 80)), Seen(1050, At(198, 80), Verdict::AskAgain, At(200, 100)),
        Seen(1100, At(200, 100), Verdict::Tell), Manager(2000, 2), Asked(2000, At(300, 150), At(298, 130)),
        Seen(2050, At(300, 150), Verdict::Tell) } },
    { "a window manager taken for one that moves the client area, found taking the frame's corner, is asked again",
      FrameExtents { 2, 20, 2, 2 },
      true,
      { Made(0, At(100, 80), At(98, 60)), Shown(10), Seen(50, At(100, 80), Verdict::Tell),
        Asked(1000, At(200, 100), At(198, 80)), Seen(1050, At(198, 80), Verdict::AskAgain, At(200, 100)),
        Asked(2000, At(300, 150), At(300, 150)), Seen(2050, At(302, 170), Verdict::AskAgain, At(298, 130)),
        Seen(2100, At(300, 150), Verdict::Tell) } },
    { "a window manager that tells no frame: the frame is learnt from where it put the new window once it stands "
      "still there, which is its place",
      std::nullopt,
      false,
      { Made(0, At(100, 80), At(100, 80)), Shown(10), Seen(100, At(101, 99)), Seen(300, At(104, 110)),
        Seen(800, At(104, 110), Verdict::Tell), Asked(1000, At(200, 100), At(196, 70)),
        Seen(1100, At(200, 100), Verdict::Tell) } },
};

class WindowPlaceSequence : public ::testing::TestWithParam<Sequence> {};

TEST_P(WindowPlaceSequence, AnswersAsExpected)
{
    const Sequence& sequence = GetParam();
    WindowPlace place;
    if (sequence.frame)
        place.LearnFrame(*sequence.frame);
    for (size_t i = 0; i < sequence.steps.size(); ++i) {
        const Step& step = sequence.steps[i];
        SCOPED_TRACE("step " + std::to_string(i + 1) + " at " + std::to_string(step.at) + " ms");
        WindowPlace::Look look { step.area, true, false, std::nullopt };
        if (sequence.told && sequence.frame)
            look.told = *sequence.frame;
        std::optional<Area> request;
        switch (step.kind) {
        case Step::Made: request = place.Made(step.area, step.at); break;
        case Step::MadeFull: place.FullScreen(); break;
        case Step::Shown: place.Shown(step.at); break;
        case Step::Hidden: place.Hidden(); break;
        case Step::Asked:
            place.Asked(step.area, step.at);
            request = place.Request();
            break;
        case Step::Manager: place.ManagerIs(step.manager); break;
        case Step::SeenHidden:
        case Step::SeenFull:
        case Step::Seen: {
            look.shown = step.kind != Step::SeenHidden;
            look.fullScreen = step.kind == Step::SeenFull;
            const Verdict verdict = place.Seen(look, step.at);
            EXPECT_STREQ(Show(verdict), Show(step.verdict)) << "seen at " << Show(step.area);
            if (verdict == Verdict::AskAgain)
                request = place.Request();
            break;
        }
        }
        if (step.request) {
            ASSERT_TRUE(request);
            EXPECT_EQ(Show(*request), Show(*step.request));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WindowPlace, WindowPlaceSequence, ::testing::ValuesIn(kSequences),
                         [](const ::testing::TestParamInfo<Sequence>& info) {
                             return "Sequence" + std::to_string(info.index + 1);
                         });

// The frame learnt from a new window's place is handed out once, to be kept
// for the next run; a frame the window manager tells is the frame, except
// for the right and bottom of the one told as the window left the full
// screen the desktop took off.
TEST(WindowPlace, TheFrameIsTheOneTold)
{
    WindowPlace place;
    place.Made(At(100, 80), 0);
    place.Shown(10);
    EXPECT_EQ(place.Seen({ At(104, 110), true, false, std::nullopt }, 300), Verdict::Quiet);
    EXPECT_EQ(place.Seen({ At(104, 110), true, false, std::nullopt }, 800), Verdict::Tell);
    EXPECT_EQ(place.TakeLearnt(), (FrameExtents { 4, 30, 4, 4 }));
    EXPECT_EQ(place.TakeLearnt(), std::nullopt);

    place.Unsettled(FrameExtents { 1, 20, 9, 9 });
    place.Told(FrameExtents { 1, 20, 9, 9 });
    EXPECT_EQ(place.Frame(), (FrameExtents { 1, 20, 4, 4 }));
    place.Told(FrameExtents { 1, 21, 1, 1 });
    EXPECT_EQ(place.Frame(), (FrameExtents { 1, 21, 1, 1 }));
    place.ManagerIs(1);
    EXPECT_TRUE(place.FrameKnown());
    place.ManagerIs(2);
    EXPECT_FALSE(place.FrameKnown());
}

} // namespace
