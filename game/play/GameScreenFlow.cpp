// The game screen's update and the flow of a level: the timer, the extra
// panel's offers, the entrances, both level ends and the start of a level.
#include "game/play/GameScreen.h"

#include "framework/core/Random.h"
#include "framework/widgets/WidgetManager.h"
#include "game/effects/GfxDelay.h"
#include "game/effects/GfxManager.h"
#include "game/match/BoardRender.h"
#include "game/match/BrickHelper.h"
#include "game/match/GameBackground.h"
#include "game/match/Grid.h"
#include "game/match/IGamePlay.h"
#include "game/match/LevelFile.h"
#include "game/match/LevelMap.h"
#include "game/play/BonusPanel.h"
#include "game/play/ExtraPanel.h"
#include "game/play/FieldFrame.h"
#include "game/play/GameScreenEffects.h"
#include "game/play/GameScreenServices.h"
#include "game/play/ScorePanel.h"
#include "game/play/TimerPanel.h"
#include "game/profiles/ProfileManager.h"
#include "game/ui/Callback.h"

#include <algorithm>

namespace {
// Length of every level's timer in seconds. StartNewLevel sets it for a new level, and FinishLevel
// sets it again when the player takes the bonus game.
constexpr float kLevelSeconds = 300.0f;
// While the timer runs with less time left than this, Update plays a tick sound every 100 ticks.
// It also gives the one-off warning sound, event 7 and a voice line once per level.
constexpr float kWarningSeconds = 41.0f;
// While play is quiet, Update sends event 7 whenever the ticks since mLastDispatchTick reach a
// whole multiple of this. With mLastDispatchTick at 0 that happens at ticks 1000, 2000, 3000 and
// so on.
constexpr int kIdleTicks = 1000;
// Number of StartNewLevel attempts StartGame makes before it gives up and flags the start as
// failed.
constexpr int kStartTries = 10;
// Upper bound on the random colour draws OfferExtraPanel makes while looking for a colour whose
// own bonus slot differs from the chosen slot.
constexpr int kOfferColourDraws = 50;
// A bonus slot is a candidate for an extra-panel offer only while its progress is below this.
constexpr float kOfferReadyBelow = 0.9f;

// Ticks until the next extra-panel offer, drawn between 6000 and 8000 each time an offer is tried
// or skipped.
int NextOfferDelay() { return Kivo::RandomInt(6000, 8000); }

// Maps a game type to its how-to-play hint id; any other type gives nullptr. Update only passes
// the types 3, 1 and 2, so it never gets the null.
const char* ModeHintId(int gameType)
{
    switch (gameType) {
    case 1: return "gamemode_swap";
    case 2: return "gamemode_group";
    case 3: return "gamemode_chain";
    default: return nullptr;
    }
}

// Wraps a no-argument GameScreen member in a newly allocated callback. The delays, entrances and
// fades below use it to call back into the screen.
template <class F>
baseCallback* Call(GameScreen* screen, F method)
{
    return new CB_Callback<GameScreen, void>(screen, method);
}

// A stored call that plays a sound or voice line through the screen's
// services.
class PlayLater : public baseCallback {
public:
    PlayLater(GameScreenServices* services, std::string id, bool voice) : mServices(services), mId(std::move(id)), mVoice(voice) {}
    // mVoice chooses the voice channel over the sound channel for the same id.
    void Invoke() override { mVoice ? mServices->PlayVoice(mId) : mServices->PlaySound(mId); }
    baseCallback* Clone() override { return new PlayLater(*this); }

private:
    GameScreenServices* mServices;
    std::string mId;
    bool mVoice;
};

// When invoked, shows the board's blackboard animated. A won level queues it 5.5 seconds after the
// win.
class BlackboardLater : public baseCallback {
public:
    explicit BlackboardLater(BoardRender* board) : mBoard(board) {}
    void Invoke() override { mBoard->ShowBlackboard(true, true); }
    baseCallback* Clone() override { return new BlackboardLater(*this); }

private:
    BoardRender* mBoard;
};

// When invoked, slides any widget with Show(bool, bool) out, animated. After a won bonus game it
// hides each panel at 4.4 seconds.
template <class W>
class HideLater : public baseCallback {
public:
    explicit HideLater(W* widget) : mWidget(widget) {}
    void Invoke() override { mWidget->Show(false, true); }
    baseCallback* Clone() override { return new HideLater(*this); }

private:
    W* mWidget;
};
} // namespace

