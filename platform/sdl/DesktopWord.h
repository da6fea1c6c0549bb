#pragma once
// The desktop's word on full screen, and the covering that depends on it: a
// window manager with the desktop's full-screen state takes the program's
// window out of full screen or puts it there at the player's word (i3's
// $mod+f, a pager's request), and the program decides what follows (its
// own switch, or the window put back in its mode). The program speaks too:
// each switch between windowed and full screen is the player's word. Fed
// with what the window system does, the requests for the state heard on
// their way to the window manager, and what the desktop shows at each look,
// this tells the word to the program, says when to look again, and what a
// full-screen window that does not cover its monitor needs; it calls
// nothing itself. The last word holds, whichever side spoke first.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

namespace platform {

// What the X window manager offers a full-screen window: there is none, it
// has the desktop's full-screen state (_NET_WM_STATE_FULLSCREEN), or it has
// none such (twm). `check` tells one run of a window manager from another:
// the window by which it names itself (0 where it names none).
enum class FullScreenManager { Absent, WithState, WithoutState };
struct WindowManagerSeen {
    FullScreenManager kind = FullScreenManager::Absent;
    unsigned long check = 0;
};

// The window as the desktop has it at one look.
struct DesktopSeen {
    // Shown (viewable, and not hidden: a minimised window is neither), and
    // whether its list of states holds the full-screen state.
    bool shown = false;
    bool full = false;
    WindowManagerSeen manager;
};

// A shown full-screen window as the desktop has it, for KeepCovering.
// `manager` and `holds` are read only where the window does not cover its
// monitor, or passes the window manager by.
struct CoverSeen {
    // The window stands over its monitor, as it is now.
    bool covers = false;
    // It passes the window manager by (override-redirect).
    bool unmanaged = false;
    WindowManagerSeen manager;
    // Its list of states holds the full-screen state.
    bool holds = false;
};

// What a full-screen window that does not cover its monitor needs.
enum class Covering {
    // Nothing: it covers, or the window manager has it as it should.
    Stays,
    // Put over its monitor by the program (no window manager keeps it).
    Put,
    // The window manager asked again for the state: out of it, then in.
    AskAgain,
    // The same, the window given half the monitor's size in between (a
    // window manager fits a window only as it puts it into full screen).
    AskAgainResized,
    // Made anew: carrying the state before it is mapped, or passing the
    // window manager by.
    Remade,
    RemadePassingBy,
};

// What Open does: whether the open window is made anew for the mode, or
// stays as it is (as the desktop has it, for a later word that the program
// has yet to answer); whether the program follows the desktop's word; and a
// word to tell the program (the desktop spoke again after the word the
// program answers now).
struct Opening {
    bool anew = false;
    bool keep = false;
    bool follows = false;
    std::optional<bool> tell;
};

class DesktopWord {
public:
    // How long a window manager has to carry out a change the window asked
    // for before its state is taken for its word; how often a shown window
    // is looked at; how long the window manager has to fit a window after
    // a change of its place or of the monitors.
    static constexpr uint32_t kCarryOut = 1000;
    static constexpr uint32_t kLookEvery = 1000;
    static constexpr uint32_t kSettle = 200;
    // The most of the window's own requests kept to be heard.
    static constexpr size_t kMostSent = 32;

    // The program opens the window in the mode `full`: its own switch (the
    // player's word), or its answer to the oldest word told. `window`: an X
    // window is open, which the desktop has as `seen` (read where a word
    // is told: see Told). An X window going into or out of full screen is
    // made anew, unless the desktop has it so already or the program
    // answers a word.
    Opening Open(bool full, bool window, const std::optional<DesktopSeen>& seen, uint32_t now);
    // A new window was made for the mode.
    void Made();
    // The window is shown; `mapped`: it was not (SDL maps it, and asks the
    // window manager for the full-screen state of a full-screen one).
    void Shown(bool mapped, uint32_t now);
    // The window was minimised; where it was full screen (`full`), SDL
    // takes the state off. It came back; where it is full screen, SDL asks
    // for the state again. Each by a request where the window is mapped as
    // SDL looks, else on the window's own list: the window manager may map
    // or unmap the window between a look here and SDL's, so each is taken
    // for a request, and one not sent is passed over (see Asked). Only a
    // window minimised comes back: SDL tells a window the window manager
    // maps again as shown, and one the program shows asks as it is shown
    // (see Shown).
    void Minimised(bool full, uint32_t now);
    void Restored(bool full, uint32_t now);
    // The program's mode was set on the window while it was not mapped
    // (minimised): SDL set the state without a request, which a window
    // manager takes from a window it maps anew, but not from one it
    // restores. Once the window is seen shown again it asks the window
    // manager for the program's mode (see AskDue).
    void SetUnmapped() { hidden_ = setUnmapped_ = true; }
    // The window is to ask the window manager for the program's mode now.
    bool AskDue() { return std::exchange(askDue_, false); }
    // The X server told of a change of the window's state, or of the
    // place of a full-screen window, or of the monitors.
    void StateChanged(uint32_t now);
    void PlaceChanged(uint32_t now);

