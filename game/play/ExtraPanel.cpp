/*
 * Runs the side panel that offers an extra bonus: matching a given brick colour a set number of
 * times wins the bonus kind, unless a timer runs out first. Show slides the panel in from the
 * right edge only when a colour and a bonus kind are set. OnMatch counts the matches and tells the
 * listener of a win. UpdateF moves the panel, runs the timer only while the panel stands in place,
 * and clears the offer once an expired panel has slid fully out. mSlide runs from 0 (in place) to
 * 1 (off the right edge). Captions are read on the first Draw and then kept.
 */
#include "game/play/ExtraPanel.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/Transform.h"
#include "framework/resources/ResourceHelpers.h"
#include "game/match/BrickHelper.h"
#include "game/play/ExtraPanelListener.h"
#include "game/play/GameScreenEffects.h"
#include "game/ui/PanelSlide.h"

#include <algorithm>

namespace {
// The x at which the hidden panel waits.
constexpr int kHiddenX = 800;
// The shown panel's right edge.
constexpr int kRightEdge = 795;
constexpr int kTop = 5;
// mTimeout rises from 0 toward this value; when it arrives, the offer expires.
constexpr float kTimeout = 20.0f;
// The texts' advance keeps at least this far in from either side: the
// frame's corner rivets reach 15 pixels in at the caption's height, and the
// gold font's outline and shadow reach 3 pixels past the advance. Wider, a
// long caption runs over the rivets and the rim.
constexpr int kTextInset = 18;

// Centred at (cx, y), shrunk to fit `maxWidth`.
void DrawFittedCentred(Kivo::Graphics* g, const std::string& text, int maxWidth, int cx, int y)
{
    // Example: a 200-wide text with maxWidth 150 is drawn at scale 0.75. A text of zero width
    // keeps scale 1, which avoids dividing by zero.
    const int width = g->StringWidth(text);
    const float s = width > 0 ? std::min(1.0f, static_cast<float>(maxWidth) / static_cast<float>(width)) : 1.0f;
    g->PushState();
    g->SetScale(s, s, static_cast<float>(cx), static_cast<float>(y));
    // The text is laid out at its unscaled width, and the scale about (cx, y) keeps it centred
    // while it shrinks.
    g->DrawString(text, cx - width / 2, y);
    g->PopState();
}
} // namespace

// The panel starts hidden at x 800 with the slide at 1. Its home x puts its right edge at 795: for
// a panel 200 wide, that is 595.
ExtraPanel::ExtraPanel(ExtraPanelListener* listener) : mListener(listener)
{
    mMouseVisible = false;
    mBackground = GetImageById("IMAGE_UI_EXTRA_PANEL");
    mProgressImage = GetImageById("IMAGE_UI_EXTRA_PANEL_PROGRESS");
    mProgressFill = GetImageById("IMAGE_UI_EXTRA_PANEL_PROGRESS_FILL");
    const int width = mBackground ? mBackground->mWidth : 0;
    mHomeX = kRightEdge - width;
    Resize(kHiddenX, kTop, width, mBackground ? mBackground->mHeight : 0);
    mSlide.mCurrent = 1.0f;
    Reset();
}

// The number of matches left picks the caption: 1 gives the first, 3 or more give the third, and 0
// or less give the first.
const char* ExtraPanel::CaptionId(int matchesLeft)
{
    static const char* const kIds[3] = {"game_extra_panel_makematch1", "game_extra_panel_makematch2",
                                        "game_extra_panel_makematch3"};
    return kIds[std::clamp(matchesLeft - 1, 0, 2)];
}

// A colour of 0 and a kind of -1 mean no offer, which Show and OnMatch check. The timer restarts
// from 0 toward kTimeout at a speed of 0.01.
void ExtraPanel::Reset()
{
    mColour = 0;
    mBrickImage = nullptr;
    mBonusIcon = nullptr;
    mBonusKind = -1;
    mMatchesLeft = kMatches;
    mExpired = false;
    mTimeout.mCurrent = 0;
    mTimeout.mPrevious = 0;
    mTimeout.mSpeed = 0.01f;
    mTimeout.SetTarget(kTimeout);
}

void ExtraPanel::Show(bool show, bool animate)
{
    // Without a colour of at least 1 and a kind of at least 0, even Show(true) hides the panel.
    const bool offer = show && mColour >= 1 && mBonusKind >= 0;
    if (offer) {
        // The brick and bonus images are fetched when the offer is shown, for the colour and kind
        // set at that moment.
        mBrickImage = BrickHelper::Instance()->GetBrickImage(mColour);
        mBonusIcon = GetBonusBrickImage(mBonusKind);
    }
    mSlide.SetTarget(offer ? 0.0f : 1.0f);
    if (!animate) {
        mSlide.mCurrent = mSlide.mTarget;
        mSlide.mPrevious = mSlide.mCurrent;
        Move(offer ? mHomeX : kHiddenX, mY);
        // An instant hide runs no slide, so the reset that UpdateF does when a slide-out ends is
        // done here for an expired offer.
        if (!offer && mExpired)
            Reset();
    } else if (offer) {
        // The show effect plays only when the panel slides in.
        AddEmitter(mEffects, "bonus_extrapanel_show", static_cast<float>(mWidth / 2), static_cast<float>(mHeight / 2));
    }
}

// Since the slide's target is only ever 0 or 1, a slide at rest that is not at 1 is fully in
// place.
bool ExtraPanel::IsActive() const { return mSlide.mCurrent != 1.0f && !mSlide.IsMoving(); }

