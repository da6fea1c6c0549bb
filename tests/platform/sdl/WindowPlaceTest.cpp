// The window's place and frame, fed as SdlWindows feeds them: what the
// program asks for, what the window manager does with it, and what is told.
#include "platform/sdl/WindowPlace.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::FrameExtents;
using platform::WindowPlace;
using Point = WindowPlace::Point;

// i3's frame: it tells none, and a new window's client area stands 2, 18
// inside where it was made.
constexpr FrameExtents kI3Frame { 2, 18, 2, 2 };

const WindowPlace::Where kShown {}, kHidden { false, false, std::nullopt, std::nullopt },
                         kDesktopsFull { true, true, std::nullopt, std::nullopt };
// Shown on a screen whose corner is 0, 0.
const WindowPlace::Where kOnScreen { true, false, std::nullopt, Point { 0, 0 } };

// Under a window manager that takes a move for the client area's place, the
// window lands short of the place by its frame: it is asked again by its
// client area, and every later move is asked so, until another window
// manager replaces it, which is asked by the frame's corner and its frame
// asked anew.
TEST(WindowPlace, AWindowManagerThatMovesTheClientAreaIsLearntForItselfOnly)
{
    WindowPlace place;
    place.ManagerIs(1);
    place.Learn(kI3Frame);
    // i3 tells no frame: the window system knows none around the window.
    const FrameExtents sdlBorders {};
    EXPECT_EQ(place.Request({ 102, 98 }, sdlBorders), (Point { 100, 80 }));
    place.Asked({ 102, 98 }, 1000, true);
    EXPECT_EQ(place.Seen({ 100, 80 }, 1050), (Point { 102, 98 }));
    EXPECT_EQ(place.Request({ 102, 98 }, sdlBorders), (Point { 102, 98 }));
    place.Asked({ 102, 98 }, 1060);
    EXPECT_FALSE(place.Seen({ 102, 98 }, 1100));
    EXPECT_FALSE(place.Placing());
    EXPECT_EQ(place.Request({ 62, 68 }, sdlBorders), (Point { 62, 68 }));

    place.ManagerIs(1);
    EXPECT_TRUE(place.FrameKnown());
    place.ManagerIs(2);
    EXPECT_FALSE(place.FrameKnown());
    place.Learn({ 1, 20, 1, 1 });
    EXPECT_EQ(place.Request({ 121, 110 }, sdlBorders), (Point { 120, 90 }));
    // SDL moves a window by its client area less the borders it knows of.
    EXPECT_EQ(place.Request({ 121, 110 }, { 1, 20, 1, 1 }), (Point { 121, 110 }));
}

// A window manager that tells the frames it gives, asked to place a window
// it still holds bare (leaving full screen, as metacity does while it is
// slow to take the desktop's word), puts the client area where the frame's
// corner was asked for: the window is asked again once framed, by its
// frame's corner, and the window manager is not taken for one that moves
// windows by their client area.
TEST(WindowPlace, AWindowPlacedBareIsAskedAgainAndTeachesNothing)
{
    WindowPlace place;
    place.ManagerIs(1);
    const FrameExtents metacity { 0, 37, 0, 0 };
    place.FrameTold();
    place.Learn(metacity);
    EXPECT_EQ(place.Request({ 112, 87 }, {}), (Point { 112, 50 }));
    place.Asked({ 112, 87 }, 1000, true);
    EXPECT_EQ(place.Seen({ 112, 50 }, 1100), (Point { 112, 87 }));
    EXPECT_FALSE(place.Placing());
    EXPECT_EQ(place.Request({ 112, 87 }, metacity), (Point { 112, 87 }));
    place.Asked({ 112, 87 }, 1200);
    EXPECT_FALSE(place.Seen({ 112, 87 }, 1300));
    EXPECT_EQ(place.Request({ 60, 80 }, metacity), (Point { 60, 80 }));
}

