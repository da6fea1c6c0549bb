#include "platform/sdl/WindowPlace.h"

namespace platform {

void WindowPlace::Learn(const FrameExtents& frame)
{
    frame_ = frame;
    known_ = true;
}

void WindowPlace::LearnCorner(int left, int top)
{
    frame_.left = left, frame_.top = top;
    known_ = true;
}

void WindowPlace::ManagerIs(unsigned long check)
{
    if (manager_ && *manager_ != check) {
        movesClient_ = false;
        known_ = false;
    }
    manager_ = check;
}

void WindowPlace::Made(std::optional<Point> at, uint32_t now)
{
    madeAt_ = at;
    madeWhen_ = now;
    placing_.reset();
    unsettled_.reset();
    untold_ = false;
}

std::optional<FrameExtents> WindowPlace::LearnFromMaking(std::optional<Point> origin, uint32_t now)
{
    if (madeAt_ && now - madeWhen_ > kLearnFromMaking)
        madeAt_.reset();
    if (!madeAt_ || !origin)
        return {};
    const int left = origin->x - madeAt_->x, top = origin->y - madeAt_->y;
    if (left < 0 || top < 0 || left > kMostFrame || top > kMostFrame || !(left || top))
        return {};
    Learn({ left, top, left, left });
    madeAt_.reset();
    return frame_;
}

WindowPlace::Point WindowPlace::Request(Point client, const FrameExtents& borders) const
{
    const FrameExtents frame = movesClient_ ? FrameExtents {} : frame_;
    return { client.x - frame.left + borders.left, client.y - frame.top + borders.top };
}

std::optional<WindowPlace::Point> WindowPlace::Seen(Point origin, uint32_t now)
{
    if (!placing_)
        return {};
    const Point asked = placing_->at;
    const bool asClient = origin == Point { asked.x - frame_.left, asked.y - frame_.top } &&
                          (frame_.left || frame_.top) && !movesClient_;
    if (asClient || origin == asked || now - placing_->when > kPlacing)
        placing_.reset();
    if (!asClient)
        return {};
    movesClient_ = true;
    return asked;
}

bool WindowPlace::Tell(bool moved, bool atItsPlace)
{
    if (!moved && !untold_)
        return false;
    const bool tell = atItsPlace && !placing_ && !(madeAt_ && frame_ == FrameExtents {});
    untold_ = !tell;
    return tell;
}

} // namespace platform
