/*
 * Shows the profile's "score_total" in a panel that slides off to the right and back. Every 20
 * update steps it re-reads the score and sets a speed for the counter. UpdateF moves the counter
 * and the slide, and Draw prints the clamped count with a shadow.
 */
#include "game/ui/UpgradeScorePanel.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/resources/ResourceHelpers.h"
#include "framework/widgets/WidgetHost.h"
#include "game/profiles/ProfileManager.h"
#include "game/ui/PanelSlide.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {
constexpr uint32_t kScorePollSteps = 20;
constexpr float kMinScoreSpeed = 1.5f;

int AppWidth() { return Kivo::GetWidgetHost()->GetWidth(); }
} // namespace

UpgradeScorePanel::UpgradeScorePanel() : mImage(GetImageById("IMAGE_UI_UPGRADE_PANEL_SCORE_PANEL"))
{
    if (mImage)
        Resize(mX, mY, mImage->mWidth, mImage->mHeight);
}

void UpgradeScorePanel::Move(int x, int y)
{
    Kivo::Widget::Move(x, y);
    // The home x is kept for sliding back; moves made by the slide use Widget::Move directly so
    // they do not overwrite it.
    mHomeX = x;
}

void UpgradeScorePanel::Show(bool show, bool animate)
{
    mSlide.SetTarget(show ? 0.0f : 1.0f);
    if (!animate) {
        mSlide.mCurrent = mSlide.mTarget;
        // Hidden means one panel width past the right edge.
        Kivo::Widget::Move(show ? mHomeX : AppWidth() + mWidth, mY);
    }
}

void UpgradeScorePanel::Update()
{
    Kivo::Widget::Update();
    if (mUpdateCount % kScorePollSteps != 0)
        return;
    mScore.SetTargetInt(GetProfileInt("score_total"));
    // A gap of 400 gives 20 a step, closing in about 20 steps; a gap of 10 still moves at 1.5.
    mScore.mSpeed = std::max(std::fabs(mScore.mTarget - mScore.mCurrent) / kScorePollSteps, kMinScoreSpeed);
}

void UpgradeScorePanel::UpdateF(float fraction)
{
    mScore.Update(fraction);
    int x;
    if (AdvanceSlide(mSlide, fraction, mHomeX, mWidth, AppWidth() + mWidth, &x))
        Kivo::Widget::Move(x, mY);
}

void UpgradeScorePanel::Draw(Kivo::Graphics* g)
{
    g->PushState();
    if (mImage)
        g->DrawImage(mImage, 0, 0);
    if (Kivo::Font* font = GetFontById("FONT_GOLD")) {
        g->SetFont(font);
        g->SetScale(0.8f, 0.8f, 37, 28);
        const std::string number = std::to_string(ShownScore(mScore.mCurrent));
        g->SetColor(Kivo::Color(0, 0, 0));
        // A black copy one pixel down and right shadows the white number.
        g->DrawString(number, 37, 28);
        g->SetColor(Kivo::Color(255, 255, 255));
        g->DrawString(number, 36, 27);
    }
    g->PopState();
}
