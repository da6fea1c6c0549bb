/*
 * Shows a hint window with an arrow that points at a spot on the screen. SetTarget stores the
 * spot, picks the direction the window should stand in, and places the window there, keeping it on
 * screen. Update and UpdateF run the arrow's fade (mArrowAppear) and its bobbing (mBobPhase).
 * Button 0, Enter or Escape only sets mPendingResult, and mResult is copied from it once the arrow
 * has faded fully out. The two window types share DrawArrow and DrawHintText: WindowArrowHint can
 * set a scaled picture above the text, and WindowArrowHint2 only centres the text.
 */
#include "game/meta/WindowArrowHint.h"

#include "framework/core/FastMath.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/Transform.h"
#include "framework/resources/ResourceHelpers.h"
#include "framework/widgets/WidgetHost.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr float kPi = 3.1415925f;

} // namespace

WindowArrowHintBase::WindowArrowHintBase(Kivo::Image* background, int windowId)
    : WindowBase(background, std::string(), false, windowId), mArrowImage(GetImageById("IMAGE_UI_WINDOW_HINT_ARROW"))
{
    mClip = false;
    mContentInsets = {25, 20, 25, 70};
    // Id 0 is the id that ButtonDepress treats as closing.
    mCloseButton = new WindowButton(0, this);
    mCloseButton->mLabel = GetStringById("window_hint_button_close");
    mCloseButton->Move((mWidth - mCloseButton->mWidth) / 2, 155);
    AddWidget(mCloseButton);
}

WindowArrowHintBase::~WindowArrowHintBase()
{
    // The close button is detached first and then deleted here by hand.
    RemoveAllWidgets(false, false);
    delete mCloseButton;
}

void WindowArrowHintBase::SetTarget(int x, int y, int distance)
{
    // The target is in screen coordinates, so it is measured against the host's corners and
    // DrawArrow cancels the window offset.
    mTargetX = x;
    mTargetY = y;
    mArrowDistance = distance;
    mBobPhase = 0;

    Kivo::WidgetHost* app = Kivo::GetWidgetHost();
    // Without a widget host, an 800x600 screen is assumed.
    const int w = app ? app->GetWidth() : 800, h = app ? app->GetHeight() : 600;
    auto squared = [&](int px, int py) {
        const float dx = static_cast<float>(px - x), dy = static_cast<float>(py - y);
        return dx * dx + dy * dy;
    };
    // Toward the farthest corner, the earlier one on a tie; toward the
    // centre when no corner is farther.
    int toX = w / 2, toY = h / 2;
    // Example: on 800x600 with the target at (100,100), the centre scores 130000 and the corners
    // score 20000, 500000, 740000 and 260000, so (800,600) wins.
    float best = squared(toX, toY);
    const int corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (const auto& c : corners) {
        if (float d = squared(c[0], c[1]); d > best) {
            best = d;
            toX = c[0];
            toY = c[1];
        }
    }
    const float dx = static_cast<float>(toX - x), dy = static_cast<float>(toY - y);
    const float length2 = dx * dx + dy * dy;
    // A zero-length direction gives (0,0), which leaves the window centred on the target.
    const float inv = length2 > 0 ? Kivo::FastInvSqrt(length2) : 0;
    const float nx = dx * inv, ny = dy * inv;
    // cos(mArrowAngle) equals -nx, so the gap below depends only on how horizontal the direction
    // is.
    mArrowAngle = kPi - Kivo::Atan2f(ny, nx);

    const float arrowWidth = mArrowImage ? static_cast<float>(mArrowImage->mWidth) : 0;
    // The arrow's length sets how far the window stands: further along the
    // horizontal, where the window is widest. The window covers the arrow's
    // far end.
    const float gap = arrowWidth * (std::fabs(std::cos(mArrowAngle) * 0.5f) + 1.0f);
    int left = static_cast<int>(static_cast<float>(x) + gap * nx) - mWidth / 2;
    int top = static_cast<int>(static_cast<float>(y) + gap * ny) - mHeight / 2;
    // The window is clamped to the left and top edges first, then to the right and bottom edges,
    // so the far edge wins when the window is larger than the screen.
    left = std::max(left, 0);
    top = std::max(top, 0);
    if (left + mWidth > w)
        left = w - mWidth;
    if (top + mHeight > h)
        top = h - mHeight;
    Move(left, top);
}

