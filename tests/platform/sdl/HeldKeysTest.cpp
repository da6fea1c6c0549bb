// The keys held across the windows SDL takes down and makes, by sequences
// of SDL's and the X server's news as they come: a key held through a
// switch stays held and is never let go unasked, and a key let go while no
// window heard it is let go, so that its next press is a press.
#include "platform/sdl/HeldKeys.h"

#include <SDL_scancode.h>
#include <gtest/gtest.h>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace {

using platform::HeldKeys;

constexpr int kReturn = SDL_SCANCODE_RETURN, kAlt = SDL_SCANCODE_LALT;
constexpr int kVkReturn = 0x0D, kVkAlt = 0x12;
// The X keycodes of the two keys.
constexpr unsigned kXReturn = 36, kXAlt = 64;

struct Step {
    enum What { Press, Release, Gone, Focus, XPress, XRelease, XHolding, XOther } what;
    // The scancode (Press, Release), keycode (XPress, XRelease), or the keys
    // held: scancodes SDL holds (Focus), keycodes (XHolding).
    std::vector<int> keys;
    HeldKeys::Told told;
};

HeldKeys::News Down(int key, bool repeat = false) { return { key, true, repeat }; }
HeldKeys::News Up(int key) { return { key, false, false }; }

HeldKeys::Told Take(HeldKeys& held, const Step& step)
{
    const int key = step.keys.empty() ? 0 : step.keys[0];
    const int vk = key == kReturn ? kVkReturn : key == kAlt ? kVkAlt : 0;
    switch (step.what) {
    case Step::Press: return held.Pressed(key, vk);
    case Step::Release: return held.Released(key, vk);
    case Step::Gone: held.WindowGone(); return {};
    case Step::Focus: {
        const std::set<int> holds(step.keys.begin(), step.keys.end());
        return held.FocusGained([&](int scancode) { return holds.count(scancode) != 0; });
    }
    case Step::XPress: held.XPressed(unsigned(key)); return {};
    case Step::XRelease: return held.XReleased(unsigned(key));
    case Step::XHolding: {
        std::bitset<256> keycodes;
        for (int keycode : step.keys)
            keycodes[size_t(keycode)] = true;
        return held.XHolding(keycodes);
    }
    case Step::XOther: held.XOther(); return {};
    }
    return {};
}

// Alt, then Return, pressed on X: what the program was told.
const std::vector<Step> kAltReturnOnX = {
    { Step::XPress, { kXAlt }, {} },
    { Step::Press, { kAlt }, { Down(kVkAlt) } },
    { Step::XPress, { kXReturn }, {} },
    { Step::Press, { kReturn }, { Down(kVkReturn) } },
};
// The window goes (the switch): SDL lets go of both, then the next window
// gets the focus and SDL presses Alt again, the keyboard holding it.
const std::vector<Step> kSwitchOnX = {
    { Step::Gone, {}, {} },
    { Step::Release, { kReturn }, {} },
    { Step::Release, { kAlt }, {} },
    { Step::XOther, {}, {} },
    { Step::Focus, { kAlt }, {} },
    { Step::Press, { kAlt }, { Down(kVkAlt, true) } },
};

struct Sequence {
    const char* name;
    std::vector<std::vector<Step>> parts;
};

class HeldKeysSequence : public ::testing::TestWithParam<Sequence> {};

TEST_P(HeldKeysSequence, TellsWhatTheKeyboardDid)
{
    HeldKeys held;
    int n = 0;
    for (const std::vector<Step>& part : GetParam().parts)
        for (const Step& step : part) {
            SCOPED_TRACE("step " + std::to_string(n++));
            EXPECT_EQ(Take(held, step), step.told);
        }
}

