#include "platform/sdl/WindowPlace.h"

namespace platform {

void WindowPlace::Told(const std::optional<FrameExtents>& told)
{
    if (!told)
        return;
    if (told != unsettled_)
        LearnFrame(*told);
    else
        LearnFrameCorner(told->left, told->top);
}

void WindowPlace::LearnFrame(const FrameExtents& frame)
{
    frame_ = frame;
    frameKnown_ = true;
}

void WindowPlace::LearnFrameCorner(int left, int top)
{
    frame_.left = left, frame_.top = top;
    frameKnown_ = true;
}

void WindowPlace::ManagerIs(unsigned long check)
{
    if (manager_ && *manager_ != check) {
        movesClient_ = false;
        frameKnown_ = false;
    }
    manager_ = check;
}

WindowPlace::Area WindowPlace::Made(const Area& area, uint32_t now)
{
    aim_ = Corner(area);
    state_ = State::Away;
    shown_ = full_ = false;
    seen_.reset();
    madeAt_ = aim_;
    madeWhen_ = now;
    return *aim_;
}

void WindowPlace::FullScreen()
{
    state_ = State::Away;
    full_ = true;
    madeAt_.reset();
}

void WindowPlace::Shown(uint32_t now)
{
    shown_ = true;
    if (state_ == State::Away && aim_ && !full_)
        Place(now, false);
}

void WindowPlace::Hidden()
{
    shown_ = false;
    state_ = State::Away;
}

void WindowPlace::Asked(const Area& area, uint32_t now)
{
    aim_ = Corner(area);
    full_ = false;
    if (shown_)
        Place(now, true);
}

WindowPlace::Area WindowPlace::Request() const
{
    const Area aim = aim_.value_or(Area {});
    return movesClient_ ? Client(aim) : aim;
}

WindowPlace::Area WindowPlace::Corner(const Area& client) const
{
    return { client.x - frame_.left, client.y - frame_.top, client.width, client.height };
}

WindowPlace::Area WindowPlace::Client(const Area& corner) const
{
    return { corner.x + frame_.left, corner.y + frame_.top, corner.width, corner.height };
}

void WindowPlace::Place(uint32_t now, bool requested)
{
    state_ = State::Placing;
    since_ = changed_ = now;
    requested_ = requested;
    askedAgain_ = false;
}

WindowPlace::Verdict WindowPlace::Seen(const Look& look, uint32_t now)
{
    Told(look.told);
    if (look.area != seen_) {
        seen_ = look.area;
        changed_ = now;
    }
    if (!look.shown || look.fullScreen) {
        state_ = State::Away;
        return Verdict::Quiet;
    }
    LearnFromMaking(look, now);
    switch (state_) {
    case State::Away:
        // Back from minimised, or out of the full screen the desktop gave
        // it: on its way to where it stood.
        if (!aim_) {
            aim_ = Corner(look.area);
            state_ = State::Settled;
            return Verdict::Quiet;
        }
        Place(now, false);
        return SeenPlacing(look.area, now);
    case State::Placing:
        return SeenPlacing(look.area, now);
    case State::Settled: {
        if (look.area == Client(*aim_))
            return Verdict::Quiet;
        // Resized where it stands: the window manager's doing. Otherwise
        // the player moved it. A window manager may resize it as the player
        // moves it (fluxbox, its title bar's height taller): the place is
        // the player's, the size is asked back.
        const Area corner = Corner(look.area);
        if (corner.x == aim_->x && corner.y == aim_->y) {
            Place(now, false);
            return Verdict::Quiet;
        }
        aim_->x = corner.x, aim_->y = corner.y;
        if (corner != *aim_)
            Place(now, false);
        return Verdict::Tell;
    }
    }
    return Verdict::Quiet;
}

WindowPlace::Verdict WindowPlace::SeenPlacing(const Area& area, uint32_t now)
{
    // The frame's corner at the place, by the frame as it is known now (a
    // frame told only once the window was framed places the client area
    // by it).
    const Area client = Client(*aim_);
    if (area == client) {
        state_ = State::Settled;
        return Verdict::Tell;
    }
    // The window manager took the frame's corner asked for as the client
    // area's place, or the other way round: it moves every window so, and
    // the window is asked again.
    const bool sized = area.width == aim_->width && area.height == aim_->height;
    if (requested_ && sized && (frame_.left || frame_.top)) {
        const Area taken = movesClient_ ? Client(client) : *aim_;
        if (area.x == taken.x && area.y == taken.y) {
            movesClient_ = !movesClient_;
            Place(now, true);
            return Verdict::AskAgain;
        }
    }
    if (now - since_ < kPlacing || now - changed_ < kStill)
        return Verdict::Quiet;
    // The window manager had its time: it put the window elsewhere, or the
    // program's request went before a move of its own.
    if (!askedAgain_) {
        Place(now, true);
        askedAgain_ = true;
        return Verdict::AskAgain;
    }
    // It keeps the window elsewhere (fitted to the screen): the window
    // stands there, and the program's place stays as it was.
    aim_ = Corner(area);
    state_ = State::Settled;
    return Verdict::Quiet;
}

void WindowPlace::LearnFromMaking(const Look& look, uint32_t now)
{
    if (madeAt_ && now - madeWhen_ > kLearnFromMaking)
        madeAt_.reset();
    // A window manager that tells its frame may show the window a moment
    // before it does, framed otherwise (fluxbox, its title bar a pixel
    // lower): the window has stood still for a while.
    if (!madeAt_ || look.told || now - changed_ < kStill)
        return;
    const int left = look.area.x - madeAt_->x, top = look.area.y - madeAt_->y;
    if (left < 0 || top < 0 || left > kMostFrame || top > kMostFrame || !(left || top))
        return;
    frame_ = { left, top, left, left };
    frameKnown_ = true;
    learnt_ = frame_;
    madeAt_.reset();
}

} // namespace platform
