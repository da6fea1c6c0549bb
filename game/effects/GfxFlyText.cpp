/*
 * One progress value drives the fly text's rise, pulse and fade. DrawCentredText is the shared
 * helper that the score effect also uses.
 */
#include "game/effects/GfxFlyText.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void DrawCentredText(Kivo::Graphics* g, const std::string& text, float x, float y, int shadow, int alpha)
{
    Kivo::Font* font = g->GetFont();
    if (!font)
        return;
    // Width 80 at x 100 starts the string at 60; the baseline sits half the ascent below y.
    const int left = static_cast<int>(x) - font->StringWidth(text) / 2;
    const int base = static_cast<int>(y) + font->GetAscent() / 2;
    if (shadow != 0) {
        g->SetColorRGBA(0, 0, 0, alpha);
        g->DrawString(text, left + shadow, base + shadow);
    }
    g->SetColorRGBA(255, 255, 255, alpha);
    g->DrawString(text, left, base);
}

GfxFlyText::GfxFlyText(const std::string& text, float x, float y, Kivo::Font* font)
    : mFont(font), mX(x), mY(y), mText(text)
{
}

bool GfxFlyText::start()
{
    // The speed is read at start, so a change to mProgressSpeed made before then applies.
    mProgress.mSpeed = mProgressSpeed;
    return true;
}

void GfxFlyText::update(float frac)
{
    mProgress.Update(frac);
    mScale = 1 + 0.1f * std::sin(5 * mProgress.mCurrent);
}

int GfxFlyText::process() { return mProgress.IsMoving() ? 0 : -1; }

void GfxFlyText::draw(Kivo::Graphics* g)
{
    if (!mFont)
        return;
    const float p = mProgress.mCurrent;
    const float y = mY - mRise * p;
    g->PushState();
    g->SetFont(mFont);
    // Alpha is 2 sin(pi p) held to [0, 1]: 0 at p 0, full from p 1/6 to 5/6, and 0 again at p 1.
    g->SetAlphaScale(std::clamp(2 * std::sin(std::numbers::pi_v<float> * p), 0.0f, 1.0f));
    // Scales about the text's point, which the translate then makes the origin.
    if (mScale != 1.0f)
        g->SetScale(mScale, mScale, mX, y);
    g->TranslateF(mX, y);
    DrawCentredText(g, mText, 0, 0, mShadow ? 2 : 0, 255);
    g->PopState();
}