// True only when a modal widget is up, the manager strips mouse input from the widgets below it,
// and the board lies below that modal. Update holds the timer while this is true.
bool GameScreen::BoardBlocked() const
{
    Kivo::WidgetManager* manager = mManager;
    return manager && manager->mBaseModalWidget && (manager->mBelowModalMod.mRemoveFlags & Kivo::WIDGETFLAGS_ALLOW_MOUSE) &&
           manager->IsBelow(mBoard, manager->mBaseModalWidget);
}

// Play counts as quiet only when the rules exist, are unlocked and run no effects of their own.
// The board must also not be rotating or sliding, and the screen's effect list must be empty. The
// idle event, the how-to-play window and nothing else wait for this.
bool GameScreen::Quiet() const
{
    const bool boardBusy = mBoard->IsRotating() || mBoard->mShown.IsMoving() || mBoard->mBlackboard.IsMoving();
    return mGamePlay && !mGamePlay->IsLocked() && mGamePlay->GetEffectCount() == 0 && !boardBusy && mEffects->empty();
}

// Covers the board, frame, bonus, score and extra panels. The timer panel is left out; it is shown
// and hidden through SetVisible instead.
void GameScreen::ShowPanels(bool show, bool animate)
{
    mBoard->Show(show, animate);
    mFieldFrame->Show(show, animate);
    mBonusPanel->Show(show, animate);
    mScorePanel->Show(show, animate);
    mExtraPanel->Show(show, animate);
}

// Clears the flag first so the next Update does not repeat the message. If the text id has no
// text, a built-in English sentence is shown before fading back to the menu.
void GameScreen::StartFailed()
{
    mStartFailed = false;
    mServices->ShowMessage(mServices->Text("message_level_load_failed").empty()
                               ? std::string("The level could not be loaded.")
                               : mServices->Text("message_level_load_failed"));
    LeaveWithFade(Call(this, &GameScreen::GoToMenuScreen));
}

