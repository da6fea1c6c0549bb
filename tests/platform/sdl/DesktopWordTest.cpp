// The desktop's word on full screen and the covering, driven through
// sequences of what the window system does, what the desktop shows and
// time, as SdlWindows feeds them; each sequence ends with what was told to
// the program and what the window was given.
#include "platform/sdl/DesktopWord.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::Covering;
using platform::CoverSeen;
using platform::DesktopSeen;
using platform::DesktopWord;
using platform::FullScreenManager;
using platform::Opening;

// Runs `script`, steps separated by ';':
//   open F | open W   the program opens the window full screen or windowed
//   show              the window is shown (mapped)
//   desk F | desk W   the window manager has it so now (and the X server
//                     tells of it); `desk F framed`: in the state but not
//                     covering; `desk hidden`: minimised; `by N`: under the
//                     window manager N (1 otherwise)
//                     `desk F quiet`: the X server has not told of it yet
//   notice            the X server told of a change of the window's
//                     state (mapped again, say)
//   minimised F | W   SDL minimised the window: F, full screen (SDL takes
//                     the state off, by a request where the window is
//                     still mapped)
//   restored F | W    SDL restored it: F, full screen (SDL asked again)
//   unmapped          the program's mode was set on the window while it
//                     was not mapped
//   sent F | sent W   the window sent the window manager a request
//   asked F | W | T   a request (add, take away, toggle) was heard, in the
//                     order the window manager takes them; `asked W
//                     pager`: saying it is a pager's
//   at T              T ms from the start: the looks that are due look (a
//                     window made anew there is taken down: the script
//                     opens the new one)
// and returns what came of it: "anew" for a window made anew, "kept" for
// one left as it is, "W" and "F" for the words told, "asks" for the window
// asking for the program's mode, and the covering given where it is not
// Stays.
std::string Played(const std::string& script)
{
    DesktopWord word;
    DesktopSeen desk;
    bool framed = false;
    bool window = false;
    bool full = false;
    uint32_t now = 0;
    std::vector<std::string> done;
    const auto tell = [&](std::optional<bool> said) {
        if (said)
            done.push_back(*said ? "F" : "W");
    };
    std::istringstream steps(script);
    std::string step;
    while (std::getline(steps, step, ';')) {
        std::istringstream in(step);
        std::string verb, what, more;
        in >> verb >> what;
        if (verb == "open") {
            full = what == "F";
            const Opening opening = word.Open(full, window, word.Told() ? std::optional(desk) : std::nullopt, now);
            tell(opening.tell);
            if (opening.anew)
                done.push_back("anew");
            if (opening.keep)
                done.push_back("kept");
            if (opening.anew || !window)
                word.Made();
            window = true;
        } else if (verb == "show") {
            word.Shown(true, now);
        } else if (verb == "desk") {
            desk.shown = what != "hidden";
            desk.full = what == "F";
            desk.manager = { FullScreenManager::WithState, 1 };
            framed = false;
            bool quiet = false;
            while (in >> more) {
                if (more == "framed")
                    framed = true;
                if (more == "quiet")
                    quiet = true;
                if (more == "by")
                    in >> desk.manager.check;
            }
            if (!quiet) {
                word.StateChanged(now);
                word.PlaceChanged(now);
            }
        } else if (verb == "notice") {
            word.StateChanged(now);
        } else if (verb == "minimised") {
            word.Minimised(what == "F", now);
        } else if (verb == "restored") {
            word.Restored(what == "F", now);
        } else if (verb == "unmapped") {
            word.SetUnmapped();
        } else if (verb == "sent") {
            word.Sent(what == "F", now);
        } else if (verb == "asked") {
            in >> more;
            tell(word.Asked(what == "T" ? std::nullopt : std::optional(what == "F"), more == "pager", now));
        } else if (verb == "at") {
            now = uint32_t(std::stoul(what));
            if (word.WordDue(now)) {
                tell(word.Look(desk, now));
                if (word.AskDue()) {
                    done.push_back("asks");
                    word.Sent(full, now);
                }
            }
            if (full && desk.shown && word.CoverDue(now)) {
                CoverSeen seen;
                seen.covers = desk.full && !framed;
                seen.manager = desk.manager;
                seen.holds = desk.full;
                switch (word.KeepCovering(seen, now)) {
                case Covering::Stays: break;
                case Covering::Put: done.push_back("put"); break;
                case Covering::AskAgain: done.push_back("asked again"); break;
                case Covering::AskAgainResized: done.push_back("asked again resized"); break;
                case Covering::Remade:
                case Covering::RemadePassingBy:
                    // Taken down; the script opens the new one.
                    done.push_back("remade");
                    window = false;
                    break;
                }
            }
        } else {
            ADD_FAILURE() << "no such step: " << step;
        }
    }
    std::string out;
    for (const std::string& d : done)
        out += (out.empty() ? "" : ", ") + d;
    return out;
}

