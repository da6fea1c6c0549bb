#pragma once
// The program's window's place on an X desktop, and the frame its window
// manager gives it, told by events and answering what the window system
// does: where to ask for the window, and whether a move seen is the
// player's. Nothing here calls the window system: the caller reads the
// server and carries out the answers.
//
// A place changes only where the player moves the window. The window
// manager moves it too: it places a window made or shown again, puts it
// over its monitor and back, keeps it on the screen, and carries out the
// program's requests in its own time and its own way (one takes the
// request for the frame's corner, another for the client area's). The
// window is in one of three states:
// - Away: not at a place of its own: not made yet, not shown (minimised),
//   or full screen as the program or the desktop has it. Nothing seen is
//   its place.
// - Placing: on its way to a place: the one the program asked for, or the
//   one it stood at before it went away. A move seen is the window
//   manager's. Seen there, the window is settled at it. Seen elsewhere
//   once the window manager had its time (a second since the placing
//   began, the window standing still for half of one), it is asked for
//   the place again, once; where the window manager keeps it elsewhere
//   after that, it is settled where it stands.
// - Settled: at its place; a move seen is the player's, and the place. A
//   window resized where it stands is placing again, and so is one the
//   window manager resized as the player moved it (fluxbox), at the
//   player's place.
// The window manager's way with requests is learnt from where a window
// lands, for that window manager only: one that replaces it is learnt anew.
#include "platform/WindowSystem.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace platform {

class WindowPlace {
public:
    enum class State { Away, Placing, Settled };

    // A place and size on the desktop.
    using Area = DesktopRect;

    // A look at the window: its client area; whether the desktop shows it
    // (not minimised), and whether the desktop or the program has it full
    // screen; the frame the window manager says it gave it, where it says
    // one.
    struct Look {
        Area area;
        bool shown = false;
        bool fullScreen = false;
        std::optional<FrameExtents> told;
    };
    // What a look means: nothing for the program; the window's new place,
    // to tell it (the player's move, or the place asked for, reached); or
    // the place is to be asked for again (see Request).
    enum class Verdict { Quiet, Tell, AskAgain };

    State state() const { return state_; }

    // The frame the window manager gives the window, as last known, and
    // whether it is known for the window manager now running.
    const FrameExtents& Frame() const { return frame_; }
    bool FrameKnown() const { return frameKnown_; }
    // The frame the window manager says it gave the open window, where it
    // says one: the frame; of the unsettled one (see Unsettled), its left
    // and top, which hold the title bar, the same for any window.
    void Told(const std::optional<FrameExtents>& told);
    // The frame learnt from where the window manager put a new window (see
    // kLearnFromMaking) since last asked, to be kept for the next run.
    std::optional<FrameExtents> TakeLearnt() { return std::exchange(learnt_, std::nullopt); }
    // Whether the frame may still be learnt so.
    bool LearningFromMaking() const { return madeAt_.has_value(); }
    // The frame learnt otherwise (asked of the window manager, kept from
    // another run, read from the window tree); the left and top of the
    // frame given as the window left full screen at the desktop's word.
    void LearnFrame(const FrameExtents& frame);
    void LearnFrameCorner(int left, int top);
    // The frame told as the window left the full screen the desktop took
    // off: its right and bottom are not the window's own until the window
    // manager frames it anew (a grip to resize it with; see Told); a
    // window made anew has none such.
    void Unsettled(const std::optional<FrameExtents>& told) { unsettled_ = told; }
    // The window manager now running, by the window it names itself by (0
    // for none): what was learnt of another holds no longer.
    void ManagerIs(unsigned long check);

    // A framed window is made for the client area `area`, not shown yet: the
    // frame's corner to make it at (the window manager puts the frame's
    // corner where a window is made).
    Area Made(const Area& area, uint32_t now);
    // A full-screen window is made, or the window covers its display.
    void FullScreen();
    // The window is shown, or hidden.
    void Shown(uint32_t now);
    void Hidden();
    // The program asks for the client area `area` (the window manager
    // fits a shown window to it; one not shown is placed as it is shown).
    void Asked(const Area& area, uint32_t now);
    // Where to ask the window system for the window to stand at its place:
    // the frame's corner, or the client area's where the window manager
    // takes a request so.
    Area Request() const;
    // The window as seen now.
    Verdict Seen(const Look& look, uint32_t now);

    // A window manager that tells no frame puts a new window's client area
    // where it is made, moved by its frame; learnt within this long of the
    // making, once the window stood still (see kStill).
    static constexpr uint32_t kLearnFromMaking = 2000;
    // How long a window manager has to place the window, and how long the
    // window stands still before it is taken as placed.
    static constexpr uint32_t kPlacing = 1000;
    static constexpr uint32_t kStill = 500;
    // A frame wider than this is no frame but a window manager that placed
    // the window elsewhere.
    static constexpr int kMostFrame = 64;

private:
    // The window is on its way to its aim from `now`.
    void Place(uint32_t now, bool requested);
    Verdict SeenPlacing(const Area& area, uint32_t now);
    // Learns the frame from where the window manager put a new window.
    void LearnFromMaking(const Look& look, uint32_t now);
    // The frame's corner of a client area, and the other way round, by the
    // frame as it is known now.
    Area Corner(const Area& client) const;
    Area Client(const Area& corner) const;

    State state_ = State::Away;
    // The place the window aims at (Placing) or stands at (Settled), as it
    // was last while away: the frame's corner, where the program keeps the
    // place (a frame known only later places the client area by it). None
    // before any.
    std::optional<Area> aim_;
    // The window is shown; it is full screen as the program has it.
    bool shown_ = false;
    bool full_ = false;
    // When the placing began; whether the program asked for the place in
    // it (rather than the window manager placing a window made or shown
    // again), and whether it was asked again.
    uint32_t since_ = 0;
    bool requested_ = false;
    bool askedAgain_ = false;
    // The client area as last seen, and when it last changed.
    std::optional<Area> seen_;
    uint32_t changed_ = 0;
    // Where the last window was made (the frame's corner) and when, until
    // its frame is learnt from where it was put.
    std::optional<Area> madeAt_;
    uint32_t madeWhen_ = 0;
    // The window manager takes a request for the client area's place (i3).
    bool movesClient_ = false;
    // The window manager for which the above was learnt.
    std::optional<unsigned long> manager_;
    FrameExtents frame_;
    bool frameKnown_ = false;
    std::optional<FrameExtents> unsettled_;
    std::optional<FrameExtents> learnt_;
};

} // namespace platform
