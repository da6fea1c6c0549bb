#pragma once
// The keys the player holds, as the program was told of them, kept across
// the windows SDL takes down and makes: the keyboard's state, not a
// window's. SDL forgets every key it held as the window with the keyboard's
// focus goes, and tells each as let go; none of those was the player's, so
// none is told. A key so carried over to the next window stays held until
// the keyboard says otherwise (its release, which SDL does not tell of a
// key it forgot; the keys it holds as a window gets the focus), or until a
// press of it that can only be a new one shows that it was let go unheard
// (where the keyboard says nothing, as on Wayland: there SDL makes the
// repeats itself, never of a key it forgot).
//
// Keys are SDL scancodes, each told to the program by its virtual-key
// code. On X the keyboard speaks by keycodes: the keycode of each key is
// learnt from the X key press that SDL tells next as that key's press.
#include <bitset>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

class HeldKeys {
public:
    // What the program is told: a key went down (a repeat where it was
    // held already) or was let go.
    struct News {
        int key = 0;
        bool down = false;
        bool repeat = false;
        bool operator==(const News&) const = default;
    };
    using Told = std::vector<News>;

    // SDL's press of `scancode`, told as `key`, on the window that has the
    // keyboard's focus.
    Told Pressed(int scancode, int key);
    // SDL's release of `scancode`, told as `key`; not of a key SDL forgot.
    Told Released(int scancode, int key);
    // The window with the keyboard's focus goes: SDL lets go of every key
    // it held, and tells each as let go.
    void WindowGone();
    // A window got the keyboard's focus. SDL holds again each modifier the
    // keyboard holds, and tells it pressed (`sdlHolds` says which keys SDL
    // holds now): a modifier carried over that SDL does not hold was let go
    // while no window had the focus.
    Told FocusGained(const std::function<bool(int scancode)>& sdlHolds);

    // The X server's news of the keyboard, in the order of SDL's events.
    // An X key press: SDL's next press, if it tells one before any other
    // news, is of this keycode.
    void XPressed(unsigned keycode);
    // An X key release, which SDL passes over for a key it forgot.
    Told XReleased(unsigned keycode);
    // The keys the keyboard holds, by keycode, as a window got the focus.
    Told XHolding(const std::bitset<256>& keycodes);
    // Any other X event.
    void XOther() { pairing_ = 0; }

private:
    enum class State : uint8_t {
        Up,
        // Held by SDL too.
        Down,
        // Forgotten by SDL as its window went; the keyboard has not said
        // whether it still holds it.
        Carried,
        // Forgotten by SDL; the keyboard said it still holds it.
        Kept,
    };
    struct Key {
        State state = State::Up;
        int key = 0;
        unsigned keycode = 0;
    };
    static constexpr int kScancodes = 512;

    Key* Find(int scancode);
    // Lets go of `k`, told.
    void LetGo(Key& k, Told& told);

    Key keys_[kScancodes];
    // The keycode of the X key press that SDL's next press tells; 0 when
    // none.
    unsigned pairing_ = 0;
};

} // namespace platform