void WindowArrowHintBase::Update()
{
    WindowBase::Update();
    // The fade-in speed is set on every visible update; a pending close overrides it below in the
    // same update, so the fade-out runs at 0.1.
    if (mVisible)
        mArrowAppear.mSpeed = 0.04f;
    if (mPendingResult != kNoResult) {
        mArrowAppear.SetTarget(0.0f);
        mArrowAppear.mSpeed = 0.1f;
        // The result is only published at exactly 0, so the window stays open until the arrow has
        // vanished.
        if (mArrowAppear.mCurrent == 0)
            mResult = mPendingResult;
    }
}

void WindowArrowHintBase::UpdateF(float fraction)
{
    WindowBase::UpdateF(fraction);
    // The bobbing runs only while the arrow is fully shown, so it never moves during its fade.
    if (mArrowAppear.mCurrent == 1)
        mBobPhase += 0.05f * fraction;
    mArrowAppear.Update(fraction);
}

void WindowArrowHintBase::ButtonDepress(int id)
{
    Kivo::Dialog::ButtonDepress(id);
    if (id == 0)
        mPendingResult = 0;
}

void WindowArrowHintBase::KeyDown(int key)
{
    // Keys are ignored while the window is hidden.
    if (!mVisible)
        return;
    Kivo::Widget::KeyDown(key);
    if (key == kKeyEscape || key == kKeyEnter)
        mPendingResult = 0;
}

void WindowArrowHintBase::PlayShowSound()
{
    PlaySoundById("SOUND_WINDOW_HINT_SHOW");
}

void WindowArrowHintBase::PlayHideSound()
{
    PlaySoundById("SOUND_WINDOW_HINT_HIDE");
}

void WindowArrowHintBase::DrawArrow(Kivo::Graphics* g)
{
    if (!mArrowShown || !mArrowImage)
        return;
    g->PushState();
    // The arrow is drawn in screen coordinates, matching the target given to SetTarget.
    g->Translate(-mX, -mY);
    g->SetColorizeImages(true);
    // Opacity follows the fade value, from 0 to 255.
    g->SetColorRGBA(255, 255, 255, static_cast<int>(mArrowAppear.mCurrent * 255));
    // Between the target and the window, bobbing along its axis.
    Kivo::Transform t;
    // The transforms apply in order: scale by the fade value, push back by half the arrow's width
    // plus 10 and by mArrowDistance, bob by up to 10 pixels, rotate onto the axis, then move to
    // the target.
    if (mArrowAppear.mCurrent != 1)
        t.Scale(mArrowAppear.mCurrent, mArrowAppear.mCurrent);
    t.Translate(-(static_cast<float>(mArrowImage->mWidth) * 0.5f + 10), 0);
    t.Translate(static_cast<float>(-mArrowDistance), 0);
    t.Translate(10 * std::sin(mBobPhase), 0);
    t.Rotate(mArrowAngle);
    t.Translate(static_cast<float>(mTargetX), static_cast<float>(mTargetY));
    g->DrawImageTransformF(mArrowImage, t, 0, 0);
    g->PopState();
}

