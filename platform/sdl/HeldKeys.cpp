#include "platform/sdl/HeldKeys.h"

#include <SDL_scancode.h>
#include <utility>

namespace platform {
namespace {

// The keys SDL holds again as a window gets the focus, where the keyboard
// holds them.
bool Modifier(int scancode)
{
    return scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI;
}

} // namespace

HeldKeys::Key* HeldKeys::Find(int scancode)
{
    return scancode >= 0 && scancode < kScancodes ? &keys_[scancode] : nullptr;
}

void HeldKeys::LetGo(Key& k, Told& told)
{
    k.state = State::Up;
    told.push_back({ k.key, false });
}

HeldKeys::Told HeldKeys::Pressed(int scancode, int key)
{
    const unsigned keycode = std::exchange(pairing_, 0);
    Key* k = Find(scancode);
    if (!k)
        return { { key, true, false } };
    if (keycode)
        k->keycode = keycode;
    Told told;
    // A carried key that SDL presses is either SDL taking up a modifier the
    // keyboard still holds as its window got the focus, or a new press: the
    // key was let go while SDL could not tell it.
    if (k->state == State::Carried && !Modifier(scancode))
        LetGo(*k, told);
    const bool repeat = k->state != State::Up;
    k->state = State::Down;
    k->key = key;
    told.push_back({ key, true, repeat });
    return told;
}

HeldKeys::Told HeldKeys::Released(int scancode, int key)
{
    pairing_ = 0;
    Key* k = Find(scancode);
    if (!k)
        return { { key, false } };
    // SDL lets go of a key it forgot only as its window goes: not the
    // player's release. Others are told as SDL names them.
    if (k->state == State::Carried || k->state == State::Kept)
        return {};
    k->key = key;
    Told told;
    LetGo(*k, told);
    return told;
}

void HeldKeys::WindowGone()
{
    pairing_ = 0;
    for (Key& k : keys_)
        if (k.state == State::Down)
            k.state = State::Carried;
}

HeldKeys::Told HeldKeys::FocusGained(const std::function<bool(int scancode)>& sdlHolds)
{
    pairing_ = 0;
    Told told;
    for (int scancode = SDL_SCANCODE_LCTRL; scancode <= SDL_SCANCODE_RGUI; ++scancode) {
        Key& k = keys_[scancode];
        if ((k.state == State::Carried || k.state == State::Kept) && !sdlHolds(scancode))
            LetGo(k, told);
    }
    return told;
}

void HeldKeys::XPressed(unsigned keycode)
{
    pairing_ = keycode;
}

HeldKeys::Told HeldKeys::XReleased(unsigned keycode)
{
    pairing_ = 0;
    Told told;
    for (Key& k : keys_)
        if ((k.state == State::Carried || k.state == State::Kept) && keycode && k.keycode == keycode)
            LetGo(k, told);
    return told;
}

HeldKeys::Told HeldKeys::XHolding(const std::bitset<256>& keycodes)
{
    pairing_ = 0;
    Told told;
    for (Key& k : keys_) {
        if ((k.state != State::Carried && k.state != State::Kept) || k.keycode == 0 || k.keycode >= keycodes.size())
            continue;
        if (keycodes[k.keycode])
            k.state = State::Kept;
        else
            LetGo(k, told);
    }
    return told;
}

} // namespace platform