void GameScreen::Update()
{
    // The base update and the board's events run first, so a failed start found by StartGame is
    // handled in the same update.
    BaseScreen::Update();
    DispatchBoardEvents();
    if (mStartFailed)
        StartFailed();
    if (!mGamePlay) {
        // No level: nothing of play may tick.
        mEffects->processEffects();
        return;
    }

    // Once locked rules and the board have settled with no effects left, the panels slide out and
    // events 3 and 6 are sent. This happens again on every update for as long as these conditions
    // last.
    const bool boardBusy = mBoard->IsRotating() || mBoard->mShown.IsMoving() || mBoard->mBlackboard.IsMoving();
    if (mGamePlay->IsLocked() && mGamePlay->GetEffectCount() == 0 && !boardBusy && mEffects->empty()) {
        mBoard->Show(false, true);
        mFieldFrame->Show(false, true);
        mBonusPanel->Show(false, true);
        mGamePlay->DoEvent(3, 0);
        mGamePlay->DoEvent(6, 0);
        mScorePanel->Show(false, true);
        mExtraPanel->Show(false, true);
    }

    // Under a window the rules opened in their own update (a hint) the
    // board plays on, but the level's end and its time out wait for the
    // window to close: run inside that update they would replace the rules'
    // object while its update still runs, and leave the window open under
    // the next screen.
    const bool flowMayMove = !mInPlayUpdate;
    // A finished level splits on score_level_bonusgame. Zero means a normal level was won: the
    // rules lock, the blackboard and its sound come at 5.5 seconds and FinishLevel runs at 6. A
    // non-zero value, which FinishLevel sets when the bonus game is taken, means the bonus game
    // was won: the panels hide at 4.4 seconds and FinishBonusGame runs at 5.4.
    if (flowMayMove && mState == kLevelDone && mGamePlay->GetEffectCount() == 0) {
        if (GetProfileInt("score_level_bonusgame") == 0) {
            mState = kLevelWon;
            mGamePlay->SetActive(false);
            mGamePlay->SetLocked(true);
            mGamePlay->DoEvent(11, 0);
            mEffects->addEffect(new GfxDelay(5.5f, new BlackboardLater(mBoard)));
            mEffects->addEffect(new GfxDelay(5.5f, new PlayLater(mServices, "SOUND_WINDOW_DESK_SHOW", false)));
            mEffects->addEffect(new GfxDelay(6.0f, Call(this, &GameScreen::FinishLevel)));
        } else {
            mState = kBonusGameWon;
            mGamePlay->SetActive(false);
            mGamePlay->DoEvent(12, 0);
            mEffects->addEffect(new GfxDelay(4.4f, new HideLater<BoardRender>(mBoard)));
            mEffects->addEffect(new GfxDelay(4.4f, new HideLater<FieldFrame>(mFieldFrame)));
            mEffects->addEffect(new GfxDelay(4.4f, new HideLater<BonusPanel>(mBonusPanel)));
            mEffects->addEffect(new GfxDelay(4.4f, new HideLater<ScorePanel>(mScorePanel)));
            mEffects->addEffect(new GfxDelay(5.4f, Call(this, &GameScreen::FinishBonusGame)));
        }
        // The music fades out on both branches and stays faded until FinishLevel or
        // FinishBonusGame fades it back in.
        mServices->FadeOutMusic(0.005f);
    }

    // No time passes while a window keeps the player from the board.
    mTimerPanel->SetHeld(BoardBlocked());
    // A stopped timer neither ticks nor warns, though its time left is still read for the time-out
    // check.
    const bool timerRuns = !mTimerPanel->IsStopped();
    const float timeLeft = mTimerPanel->GetTimeLeft();
    if (timerRuns && timeLeft < kWarningSeconds && Tick() % 100 == 0 && timeLeft > 0)
        PlaySound("SOUND_TIMER_TICK");
    // mTimerWarningGiven limits the warning to one per level. OnEnter, FinishLevel and
    // StartNewLevel clear it again. The voice line, picked at random from two, follows one second
    // later.
    if (!mTimerWarningGiven && timerRuns && timeLeft < kWarningSeconds) {
        mTimerWarningGiven = true;
        PlaySound("SOUND_TIMER_WARNING");
        mGamePlay->DoEvent(7, 0);
        mEffects->addEffect(
            new GfxDelay(1.0f, new PlayLater(mServices, Kivo::RandomInt(0, 1) == 0 ? "VOICE_TIMER1" : "VOICE_TIMER2", true)));
    }
    // Only the kPlay state moves to kTimeOut, so the time-out sound and music fade happen once.
    // The message itself waits below until the rules' effects are done.
    if (timeLeft <= 0 && mState == kPlay) {
        mState = kTimeOut;
        mServices->FadeOutMusic(0.005f);
        PlaySound("SOUND_TIMER_OUT");
    }
    // ShowTimeOutMessage can delete the rules or fail to start new ones, so mGamePlay is checked
    // again before anything else uses it.
    if (flowMayMove && mState == kTimeOut && mGamePlay->GetEffectCount() == 0) {
        mState = kTimeOutDue;
        mGamePlay->SetLocked(true);
        ShowTimeOutMessage();
        if (!mGamePlay)
            return;
    }

    // Every tick spent locked or with the extra panel showing pushes the next offer back by one.
    // That time therefore does not count towards the next offer.
    if (mGamePlay->IsLocked() || mExtraPanel->IsShown())
        ++mNextOfferTick;
    // Whether OfferExtraPanel offers anything or not, the next try is set 6000 to 8000 ticks
    // later.
    if (Tick() > mNextOfferTick) {
        OfferExtraPanel();
        mNextOfferTick = Tick() + NextOfferDelay();
    }

    // The first condition skips the tick where the difference is zero, so the idle event never
    // fires at the very tick the count starts from.
    if (Quiet() && Tick() != mLastDispatchTick && (Tick() - mLastDispatchTick) % kIdleTicks == 0)
        mGamePlay->DoEvent(7, 0);

    // Not while the screen fades out (after a won level the next one is
    // ready and quiet under the fade): the window would open over the
    // screen that follows.
    if (Quiet() && !mClosing) {
        // Only the loop entry equal to the current game type can pass. Its hint is marked shown
        // before the window opens, so each mode's how-to-play appears once per hint record.
        const int type = mGamePlay->GetGameType();
        for (int t : {3, 1, 2}) {
            if (t != type || mServices->IsHintShown(ModeHintId(t)))
                continue;
            mServices->SetHintShown(ModeHintId(t));
            ShowHowToPlay(t);
            break;
        }
    }

    // mGamePlay is tested again because the steps above can delete it. The outer value of
    // mInPlayUpdate is restored afterwards, so nested updates run from a window opened inside the
    // rules' update still read it as set.
    if (mGamePlay) {
        const bool outer = mInPlayUpdate;
        mInPlayUpdate = true;
        mGamePlay->Update();
        mInPlayUpdate = outer;
    }
    // Screen effects run after the rules on every update that has rules.
    mEffects->processEffects();
}