// A window manager that carries a move of a window it holds bare out
// before it takes full screen off, and then puts the window back where it
// had it (icewm: the client area at the screen's corner, its frame off the
// screen), forgets the move: the window seen there at its own size is
// asked again, and so is one whose frame stands at the corner; one seen
// elsewhere, or on its way (of the display's size), is not.
TEST(WindowPlace, AWindowPlacedBareAndPutBackAtTheCornerIsAskedAgain)
{
    const Point asked { 113, 68 };
    const FrameExtents icewm { 5, 24, 5, 5 };
    struct Case {
        const char* name;
        Point at;
        Point size;
        bool again;
    } const cases[] = {
        { "the client area at the corner", { 0, 0 }, { 800, 600 }, true },
        { "the frame at the corner", { 5, 24 }, { 800, 600 }, true },
        { "at the corner, of the display's size", { 0, 0 }, { 1024, 768 }, false },
        { "elsewhere", { 300, 200 }, { 800, 600 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowPlace place;
        place.ManagerIs(1);
        place.FrameTold();
        place.Learn(icewm);
        place.Sized(Point { 800, 600 });
        place.Asked(asked, 1000, true);
        const WindowPlace::Where where { true, false, c.size, Point { 0, 0 } };
        EXPECT_EQ(place.Seen(c.at, 1300, where), c.again ? std::optional(asked) : std::nullopt);
    }
    // Asked by its frame, the window teaches nothing so.
    WindowPlace framed;
    framed.ManagerIs(1);
    framed.FrameTold();
    framed.Learn(icewm);
    framed.Sized(Point { 800, 600 });
    framed.Asked(asked, 1000);
    EXPECT_FALSE(framed.Seen({ 0, 0 }, 1300, { true, false, Point { 800, 600 }, Point { 0, 0 } }));
}

// A window seen elsewhere than asked (kept on the screen, or moved by the
// player first) is not asked again; the placing ends there, or a second
// after the request.
TEST(WindowPlace, APlacingEndsAtThePlaceOrASecondLater)
{
    WindowPlace place;
    place.Learn({ 1, 20, 1, 1 });
    place.Asked({ 101, 100 }, 5000);
    EXPECT_FALSE(place.Seen({ 300, 200 }, 5100));
    EXPECT_TRUE(place.Placing());
    EXPECT_FALSE(place.Seen({ 300, 200 }, 5000 + WindowPlace::kPlacing));
    EXPECT_TRUE(place.Placing());
    EXPECT_FALSE(place.Seen({ 300, 200 }, 5001 + WindowPlace::kPlacing));
    EXPECT_FALSE(place.Placing());
    // The clock wraps: the time still counts from the request.
    place.Asked({ 101, 100 }, 0xFFFFFF00u);
    EXPECT_FALSE(place.Seen({ 300, 200 }, 0x10u));
    EXPECT_TRUE(place.Placing());
    // The window manager says it put the window at the place asked, before
    // any look saw it there (metacity puts a window the desktop took out of
    // full screen back where it stood, as the program asks for that place):
    // the player's move after it is told at once.
    for (const bool heardFirst : { false, true }) {
        place.Asked({ 112, 87 }, 7000);
        place.Heard({ 112, 87 }, false, heardFirst);
        EXPECT_EQ(place.Placing(), heardFirst) << "heard of a display's size";
        place.Heard({ 112, 87 }, false, false);
        EXPECT_FALSE(place.Placing());
        place.Moving();
        EXPECT_FALSE(place.Seen({ 33, 126 }, 7100));
        EXPECT_TRUE(place.Tell({ 33, 126 }, true, kShown, 7100));
    }
    // Framed as it was asked to stand: no offset to learn from.
    WindowPlace unframed;
    unframed.Asked({ 100, 80 }, 0);
    EXPECT_FALSE(unframed.Seen({ 100, 80 }, 10));
    EXPECT_EQ(unframed.Request({ 40, 30 }, {}), (Point { 40, 30 }));
}

// A window minimised while it is placing, told by SDL or seen by a look, is
// placed once it is back, however long it was away: one the window manager
// brought back elsewhere (fluxbox, where it stood as it was minimised) is
// asked for again, and that place is not told; one back at the place is
// placed.
TEST(WindowPlace, AWindowMinimisedWhileItIsPlacingIsPlacedOnceItIsBack)
{
    const Point asked { 113, 76 }, corner { 1, 20 };
    for (const bool told : { false, true })
        for (const bool there : { false, true }) {
            SCOPED_TRACE(std::string(told ? "told" : "seen") + (there ? ", back at the place" : ", back elsewhere"));
            WindowPlace place;
            place.Learn({ 1, 20, 1, 1 });
            place.Sized(Point { 800, 600 });
            place.Asked(asked, 1000);
            if (told)
                place.Away();
            EXPECT_FALSE(place.Seen(corner, 1100, kHidden));
            EXPECT_FALSE(place.Seen(there ? asked : corner, 3000, kHidden));
            ASSERT_TRUE(place.Placing());
            const std::optional<Point> again = place.Seen(there ? asked : corner, 3100);
            if (there) {
                EXPECT_FALSE(again);
                EXPECT_FALSE(place.Placing());
                continue;
            }
            EXPECT_EQ(again, asked);
            place.Asked(asked, 3100);
            EXPECT_FALSE(place.Tell(corner, true, kShown, 3100));
            EXPECT_FALSE(place.Seen(asked, 3300));
            EXPECT_TRUE(place.Tell(asked, true, kShown, 3300));
        }
}

// A window placed before its frame was told (fluxbox tells it only once it
// framed the window it held full screen, and the window tree showed none
// around it) lands with its frame's corner where it was asked for: where
// the program put it, so it is placed, and the place is told at once.
TEST(WindowPlace, AWindowAskedForBeforeItsFrameWasToldIsWhereItsFramesCornerWasAsked)
{
    WindowPlace place;
    place.ManagerIs(1);
    place.Learn({});
    place.Sized(Point { 800, 600 });
    place.Reopened(Point { 112, 56 });
    place.Moving();
    place.Asked({ 112, 56 }, 1000, true);
    place.FrameTold();
    place.Learn({ 1, 20, 1, 1 });
    EXPECT_FALSE(place.Seen({ 113, 76 }, 1100));
    EXPECT_FALSE(place.Placing());
    EXPECT_TRUE(place.Tell({ 113, 76 }, true, kShown, 1100));
}

// A window placed before its frame was known (made full screen, under a
// window manager that tells no frame) is put where its frame stands where
// the program put it, once the frame is learnt; one the player moved since
// stays.
TEST(WindowPlace, AFrameLearntLateKeepsTheFramesCornerWhereTheProgramPutIt)
{
    WindowPlace place;
    place.Made(std::nullopt, 0);
    place.Learn({});
    place.Sized(Point { 800, 600 });
    place.Reopened(Point { 112, 64 });
    place.Asked({ 112, 64 }, 100);
    EXPECT_FALSE(place.Seen({ 112, 64 }, 200));
    EXPECT_EQ(place.LearnLate(kI3Frame, { 112, 64 }), (Point { 114, 82 }));
    EXPECT_EQ(place.Frame(), kI3Frame);
    // Learnt already: nothing to ask.
    EXPECT_FALSE(place.LearnLate(kI3Frame, { 112, 64 }));

    WindowPlace moved;
    moved.Made(std::nullopt, 0);
    moved.Learn({});
    moved.Reopened(Point { 112, 64 });
    EXPECT_FALSE(moved.LearnLate(kI3Frame, { 150, 90 }));
    EXPECT_EQ(moved.Frame(), kI3Frame);
}

// The frame of a window manager that tells none is learnt from where it put
// a new window's client area, within two seconds of the making, and only
// where the offset can be a frame (weston first shows a new window where it
// likes: the place it is put next still teaches the frame), no wider at its
// left and top than the frame the window tree shows (weston's holds a
// shadow; a window the player moved first is further off). One that told
// a frame before is not learnt from: fluxbox frames a new window in steps,
// the first without its border.
TEST(WindowPlace, TheFrameIsLearntFromWhereANewWindowWasPut)
{
    struct Case {
        const char* name;
        std::optional<Point> seen;
        uint32_t after;
        std::optional<FrameExtents> learnt;
        // Still to be learnt: not framed yet, or framed as it tells.
        bool making;
        std::optional<FrameExtents> around = std::nullopt;
        bool toldFrames = false;
    };
    const Case cases[] = {
        { "inside its frame", Point { 42, 48 }, 300, kI3Frame, false },
        { "where it was made", Point { 40, 30 }, 300, std::nullopt, true },
        { "above and left", Point { 30, 20 }, 300, std::nullopt, true },
        { "too far for a frame", Point { 140, 48 }, 300, std::nullopt, true },
        { "after two seconds", Point { 42, 48 }, 2001, std::nullopt, false },
        { "told by the window manager", std::nullopt, 300, std::nullopt, true },
        { "inside the frame around it", Point { 42, 48 }, 300, kI3Frame, false, FrameExtents { 34, 50, 34, 34 } },
        { "moved before it was seen", Point { 81, 72 }, 300, std::nullopt, true, FrameExtents { 2, 29, 2, 2 } },
        { "one that tells frames", Point { 40, 48 }, 300, std::nullopt, false, FrameExtents { 0, 18, 0, 0 }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowPlace place;
        if (c.toldFrames)
            place.FrameTold();
        place.Made(Point { 40, 30 }, 1000);
        EXPECT_TRUE(place.Making());
        EXPECT_EQ(place.LearnFromMaking(c.seen, 1000 + c.after, c.around), c.learnt);
        EXPECT_EQ(place.FrameKnown(), c.learnt.has_value());
        EXPECT_EQ(place.Making(), c.making);
        if (c.learnt) {
            EXPECT_EQ(place.Frame(), *c.learnt);
        }
    }
}

// What is told of moves: not a window on its way to the program's place,
// nor one away from its own place (minimised, or full screen by the
// desktop's word), nor a new window whose frame is still to be learnt: the
// place it then stands at is told at the next look, moved or not. The
// program's own move is told once the window reached it.
TEST(WindowPlace, AMoveIsToldOnceTheWindowStandsAtItsPlace)
{
    WindowPlace place;
    place.Made(Point { 40, 30 }, 0);
    EXPECT_FALSE(place.Tell({ 42, 48 }, true, kShown, 10));
    place.LearnFromMaking(std::nullopt, WindowPlace::kLearnFromMaking + 1);
    EXPECT_TRUE(place.Tell({ 42, 48 }, false, kShown, 2100));
    EXPECT_FALSE(place.Tell({ 42, 48 }, false, kShown, 2200));
    place.Made(Point { 40, 30 }, 0);
    place.Learn({ 2, 18, 2, 2 });
    EXPECT_TRUE(place.Tell({ 42, 48 }, true, kShown, 10));

    EXPECT_FALSE(place.Tell({ 0, 0 }, true, kHidden, 20));
    EXPECT_TRUE(place.Untold());
    EXPECT_FALSE(place.Tell({ 0, 0 }, false, kHidden, 30));
    EXPECT_TRUE(place.Tell({ 42, 48 }, false, kShown, 40));
    EXPECT_FALSE(place.Tell({ 42, 48 }, false, kShown, 50));

    place.Moving();
    place.Asked({ 100, 80 }, 100);
    EXPECT_FALSE(place.Tell({ 60, 60 }, true, kShown, 110));
    EXPECT_FALSE(place.Seen({ 100, 80 }, 200));
    EXPECT_TRUE(place.Tell({ 100, 80 }, false, kShown, 200));

    place.Moving();
    place.Reopened(Point { 100, 80 });
    EXPECT_FALSE(place.Tell({ 100, 80 }, false, kShown, 300));
    place.Moving();
    place.Made(Point { 0, 0 }, 300);
    EXPECT_FALSE(place.Tell({ 2, 18 }, false, kShown, 310));
}

// A window restored from minimised is on its way back to where it stood, or
// where it was seen hidden: the window manager's moves on the way (openbox
// slides the frame from the task bar, and a look as it hides it may see it
// on its way there) are not the player's. Where it stays elsewhere, that
// place is told a second on.
TEST(WindowPlace, ARestoredWindowIsOnItsWayToWhereItStood)
{
    WindowPlace place;
    place.Made(Point { 113, 84 }, 0);
    place.Learn({ 1, 20, 1, 1 });
    ASSERT_TRUE(place.Tell({ 114, 104 }, true, kShown, 100));
    for (const bool minimisedBetweenLooks : { false, true }) {
        SCOPED_TRACE(minimisedBetweenLooks ? "minimised between looks" : "minimised at a look");
        if (minimisedBetweenLooks)
            place.Away();
        else
            EXPECT_FALSE(place.Tell({ 156, 225 }, true, kHidden, 1000));
        EXPECT_FALSE(place.Tell({ 286, 598 }, true, kShown, 1300));
        EXPECT_FALSE(place.Seen({ 200, 300 }, 1400));
        EXPECT_FALSE(place.Tell({ 200, 300 }, true, kShown, 1400));
        EXPECT_FALSE(place.Seen({ 114, 104 }, 1500));
        EXPECT_TRUE(place.Tell({ 114, 104 }, true, kShown, 1500));
    }
    // Not moved on the way: nothing to tell. Kept elsewhere: told once the
    // window manager had its time.
    place.Away();
    EXPECT_FALSE(place.Tell({ 114, 104 }, false, kShown, 2000));
    place.Away();
    EXPECT_FALSE(place.Tell({ 300, 400 }, true, kShown, 3000));
    EXPECT_FALSE(place.Seen({ 300, 400 }, 3000 + WindowPlace::kPlacing + 1));
    EXPECT_TRUE(place.Tell({ 300, 400 }, false, kShown, 3000 + WindowPlace::kPlacing + 1));
    // Going back is no request: a place short by the frame teaches nothing.
    place.Away();
    EXPECT_FALSE(place.Tell({ 250, 400 }, true, kShown, 5000));
    EXPECT_FALSE(place.Seen({ 299, 380 }, 5100));
    EXPECT_EQ(place.Request({ 301, 420 }, {}), (Point { 300, 400 }));
    EXPECT_FALSE(place.Seen({ 300, 400 }, 6000));
    EXPECT_TRUE(place.Tell({ 300, 400 }, true, kShown, 6000));
    // Out of the full screen the desktop put it in, it goes nowhere of its
    // own: the player's move right after is told, and the program follows
    // the desktop's word at that place.
    EXPECT_FALSE(place.Tell({ 0, 0 }, true, kDesktopsFull, 7000));
    EXPECT_TRUE(place.Tell({ 50, 82 }, true, kShown, 7100));
    // Moved by the player just before it was minimised, the move first seen
    // with the window hidden: back there, it is told at once.
    EXPECT_FALSE(place.Tell({ 169, 88 }, true, kHidden, 8000));
    EXPECT_TRUE(place.Tell({ 169, 88 }, false, kShown, 8200));
    // Moved by the player as it came back, before a look: the window
    // manager said it put it back, and then where the player put it. It
    // stands there, told at once (the desktop's full screen may come next).
    place.Away();
    place.Heard({ 169, 88 }, false, false);
    place.Heard({ 158, 87 }, false, false);
    EXPECT_TRUE(place.Tell({ 158, 87 }, true, kShown, 9000));
    // Heard before it was minimised, a place is no word on its coming back.
    place.Heard({ 40, 30 }, false, false);
    place.Away();
    EXPECT_FALSE(place.Tell({ 40, 30 }, true, kShown, 10000));
}

// The player moved a new window whose frame was still to be learnt (no
// move told yet), and it was minimised and restored before the next look
// (a busy program): back where it last stood still, it is not on its way
// to the place the program put it at, and the move is told at once.
TEST(WindowPlace, AMoveNotToldYetIsToldWhereTheRestoredWindowStoodStill)
{
    WindowPlace place;
    place.Made(Point { 112, 64 }, 0);
    EXPECT_FALSE(place.Tell({ 102, 68 }, true, kShown, 500));
    EXPECT_FALSE(place.Tell({ 102, 68 }, false, kShown, 750));
    place.Away();
    place.LearnFromMaking(std::nullopt, WindowPlace::kLearnFromMaking + 1);
    place.Learn({ 2, 29, 2, 2 });
    EXPECT_TRUE(place.Tell({ 102, 68 }, false, kShown, 3000));
}

// The window stands where the program put it, made there, moved there or
// opened there again, though no place was told since: minimised before any
// look and restored, it is on its way back there, and a move the player
// makes once it is back is told at once.
TEST(WindowPlace, ARestoredWindowIsOnItsWayToWhereTheProgramPutIt)
{
    const Point at { 112, 76 };
    for (const char* how : { "made", "moved", "opened again" }) {
        SCOPED_TRACE(how);
        WindowPlace place;
        place.Learn({ 1, 20, 1, 1 });
        place.Sized(at);
        if (how == std::string("made")) {
            place.Made(Point { 111, 56 }, 0);
        } else {
            place.Made(std::nullopt, 0);
            ASSERT_TRUE(place.Tell({ 0, 0 }, true, kShown, 10));
            if (how == std::string("moved")) {
                place.Asked(at, 20);
                EXPECT_FALSE(place.Seen(at, 30));
            } else {
                place.Reopened(at);
            }
        }
        place.Away();
        EXPECT_FALSE(place.Tell({ 489, 918 }, true, kShown, 500));
        EXPECT_FALSE(place.Seen(at, 600));
        EXPECT_TRUE(place.Tell(at, true, kShown, 600));
        EXPECT_FALSE(place.Seen({ 107, 95 }, 700));
        EXPECT_TRUE(place.Tell({ 107, 95 }, true, kShown, 700));
    }
}

// A window of another size than the program gave it is not at a place of
// its own: fluxbox moves a window over its monitor, at the monitor's size,
// before it tells the full-screen state. A move is told once the window has
// its size again.
TEST(WindowPlace, AWindowOfAnotherSizeIsNotAtItsOwnPlace)
{
    WindowPlace place;
    place.Learn({ 1, 20, 1, 1 });
    place.Sized(Point { 800, 600 });
    const WindowPlace::Where over { true, false, Point { 1024, 748 }, std::nullopt },
                             back { true, false, Point { 800, 600 }, std::nullopt };
    EXPECT_FALSE(place.Tell({ 0, 19 }, true, over, 100));
    EXPECT_TRUE(place.Tell({ 150, 90 }, true, back, 400));
    // Full screen by the program: no size to keep.
    place.Sized(std::nullopt);
    EXPECT_TRUE(place.Tell({ 160, 90 }, true, over, 500));
}

// The frame told as a window left the full screen the desktop took off is
// not the window's, until a new window is made.
TEST(WindowPlace, TheFrameToldOutOfTheDesktopsFullScreenIsNotTheWindows)
{
    WindowPlace place;
    const FrameExtents grip { 1, 20, 5, 5 };
    place.Unsettled(grip);
    EXPECT_TRUE(place.IsUnsettled(grip));
    EXPECT_FALSE(place.IsUnsettled({ 1, 20, 1, 1 }));
    place.Made(std::nullopt, 0);
    EXPECT_FALSE(place.IsUnsettled(grip));
}

// A window resized by the window manager is asked back to its size once for
// each size it gives (one that keeps it so is not asked again and again),
// only at a place of its own, and not at all full screen.
TEST(WindowPlace, AResizedWindowIsAskedBackToItsSizeOnceForEachSize)
{
    WindowPlace place;
    int looks = 0;
    const auto own = [&] { return ++looks, true; };
    const auto away = [&] { return ++looks, false; };
    place.Sized(Point { 800, 600 });
    EXPECT_EQ(place.Resize({ 800, 600 }, own), std::nullopt);
    EXPECT_EQ(looks, 0);
    EXPECT_EQ(place.Resize({ 800, 619 }, away), std::nullopt);
    EXPECT_EQ(place.Resize({ 800, 619 }, own), (Point { 800, 600 }));
    EXPECT_EQ(place.Resize({ 800, 619 }, own), std::nullopt);
    EXPECT_EQ(place.Resize({ 1024, 768 }, own), (Point { 800, 600 }));
    EXPECT_EQ(place.Resize({ 800, 600 }, own), std::nullopt);
    EXPECT_EQ(place.Resize({ 800, 619 }, own), (Point { 800, 600 }));
    place.Sized(std::nullopt);
    EXPECT_EQ(place.Resize({ 1024, 768 }, own), std::nullopt);
}

// A window the desktop takes out of full screen, followed by the program
// once its window manager put it back (as heard, in the order told), and
// the player perhaps moved it since: it stands where it was put back, where
// that is where it stood, or where the player moved it; the window
// manager's own steps and places are not the player's. The sequences are
// the ones heard under each window manager, the window having stood at
// 112,76.
TEST(WindowPlace, AWindowOutOfTheDesktopsFullScreenStandsWhereItWasPutBackOrMoved)
{
    struct Heard {
        Point at, size;
    };
    const Point stood { 112, 76 }, full { 1024, 768 }, own { 800, 600 };
    const struct {
        const char* manager;
        std::vector<Heard> heard;
        std::optional<Point> stands;
    } cases[] = {
        { "nothing heard", {}, std::nullopt },
        { "openbox, back where it stood", { { stood, own } }, stood },
        { "openbox, then moved", { { stood, own }, { { 151, 110 }, own } }, Point { 151, 110 } },
        { "fluxbox, through its frame", { { { 1, 1 }, full }, { stood, { 800, 597 } } }, stood },
        { "fluxbox, then moved, its frame taller",
          { { { 1, 1 }, full }, { stood, { 800, 597 } }, { { 151, 110 }, { 800, 619 } } },
          Point { 151, 110 } },
        { "metacity, elsewhere at full size", { { { 0, 37 }, full } }, std::nullopt },
        { "metacity, elsewhere at full size, then moved", { { { 0, 37 }, full }, { { 150, 127 }, full } },
          std::nullopt },
        { "fluxbox, in the screen's corner, in steps", { { { 1, 20 }, own }, { { 0, 19 }, own } }, std::nullopt },
        { "metacity, full screen never carried out: sized where it stood, then kept inside",
          { { stood, full }, { { 0, 37 }, full } },
          std::nullopt },
        { "made full screen, put back in steps", { { { 1, 1 }, full }, { { 113, 68 }, own } }, std::nullopt },
        { "moved back where it stood", { { stood, own }, { { 151, 110 }, own }, { stood, own } }, stood },
    };
    for (const auto& c : cases)
        for (const bool heardCovering : { false, true }) {
            // Into full screen: metacity sizes the window where it stands
            // first. What went before the window covered its display, or
            // before the desktop's word, is not heard as a putting back.
            WindowPlace place;
            place.Heard(stood, false, false);
            place.Heard(stood, false, true);
            heardCovering ? place.Heard({ 0, 0 }, true, true) : place.LeavingFullScreen();
            for (const Heard& h : c.heard)
                place.Heard(h.at, false, h.size == full);
            EXPECT_EQ(place.StandsSinceLeaving(stood), c.stands) << c.manager;
            // A window the program never had full screen, and never heard
            // covering, never left: it stands where it was last heard at a
            // size of its own.
            const bool ownSize = !c.heard.empty() && c.heard.back().size != full;
            EXPECT_EQ(place.StandsSinceLeaving(stood, false),
                      heardCovering ? c.stands : ownSize ? std::optional(c.heard.back().at) : std::nullopt)
                << c.manager << ": never full screen";
            place.Reopened(stood);
            EXPECT_FALSE(place.StandsSinceLeaving(stood)) << c.manager << ": opened again";
        }
    // i3 put the frame's corner where the program put the client area (the
    // frame was still to be learnt): the window is back where the window
    // manager had it standing before full screen, and then moved.
    WindowPlace i3;
    i3.Heard({ 114, 82 }, false, false);
    i3.Heard({ 0, 0 }, true, true);
    i3.LeavingFullScreen();
    i3.Heard({ 114, 82 }, false, false);
    i3.Heard({ 121, 59 }, false, false);
    EXPECT_EQ(i3.StandsSinceLeaving({ 112, 64 }), (Point { 121, 59 }));
}

// The player moves the window, and the desktop puts it in full screen
// before the program was told of the move: the window manager says where
// it put the window, in its order, and then where it took it on its way
// into full screen (openbox to the screen's corner, fluxbox up and left by
// the frame's border it takes off, metacity sized over the screen where it
// stands). The place the window stood at on its own is the player's, to
// open the window at where the program asks for the one it was told last;
// without a move there is none, nor for a place heard once the window
// covered the screen, nor where the window manager tells places the window
// never stood at (weston the same point for any).
TEST(WindowPlace, AMoveJustBeforeTheDesktopsFullScreenIsWhereTheWindowStands)
{
    struct Heard {
        Point at;
        bool covering = false, displaySized = false, displayCorner = false;
    };
    const Point stood { 112, 76 }, moved { 151, 110 };
    const Heard corner { { 0, 0 }, false, false, true }, covers { { 0, 0 }, true, true, true };
    const struct {
        const char* manager;
        std::vector<Heard> heard;
        std::optional<Point> stands;
    } cases[] = {
        { "openbox", { { moved }, corner, covers }, moved },
        { "fluxbox", { { moved }, { { 150, 109 } }, covers }, moved },
        { "icewm, xfwm4, i3", { { moved }, covers }, moved },
        { "openbox, not moved", { corner, covers }, std::nullopt },
        { "fluxbox, not moved", { { { 111, 75 } }, covers }, std::nullopt },
        { "metacity, not moved", { { stood, false, true }, { { 0, 37 }, false, true }, covers }, std::nullopt },
        { "the move heard once the window covered the screen", { covers, { moved } }, std::nullopt },
    };
    // A window framed as fluxbox frames it, told and heard where it stood.
    const auto standing = [&] {
        WindowPlace place;
        place.Made(Point { 111, 56 }, 0);
        place.Learn({ 1, 20, 1, 1 });
        place.Sized(Point { 800, 600 });
        EXPECT_TRUE(place.Tell(stood, true, kShown, 10));
        place.Heard(stood, false, false);
        return place;
    };
    for (const auto& c : cases) {
        WindowPlace place = standing();
        for (const Heard& h : c.heard)
            place.Heard(h.at, h.covering, h.displaySized, h.displayCorner);
        EXPECT_EQ(place.UntoldStand(), c.stands) << c.manager;
        EXPECT_EQ(place.OpenAt(stood), c.stands.value_or(stood)) << c.manager;
        EXPECT_EQ(place.OpenAt({ 300, 200 }), (Point { 300, 200 })) << c.manager << ": another place asked";
        // A look that sees the window where the window manager puts it on
        // its way into full screen, before the full-screen state, tells no
        // move: fluxbox takes the border off, and puts the frame at the
        // screen's corner; openbox puts the window there.
        const Point own = c.stands.value_or(stood);
        for (const Point way : { Point { own.x - 1, own.y - 1 }, Point { 0, 19 }, Point { 0, 0 } })
            EXPECT_FALSE(place.Tell(way, true, kOnScreen, 20)) << c.manager << " at " << way.x << "," << way.y;
        EXPECT_FALSE(place.Tell({ 0, 0 }, false, kDesktopsFull, 270)) << c.manager;
        place.Reopened(own);
        EXPECT_FALSE(place.UntoldStand()) << c.manager << ": opened again as a window";
        // Moved then, before the program was told of any place.
        place.Heard({ 60, 40 }, false, false);
        EXPECT_EQ(place.UntoldStand(), (Point { 60, 40 })) << c.manager << ": moved once opened again";
    }

    // The player's move up and left by the frame's border, or to the
    // screen's corner with the border off it: seen standing there at the
    // next look, without the full-screen state, it is told.
    for (const Point to : { Point { stood.x - 1, stood.y - 1 }, Point { 0, 19 } }) {
        WindowPlace place = standing();
        place.Heard(to, false, false);
        EXPECT_FALSE(place.Tell(to, true, kOnScreen, 20));
        EXPECT_TRUE(place.Tell(to, false, kOnScreen, 270));
        EXPECT_EQ(place.OpenAt(to), to);
    }

    // twm has no full-screen state: a move up and left by the frame's
    // border is the player's.
    {
        WindowPlace twm;
        twm.ManagerIs(1, false);
        twm.Made(Point { 111, 56 }, 0);
        twm.Learn({ 2, 29, 2, 2 });
        twm.Sized(Point { 800, 600 });
        ASSERT_TRUE(twm.Tell(stood, true, kShown, 10));
        twm.Heard(stood, false, false);
        EXPECT_TRUE(twm.Tell({ stood.x - 2, stood.y - 2 }, true, kShown, 20));
    }

    // weston tells the same point for every place: it is never the window's.
    WindowPlace place;
    place.Made(Point { 111, 56 }, 0);
    place.Learn({ 1, 20, 1, 1 });
    place.Sized(Point { 800, 600 });
    place.Heard({ 32, 32 }, false, false);
    ASSERT_TRUE(place.Tell(stood, true, kShown, 10));
    place.Heard({ 32, 32 }, false, false);
    EXPECT_FALSE(place.UntoldStand());
    // Nor while the program places the window.
    place.Heard(stood, false, false);
    place.Heard(moved, false, false);
    EXPECT_EQ(place.UntoldStand(), moved);
    place.Asked({ 300, 200 }, 20);
    EXPECT_FALSE(place.UntoldStand());
}

} // namespace
