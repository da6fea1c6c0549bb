/*
 * Runs one score line. StartCount resets the count, fade and swell and sets a delay in update
 * steps. UpdateF spends that delay, then on its first pass announces the start and fires a burst.
 * It moves the values each step, and when the count stops it announces the end and starts the
 * swell. Draw shows nothing during the delay, fades by mAppear and swells the number by mDone,
 * while SkipToEnd jumps everything to its end.
 */
#include "game/ui/LabelScoreCounter.h"

#include "framework/core/Random.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceHelpers.h"
#include "game/ui/UiEffects.h"

#include <cmath>
#include <numbers>

namespace {
// x of the number's centre, of the end burst and of the swell's pivot.
constexpr int kNumberX = 260;
// SetCountSpeed divides the target by this: a target of 900 gets a speed of 5.
constexpr float kCountSteps = 180;
} // namespace

LabelScoreCounter::LabelScoreCounter(int id, Kivo::Image* icon, const std::string& text,
                                     LabelScoreListener* listener)
    : mId(id), mIcon(icon), mText(text), mListener(listener)
{
    mMouseVisible = false;
    mClip = false;
    // Without a factory mEffects stays null, and every use below checks it.
    if (UiEffectsFactory* effects = GetUiEffects())
        mEffects.reset(effects->NewEffectList());
}

LabelScoreCounter::~LabelScoreCounter() = default;

void LabelScoreCounter::StartCount(int target, float delaySeconds)
{
    mCount.mCurrent = 0;
    mCount.SetTargetInt(target);
    // For example, 0.5 s becomes 50, which UpdateF spends by the fractions it is given.
    mDelay = delaySeconds * 100;
    mAppear.mCurrent = 0;
    mAppear.SetTarget(1.0f);
    mDone.mCurrent = 0;
    mDone.SetTarget(0.0f);
    // The first UpdateF after the delay announces the start.
    mStarted = false;
    mSwing.Snap();
    // The icon's angle starts between 80 and 90 degrees on a random side.
    mSwing.SetX(Kivo::RandomSign() * Kivo::RandomFloat(80, 90));
}

bool LabelScoreCounter::IsCounting() { return mDelay > 0 || mCount.IsMoving(); }

void LabelScoreCounter::SkipToEnd()
{
    // A count still counting, waiting out its delay or on its way, is
    // announced as started and ended at once (also when it had already
    // started); one already finished is not announced again.
    if (mListener && IsCounting()) {
        mListener->CountStarted(mId);
        mListener->CountFinished(mId);
    }
    mStarted = true;
    mDelay = 0;
    // The target is settled first, so a target of 0 (which counts to 0.01)
    // does not move, and report its end again, on the next update.
    SetCountSpeed();
    mCount.mCurrent = mCount.mTarget;
    // The fade finishes at twice its usual 0.05 speed.
    mAppear.mSpeed = 0.1f;
}

void LabelScoreCounter::SetCountSpeed()
{
    if (mCount.mTarget == 0) {
        mCount.SetTarget(0.01f);
        mCount.mSpeed = 0.05f;
    } else {
        // A negative target counts down; its speed is a magnitude all the same.
        mCount.mSpeed = std::fabs(mCount.mTarget) / kCountSteps;
    }
}

void LabelScoreCounter::Update()
{
    Kivo::Widget::Update();
    if (mEffects)
        mEffects->Process();
}

void LabelScoreCounter::UpdateF(float fraction)
{
    if (mEffects)
        mEffects->UpdateF(fraction);
    // Effects keep running during the delay; the step that takes it to zero or below goes on
    // normally.
    if (mDelay > 0) {
        mDelay -= fraction;
        if (mDelay > 0)
            return;
    }
    mSwing.Update(fraction);
    SetCountSpeed();
    mAppear.mSpeed = 0.05f;
    if (!mStarted) {
        if (mListener)
            mListener->CountStarted(mId);
        mStarted = true;
        if (mEffects)
            mEffects->AddPyroSystem("counter_appear", mWidth / 2, mHeight / 2);
    }
    mCount.Update(fraction);
    mAppear.Update(fraction);
    // On the step the count stops, the end is announced once and the swell begins.
    if (mCount.JustStopped()) {
        if (mListener)
            mListener->CountFinished(mId);
        mDone.SetTarget(1.0f);
        mDone.mSpeed = 0.03f;
        if (mEffects)
            mEffects->AddPyroSystem("counter_one_done", kNumberX, mHeight / 2 - 5);
    }
    mDone.Update(fraction);
}

void LabelScoreCounter::Draw(Kivo::Graphics* g)
{
    // Effects are not drawn during the delay either.
    if (mDelay > 0)
        return;
    g->PushState();
    g->SetColorizeImages(true);
    g->SetColorRGBA(255, 255, 255, static_cast<int>(mAppear.mCurrent * 255));
    if (mIcon)
        g->DrawImageRotated(mIcon, 15, 0, mSwing.GetX() * std::numbers::pi / 180.0);
    if (Kivo::Font* font = GetFontById("FONT_GOLD")) {
        const int ascent = font->GetAscent();
        g->SetFont(font);
        g->SetColor(Kivo::Color(246, 255, 172));
        g->DrawString(mText, 70, ascent);
        // Goes 1 to 1.2 at mDone 0.5 and back to 1, and only while mDone moves.
        const float s = mDone.IsMoving() ? static_cast<float>(std::sin(mDone.mCurrent * std::numbers::pi) * 0.2 + 1)
                                         : 1.0f;
        // Scales about the number's centre and baseline, so it swells in place.
        g->SetScale(s, s, kNumberX, static_cast<float>(ascent));
        // Truncation shows a 0 target's 0.01 as 0.
        const std::string number = std::to_string(static_cast<int>(mCount.mCurrent));
        g->DrawString(number, kNumberX - font->StringWidth(number) / 2, ascent);
    }
    g->PopState();
    if (mEffects)
        mEffects->Draw(g);
}
