/*
 * Shows the level score tally in four counters: bricks, bonus, combo and a total built from the
 * first three by AddScores. SetScores starts each counter with a rising second argument, from 0.5
 * to 2.0, and hides the line above the total. The counters report back through CountStarted and
 * CountFinished, which play sounds and draw the line when the total starts. Update plays the tick
 * sounds, plays the all-done sound once, and after a countdown plays a voice line. Enter or Escape
 * first skips the counting and closes the window only once the counting has ended.
 */
#include "game/meta/WindowLevelCompletedBase.h"

#include "framework/resources/ResourceHelpers.h"
#include "framework/sound/VoiceHelper.h"
#include "game/effects/GfxManager.h"
#include "game/profiles/Profile.h"
#include "game/ui/LineWithEffects.h"
#include "platform/win32/Messages.h"

namespace {

// The tick sounds while counting: from this update after SetScores on,
// every kTickEvery updates.
constexpr uint32_t kTickAfter = 60;
constexpr uint32_t kTickEvery = 8;

// Each counter reports to this window as its listener.
LabelScoreCounter* NewCounter(int id, const char* icon, const char* caption, LabelScoreListener* listener)
{
    return new LabelScoreCounter(id, GetImageById(icon), GetStringById(caption), listener);
}

} // namespace

WindowLevelCompletedBase::WindowLevelCompletedBase(Kivo::Image* background, const std::string& caption,
                                                   int windowId)
    : WindowBase(background, caption, false, windowId)
{
    // The counters are 300 wide and centred; the line sits at y 320, between the combo row (which
    // ends at 320) and the total at 335.
    const int x0 = mWidth / 2 - 150;
    mBricks = NewCounter(0, "IMAGE_UI_ICON_BRICKS", "window_score_bricks", this);
    mBricks->Resize(x0, 170, 300, 50);
    mBonus = NewCounter(1, "IMAGE_UI_ICON_BONUS", "window_score_bonus", this);
    mBonus->Resize(x0, 220, 300, 50);
    mCombo = NewCounter(2, "IMAGE_UI_ICON_COMBO", "window_score_combo", this);
    mCombo->Resize(x0, 270, 300, 50);
    mTotal = NewCounter(3, "IMAGE_UI_ICON_TOTAL", "window_score_total", this);
    mTotal->Resize(x0, 335, 300, 50);
    mLine = new LineWithEffects(GetImageById("IMAGE_GFX_SCORE_LINE"), x0 + 50, 320);
    AddWidget(mBricks);
    AddWidget(mBonus);
    AddWidget(mCombo);
    AddWidget(mLine);
    AddWidget(mTotal);
    mEffects = std::make_unique<GfxManager>();
}

WindowLevelCompletedBase::~WindowLevelCompletedBase()
{
    RemoveAllWidgets(true, false);
    mEffects.reset();
}

void WindowLevelCompletedBase::SetScores(int bricks, int bonus, int combo)
{
    // The line stays hidden until the total starts counting, or until SkipCounters shows it at
    // once.
    mLine->Show(false, false);
    mBricks->StartCount(bricks, 0.5f);
    mBonus->StartCount(bonus, 1.0f);
    mCombo->StartCount(combo, 1.5f);
    mTotal->StartCount(AddScores({ bricks, bonus, combo }), 2.0f);
    mUpdateCount = 0;
    // mAllDone is cleared so that the done sound and the voice can play again for the new scores.
    mAllDone = false;
}

bool WindowLevelCompletedBase::IsCounting()
{
    // Only the total is checked; it is the counter given the last start.
    return mTotal->IsCounting();
}

void WindowLevelCompletedBase::SkipCounters()
{
    for (LabelScoreCounter* counter : {mBricks, mBonus, mCombo, mTotal})
        counter->SkipToEnd();
    mLine->Show(true, false);
}

void WindowLevelCompletedBase::Update()
{
    WindowBase::Update();
    mEffects->processEffects();
    const bool counting = IsCounting();
    if (counting && mUpdateCount > kTickAfter && mUpdateCount % kTickEvery == 0)
        PlaySoundById("SOUND_COUNTER_TICK");
    // This fires once per SetScores; mAllDone blocks any repeat.
    if (!counting && !mAllDone) {
        mAllDone = true;
        mVoiceCountdown = kVoiceDelay;
        PlaySoundById("SOUND_COUNTER_ALL_DONE");
    }
    // The countdown only decreases while it is above zero, so the voice plays once, kVoiceDelay
    // updates after the done sound.
    if (mAllDone && mVoiceCountdown > 0 && --mVoiceCountdown == 0)
        VoiceHelper::Instance()->PlayVoiceByName("VOICE_WELL_DONE");
}

void WindowLevelCompletedBase::UpdateF(float fraction)
{
    WindowBase::UpdateF(fraction);
    mEffects->updateEffects(fraction);
}

void WindowLevelCompletedBase::Draw(Kivo::Graphics* g)
{
    // Only the effects layer is drawn here.
    mEffects->drawEffects(g);
}

void WindowLevelCompletedBase::CountStarted(int id)
{
    PlaySoundById("SOUND_COUNTER_APPEAR");
    // The line appears with its effect when the total counter starts.
    if (id == mTotal->mId) {
        mLine->Show(true, true);
        PlaySoundById("SOUND_COUNTER_DRAW_LINE");
    }
}

void WindowLevelCompletedBase::CountFinished(int)
{
    PlaySoundById("SOUND_COUNTER_ITEM_DONE");
}

void WindowLevelCompletedBase::CloseOrSkip(int result)
{
    // The first press finishes the counters and a later press closes; mResult is set only when
    // nothing is counting.
    if (IsCounting())
        SkipCounters();
    else
        mResult = result;
}

void WindowLevelCompletedBase::KeyDown(int key)
{
    if (!mVisible)
        return;
    WindowBase::KeyDown(key);
    if (key == VK_RETURN || key == VK_ESCAPE)
        CloseOrSkip(0);
}
