#include "platform/sdl/DesktopWord.h"

#include <algorithm>
#include <utility>

namespace platform {
namespace {

bool Due(uint32_t at, uint32_t now)
{
    return int32_t(now - at) >= 0;
}

// Brings the look at `at` forward to `soon`.
void Soon(uint32_t& at, uint32_t soon)
{
    if (int32_t(soon - at) < 0)
        at = soon;
}

} // namespace

// The program's Open answers the oldest word told where it opens the mode
// the word said; any other is its own switch, or holds its mode against
// the word. Words told one after another are answered one by one, and
// those that say the mode the program has then need no answer (it opens no
// window for them). An answer is no word: the desktop may have spoken again
// between the word told and the answer (the window manager carried out
// another request meanwhile), and that word is looked for first and told
// in turn, so that the answer does not override it. While a later word
// waits for its answer, the window stays as the desktop has it: asked for
// the mode answered now, the window manager would carry it out after the
// later word, or after a word still to come, and the program's request
// would be taken for the desktop's.
Opening DesktopWord::Open(bool full, bool window, const std::optional<DesktopSeen>& seen, uint32_t now)
{
    Opening opening;
    const bool follows = !told_.empty() && told_.front() == full;
    opening.follows = follows;
    // Into or out of full screen as the desktop has the window now: one
    // that the desktop put into the mode asked for stays the same window,
    // and so does one that follows a word.
    opening.anew = window && !follows && full != (told_.empty() ? mode_ : told_.back());
    if (window && seen && follows)
        opening.tell = Look(*seen, now);
    if (!told_.empty())
        told_.pop_front();
    while (!told_.empty() && told_.front() == full)
        told_.pop_front();
    opening.keep = window && follows && !told_.empty();
    leftAsIs_ = opening.keep;
    fitted_ = 0;
    nextWord_ = now;
    const bool was = std::exchange(mode_, full);
    // Left as it is: the state the desktop has, and a request of the
    // window's own still to be carried out, stay what the looks count
    // against (SDL's, as it brought the window back from minimised,
    // carried out after the word, is no word).
    if (opening.keep)
        return opening;
    // The same window asks the window manager for its new mode; a new one
    // asks as it is shown (see Shown).
    asking_.reset();
    if (window && !opening.anew && full != was)
        asking_ = full, askedAt_ = now;
    expected_ = told_.empty() ? full : told_.back();
    return opening;
}

void DesktopWord::Made()
{
    askedAgain_ = false;
    sent_.clear();
    heard_.reset();
}

// A window manager has a second to show a window as asked (see
// KeepCovering). SDL asks for the full-screen state as it maps a
// full-screen window; a window mapped framed asks for nothing, and the
// desktop's full screen on it is at once the desktop's word.
void DesktopWord::Shown(bool mapped, uint32_t now)
{
    nextCover_ = now + kLookEvery;
    if (mapped)
        minimised_ = false;
    if (mapped && mode_) {
        Ask(now);
        Sent(true, now);
    }
}

void DesktopWord::Minimised(bool full, uint32_t now)
{
    hidden_ = true;
    minimised_ = true;
    if (full)
        Sent(false, now);
}

void DesktopWord::Restored(bool full, uint32_t now)
{
    if (std::exchange(minimised_, false) && full)
        Sent(true, now);
}

void DesktopWord::StateChanged(uint32_t now)
{
    changedSinceHeard_ = true;
    Soon(nextWord_, now);
}

void DesktopWord::PlaceChanged(uint32_t now)
{
    if (mode_)
        Soon(nextCover_, now + kSettle);
}

bool DesktopWord::WordDue(uint32_t now)
{
    if (!Due(nextWord_, now))
        return false;
    nextWord_ = now + kLookEvery;
    return true;
}

void DesktopWord::PutOff(uint32_t now)
{
    Soon(nextWord_, now);
}

bool DesktopWord::CoverDue(uint32_t now)
{
    if (!Due(nextCover_, now))
        return false;
    nextCover_ = now + kLookEvery;
    return true;
}

void DesktopWord::Ask(uint32_t now)
{
    asking_ = mode_;
    askedAt_ = now;
}

// A change counts against the state the desktop should have the window in:
// the program's mode, or the last word told, so that every word is told and
// the last one holds. Not while the window manager still carries out a
// change the window asked for, or one the desktop asked for (see Asked),
// for a second at most: the window's own requests are carried out after
// they are heard, and a state seen as asked counts once the X server told
// of a change after the last request was heard (before that it may be the
// state from before the requests, and between two requests one that
// neither asks for). A new window's own request may be carried out and a
// word after it before the first look, and that is a word. Only from the
// window manager that kept the program's window as it was asked, and only
// of a shown window: a minimised one says nothing (SDL takes the state off
// a full-screen one, and asks for it again as it comes back; the window
// asks for a mode set while it was minimised, see SetUnmapped).
std::optional<bool> DesktopWord::Look(const DesktopSeen& seen, uint32_t now)
{
    if (!seen.shown) {
        hidden_ = true;
        return {};
    }
    if (std::exchange(hidden_, false)) {
        askDue_ = std::exchange(setUnmapped_, false);
        if (mode_ || askDue_)
            Ask(now);
    }
    if (seen.manager.kind != FullScreenManager::WithState) {
        kept_ = 0;
        return {};
    }
    const bool unheard = !sent_.empty() && !Due(sent_.back().at + kCarryOut, now);
    const bool settled = changedSinceHeard_ && !unheard;
    if (asking_ == seen.full && settled) {
        asking_.reset();
        expected_ = seen.full;
    }
    if (seen.full == mode_ && told_.empty())
        kept_ = seen.manager.check;
    if (heard_ == seen.full && settled)
        heard_.reset();
    if (seen.full == expected_)
        return {};
    if (unheard) {
        Soon(nextWord_, sent_.back().at + kCarryOut);
        return {};
    }
    const auto waits = [&](std::optional<bool>& change, uint32_t at) {
        if (!change)
            return false;
        if (!Due(at + kCarryOut, now)) {
            Soon(nextWord_, at + kCarryOut);
            return true;
        }
        change.reset();
        return false;
    };
    // A request of the desktop's that the program has yet to answer waits
    // for the answer: a window manager may leave it to the program
    // (metacity does not put a window of a fixed size in full screen at a
    // pager's word, but does at the program's own request), and a busy
    // program may be a second and more late.
    const bool unanswered = heard_ && !told_.empty() && told_.back() == *heard_;
    if (waits(asking_, askedAt_) || waits(heard_, unanswered ? now : heardAt_))
        return {};
    if (!kept_ || seen.manager.check != kept_)
        return {};
    told_.push_back(seen.full);
    expected_ = seen.full;
    return seen.full;
}

// Full screen is what the player sees, not what was asked: a shown
// full-screen window is looked at against its monitor as it is now (its
// mode or place may have changed), unless the desktop took it out of full
// screen and the program has yet to decide:
// - A window that no window manager keeps (none runs, or it passes one
//   by) is put over its monitor.
// - A window manager without the full-screen state took the window over
//   (one that started after it): the window is made anew, passing it by.
// - One with the state left the window framed (one still starting as the
//   window was made takes it over so): it is asked again, and where it
//   keeps the window framed a second later, the window is made anew
//   carrying the state before it is mapped, once for each run of a window
//   manager; after that it stays as that window manager has it.
// - One with the state that fitted the window before and keeps it full
//   screen but at the monitor's old size is asked again, once, and the
//   window stays the same. (fluxbox after a change of mode: a window
//   manager fits a window as it puts it into full screen. Out of it, the
//   window has its size from before; for one made full screen that is the
//   monitor's, and fluxbox, finding the size it fits to unchanged, leaves
//   the client area where its title bar was: the window is given another
//   size in between.)
// - A window passing a window manager by is made anew in the same way once
//   one with the state runs (one that replaced twm).
// The window manager that keeps the program's windows as asked and has the
// window out of full screen has spoken: that is the word's (see Look).
Covering DesktopWord::KeepCovering(const CoverSeen& seen, uint32_t now)
{
    if (!mode_ || !told_.empty())
        return Covering::Stays;
    if (seen.covers && !seen.unmanaged) {
        askedAgain_ = false;
        fitted_ = kept_;
        return Covering::Stays;
    }
    const WindowManagerSeen& manager = seen.manager;
    if (seen.unmanaged ? manager.kind != FullScreenManager::WithState : manager.kind == FullScreenManager::Absent)
        return seen.covers ? Covering::Stays : Covering::Put;
    const bool managed = !seen.unmanaged && manager.kind == FullScreenManager::WithState;
    const bool holds = managed && seen.holds;
    if (managed && manager.check == kept_ && !holds)
        return Covering::Stays;
    if (managed) {
        const bool kept = manager.check == fitted_ && holds;
        if (!askedAgain_) {
            askedAgain_ = true;
            Sent(false, now);
            Sent(true, now);
            Ask(now);
            return kept ? Covering::AskAgainResized : Covering::AskAgain;
        }
        if (kept || manager.check == remadeFor_)
            return Covering::Stays;
    }
    if (manager.kind == FullScreenManager::WithoutState)
        return Covering::RemadePassingBy;
    remadeFor_ = manager.check;
    return Covering::Remade;
}

// The desktop's word as it is spoken: a look may see it too late. The
// program's answer to an earlier word asks for the state the desktop had
// then, and the window manager, taking that request after this one, would
// undo it; the window's own request, not carried out yet, is likewise
// taken after it. A request heard is told at once where it asks for
// another state than the desktop is to have, and the window manager has a
// second to carry it out (one that refuses it is then heard by the look).
// The window's own requests are heard in the order they were sent, however
// late (a busy program takes its events seconds after they came): one passed
// over was not sent (SDL sets the state of a window that is not mapped without
// a request, as it may as it minimises a full-screen window). A pager's
// request says it is one. The window's own request heard is the state it asks
// for from then on (see Look). Another's request is a word on a minimised
// window too (SDL reads the window's state as it is when it takes an older
// event, and may tell of a minimise before a request that came before it), and
// on a new window, before any look saw the window manager keep it as asked (a
// pager's remove just after the first window showed): the window manager takes
// the window's own request first. A toggle asks for the other state.
void DesktopWord::Sent(bool full, uint32_t now)
{
    if (sent_.size() == kMostSent)
        sent_.pop_front();
    sent_.push_back({ full, now });
}

std::optional<bool> DesktopWord::Asked(std::optional<bool> full, bool another, uint32_t now)
{
    const auto own = another ? sent_.end()
                             : std::find_if(sent_.begin(), sent_.end(),
                                            [&](const Request& sent) { return sent.full == full; });
    if (own != sent_.end()) {
        asking_ = own->full;
        askedAt_ = now;
        changedSinceHeard_ = false;
        sent_.erase(sent_.begin(), own + 1);
        return {};
    }
    // Against the last word told where the program has yet to answer it:
    // the window's own request carried out meanwhile (SDL's as the window
    // came back from minimised) changed what the desktop has, not the word.
    const bool against = told_.empty() ? expected_ : told_.back();
    const bool asked = full.value_or(!against);
    if (asked == against)
        return {};
    asking_.reset();
    heard_ = asked;
    heardAt_ = now;
    changedSinceHeard_ = false;
    told_.push_back(asked);
    expected_ = asked;
    return asked;
}

} // namespace platform
