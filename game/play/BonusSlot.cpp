/*
 * Implements one bonus slot widget. Clicks go to the listener as a button press and a button
 * release carrying the slot's id. Three LiveValues (progress, glow and gate) advance by time in
 * UpdateF. The tick-based Update steps the icon's animation and picks the glow's target from hover
 * and readiness. Draw layers the socket, glow, icon, gate frame and progress bar, each placed in
 * the click area with its own per-slot offset. The bar's fill height is measured against
 * sBarHeight, which all slots share.
 */
#include "game/play/BonusSlot.h"

#include "framework/core/Random.h"
#include "framework/graphics/AnimInfo.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/Transform.h"
#include "framework/resources/ResourceHelpers.h"
#include "framework/widgets/ButtonListener.h"

#include <algorithm>

namespace {
// Looked up at each use: the resources own the images and may go first.
Kivo::Image* GlowImage() { return GetImageById("IMAGE_BONUS_SLOT_GLOW"); }

Kivo::Image* GateImage() { return GetImageById("IMAGE_BONUS_GATE_ANIM"); }

// The height of the first bar image drawn by any slot, kept for all.
int sBarHeight = -1;
} // namespace

BonusSlot::BonusSlot(int id, Kivo::ButtonListener* listener) : mId(id), mListener(listener)
{
    // Keeps the current corner and makes the widget a kSize square.
    Resize(mX, mY, kSize, kSize);
    mClip = false;
    mWidgetFlagsMod.mAddFlags |= Kivo::WIDGETFLAGS_MARK_DIRTY;
}

void BonusSlot::SetIcon(Kivo::Image* icon)
{
    // The frame restarts at 0, so a new icon with fewer cels never starts on a cel it lacks.
    mIcon = icon;
    mIconFrame = 0;
}

void BonusSlot::Move(int x, int y)
{
    // The size falls back to kSize without a slot image. Example: a 44-wide socket, widgetOffsetX
    // 9 and x 178 put the widget at 178 + 9 - (50 - 44) / 2 = 184.
    const int slotWidth = mSlotImage ? mSlotImage->GetCelWidth() : kSize;
    const int slotHeight = mSlotImage ? mSlotImage->GetCelHeight() : kSize;
    Kivo::Widget::Move(bonusslots::ClickCorner(x, mWidgetOffsetX, slotWidth), bonusslots::ClickCorner(y, mWidgetOffsetY, slotHeight));
}

void BonusSlot::MouseDown(int /*x*/, int /*y*/, int clickCode)
{
    if (mListener)
        mListener->ButtonPressCount(mId, clickCode);
}

void BonusSlot::MouseUpAt(int /*x*/, int /*y*/)
{
    if (mListener)
        mListener->ButtonDepress(mId);
}

// The target keeps values above 1. Without animation, the shown value jumps straight to the
// target.
void BonusSlot::SetProgress(float value, bool animate)
{
    mProgress.SetTarget(value);
    if (!animate)
        mProgress.mCurrent = value;
}

// Both pointers must be non-null; otherwise false is returned and nothing is written.
bool BonusSlot::GetCentre(int* x, int* y) const
{
    if (!x || !y)
        return false;
    *x = mX + mWidth / 2;
    *y = mY + mHeight / 2;
    return true;
}

// The gate's speed is 0.03 moved up or down by a random 0.006 to 0.009, giving 0.021 to 0.024 or
// 0.036 to 0.039, so the slots' gates do not move in step.
void BonusSlot::SetGateOpen(bool open, bool animate)
{
    mGate.SetTarget(open ? 0.0f : 1.0f);
    const float sign = static_cast<float>(Kivo::RandomSign());
    mGate.mSpeed = 0.03f + sign * Kivo::RandomFloat(0.006f, 0.009f);
    if (!animate)
        mGate.mCurrent = mGate.mTarget;
}

void BonusSlot::Update()
{
    Kivo::Widget::Update();
    // mTicks counts Update calls. The icon frame advances every mFrameDelay ticks, held at least 1
    // so the modulo never divides by zero. With a delay of 3, the frame steps at ticks 3, 6 and 9
    // and wraps after mNumCels.
    ++mTicks;
    if (mIcon && mIcon->mAnimInfo && mIcon->mNumCels > 0) {
        const int delay = std::max(1, mIcon->mAnimInfo->mFrameDelay);
        if (mTicks % delay == 0)
            mIconFrame = (mIconFrame + 1) % mIcon->mNumCels;
    }
    // While the slot is not ready, the frame stays at 0, so the grey icon stands still and the
    // animation starts from its first cel once the slot is ready.
    if (!IconReady())
        mIconFrame = 0;
    // The glow rises only while the mouse is over a ready slot.
    mGlow.SetTarget(mIsOver && IconReady() ? 1.0f : 0.0f);
}

