#pragma once
// Where the program's framed X window stands, and the frame its window
// manager gives it, fed by what the window system does and sees; nothing
// here calls the window system. It answers where to ask for a place, and
// whether a move seen is one to tell the program, which keeps the place
// the player gives the window.
//
// The frame is known once it is told by the window manager, answered by it
// when asked, kept from another run, or learnt from where the window
// manager put a new window: one that tells no frame puts the client area
// inside the frame whose corner is where the window was made (see
// LearnFromMaking). Learnt of one window manager, it holds for that one
// only, and so does whether it moves a window by its client area.
//
// A window the program moves is placing until it is seen at the place asked
// for (or the window manager says it put it there), or a second went by (the
// window manager put it elsewhere: keeping it on the screen, or the player
// moved it first). Seen moved by its frame's offset short of the place (the
// window manager took the frame's corner asked for as the client area's, as
// i3 does for every window), it is asked again by its client area. A move
// seen while it is placing, or while the window is not at a place of its own
// (minimised, put in full screen by the desktop, or of another size than the
// program gave it: fluxbox moves a window over its monitor before it tells
// the full-screen state), or while its frame is still to be learnt (the
// place told is the frame's corner), is not told then: the place it stands
// at is told once it is at its own. A window restored from minimised is
// placing too, on its way back to where it stood (or where it was seen
// hidden): the window manager moves it there its own way (openbox slides it
// from the task bar), and says where it put it only once it is there. A
// window seen back where the window manager said it put it is there: the
// player moved it as it came back. So is one seen back where it was last
// seen standing still (a move not told yet, as its frame was still to be
// learnt).
//
// The window has the size the program gives it: one the window manager
// resized is asked back to it, once for each size it gives.
//
// Where the window manager says it put the window is heard in its order
// too: a window the desktop takes out of full screen is put back by the
// window manager and may be moved by the player before the program
// follows; the looks, and SDL, which passes on only the last move it has
// not told, see only where it ended. The player may also move the window
// just before the desktop puts it in full screen: SDL tells that move, if
// at all, as the place the window has on its way there.
#include "platform/WindowSystem.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

class WindowPlace {
public:
    struct Point {
        int x = 0, y = 0;
        bool operator==(const Point&) const = default;
    };

    // The frame as known (none before), and whether it is known of the
    // window manager now running.
    const FrameExtents& Frame() const { return frame_; }
    bool FrameKnown() const { return known_; }
    void Learn(const FrameExtents& frame);
    // The frame's left and top: they hold the title bar, the same for any
    // window the window manager frames.
    void LearnCorner(int left, int top);
    // The frame of a window placed as one without a frame (it was made
    // full screen, and the window manager tells none), learnt as it is seen
    // at `at`: the place to ask for, where it stands where the program put
    // it, so that its frame's corner is where the program put the window.
    std::optional<Point> LearnLate(const FrameExtents& frame, Point at);
    // The frame told as the window left the full screen the desktop took
    // off: its right and bottom may hold a grip that is not the window's
    // own, until the window manager frames it anew. A frame told that is
    // this one gives the window's corner only.
    void Unsettled(const std::optional<FrameExtents>& told) { unsettled_ = told; }
    bool IsUnsettled(const FrameExtents& told) const { return told == unsettled_; }

    // The window manager now running, by its check window (0 for none):
    // what was learnt of another holds no longer; `fullScreenState`: it
    // has the desktop's full-screen state (one without it never takes the
    // frame's border off on the way into full screen: see Shed).
    void ManagerIs(unsigned long check, bool fullScreenState = true);

    // A window is made, its frame's corner at `at` where it is framed.
    void Made(std::optional<Point> at, uint32_t now);
    // The frame of a new window, from where the window manager put its
    // client area (`origin`; none where it tells the frame itself, or the
    // window is full screen), within kLearnFromMaking of the making, under
    // a window manager not heard to tell frames (see FrameTold). A
    // frame wider at its left or top than the one the window tree shows
    // around it (`around`, where it shows one) is none: the player moved
    // the window first. The frame learnt, to keep for the next run.
    std::optional<FrameExtents> LearnFromMaking(std::optional<Point> origin, uint32_t now,
                                                const std::optional<FrameExtents>& around = {});
    // Whether the frame may still be learnt so, and whether the client
    // area stands where the window was made (it teaches no frame).
    bool Making() const { return madeAt_.has_value(); }
    bool MadeAt(Point at) const { return madeAt_ == at; }

    // The point to ask the window system for to put the client area at
    // `client`, where it moves a window by the client area less `borders`
    // (the frame it knows of, which need not be the window's).
    Point Request(Point client, const FrameExtents& borders) const;
    // The window manager says what frame it gave a window (as the window
    // system reads it).
    void FrameTold() { toldFrames_ = true; }
    // How the desktop has the window: whether it shows it (not
    // minimised), whether it put it in full screen, the client area's
    // size it shows, and the corner of the display it is on (none where
    // they were not read).
    struct Where {
        bool shown = true;
        bool fullScreen = false;
        std::optional<Point> size;
        std::optional<Point> corner;
    };

