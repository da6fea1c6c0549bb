/*
 * A score popup sinks slowly and fades in and out over 200 process calls, with its label drawn
 * smaller above it.
 */
#include "game/effects/GfxShowScore.h"

#include "framework/core/FastMath.h"
#include "framework/core/Strings.h"
#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceHelpers.h"
#include "game/effects/GfxFlyText.h"

#include <algorithm>
#include <numbers>

GfxShowScore::GfxShowScore(int x, int y, int score, const std::string& label)
    : mX(x), mY(y), mScoreText(Kivo::StrFormat("+%d", score)), mLabel(label)
{
}

void GfxShowScore::update(float frac) { mSink += frac / 3; }

int GfxShowScore::process() { return ++mSteps >= 200 ? -1 : 0; }

void GfxShowScore::draw(Kivo::Graphics* g)
{
    Kivo::Font* const font = GetFontById("FONT_BOARD");
    if (!font)
        return;
    // Alpha follows sin(pi s / 200): 0 at step 0, 255 at step 100, and back to 0 at 200.
    const float fade = Kivo::FastSin(std::numbers::pi_v<float> * static_cast<float>(mSteps) / 200);
    const int alpha = std::clamp(static_cast<int>(fade * 255), 0, 255);
    const float x = static_cast<float>(mX);
    const float y = static_cast<float>(mY) + mSink;
    g->PushState();
    g->SetFont(font);
    DrawCentredText(g, mScoreText, x, y, 2, alpha);
    // The label sits 20 pixels above the score, at 0.8 size about its own point.
    g->SetScale(0.8f, 0.8f, x, y - 20);
    DrawCentredText(g, mLabel, x, y - 20, 2, alpha);
    g->PopState();
}
