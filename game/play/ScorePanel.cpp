/*
 * Draws and moves the score panel. Show sets a slide target, 0 in and 1 out, which UpdateF
 * advances and turns into a y position. Update re-reads the profile's point sum every 50 updates
 * and sets the counter's target and speed, and UpdateF counts the shown points towards it. Draw
 * reads its two captions once, then draws the level and points centred on the panel image.
 */
#include "game/play/ScorePanel.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/resources/ResourceHelpers.h"
#include "game/profiles/ProfileManager.h"
#include "game/ui/PanelSlide.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {
constexpr uint32_t kPollSteps = 50;
// The counter's speed is the gap to its target divided by 40, but never below 0.3. A gap of 1000
// gives 25, while a gap of 8 gives 0.2, raised to 0.3.
constexpr float kCountSteps = 40.0f;
constexpr float kMinSpeed = 0.3f;

// x is the text's centre. Integer halving of the width can put odd-width text one pixel to the
// left.
void DrawCentred(Kivo::Graphics* g, const std::string& text, int x, int y)
{
    g->DrawString(text, x - g->StringWidth(text) / 2, y);
}

// Centred at (x, y) with a grey shadow one pixel right and down.
void DrawCentredShadowed(Kivo::Graphics* g, const std::string& text, int x, int y)
{
    const int left = x - g->StringWidth(text) / 2;
    const Kivo::Color color = g->GetColor();
    g->SetColor(Kivo::Color(80, 80, 80));
    g->DrawString(text, left + 1, y + 1);
    g->SetColor(color);
    g->DrawString(text, left, y);
}
} // namespace

ScorePanel::ScorePanel() : mImage(GetImageById("IMAGE_FIELD_SCORE_PANEL"))
{
    mMouseVisible = false;
    // Starts at (0, mHomeY) sized to the image, or zero-sized when the image is missing.
    Resize(0, mHomeY, mImage ? mImage->mWidth : 0, mImage ? mImage->mHeight : 0);
}

int ScorePanel::ProfileSum()
{
    return AddScores({ GetProfileInt("score_total"), GetProfileInt("score_level_bricks"), GetProfileInt("score_level_bonus"),
                       GetProfileInt("score_level_combo") });
}

void ScorePanel::Show(bool show, bool animate)
{
    // With animation only the target moves and UpdateF does the sliding.
    mSlide.SetTarget(show ? 0.0f : 1.0f);
    if (animate)
        return;
    // Without animation the panel snaps to mHomeY or to -mHeight, just above the top edge, and
    // takes the one-based level number from the profile.
    mSlide.mCurrent = mSlide.mTarget;
    Move(mX, show ? mHomeY : -mHeight);
    mLevel = GetProfileInt("game_current_level") + 1;
}

void ScorePanel::Update()
{
    Kivo::Widget::Update();
    // Only every 50th update polls the profile.
    if (mUpdateCount % kPollSteps != 0)
        return;
    mScore.SetTargetInt(ProfileSum());
    mScore.mSpeed = std::max(std::fabs(mScore.mTarget - mScore.mCurrent) / kCountSteps, kMinSpeed);
}

void ScorePanel::UpdateF(float dt)
{
    mSlide.Update(dt);
    mScore.Update(dt);
    // While sliding, y is mHomeY minus SlideOffset over the full distance mHeight + mHomeY. On the
    // step the slide stops, y snaps exactly to whichever end it reached.
    if (mSlide.IsMoving())
        Move(mX, mHomeY - SlideOffset(mHeight + mHomeY, mSlide.mCurrent));
    else if (mSlide.JustStopped() && mSlide.mCurrent == 0)
        Move(mX, mHomeY);
    else if (mSlide.JustStopped() && mSlide.mCurrent == 1)
        Move(mX, -mHeight);
}

void ScorePanel::Draw(Kivo::Graphics* g)
{
    // The captions are read lazily on the first Draw and kept afterwards.
    if (!mCaptionsRead) {
        mLevelCaption = GetStringById("info_panel_level");
        mPointsCaption = GetStringById("info_panel_points");
        mCaptionsRead = true;
    }
    if (mImage)
        g->DrawImage(mImage, 0, 0);
    Kivo::Font* font = GetFontById("FONT_GOLD");
    if (!font)
        return;
    g->PushState();
    g->SetFont(font);
    g->SetColor(Kivo::Color(255, 255, 255));
    g->PushState();
    // The caption is scaled to 0.8 about its own centre point, so it shrinks in place.
    g->SetScale(0.8f, 0.8f, 59, 38);
    DrawCentredShadowed(g, mLevelCaption, 59, 38);
    g->PopState();
    DrawCentred(g, std::to_string(mLevel), 57, 60);
    g->PushState();
    g->SetScale(0.8f, 0.8f, 57, 91);
    DrawCentredShadowed(g, mPointsCaption, 57, 91);
    g->PopState();
    DrawCentred(g, std::to_string(ShownPoints()), 57, 112);
    g->PopState();
}