// Resets the per-entry counters and hides every panel at once. The timer stays paused and hidden
// until OnBoardAppeared, which the board entrance calls after a one-second delay.
void GameScreen::OnEnter()
{
    if (mGamePlay)
        mGamePlay->DoEvent(0, 0);
    mFieldFrame->Reset();
    mExtraPanel->Reset();
    ShowPanels(false, false);
    mUpdateCount = 0;
    mLastDispatchTick = 0;
    mNextOfferTick = NextOfferDelay();
    // Both the current and target pulse values are zeroed so the background starts still instead
    // of easing down.
    mBackground->mPulse.mCurrent = mBackground->mPulse.mTarget = 0;
    mTimerPanel->SetPaused(true);
    mTimerPanel->SetVisible(false);
    mTimerWarningGiven = false;
    mEffects->addEffect(new GfxDelay(1.0f, NewBoardAppear(Call(this, &GameScreen::OnBoardAppeared))));
    // The profile's level is zero-based, so level music is picked by the one-based number, the
    // same one the score panel shows.
    mServices->PlayLevelMusic(GetProfileInt("game_current_level") + 1);
    mBackground->ChooseBackground(mServices->BuiltBuildings());
    mServices->ResetHintWindow();
}

// Brings in the panels and starts the timer. Locked rules skip the brick entrance:
// OnBricksAppeared runs directly, and the rules are locked again with the timer paused.
void GameScreen::OnBoardAppeared()
{
    mBoard->Show(true, false);
    mBoard->ShowBlackboard(false, false);
    mFieldFrame->Show(true, false);
    mBonusPanel->Show(true, true);
    mBonusPanel->SetGatesOpen(true, true);
    mScorePanel->Show(true, true);
    mTimerPanel->SetPaused(false);
    mTimerPanel->SetVisible(true);
    if (!mGamePlay)
        return;
    if (mGamePlay->IsLocked()) {
        OnBricksAppeared();
        if (mGamePlay) {
            mGamePlay->SetLocked(true);
            mTimerPanel->SetPaused(true);
        }
        return;
    }
    // Otherwise an empty map the size of the grid is filled from the rules and handed to the brick
    // entrance, which calls OnBricksAppeared when it ends.
    LevelMap map(Grid::Instance()->GetCellCount(), Grid::Instance()->GetCellCount());
    mGamePlay->StoreLevelMap(map);
    mGamePlay->DoEvent(0, 0);
    mGamePlay->DoEvent(4, 0);
    mGamePlay->DoEvent(2, 0);
    mEffects->addEffect(NewBricksAppear(map, Call(this, &GameScreen::OnBricksAppeared)));
}