    // The program asked for `client` at `now`, the window shown; `bare`:
    // the window system knew no frame around it then. A window manager
    // that tells frames and had the window bare (it still held it full
    // screen) puts the client area where the frame's corner was asked for:
    // a window that lands short by the frame so is asked again, and
    // teaches nothing of the window manager. One may also carry the move
    // out before it takes full screen off, and then put the window back
    // where it had it, at the display's corner (icewm): a window seen
    // there at its own size is asked again. One asked for by a frame that
    // was not the window's (it was learnt only once the window manager
    // framed the window, which it held full screen until then) stands
    // where the program put it where the frame's corner is where it was
    // asked for.
    void Asked(Point client, uint32_t now, bool bare = false)
    {
        placing_ = Asking { client, now, true, std::nullopt, bare, movesClient_ ? FrameExtents {} : frame_ };
        stood_ = client;
    }
    // The window's client area is seen at `origin`, as the desktop has it
    // (`where`): the place to ask for again, where the window manager
    // took the request otherwise (see above), by the client area now. A
    // window minimised while it is placing is not placed: the window
    // manager may carry the move out as it brings it back, or not at all
    // (fluxbox restores a window where it stood as it was minimised). Its
    // second starts again once it is back, and one the program asked for
    // that is back elsewhere is asked for again.
    std::optional<Point> Seen(Point origin, uint32_t now, const Where& where);
    std::optional<Point> Seen(Point origin, uint32_t now) { return Seen(origin, now, Where {}); }
    bool Placing() const { return placing_.has_value(); }

    // A move to tell the program: of a window seen at `at`, `moved` there
    // (or not), as the desktop has it (`where`). One not told is told at
    // the next look where it stands at its own place, moved or not. A
    // window moved where the window manager puts it on its way into full
    // screen (see OnTheWay) may be on its way there: standing still there
    // at a later look, without the full-screen state, the player put it
    // there.
    bool Tell(Point at, bool moved, Where where, uint32_t now);
    bool Untold() const { return untold_; }
    // Where the window manager says it put the window (the client area's
    // corner), in the order it says it, since the
    // desktop's word to take it out of full screen, or since it was last
    // heard covering a display (`covering`: in full screen), made, or
    // opened again in its other mode. `displaySized`: the window has a
    // display's size (it is not back at a size of its own yet);
    // `displayCorner`: it stands at a display's corner, as a window manager
    // puts it on its way into full screen (openbox, at its own size). A
    // window heard at its own size where it is being placed is placed.
    void Heard(Point at, bool covering, bool displaySized, bool displayCorner = false);
    // Where the window manager last had the window standing on its own, as
    // a window, where the program was not told of it: a move the player
    // made just before the desktop put the window in full screen, which SDL
    // passes on only as the window's place on the way there, if at all (the
    // window manager may carry the move out after the program heard the
    // desktop's word, and even after it followed it). The places heard at a
    // size of the window's own count until the window is heard covering a
    // display, but for the window manager's steps on the way into full
    // screen: to a display's corner (openbox), or up and left by the
    // frame's border, which it takes off (fluxbox). None while the program
    // places the window, or where the window manager was not heard to put
    // the window where it was last told to stand (weston tells every window
    // the same point).
    std::optional<Point> UntoldStand() const;
    // Where to open a window the program asks for at `asked` (after full
    // screen): where it stood untold (see UntoldStand), where the program
    // asks for the place it was last told, having heard nothing since.
    Point OpenAt(Point asked) const
    {
        const std::optional<Point> untold = UntoldStand();
        return untold && asked == toldWindowed_ ? *untold : asked;
    }
    // The desktop's word to take the window out of full screen, heard: the
    // places heard from now are where the window manager puts it back,
    // and where the player moves it then. (The window manager may have
    // put it back already, where the word was seen only by a look.)
    void LeavingFullScreen() { heard_.clear(); }
    // The window the desktop took out of full screen, which the program now
    // follows, opening it in a window at `stood` (where it stood in one
    // before): where the window stands on its own, not to be placed again. That
    // is where the window manager put it back, where that is `stood` or where
    // it was last heard standing before it was heard covering a display (i3
    // puts the frame's corner where the program put the client area of a window
    // whose frame it had yet to learn), or the place the player moved it to
    // since: the last place heard, once the window was heard back there. Only
    // places heard at a size of the window's own count: a window of a display's
    // size is on its way (metacity sizes it first where it stands, and then
    // keeps it inside the screen, or puts it back so). None where the window
    // manager put the window back elsewhere (metacity, fluxbox in the screen's
    // corner, in steps; or any, for a window made full screen): a move there is
    // not told from the window manager's own steps, and the window is placed
    // where it stood. A window the program never had full screen (`wasFull`)
    // and never heard covering a display never left (metacity leaves a pager's
    // full screen to the program, which may answer it only after the desktop
    // took it back): every place heard is the player's.
    std::optional<Point> StandsSinceLeaving(Point stood, bool wasFull = true) const;