INSTANTIATE_TEST_SUITE_P(
    HeldKeys, HeldKeysSequence,
    ::testing::Values(
        // The X server's auto-repeat of Return, held through the switch, is
        // a repeat; let go and pressed again, Return is pressed.
        Sequence { "HeldThroughASwitchOnX",
                   { kAltReturnOnX,
                     kSwitchOnX,
                     { { Step::XHolding, { kXAlt, kXReturn }, {} },
                       { Step::XPress, { kXReturn }, {} },
                       { Step::Press, { kReturn }, { Down(kVkReturn, true) } },
                       { Step::XRelease, { kXReturn }, {} },
                       { Step::Release, { kReturn }, { Up(kVkReturn) } },
                       { Step::XPress, { kXReturn }, {} },
                       { Step::Press, { kReturn }, { Down(kVkReturn) } } } } },
        // Return let go while no window had the focus: the keyboard's keys
        // at the focus say so.
        Sequence { "LetGoDuringTheSwitchOnX",
                   { kAltReturnOnX,
                     kSwitchOnX,
                     { { Step::XHolding, { kXAlt }, { Up(kVkReturn) } },
                       { Step::XPress, { kXReturn }, {} },
                       { Step::Press, { kReturn }, { Down(kVkReturn) } } } } },
        // Return let go on the new window before its first repeat: SDL,
        // which forgot it, passes the release over; the X server tells it.
        Sequence { "LetGoBeforeSdlHearsOfItAgainOnX",
                   { kAltReturnOnX,
                     kSwitchOnX,
                     { { Step::XHolding, { kXAlt, kXReturn }, {} },
                       { Step::XRelease, { kXReturn }, { Up(kVkReturn) } },
                       { Step::XPress, { kXReturn }, {} },
                       { Step::Press, { kReturn }, { Down(kVkReturn) } } } } },
        // A release queued before the window went is told, by the X
        // server's word (and again by SDL's, as Windows tells the release
        // of a key that is up).
        Sequence { "ReleaseQueuedAsTheWindowWentOnX",
                   { kAltReturnOnX,
                     { { Step::Gone, {}, {} },
                       { Step::XRelease, { kXReturn }, { Up(kVkReturn) } },
                       { Step::Release, { kReturn }, { Up(kVkReturn) } } } } },
        // Both keys let go during the switch: SDL holds no Alt at the focus.
        Sequence { "ModifierLetGoDuringTheSwitch",
                   { kAltReturnOnX,
                     { { Step::Gone, {}, {} },
                       { Step::Release, { kReturn }, {} },
                       { Step::Release, { kAlt }, {} },
                       { Step::Focus, {}, { Up(kVkAlt) } },
                       { Step::XHolding, {}, { Up(kVkReturn) } } } } },
        // Without the X server's news (Wayland), Return stays held until
        // its next press, which is a press: it was let go unheard.
        Sequence { "HeldThroughASwitchWithoutX",
                   { { { Step::Press, { kAlt }, { Down(kVkAlt) } },
                       { Step::Press, { kReturn }, { Down(kVkReturn) } },
                       { Step::Gone, {}, {} },
                       { Step::Release, { kReturn }, {} },
                       { Step::Release, { kAlt }, {} },
                       { Step::Focus, { kAlt }, {} },
                       { Step::Press, { kAlt }, { Down(kVkAlt, true) } },
                       { Step::Release, { kAlt }, { Up(kVkAlt) } },
                       { Step::Press, { kReturn }, { Up(kVkReturn), Down(kVkReturn) } },
                       { Step::Release, { kReturn }, { Up(kVkReturn) } } } } },
        // The window keeps its keys as it loses the focus: SDL's release of
        // each is told as before.
        Sequence { "FocusLostWithTheWindowKept",
                   { { { Step::Press, { kReturn }, { Down(kVkReturn) } },
                       { Step::Press, { kReturn }, { Down(kVkReturn, true) } },
                       { Step::Release, { kReturn }, { Up(kVkReturn) } } } } },
        // A keycode is learnt only from the X press SDL tells next: Alt,
        // pressed by SDL at a focus, is not Return's keycode.
        Sequence { "KeycodesPairOnlyWithTheNextPress",
                   { { { Step::XPress, { kXReturn }, {} },
                       { Step::XOther, {}, {} },
                       { Step::Press, { kAlt }, { Down(kVkAlt) } },
                       { Step::Gone, {}, {} },
                       { Step::XRelease, { kXReturn }, {} },
                       { Step::XHolding, {}, {} },
                       { Step::Focus, { kAlt }, {} } } } }),
    [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

} // namespace