void GameScreen::OnBricksAppeared()
{
    // The rules may be gone by the time the entrance finishes.
    if (!mGamePlay)
        return;
    mGamePlay->DoEvent(1, 0);
    // The mode title, its voice line and event 7 follow the entrance only while mLevelDoneArmed is
    // set.
    if (mLevelDoneArmed) {
        AnnounceGameMode(0, true);
        mGamePlay->DoEvent(7, 0);
    }
}

void GameScreen::AnnounceGameMode(float delay, bool withVoice)
{
    // Without rules the type comes from the profile. Any type other than 2 or 3 is announced as
    // swap mode.
    const int type = mGamePlay ? mGamePlay->GetGameType() : GetProfileInt("game_type");
    const char* text = type == 3 ? "game_gfx_text_chainmode" : type == 2 ? "game_gfx_text_groupmode" : "game_gfx_text_swapmode";
    const char* voice = type == 3 ? "VOICE_CHAIN_MODE" : type == 2 ? "VOICE_GROUP_MODE" : "VOICE_SWAP_MODE";
    // The title swirls in at (400, 300).
    gfxBase* title = NewSwirlText(mServices->Text(text), 400, 300);
    // With a positive delay both the title and the voice line are wrapped in delays; with zero the
    // voice plays at once.
    if (delay > 0)
        mEffects->addEffect(new GfxDelay(delay, title));
    else
        mEffects->addEffect(title);
    if (!withVoice)
        return;
    if (delay > 0)
        mEffects->addEffect(new GfxDelay(delay, new PlayLater(mServices, voice, true)));
    else
        mServices->PlayVoice(voice);
}

void GameScreen::OfferExtraPanel()
{
    // Does nothing while an offer is already showing or the rules are missing, locked or inactive.
    if (mExtraPanel->IsShown() || !mGamePlay || mGamePlay->IsLocked() || !mGamePlay->IsActive()) {
        mNextOfferTick = Tick() + NextOfferDelay();
        return;
    }
    // Candidate slots are the bonus slots whose progress is still below 0.9.
    std::vector<int> candidates;
    for (int slot = 0; slot < BonusPanel::kSlots; ++slot)
        if (mBonusPanel->GetSlotProgress(slot) < kOfferReadyBelow)
            candidates.push_back(slot);
    if (candidates.empty()) {
        mNextOfferTick = Tick() + NextOfferDelay();
        return;
    }
    const int slot = candidates[static_cast<size_t>(Kivo::RandomIndex(static_cast<int>(candidates.size())))];
    std::vector<int> colours;
    mGamePlay->GetColors(colours);
    // Without colours no offer is made. Update still sets the next try after this call.
    if (colours.empty())
        return;
    int colour = 0;
    bool found = false;
    // Draws colours at random until one belongs to a bonus slot other than the chosen one. If all
    // 50 draws hit colours of that same slot, nothing is offered.
    for (int draw = 0; draw < kOfferColourDraws && !found; ++draw) {
        colour = colours[static_cast<size_t>(Kivo::RandomIndex(static_cast<int>(colours.size())))];
        found = ColourToBonusSlot(colour) != slot;
    }
    if (!found)
        return;
    mExtraPanel->mColour = colour;
    mExtraPanel->mBonusKind = BonusSlotToKind(slot);
    mExtraPanel->Show(true, true);
    PlaySound("SOUND_SHOW_EXTRA_PANEL");
}