// Only the time-based values move here; the frame stepping lives in Update.
void BonusSlot::UpdateF(float dt)
{
    mProgress.Update(dt);
    mGlow.Update(dt);
    mGate.Update(dt);
}

// Worked example: a 10 x 40 image with barHeight 40 and progress 0.5 gives filled = 20 and the
// rectangle (0, 20, 10, 20), the image's lower half. A progress of 1.3 clamps to the full 40 rows.
// A progress of 0.02 truncates to 0 rows and gives the empty rectangle.
Kivo::Rect BonusSlot::BarSource(int imageWidth, int imageHeight, int barHeight, float progress)
{
    const float p = std::clamp(progress, 0.0f, 1.0f);
    const int height = std::min(barHeight, imageHeight);
    const int filled = static_cast<int>(static_cast<float>(height) * p);
    if (filled <= 0 || imageWidth <= 0)
        return Kivo::Rect(0, 0, 0, 0);
    return Kivo::Rect(0, height - filled, imageWidth, filled);
}

void BonusSlot::Draw(Kivo::Graphics* g)
{
    const int w = mWidth, h = mHeight;
    // The socket is centred in the click area and then shifted back by the widget offset. This
    // undoes Move's shift, so the socket lands on the table's x, y.
    if (mSlotImage)
        g->DrawImage(mSlotImage, (w - mSlotImage->GetCelWidth()) / 2 - mWidgetOffsetX,
                     (h - mSlotImage->GetCelHeight()) / 2 - mWidgetOffsetY);

    if (mIcon) {
        const int cw = mIcon->GetCelWidth(), ch = mIcon->GetCelHeight();
        const float glow = mGlow.mCurrent;
        // The icon scales from 0.85 with no glow up to 1.0 at full glow.
        const float s = glow * 0.15f + 0.85f;
        Kivo::Transform transform;
        transform.Scale(s, s);
        transform.Translate(static_cast<float>((w - cw) / 2 + mIconOffsetX + cw / 2),
                            static_cast<float>((h - ch) / 2 + mIconOffsetY + ch / 2));
        // The glow is drawn additively, with alpha rising to 100 at full glow, under the icon and
        // with the icon's transform.
        if (Kivo::Image* glowImage = GlowImage(); glowImage && glow > 0) {
            g->PushState();
            g->SetColorizeImages(true);
            g->SetColorRGBA(255, 255, 255, static_cast<int>(glow * 100));
            g->SetDrawMode(Kivo::DRAWMODE_ADDITIVE);
            g->DrawImageMatrix(glowImage, transform.GetMatrix(), glowImage->GetCelRect(0), 0, 0);
            g->PopState();
        }
        // An icon that is not ready is tinted mid grey.
        const bool grey = !IconReady();
        if (grey) {
            g->PushState();
            g->SetColorizeImages(true);
            g->SetColorRGBA(150, 150, 150, 255);
        }
        // The frame is clamped to the icon's own cels. For an even cel size, the centre falls
        // between two pixels, hence the -0.5 in the draw call.
        const Kivo::Rect cel = mIcon->GetCelRect(std::clamp(mIconFrame, 0, std::max(0, mIcon->mNumCels - 1)));
        // Through the matrix: the icon is scaled, and only that path of the
        // software blits draws a scaled image in a colour.
        g->DrawImageMatrix(mIcon, transform.GetMatrix(), cel, cw % 2 == 0 ? -0.5f : 0.0f, ch % 2 == 0 ? -0.5f : 0.0f);
        if (grey)
            g->PopState();
    }

    // The gate is not drawn when fully open. Otherwise the cel runs backwards with the value: with
    // 10 cels, a value of 1 (closed) shows cel 0, 0.5 shows cel 5, and values near 0 show cel 9.
    if (Kivo::Image* gate = GateImage(); gate && mGate.mCurrent != 0 && gate->mNumCels > 0) {
        const int cel = std::clamp(static_cast<int>((1 - mGate.mCurrent) * gate->mNumCels), 0, gate->mNumCels - 1);
        g->DrawImageCel(gate, (w - gate->GetCelWidth()) / 2 + mGateOffsetX, (h - gate->GetCelHeight()) / 2 + mGateOffsetY,
                        cel);
    }

    if (mProgressImage && mProgressBackImage) {
        g->DrawImage(mProgressBackImage, mBarX, mBarY);
        // Set from the first bar image drawn, and not changed after that.
        if (sBarHeight < 0)
            sBarHeight = mProgressImage->mHeight;
        const Kivo::Rect src = BarSource(mProgressImage->mWidth, mProgressImage->mHeight, sBarHeight, mProgress.mCurrent);
        // The filled rows are drawn at the bottom of the bar, so the fill grows upward.
        if (src.mHeight > 0)
            g->DrawImageSrc(mProgressImage, mBarX, mBarY + mProgressImage->mHeight - src.mHeight, src);
    }
}