struct Sequence {
    std::string name;
    std::string script;
    std::string expected;
};

// A windowed window that its window manager kept as asked, at 1 s.
const std::string kWindowed = "open W; show; desk W; at 100; at 1000; ";
// A full-screen one, likewise (SDL asks for the state as it shows it).
const std::string kFull = "open F; show; asked F; desk F; at 100; at 1000; ";

const Sequence kSequences[] = {
    // The player's switch into full screen, and the window manager's
    // remove carried out before the program looks at its new window (a
    // busy program): the remove is the last word, told once the window
    // manager had its second to carry out the window's request; the window
    // is not asked again meanwhile.
    { "RemoveBeforeTheFirstLook", kWindowed + "open F; show; desk F; desk W; at 2500; at 3000; open W; at 3500; at 4500",
      "anew, W" },
    // The same with the remove seen after the state: told at once.
    { "RemoveAfterTheFirstLook", kWindowed + "open F; show; desk F; at 2100; desk W; at 2200; open W; at 3000; at 4000",
      "anew, W" },
    // And into a window, the window manager's add before the look: told at
    // once (a window made framed asks the window manager for nothing), ahead
    // of the player's next switch.
    { "AddBeforeTheFirstLook", kFull + "open W; show; desk W; desk F; at 1100; open F; at 2500; at 3500", "anew, F" },
    // A second word after the first was told and before the program
    // followed it: told in turn, and the window left as the desktop has it
    // until the program answers that one; nothing more.
    { "RemoveThenAddBeforeTheFollow", kFull + "desk W; at 1500; desk F; open W; at 1600; at 2600; open F; at 2700; at 4000",
      "W, F, kept" },
    { "AddThenRemoveBeforeTheFollow",
      kWindowed + "desk F; at 1500; desk W; open F; at 1600; at 2600; open W; at 2700; at 4000", "F, W, kept" },
    // Two words told before the program answers the first: answered one by
    // one, the window left as it is for the first; a third word before the
    // second answer told in turn.
    { "ThreeWordsBeforeTheAnswers",
      kFull + "desk W; at 1500; desk F; at 1600; open W; desk W; at 1700; open F; at 1800; open W; at 2000; at 3000",
      "W, F, kept, W, kept" },
    // The program holds its mode against the first of two words, which
    // says the mode it holds: both are answered, and a full-screen window
    // that no longer covers its monitor is seen to again.
    { "HeldAgainstTheFirstOfTwoWords",
      kFull + "desk W; at 1500; desk F; at 1600; open F; desk F framed; at 2700", "W, F, asked again" },
    // The second word after the follow: told.
    { "AddAfterTheFollow", kFull + "desk W; at 1500; open W; at 1600; desk F; at 1700; open F; at 2000; at 3000",
      "W, F" },
    // The program holds its mode against the word: the window is made anew
    // in it, and says nothing more.
    { "HeldInItsMode", kFull + "desk W; at 1500; open F; show; desk F; at 1600; at 3000", "W, anew" },
    // Minimised and restored: no word (SDL takes the state off a minimised
    // window and asks for it again as it comes back).
    { "MinimisedAndRestored", kFull + "desk hidden; at 1500; desk W; at 2000; desk F; at 2100; at 4000", "" },
    // Restored at once, on a busy program: SDL takes the state off as the
    // window was minimised and asks for it again as it came back, both
    // sent once the window was shown again. Looks before the window manager
    // took both see the state from before, then the window framed between:
    // no word.
    { "RestoredBeforeSdlTookTheMinimise",
      kFull + "minimised F; restored F; asked W; asked F; at 1500; desk W; at 1510; desk F; at 1600; at 3000",
      "" },
    // The same after a pager's remove, seen carried out before it was
    // heard and told; SDL's requests carried out before they are heard:
    // the remove is the last word, and the program's follow ends it.
    { "RestoredBeforeSdlTookTheMinimiseAfterAWord",
      kFull + "desk W quiet; notice; at 1500; minimised F; restored F; desk F quiet; notice; at 1510; "
              "asked W pager; asked W; asked F; desk F; at 1600; open W; sent W; asked W; desk W; at 1700; at 3000",
      "W" },
    // SDL tells every window shown as it would one restored, and asks for
    // the state again only of one it minimised: a window the program shows
    // has asked already (see Shown), and a word after it is told at once.
    { "ShownWithoutAMinimise", kFull + "at 2000; restored F; desk W; at 2100", "W" },
    // A pager's remove and add at once: each told as it is heard, and not
    // again as the looks see them carried out.
    { "APagersTwoWordsAtOnce",
      kFull + "asked W pager; asked F pager; at 1500; desk W; at 1510; desk F; at 1600; at 3000", "W, F" },
    // A pager's remove not followed yet as the window is minimised and
    // restored (SDL asks for the state again), then the pager's add: told,
    // though the window has the state again by the window's own request.
    { "APagersAddAfterTheWindowAskedForItAgain",
      kFull + "asked W pager; desk W; minimised F; restored F; asked F; desk F; at 1500; asked F pager; open W; "
              "open F; at 2000; at 3500",
      "W, F, kept" },
    // Three of a pager's words told before the program answers the first,
    // and SDL's request for the state as the window came back from
    // minimised carried out meanwhile: the words are answered one by one,
    // the window left as the desktop has it, and the state the window
    // asked for is no word.
    { "ThreeWordsAndTheWindowsOwnRequestBeforeTheAnswers",
      kFull + "asked W pager; asked F pager; asked W pager; desk W; at 1500; minimised F; restored F; asked W; "
              "asked F; desk F; at 1600; open W; at 1700; open F; at 1800; open W; sent W; asked W; desk W; "
              "at 1900; at 3000",
      "W, F, W, kept, kept" },
    // A pager's word followed while the window is minimised (a busy
    // program): SDL sets the state on the unmapped window without a
    // request, and the window manager restores the window as it had it,
    // seen more than a second later. That is no word: the window asks for
    // the program's mode, each way.
    { "AnAddFollowedWhileMinimised",
      kWindowed + "asked F pager; open F; unmapped; desk W; at 2100; asked F; desk F; at 2200; at 3500", "F, asks" },
    { "ARemoveFollowedWhileMinimised",
      kFull + "asked W pager; open W; unmapped; desk F; at 2100; asked W; desk W; at 2200; at 3500", "W, asks" },
    // A window manager that replaced the one that kept the window, and
    // adopted it framed: no word; the window is asked again, then made anew
    // once for that window manager.
    { "ReplacedWindowManager", kFull + "desk W by 2; at 1500; at 2500; at 3500", "asked again, remade" },
    // The first window, never seen as asked (a window manager still
    // starting): no word; asked again, then made anew.
    { "FirstWindowNeverKept", "open F; show; desk W; at 100; at 1000; at 2000; at 3000", "asked again, remade" },
    // A pager's remove on the first window, heard after the window's own
    // request (the window manager takes it last): the word, though no look
    // saw the window as asked yet.
    { "APagersRemoveOnTheFirstWindow",
      "open F; show; asked F; desk F; asked W pager; desk W; at 300; open W; at 1300; at 2300", "W" },
    // Kept in the state but framed (a window manager still starting keeps
    // it so): asked again, made anew once, then left as it is.
    { "KeptFramed", "open F; show; desk F framed; at 100; at 1000; at 2000; open F; show; at 3100; at 4100; at 5100",
      "asked again, remade, asked again" },
    // A pager's remove heard after its add was told and before the window,
    // following the add, asked the window manager for the state the
    // desktop had then: the window manager takes the remove first and the
    // window's request last, which undoes it; the remove is told as it is
    // heard, and the window heard asking is no word.
    { "RemoveHeardBeforeTheFollowsRequest",
      kWindowed + "asked F; desk F; at 1100; open F; sent F; asked W; asked F; desk W; desk F; at 1200; open W; "
                  "sent W; asked W; desk W; at 1300; at 2500; at 3500",
      "F, W" },
    // The same remove heard after the window's request: told once, as it
    // is heard, not again as the look sees it carried out.
    { "RemoveHeardAfterTheFollowsRequest",
      kWindowed + "asked F; desk F; at 1100; open F; sent F; asked F; asked W; desk W; at 1200; open W; sent W; "
                  "asked W; at 2500; at 3500",
      "F, W" },
    // The window's own requests are no word, those taking the state off as
    // the window manager is asked again (or as SDL minimises the window)
    // among them; one passed over by a later one was not sent, and a
    // request like it is another's. One heard seconds late is the window's
    // own (a busy program takes its events late).
    { "TheWindowsOwnRequests", kFull + "sent W; sent F; asked W; asked F; at 1500; sent F; at 4600; asked W", "W" },
    { "TheWindowsOwnRequestsHeardLate", kFull + "minimised F; restored F; at 4000; asked W; asked F; at 4100", "" },
    { "AnOwnRequestPassedOver", kFull + "sent W; sent F; asked F; asked W", "W" },
    // A pager's request is never the window's own, though the window's
    // request like it was not heard yet (SDL minimised it unmapped, without
    // a request, then asked again as it came back).
    { "APagersRequestBeforeTheWindowsOwn", kFull + "desk hidden; sent W; desk F; sent F; asked W pager; asked F",
      "W" },
    // A toggle asks for the other state; a request for the state the
    // desktop is to have is no word.
    { "AToggle", kFull + "asked F; asked T; at 1100; open W; asked T", "W, F" },
    // A pager's remove heard after SDL told of a minimise (SDL reads the
    // state as it is when it takes an older event, so the minimise may have
    // come after the remove): the word, though SDL asks for the state again
    // as the window comes back.
    { "APagersRemoveHeardAfterTheMinimise", kFull + "minimised F; asked W pager; restored F; at 1500", "W" },
    // SDL took the state off the minimised window without a request (it
    // was unmapped as SDL looked): the request taken for sent is passed
    // over by the next one heard, and a request like it after that is
    // another's (a tool that says it is no pager).
    { "AMinimiseWithoutARequest", kFull + "minimised F; restored F; asked F; at 1500; asked W; at 1600", "W" },
    // A request the window manager refuses: after its second, the look
    // tells the state the desktop kept.
    { "ARefusedRequest", kWindowed + "asked F; open F; sent F; asked F; at 1100; at 2200; at 3300", "F, W" },
    // A pager's request the window manager leaves to the program, which
    // answers it seconds late (a busy program): no word meanwhile, and the
    // program's own request carries it out.
    { "ARequestLeftToTheProgram",
      kWindowed + "asked F pager; at 1100; at 2200; at 3300; open F; sent F; asked F; desk F; at 3400; at 4500",
      "F" },
    // Fitted before, then no longer covering in the state (the monitor
    // changed): asked again with a size between, and left.
    { "MonitorChanged", kFull + "desk F framed; at 1300; at 2300; at 3300", "asked again resized" },
};

void PrintTo(const Sequence& sequence, std::ostream* out)
{
    *out << sequence.name;
}

class DesktopWordSequence : public ::testing::TestWithParam<Sequence> {};

TEST_P(DesktopWordSequence, EndsAsTheLastWordSays)
{
    EXPECT_EQ(Played(GetParam().script), GetParam().expected) << GetParam().script;
}

INSTANTIATE_TEST_SUITE_P(DesktopWord, DesktopWordSequence, ::testing::ValuesIn(kSequences),
                         [](const ::testing::TestParamInfo<Sequence>& info) { return info.param.name; });

} // namespace