    // The window was minimised.
    void Away()
    {
        away_ = true;
        if (placing_)
            placing_->cut = true;
    }
    // The program moved the window: the place it reaches is told. A window
    // made anew, or opened again in its other mode, has nothing untold.
    void Moving() { untold_ = true; }
    // The window opened again in its other mode: as a window standing at
    // `at` (the client area's place), or full screen (none).
    void Reopened(std::optional<Point> at)
    {
        untold_ = false;
        heard_.clear();
        stood_ = at;
        shownAt_.reset();
        if (at)
            StandsAnew();
    }

    // The client area's size the program gives the window; none for a
    // full-screen one.
    void Sized(std::optional<Point> size)
    {
        sized_ = size;
        resizedFrom_.reset();
    }
    // The size to ask for of a window whose client area is shown `shown`
    // large: none where it has its size, or was asked back from this one,
    // or is not at a place of its own (`atItsOwn()`, asked only then).
    template <class AtItsOwn>
    std::optional<Point> Resize(Point shown, AtItsOwn atItsOwn)
    {
        if (!sized_ || shown == *sized_) {
            resizedFrom_.reset();
            return {};
        }
        if (shown == resizedFrom_ || !atItsOwn())
            return {};
        resizedFrom_ = shown;
        return sized_;
    }

    // The window manager puts a new window within this long of its making.
    static constexpr uint32_t kLearnFromMaking = 2000;
    // The time a window manager has to carry out a move.
    static constexpr uint32_t kPlacing = 1000;
    // A frame wider than this is no frame but a window manager that placed
    // the window elsewhere.
    static constexpr int kMostFrame = 64;

private:
    FrameExtents frame_;
    bool known_ = false;
    // The window manager has the desktop's full-screen state.
    bool fullScreenState_ = true;
    std::optional<FrameExtents> unsettled_;
    std::optional<unsigned long> manager_;
    // The window manager takes a request for the client area's place;
    // it tells the frames it gives.
    bool movesClient_ = false;
    bool toldFrames_ = false;
    // Where the last window was made (the frame's corner) and when, until
    // its frame is learnt from where it was put.
    std::optional<Point> madeAt_;
    uint32_t madeWhen_ = 0;
    // The place the window is on its way to, and since when; whether the
    // program asked for it (rather than it going back where it stood); the
    // other place it may go back to.
    struct Asking {
        Point at;
        uint32_t when;
        bool requested;
        std::optional<Point> alsoAt;
        bool bare = false;
        // The frame by which the place was asked for.
        FrameExtents by;
        // The window was minimised since.
        bool cut = false;
    };
    std::optional<Asking> placing_;
    bool untold_ = false;
    // The window was minimised since the last look; where it was last seen
    // hidden, and standing still at a place of its own; where the window
    // manager last said it put it since it was minimised; where it stands:
    // the place last told, or the one the program put it at since.
    bool away_ = false;
    std::optional<Point> hiddenAt_;
    std::optional<Point> shownAt_;
    std::optional<Point> heardBack_;
    std::optional<Point> stood_;
    std::optional<Point> sized_;
    std::optional<Point> resizedFrom_;
    // The places heard (see Heard), the last few.
    struct Told {
        Point at;
        bool displaySized = false;
        bool operator==(const Told&) const = default;
    };
    std::vector<Told> heard_;
    static constexpr size_t kHeard = 16;
    // The last place heard at a size of the window's own (see
    // UntoldStand), since it was last made or opened as a window; whether
    // the places heard are the window's (the last place told was heard);
    // whether it was heard covering a display since.
    std::optional<Point> own_;
    bool ownHeard_ = false;
    bool covered_ = false;
    // The place last told of the window as a window (of a size the
    // program gives it).
    std::optional<Point> toldWindowed_;
    // The window where the window manager puts it as it takes the frame's
    // border off, on its way into full screen (a look may see it there
    // before the desktop's full-screen state).
    bool Shed(Point at) const
    {
        return fullScreenState_ && own_ && frame_.left > 0 &&
               at == Point { own_->x - frame_.left, own_->y - frame_.left };
    }
    // The window where the window manager puts it at its own size on its
    // way into full screen, before it says so: up and left by the frame's
    // border (see Shed), at the corner of its display (openbox), or there
    // without the border (fluxbox puts the frame there, and then takes its
    // title bar off).
    bool OnTheWay(Point at, std::optional<Point> corner) const
    {
        return Shed(at) || (fullScreenState_ && corner &&
                            (at == *corner || at == Point { corner->x, corner->y + frame_.top - frame_.left }));
    }
    void StandsAnew()
    {
        own_.reset();
        covered_ = false;
    }
};

} // namespace platform
