#include "platform/sdl/WindowPlace.h"

namespace platform {

const FrameExtents& WindowPlace::Frame(const std::optional<FrameExtents>& told)
{
    if (told && told != unsettled_)
        LearnFrame(*told);
    return frame_;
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
    aim_ = area;
    state_ = State::Away;
    shown_ = full_ = false;
    seen_.reset();
    madeAt_ = Area { area.x - frame_.left, area.y - frame_.top, area.width, area.height };
    madeWhen_ = now;
    return *madeAt_;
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

WindowPlace::Area WindowPlace::Asked(const Area& area, uint32_t now)
{
    aim_ = area;
    full_ = false;
    if (shown_)
        Place(now, true);
    return Request();
}

WindowPlace::Area WindowPlace::Request() const
{
    const Area aim = aim_.value_or(Area {});
    if (movesClient_)
        return aim;
    return { aim.x - frame_.left, aim.y - frame_.top, aim.width, aim.height };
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
    Frame(look.told);
    if (look.area != seen_) {
        seen_ = look.area;
        changed_ = now;
    }
    if (!look.shown || look.fullScreen) {
        state_ = State::Away;
        return Verdict::Quiet;
    }
    if (LearnFromMaking(look, now)) {
        // The window manager placed the window by the frame it gives: that
        // is the window's place.
        aim_ = look.area;
        state_ = State::Settled;
        return Verdict::Tell;
    }
    switch (state_) {
    case State::Away:
        // Back from minimised, or out of the full screen the desktop gave
        // it: on its way to where it stood.
        if (!aim_) {
            aim_ = look.area;
            state_ = State::Settled;
            return Verdict::Quiet;
        }
        Place(now, false);
        return SeenPlacing(look.area, now);
    case State::Placing:
        return SeenPlacing(look.area, now);
    case State::Settled:
        if (look.area == *aim_)
            return Verdict::Quiet;
        // Resized: the window manager on its way somewhere (into full
        // screen), not the player.
        if (look.area.width != aim_->width || look.area.height != aim_->height) {
            Place(now, false);
            return Verdict::Quiet;
        }
        aim_ = look.area;
        return Verdict::Tell;
    }
    return Verdict::Quiet;
}

WindowPlace::Verdict WindowPlace::SeenPlacing(const Area& area, uint32_t now)
{
    if (area == *aim_) {
        state_ = State::Settled;
        return Verdict::Tell;
    }
    // The window manager took the frame's corner asked for as the client
    // area's place, or the other way round: it moves every window so, and
    // the window is asked again.
    const bool sized = area.width == aim_->width && area.height == aim_->height;
    if (requested_ && sized && (frame_.left || frame_.top)) {
        const int sign = movesClient_ ? 1 : -1;
        if (area.x == aim_->x + sign * frame_.left && area.y == aim_->y + sign * frame_.top) {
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
    aim_ = area;
    state_ = State::Settled;
    return Verdict::Quiet;
}

bool WindowPlace::LearnFromMaking(const Look& look, uint32_t now)
{
    if (madeAt_ && now - madeWhen_ > kLearnFromMaking)
        madeAt_.reset();
    if (!madeAt_ || look.told)
        return false;
    const int left = look.area.x - madeAt_->x, top = look.area.y - madeAt_->y;
    if (left < 0 || top < 0 || left > kMostFrame || top > kMostFrame || !(left || top))
        return false;
    frame_ = { left, top, left, left };
    frameKnown_ = true;
    learnt_ = frame_;
    madeAt_.reset();
    return true;
}

} // namespace platform
