#include "platform/sdl/WindowPlace.h"

#include <algorithm>
#include <utility>

namespace platform {

void WindowPlace::Learn(const FrameExtents& frame)
{
    frame_ = frame;
    known_ = true;
}

std::optional<WindowPlace::Point> WindowPlace::LearnLate(const FrameExtents& frame, Point at)
{
    const Point was { frame_.left, frame_.top };
    Learn(frame);
    if (stood_ != at || (frame.left == was.x && frame.top == was.y))
        return {};
    return Point { at.x + frame.left - was.x, at.y + frame.top - was.y };
}

void WindowPlace::LearnCorner(int left, int top)
{
    frame_.left = left, frame_.top = top;
    known_ = true;
}

void WindowPlace::ManagerIs(unsigned long check, bool fullScreenState)
{
    fullScreenState_ = fullScreenState;
    if (manager_ && *manager_ != check) {
        movesClient_ = false;
        toldFrames_ = false;
        known_ = false;
    }
    manager_ = check;
}

void WindowPlace::Made(std::optional<Point> at, uint32_t now)
{
    away_ = false;
    madeAt_ = at;
    madeWhen_ = now;
    placing_.reset();
    hiddenAt_.reset();
    shownAt_.reset();
    heardBack_.reset();
    unsettled_.reset();
    untold_ = false;
    heard_.clear();
    // The window stands where the program put it: its client area inside
    // the frame made there.
    stood_.reset();
    if (at) {
        StandsAnew();
        stood_ = Point { at->x + frame_.left, at->y + frame_.top };
    }
}

void WindowPlace::Heard(Point at, bool covering, bool displaySized, bool displayCorner)
{
    covered_ = covered_ || covering;
    const bool own = !covering && !displaySized && !displayCorner && !Shed(at);
    if (own && !covered_) {
        own_ = at;
        ownHeard_ = ownHeard_ || at == toldWindowed_;
    }
    if (own && away_)
        heardBack_ = at;
    // Put where the program asked, or back where it stood: the window
    // manager's word is as good as a look.
    if (placing_ && !covering && !displaySized && (at == placing_->at || at == placing_->alsoAt))
        placing_.reset();
    if (covering) {
        heard_.clear();
        return;
    }
    const Told told { at, displaySized };
    if (!heard_.empty() && heard_.back() == told)
        return;
    if (heard_.size() == kHeard)
        heard_.erase(heard_.begin());
    heard_.push_back(told);
}

std::optional<WindowPlace::Point> WindowPlace::StandsSinceLeaving(Point stood, bool wasFull) const
{
    if (heard_.empty() || heard_.back().displaySized)
        return {};
    const bool wasBack = (!wasFull && !covered_) || std::any_of(heard_.begin(), heard_.end(), [&](const Told& t) {
                             return (t.at == stood || (covered_ && t.at == own_)) && !t.displaySized;
                         });
    return wasBack ? std::optional(heard_.back().at) : std::nullopt;
}

std::optional<WindowPlace::Point> WindowPlace::UntoldStand() const
{
    if (!own_ || !ownHeard_ || placing_ || own_ == toldWindowed_)
        return {};
    return own_;
}

std::optional<FrameExtents> WindowPlace::LearnFromMaking(std::optional<Point> origin, uint32_t now,
                                                         const std::optional<FrameExtents>& around)
{
    // A window manager that tells the frames it gives is not learnt from:
    // it may frame a new window in steps (fluxbox first without its
    // border), and tells the frame once it is done.
    if ((madeAt_ && now - madeWhen_ > kLearnFromMaking) || toldFrames_)
        madeAt_.reset();
    if (!madeAt_ || !origin)
        return {};
    const int left = origin->x - madeAt_->x, top = origin->y - madeAt_->y;
    // Not framed yet, or put elsewhere for a moment (weston shows a new
    // window first where it likes): learnt from where it is put next.
    if (left < 0 || top < 0 || left > kMostFrame || top > kMostFrame || !(left || top) ||
        (around && (left > around->left || top > around->top)))
        return {};
    Learn({ left, top, left, left });
    madeAt_.reset();
    stood_ = origin;
    return frame_;
}

WindowPlace::Point WindowPlace::Request(Point client, const FrameExtents& borders) const
{
    const FrameExtents frame = movesClient_ ? FrameExtents {} : frame_;
    return { client.x - frame.left + borders.left, client.y - frame.top + borders.top };
}

std::optional<WindowPlace::Point> WindowPlace::Seen(Point origin, uint32_t now, const Where& where)
{
    if (!placing_)
        return {};
    if (!where.shown) {
        placing_->cut = true;
        return {};
    }
    const Point asked = placing_->at;
    const bool shortByFrame = placing_->requested &&
                              origin == Point { asked.x - frame_.left, asked.y - frame_.top } &&
                              (frame_.left || frame_.top) && !movesClient_;
    const FrameExtents& by = placing_->by;
    const bool framedSince = placing_->requested && !movesClient_ &&
                             (by.left != frame_.left || by.top != frame_.top) &&
                             origin == Point { asked.x - by.left + frame_.left, asked.y - by.top + frame_.top };
    const bool bare = placing_->bare && toldFrames_;
    const bool there = shortByFrame || framedSince || origin == asked || origin == placing_->alsoAt;
    if (std::exchange(placing_->cut, false) && !there) {
        placing_->when = now;
        return placing_->requested ? std::optional(asked) : std::nullopt;
    }
    const bool backAtTheCorner =
        bare && !there && !where.fullScreen && where.size && where.size == sized_ && where.corner &&
        (origin == *where.corner || origin == Point { where.corner->x + frame_.left, where.corner->y + frame_.top });
    if (backAtTheCorner)
        return asked;
    if (there || now - placing_->when > kPlacing)
        placing_.reset();
    if (!shortByFrame)
        return {};
    movesClient_ = !bare;
    return asked;
}

bool WindowPlace::Tell(Point at, bool moved, Where where, uint32_t now)
{
    untold_ = untold_ || moved;
    away_ = away_ || !where.shown;
    if (!where.shown && !where.fullScreen)
        hiddenAt_ = at;
    if (!where.shown || where.fullScreen || (where.size && sized_ && *where.size != *sized_) ||
        (moved && OnTheWay(at, where.corner)))
        return false;
    // Restored: the window manager puts the window back where it stood,
    // or where it was seen hidden (the player moved it just before, and
    // the program had not heard of it yet), its own way (openbox moves the
    // frame from the task bar, and a look as it hides it may see it on its
    // way there). Seen where the window manager said it put it since, it
    // stands there (the player moved it once it was back), and so it does
    // seen where it last stood still before (a move not told yet: one
    // sliding to the task bar is seen moving).
    if (std::exchange(away_, false) && stood_ && !placing_ && at != *stood_ && at != hiddenAt_ && at != heardBack_ &&
        at != shownAt_)
        placing_ = Asking { *stood_, now, false, hiddenAt_, false, frame_ };
    if (!moved)
        shownAt_ = at;
    hiddenAt_.reset();
    heardBack_.reset();
    const bool tell = untold_ && !placing_ && !(madeAt_ && frame_ == FrameExtents {});
    if (tell) {
        untold_ = false;
        stood_ = at;
        if (sized_) {
            toldWindowed_ = at;
            ownHeard_ = own_ == at;
        }
    }
    return tell;
}

} // namespace platform