    // Whether the look for the word, and the one for the covering, are due
    // (each then set to look again a while later).
    bool WordDue(uint32_t now);
    bool CoverDue(uint32_t now);
    // The look for the word waits for a request heard late (one the window
    // manager took before the state a look would see): due again at once.
    void PutOff(uint32_t now);
    // A look at the shown window (not one passing the window manager by):
    // the desktop's word, where it spoke. Every request the window manager
    // took before the state seen was heard first: the state may be its
    // answer to the last of them, and one heard after it would be taken
    // for a word said after it.
    std::optional<bool> Look(const DesktopSeen& seen, uint32_t now);
    // A look at a shown full-screen window.
    Covering KeepCovering(const CoverSeen& seen, uint32_t now);
    // The window sent the window manager a request for the full-screen
    // state (`full`) or for its taking away; and a request was heard, the
    // window's own or another's (a pager's), in the order the window
    // manager takes requests: `full` the state it asks for, empty for a
    // toggle; `another`: it says it is not the window's (a pager's). The
    // desktop's word, where it spoke.
    void Sent(bool full, uint32_t now);
    std::optional<bool> Asked(std::optional<bool> full, bool another, uint32_t now);

    // A word was told and is not answered yet.
    bool Told() const { return !told_.empty(); }
    // The last word told, not answered yet, is full screen.
    bool ToldFull() const { return !told_.empty() && told_.back(); }
    // The last Open left the window as the desktop has it (Opening::keep).
    bool LeftAsIs() const { return leftAsIs_; }
    // The window manager for which a window was made anew carrying the
    // state (see Covering::Remade).
    unsigned long RemadeFor() const { return remadeFor_; }

private:
    // The window asks the window manager for the program's mode.
    void Ask(uint32_t now);

    // The program's mode of the open window.
    bool mode_ = false;
    // The state the desktop has the window in, but for a word not seen yet:
    // the program's mode once the window manager carried it out, the last
    // word told.
    bool expected_ = false;
    // The state the window asked the window manager for (as it was opened
    // again, shown, asked again or came back from minimised), not seen
    // carried out yet, and since when.
    std::optional<bool> asking_;
    uint32_t askedAt_ = 0;
    // The X server told of a change of the window's state since the last
    // request for it was heard: until then a look may see the state from
    // before the window manager took it, and the requests before it (SDL
    // takes a full-screen window out of the state as it is minimised and
    // asks for it again as it comes back, and a busy program sends both
    // after the restore; a pager may send two words at once).
    bool changedSinceHeard_ = true;
    // The state the desktop's last request heard asks for, not seen carried
    // out yet, and since when.
    std::optional<bool> heard_;
    uint32_t heardAt_ = 0;
    // The window's own requests on their way, the oldest first: what each
    // asks for, and when it was sent (see Asked).
    struct Request {
        bool full = false;
        uint32_t at = 0;
    };
    std::deque<Request> sent_;
    // The words told to the program and not yet answered by an Open, the
    // oldest first.
    std::deque<bool> told_;
    // The last Open left the window as it was.
    bool leftAsIs_ = false;
    // The window was minimised, or seen not shown, since it was last seen
    // shown; the program's mode was set on it meanwhile (see SetUnmapped),
    // and it is to ask for it.
    bool hidden_ = false;
    bool setUnmapped_ = false;
    // SDL minimised the window, and has yet to bring it back.
    bool minimised_ = false;
    bool askDue_ = false;
    // The window manager (its check window) seen to keep the program's
    // window as it was asked for, this one or an earlier one (0: none yet):
    // its word is heard on a new window before that is seen as asked. One
    // that replaced it and adopted the window otherwise has said nothing of
    // the player's.
    unsigned long kept_ = 0;
    // The window manager seen to fit the full-screen window to its monitor;
    // whether the window manager was asked again for the open window's
    // state; the one for which a window was last made anew.
    unsigned long fitted_ = 0;
    bool askedAgain_ = false;
    unsigned long remadeFor_ = 0;
    // When the next looks are due.
    uint32_t nextWord_ = 0;
    uint32_t nextCover_ = 0;
};

} // namespace platform