// Sets kTimeOutShowing before the modal message so the time-out is not handled twice.
void GameScreen::ShowTimeOutMessage()
{
    mState = kTimeOutShowing;
    const bool inBonus = GetProfileInt("score_level_bonusgame") != 0;
    mServices->FadeOutMusic(0.005f);
    mServices->ShowMessage(mServices->Text(inBonus ? "message_game_time_out_in_bonus_game" : "message_game_time_out"));
    // Outside the bonus game the same level starts over with a new game: the stored game and the
    // rules are dropped and StartGame runs. Play is unpaused only if that start succeeds.
    if (!inBonus) {
        mBoard->ResetRotation();
        ClearStoredGame();
        DeleteGamePlay();
        if (StartGame())
            SetPaused(false);
        mServices->FadeInMusic(0.005f, true);
        return;
    }
    // A time-out during the bonus game still advances to the next level and leaves for the upgrade
    // screen.
    NextLevel();
    LeaveForUpgrade();
}

void GameScreen::LeaveForUpgrade() { LeaveWithFade(Call(this, &GameScreen::GoToUpgradeScreen)); }

void GameScreen::FinishLevel()
{
    mServices->FadeInMusic(0.01f, false);
    mExtraPanel->Show(false, true);
    // The level's scores are read before the window shows. The sum of bricks, bonus and combo is
    // clamped by AddScores.
    const int total = GetProfileInt("score_total");
    const int bricks = GetProfileInt("score_level_bricks");
    const int bonus = GetProfileInt("score_level_bonus");
    const int combo = GetProfileInt("score_level_combo");
    const int sum = AddScores({ bricks, bonus, combo });
    const int result = mServices->ShowLevelCompleted1(bricks, bonus, combo);
    mServices->AgeBuildingAnimations();
    // Result 1 takes the bonus game on the same rules. The level's points move into the total, and
    // the bonus-game value becomes sum / 5 + 10. For example, bricks 100, bonus 40 and combo 10
    // give a sum of 150 and a value of 40; being at least 10, it is always non-zero. The timer
    // restarts at 300 seconds and new bricks enter.
    if (result == 1 && mGamePlay) {
        GiveLevelDoneCall(mGamePlay, NewLevelDoneCall());
        SetProfileInt("score_total", AddScores({ total, sum }));
        SetProfileInt("score_level_bricks", 0);
        SetProfileInt("score_level_bonus", 0);
        SetProfileInt("score_level_combo", 0);
        SetProfileInt("score_level_bonusgame", sum / 5 + 10);
        mGamePlay->SetActive(true);
        mGamePlay->SetLocked(false);
        mBoard->ShowBlackboard(false, true);
        mState = kPlay;
        mBonusPanel->SetGatesOpen(true, true);
        mTimerPanel->SetTotal(kLevelSeconds);
        mTimerPanel->SetTimeLeft(kLevelSeconds);
        mTimerWarningGiven = false;
        mTimerPanel->SetPaused(false);
        if (GetProfileInt("progress_type") == 1)
            AddEmitter(*mEffects, "timer_reset", 390, 23);
        LevelMap map(Grid::Instance()->GetCellCount(), Grid::Instance()->GetCellCount());
        mGamePlay->StoreLevelMap(map);
        mEffects->addEffect(NewBricksAppear(map, Call(this, &GameScreen::OnBricksAppeared)));
        return;
    }
    // The level's points, the level ints and the next level reach the
    // profile in one step, so that a won board is never kept together with
    // points already counted.
    SetProfileInt("score_total", AddScores({ total, sum }));
    // The level number grows by one and mLevelAdvanced records that. One second after the panels
    // slide out, the next level is prepared and the screen leaves for the upgrade screen.
    ClearStoredGame();
    SetProfileInt("game_current_level", GetProfileInt("game_current_level") + 1);
    mLevelAdvanced = true;
    ShowPanels(false, true);
    AfterDelay(1.0f, Call(this, &GameScreen::StartPreparedLevel));
    AfterDelay(1.0f, Call(this, &GameScreen::LeaveForUpgrade));
}