void WindowArrowHintBase::DrawHintText(Kivo::Graphics* g, const std::string& text, int top, int height)
{
    g->SetColorizeImages(false);
    g->SetFont(GetFontById("FONT_GOLD"));
    const int left = mContentInsets.mLeft, cw = ContentWidth();
    g->SetColorRGBA(0, 0, 0, 100);
    // A black copy at 100 alpha, offset by one pixel, forms a shadow under the white text.
    g->WriteWordWrapped(Kivo::Rect(left + 1, top + 1, cw, height), text, 20, 0);
    g->SetColorRGBA(255, 255, 255, 255);
    g->WriteWordWrapped(Kivo::Rect(left, top, cw, height), text, 20, 0);
}

WindowArrowHint::WindowArrowHint() : WindowArrowHintBase(GetImageById("IMAGE_UI_WINDOW_HINT"), WINDOW_ID_ARROW_HINT) {}

WindowArrowHint::PictureLayout WindowArrowHint::LayOutPicture(int celWidth, int celHeight, int limit,
                                                              int contentWidth, int left, int top)
{
    // Returns the picture's rectangle and the vertical space it uses.
    PictureLayout out;
    // A short window leaves no room (limit 0 or less); an empty cel has no
    // size to scale.
    if (celHeight <= 0 || limit <= 0)
        return out;
    out.drawn = true;
    // The picture rises 20 pixels above the content top, and `taken` subtracts those 20 again.
    out.y = top - 20;
    if (celHeight > limit) {
        // Example: a 200x300 cel with a limit of 200 scales by 2/3 to 133x200, and `taken` is 180.
        const float f = static_cast<float>(limit) / static_cast<float>(celHeight);
        const float w = static_cast<float>(celWidth) * f;
        out.width = static_cast<int>(w);
        out.height = static_cast<int>(static_cast<float>(celHeight) * f);
        out.x = static_cast<int>((static_cast<float>(contentWidth) - w) / 2) + left;
        out.taken = out.height - 20;
    } else {
        out.width = celWidth;
        out.height = celHeight;
        out.x = (contentWidth - celWidth) / 2 + left;
        out.taken = celHeight - 20;
    }
    return out;
}

void WindowArrowHint::Draw(Kivo::Graphics* g)
{
    DrawArrow(g);
    WindowBase::Draw(g);
    const Kivo::Insets& in = mContentInsets;
    int taken = 0;
    if (mPicture) {
        // The picture may fill at most two thirds of the content height.
        const int limit = 2 * ((mHeight - in.mBottom - in.mTop) / 3);
        PictureLayout p = LayOutPicture(mPicture->GetCelWidth(), mPicture->GetCelHeight(), limit, ContentWidth(),
                                        in.mLeft, in.mTop);
        if (p.drawn) {
            g->DrawImageCel(mPicture, Kivo::Rect(p.x, p.y, p.width, p.height), 0);
            taken = p.taken;
        }
    }
    g->SetFont(GetFontById("FONT_GOLD"));
    const int bottom = mHeight - in.mBottom;
    // The text height is capped to the space left below the picture.
    const int h = std::min(g->GetWordWrappedHeight(ContentWidth(), mText, 20), bottom - taken - in.mTop);
    // The text is centred in that remaining band. Example: a 300-pixel band with taken 130 and
    // text 60 puts the text 185 below the content top.
    DrawHintText(g, mText, (bottom - in.mTop - h - taken) / 2 + in.mTop + taken, h);
}

WindowArrowHint2::WindowArrowHint2() : WindowArrowHintBase(GetImageById("IMAGE_UI_WINDOW_HINT"), WINDOW_ID_ARROW_HINT2)
{
}

void WindowArrowHint2::Draw(Kivo::Graphics* g)
{
    DrawArrow(g);
    WindowBase::Draw(g);
    const Kivo::Insets& in = mContentInsets;
    g->SetFont(GetFontById("FONT_GOLD"));
    const int h = g->GetWordWrappedHeight(ContentWidth(), mText, 20);
    // The text is centred in the whole content band, with no cap on its height.
    DrawHintText(g, mText, (mHeight - in.mBottom - in.mTop - h) / 2 + in.mTop, h);
}