void ExtraPanel::OnMatch(int colour)
{
    // Matches are ignored while the panel slides, after the offer has ended, or when no colour is
    // set.
    if (!IsActive() || mExpired || mColour == 0)
        return;
    // Other colours leave the count unchanged but still reach the win check below.
    if (colour == mColour) {
        --mMatchesLeft;
        AddEmitter(mEffects, "bonus_extrapanel_match", static_cast<float>(mWidth / 2), 35);
        PlaySoundById("SOUND_EXPLODE_FOR_EXTRABONUS");
    }
    // The listener hears of the win while the offer still stands: before
    // the panel ends it and slides out.
    if (mMatchesLeft <= 0) {
        if (mListener)
            mListener->ExtraBonusWon(mBonusKind);
        // Marked as ended before the slide-out, so later matches are ignored; the reset follows
        // when the slide reaches 1.
        mExpired = true;
        Show(false, true);
        AddEmitter(mEffects, "bonus_extrapanel", 30, 87);
    }
}

// The effects run per tick here and per unit of time in UpdateF.
void ExtraPanel::Update()
{
    Kivo::Widget::Update();
    mEffects.processEffects();
}

void ExtraPanel::UpdateF(float dt)
{
    mEffects.updateEffects(dt);
    mSlide.Update(dt);
    // The timer runs only while the panel stands in place, so the slide time is not taken from the
    // player's time.
    if (mSlide.mCurrent != 1.0f && !mSlide.IsMoving()) {
        mTimeout.Update(dt);
        // The offer expires only when the timer stops on its target, not when it stops for any
        // other reason.
        if (mTimeout.JustStopped() && mTimeout.mCurrent == mTimeout.mTarget) {
            mExpired = true;
            Show(false, true);
        }
    }
    if (mSlide.IsMoving()) {
        // While sliding, the panel sits between home and kHiddenX at the offset that SlideOffset
        // gives for the current value.
        Move(mHomeX + SlideOffset(kHiddenX - mHomeX, mSlide.mCurrent), mY);
    } else if (mSlide.JustStopped()) {
        // When the slide stops, the panel snaps to the exact end position, and an expired offer is
        // cleared once the panel is out.
        if (mSlide.mCurrent == 0) {
            Move(mHomeX, mY);
        } else if (mSlide.mCurrent == 1) {
            Move(kHiddenX, mY);
            if (mExpired)
                Reset();
        }
    }
}

void ExtraPanel::Draw(Kivo::Graphics* g)
{
    // The four strings are looked up once and then reused on every draw.
    if (!mTextsRead) {
        for (int i = 0; i < 3; ++i)
            mCaptions[i] = GetStringById(CaptionId(i + 1));
        mToGetBonus = GetStringById("game_extra_panel_togetbonus");
        mTextsRead = true;
    }
    if (mBackground)
        g->DrawImage(mBackground, 0, 0);
    if (mBrickImage && mBonusIcon) {
        const int width = mWidth;
        Kivo::Font* font = GetFontById("FONT_GOLD");
        // Without the gold font, no text is drawn at all.
        const auto drawText = [&](const std::string& text, int y) {
            if (!font)
                return;
            g->PushState();
            g->SetFont(font);
            g->SetColor(Kivo::Color(255, 255, 255));
            // Centred 2.5 pixels right of the middle: as wide as that
            // leaves the inset on the right.
            DrawFittedCentred(g, text, width - 5 - 2 * kTextInset, (width + 5) / 2, y);
            g->PopState();
        };
        // The caption, the bricks still to match below it, then what they win.
        drawText(mCaptions[std::clamp(mMatchesLeft - 1, 0, 2)], 20);
        // A negative count draws no bricks.
        const int n = std::max(mMatchesLeft, 0);
        const Kivo::Rect brickCel = mBrickImage->GetCelRect(0);
        for (int i = 0; i < n; ++i) {
            Kivo::Transform t;
            t.Scale(0.6f, 0.6f);
            // Bricks are 30 apart around the middle, and even counts are shifted half a step so
            // the row stays centred. With width 200: n = 3 gives x 70, 100 and 130; n = 2 gives 85
            // and 115.
            const int x = width / 2 + (n % 2 == 0 ? 15 : 0) + (i - n / 2) * 30;
            t.Translate(static_cast<float>(x), 35);
            g->DrawImageTransformSrc(mBrickImage, t, brickCel, 0, 0);
        }
        drawText(mToGetBonus, 64);
        Kivo::Transform iconTransform;
        iconTransform.Scale(0.6f, 0.6f);
        iconTransform.Translate(30, 87);
        g->DrawImageTransformSrc(mBonusIcon, iconTransform, mBonusIcon->GetCelRect(0), 0, 0);

        if (mProgressImage) {
            // The timer bar sits 20 pixels right of centre and 12 pixels above the bottom.
            const int px = (width - mProgressImage->mWidth) / 2 + 20;
            const int py = mHeight - mProgressImage->mHeight - 12;
            g->DrawImage(mProgressImage, px, py);
            // The fraction of time left: at 5 of 20, the fill covers 0.75 of the bar's width. A
            // target of 0 gives no fill.
            const float left = mTimeout.mTarget > 0 ? 1.0f - mTimeout.mCurrent / mTimeout.mTarget : 0.0f;
            const int filled = static_cast<int>(left * static_cast<float>(mProgressImage->mWidth));
            if (filled > 0 && mProgressFill)
                g->DrawImageSrc(mProgressFill, px, py,
                                Kivo::Rect(0, 0, std::min(filled, mProgressFill->mWidth), mProgressFill->mHeight));
        }
    }
    // The effects are drawn last, over the panel, even when no offer stands.
    mEffects.drawEffects(g);
}