void GameScreen::FinishBonusGame()
{
    // The total receives the level's three scores plus the bonus-game value, all in one clamped
    // sum.
    ShowPanels(false, true);
    mState = kBonusGameWon;
    mServices->FadeInMusic(0.01f, false);
    const int bricks = GetProfileInt("score_level_bricks");
    const int bonus = GetProfileInt("score_level_bonus");
    const int combo = GetProfileInt("score_level_combo");
    const int bonusGame = GetProfileInt("score_level_bonusgame");
    SetProfileInt("score_total", AddScores({ GetProfileInt("score_total"), bricks, bonus, combo, bonusGame }));
    // The window shows the bonus-game value added to the bonus, so a bonus of 40 with a bonus-game
    // value of 40 is shown as 80.
    mServices->ShowLevelCompleted2(bricks, AddScores({ bonus, bonusGame }), combo);
    NextLevel();
    mServices->AgeBuildingAnimations();
    LeaveForUpgrade();
}

bool GameScreen::StartGame()
{
    // mState is set to kPlay before the outcome is known.
    mLevelAdvanced = false;
    DeleteGamePlay();
    mGamePlay = CreateGamePlay(GetProfileInt("game_type"));
    mState = kPlay;
    if (mGamePlay) {
        // A stored game is restored first. Only if none restores does it try up to ten fresh loads
        // of the current level.
        if (RestoreGame())
            return true;
        for (int i = 0; i < kStartTries; ++i)
            if (StartNewLevel())
                return true;
    }
    // No level: the screen must not play on an empty field.
    DeleteGamePlay();
    // Update sees this flag, shows the load-failed message and fades to the menu.
    mStartFailed = true;
    return false;
}

void GameScreen::NextLevel()
{
    // The stored game is dropped before the level number changes, so no board of the old level is
    // kept for the new one.
    ClearStoredGame();
    SetProfileInt("game_current_level", GetProfileInt("game_current_level") + 1);
    StartPreparedLevel();
}

void GameScreen::StartPreparedLevel()
{
    mBoard->ResetRotation();
    DeleteGamePlay();
    StartGame();
    // The board is hidden without animation, ready for the next entrance.
    mBoard->Show(false, false);
}

void GameScreen::LevelColours(std::vector<int>& colours, int count)
{
    // When BrickHelper provides a colour set, its index is stored as game_chipset.
    const int set = BrickHelper::Instance()->PickRandomColourSet(colours, count);
    if (set >= 0 && !colours.empty()) {
        SetProfileInt("game_chipset", set);
        return;
    }
    // No colour sets: any of the ten colours.
    std::vector<int> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Otherwise count distinct colours are drawn from 1 to 10 without repeats and sorted, and the
    // chipset is stored as 0. For count 5, draws of 7, 2, 9, 1 and 4 become 1, 2, 4, 7, 9.
    colours.clear();
    for (int i = 0; i < count; ++i) {
        const size_t pick = static_cast<size_t>(Kivo::RandomIndex(static_cast<int>(all.size())));
        colours.push_back(all[pick]);
        all.erase(all.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    std::sort(colours.begin(), colours.end());
    SetProfileInt("game_chipset", 0);
}

bool GameScreen::StartNewLevel()
{
    mBoard->ResetRotation();
    ClearStoredGame();
    // Each new level gets the full 300-second timer and a fresh warning.
    mTimerPanel->SetTotal(kLevelSeconds);
    mTimerPanel->Restart(true);
    mTimerPanel->SetPaused(false);
    mTimerWarningGiven = false;
    mLevelMap.reset();
    std::unique_ptr<LevelMap> map;
    // Fails when there are no rules or the current level's map does not load. StartGame then tries
    // again.
    if (!mGamePlay || !LoadLevel(map, GetProfileInt("game_current_level")) || !map)
        return false;
    // The clone is taken before the rules prepare the map, so mLevelMap keeps the level as loaded.
    mLevelMap = map->Clone();
    std::vector<int> colours;
    // Game type 1 plays with six colours and the others with five.
    LevelColours(colours, mGamePlay->GetGameType() == 1 ? 6 : 5);
    mGamePlay->SetColors(colours);
    mGamePlay->PrepareLevelMap(*map);
    mGamePlay->LoadLevelMap(*map);
    return true;
}
