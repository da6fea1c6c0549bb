/*
 * Holds the game-play rules shared by the modes that CreateGamePlay picks by game type. These
 * cover loading and storing level maps, the per-tick Update that runs the solver and checks how
 * the level ends, the key that must travel a path to a hole, random brick colours, scores, combos,
 * voices and hints. Matches arrive through BricksMatched and BricksRemoved, which feed scores and
 * combos and send flares to the bonus slots; FlareArrived then raises a slot's progress. Panels()
 * hides whether the screen's panels exist. Colour memory and landing timing live in gShared,
 * shared by every instance and cleared only by ResetSharedState.
 */
#include "game/play/GamePlayBase.h"

#include "framework/app/DebugOutput.h"
#include "framework/app/KivoAppBase.h"
#include "framework/core/Random.h"
#include "framework/core/Strings.h"
#include "framework/resources/ResourceHelpers.h"
#include "framework/sound/VoiceHelper.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"
#include "game/match/BrickBase.h"
#include "game/match/BrickFactory.h"
#include "game/match/BrickHelper.h"
#include "game/match/CellBase.h"
#include "game/match/Grid.h"
#include "game/match/ISolver.h"
#include "game/match/LevelMap.h"
#include "game/meta/HintsHelper.h"
#include "game/play/BonusPanel.h"
#include "game/play/ExtraPanel.h"
#include "game/play/GamePanelsPtr.h"
#include "game/play/GamePlayChain.h"
#include "game/play/GamePlayGroup.h"
#include "game/play/GamePlaySwap.h"
#include "game/play/GamePlayTips.h"
#include "game/play/TimerPanel.h"
#include "game/profiles/ProfileManager.h"
#include "game/ui/Callback.h"

#include <algorithm>

namespace {

// Shared by every game-play object, as the colour memory must outlive one
// level: the last colour index drawn and the game type it was drawn for,
// and the tick the landing sound last played.
struct SharedState {
    // The index into mColors last drawn, for the game type in colourType.
    int colourIndex = 0;
    int colourType = 0;
    // Starts far in the past, so the first landing always plays its sound.
    int lastLanding = -1000;
    // Landings are reported from the per-frame update: their pitch comes
    // from a generator of its own, so that frame pacing never moves the
    // game's random sequence.
    Kivo::MTRand landingPitch { 3 };
};
SharedState gShared;

// The game screen's panels; every panel may be missing.
class ScreenPanels : public GamePlayPanels {
public:
    // Each call looks the panels up again, so it follows panels that are created or destroyed
    // later; a missing bonus panel reads as 0 progress.
    float GetSlotProgress(int slot) override { return Bonus() ? Bonus()->GetSlotProgress(slot) : 0.0f; }
    void SetSlotProgress(int slot, float progress, bool animate) override
    {
        if (Bonus())
            Bonus()->SetSlotProgress(slot, progress, animate);
    }
    void AddSlotProgress(int slot, float delta) override
    {
        if (Bonus())
            Bonus()->AddSlotProgress(slot, delta);
    }
    // False when there is no bonus panel or no such slot.
    bool GetSlotCentre(int slot, int& x, int& y) override { return Bonus() && Bonus()->GetSlotCentre(slot, &x, &y); }
    void OnMatch(int colour) override
    {
        if (GamePanelsPtr* panels = GamePanelsPtr::Existing(); panels && panels->mExtraPanel)
            panels->mExtraPanel->OnMatch(colour);
    }
    bool HasTimeLeft() override
    {
        GamePanelsPtr* panels = GamePanelsPtr::Existing();
        // No panels, or no timer panel, counts as time left, so a screen without a timer never
        // runs out of time.
        return !panels || !panels->mTimerPanel || panels->mTimerPanel->HasTimeLeft();
    }

private:
    static BonusPanel* Bonus()
    {
        GamePanelsPtr* panels = GamePanelsPtr::Existing();
        return panels ? panels->mBonusPanel : nullptr;
    }
};
ScreenPanels gScreenPanels;

// The tips of the hints helper, while it exists.
class HelperTips : public GamePlayTips {
public:
    // Used by ShowTips only while HintsHelper::Existing() returns a helper.
    bool HasUnshownHints() override { return HintsHelper::Instance()->HasUnshownHints(); }
    bool CanShowHint() override { return HintsHelper::Instance()->CanShowHint(); }
    bool IsHintShown(const std::string& id) override { return HintsHelper::Instance()->IsHintShown(id); }
    void SetHintShown(const std::string& id) override { HintsHelper::Instance()->SetHintShown(id); }
    void ShowHint(const std::string& id, int x, int y, int flags) override
    {
        HintsHelper::Instance()->ShowHint(id, x, y, flags);
    }
};
HelperTips gHelperTips;

void PlayVoice(const char* name, int minimum, int maximum, float chance)
{
    VoiceHelper::Instance()->PlayRandomVoice(name, minimum, maximum, chance);
}

bool VoicePlaying()
{
    return VoiceHelper::Instance()->IsVoicePlaying();
}

} // namespace

// Type 2 gives the group mode, 3 the chain mode, and any other value the swap mode; the caller
// owns the result.
GamePlayBase* CreateGamePlay(int gameType)
{
    switch (gameType) {
    case 2: return new GamePlayGroup();
    case 3: return new GamePlayChain();
    default: return new GamePlaySwap();
    }
}

void GamePlayBase::ResetSharedState()
{
    // Clears the colour memory and the landing time together.
    gShared = SharedState();
}

GamePlayBase::GamePlayBase()
{
    // The combo types are added with the ids that mCombos.Hit, ComboReached and ComboEnded use
    // elsewhere in this file.
    mCombos.AddType(3, 1.0f, 12);
    mCombos.AddType(4, 1.4f, 3);
    mCombos.AddType(1, 3.0f, 2);
    mCombos.AddType(2, 3.0f, 2);
}

GamePlayBase::~GamePlayBase()
{
    // Any armed bonus is cancelled first, and the pending level-done callback, which this object
    // owns, is deleted.
    CancelArmedBonus();
    delete mLevelDone;
    // Effects may hold stored calls into the object: they go first.
    mOverlayEffects.clearEffects();
    mBoardEffects.clearEffects();
}

// False when there is no host or no widget manager.
bool GamePlayBase::IsLeftButtonHeld()
{
    Kivo::WidgetHost* host = Kivo::GetWidgetHost();
    Kivo::WidgetManager* manager = host ? host->GetWidgetManager() : nullptr;
    return manager && manager->IsLeftButtonDown();
}

void GamePlayBase::SetColors(const std::vector<int>& colors)
{
    mColors = colors;
}

void GamePlayBase::GetColors(std::vector<int>& colors) const
{
    colors = mColors;
}

// Codes 128 to 254 stand for level colours counted down from 254: 254 becomes mColors[0] and 253
// becomes mColors[1]. An index past the colour list becomes 0. Codes below 128, and 255, are left
// as they are.
void GamePlayBase::PrepareLevelMap(LevelMap& map)
{
    for (int y = 0; y < map.GetHeight(); ++y)
        for (int x = 0; x < map.GetWidth(); ++x) {
            uint8_t code = 0, kind = 0;
            uint32_t brickFlags = 0, cellFlags = 0;
            map.GetCell(x, y, &code, &kind, &brickFlags, &cellFlags);
            if (code < 128 || code == 255)
                continue;
            size_t index = static_cast<size_t>(254 - code);
            uint8_t resolved = index < mColors.size() ? static_cast<uint8_t>(mColors[index]) : 0;
            map.SetCell(x, y, resolved, kind, brickFlags, cellFlags);
        }
}

void GamePlayBase::LoadLevelMap(const LevelMap& map)
{
    // The tick restarts, which BrickLanded allows for.
    mTick = 0;
    mHitsLeft = 0;
    // Random bricks may carry boxes only past level 8.
    mBoxes = GetProfileInt("game_current_level") > 8;
    bool keyNoted = false;
    int startX = -1, startY = -1;
    // The field's own cells are walked: a map larger than the board is
    // clipped, a smaller one padded with gaps.
    for (int y = 0; y < mWidth; ++y)
        for (int x = 0; x < mWidth; ++x) {
            uint8_t code = 0, kind = 0;
            uint32_t brickFlags = 0, cellFlags = 0;
            // A cell outside the map gets kind 0, which becomes an empty gap below.
            if (!map.GetCell(x, y, &code, &kind, &brickFlags, &cellFlags))
                kind = 0;
            SetCell(x, y, kind);
            if (GetCell(x, y)->GetKind() == 0) {
                PutBrick(kBrickEmpty, x, y);
                continue;
            }
            GetCell(x, y)->mFlags = cellFlags;
            BrickBase* brick;
            // Codes 0 and 255 draw a random level colour; with no colours, the brick gets code 0.
            if (code == 0 || code == 255) {
                int n = static_cast<int>(mColors.size());
                brick = PutBrick(n > 0 ? mColors[static_cast<size_t>(Kivo::RandomIndex(n))] : 0, x, y);
            } else {
                brick = PutBrick(code, x, y);
            }
            brick->SetFlag(brickFlags);
            // A second hit counts only on a breakable cell, the only kind a
            // hit ever reaches.
            if (cellFlags & kCellBreakable)
                mHitsLeft += (cellFlags & kCellSecondHit) ? 2 : 1;
            if (code == kBrickKey)
                keyNoted = true;
            if (cellFlags & kCellKeyStart) {
                startX = x;
                startY = y;
            }
        }
    // A key level with nothing to break starts with the key already in play.
    if (mHitsLeft == 0 && keyNoted)
        mHitsLeft = kKeyInPlay;
    mWay.Build(*this, keyNoted);
    mWaySteps.clear();
    // Walks depth-first from the key's start over neighbours flagged kCellKeyPath, keeping each
    // cell's fewest steps. A cell found again by a shorter route is walked again, so the counts
    // end up minimal. The start cell itself needs no path flag, and reaching any hole cell counts
    // as success.
    if (startX >= 0) {
        bool reached = false;
        std::vector<int> steps(static_cast<size_t>(mSlotCount), -1);
        std::vector<std::pair<int, int>> stack { { Index(startX, startY), 0 } };
        while (!stack.empty()) {
            auto [cell, count] = stack.back();
            stack.pop_back();
            int& known = steps[static_cast<size_t>(cell)];
            if (known >= 0 && known <= count)
                continue;
            known = count;
            int x = cell % mWidth, y = cell / mWidth;
            if (GetCellFlags(x, y) & kCellHole)
                reached = true;
            static const int kNeighbours[4][2] = { { 0, -1 }, { 1, 0 }, { 0, 1 }, { -1, 0 } };
            for (const auto& d : kNeighbours) {
                int nx = x + d[0], ny = y + d[1];
                if (IsCell(nx, ny) && (GetCellFlags(nx, ny) & kCellKeyPath))
                    stack.push_back({ static_cast<int>(Index(nx, ny)), count + 1 });
            }
        }
        // Step counts are stored by each slot's index value, only for cells the walk reached.
        for (int n = 0; n < mSlotCount; ++n)
            if (steps[static_cast<size_t>(n)] >= 0)
                mWaySteps[static_cast<int>(mSlots[static_cast<size_t>(n)].index)] = steps[static_cast<size_t>(n)];
        // With no route to a hole, the level is set to kNoKey, which Update turns into the level's
        // end once the board is quiet.
        if (!reached) {
            if (mHitsLeft > 0)
                Kivo::OutputDebug("level: the key's start has no way to a hole; the level ends at once\n");
            mHitsLeft = kNoKey;
        }
    }
    if (mHitsLeft == kKeyInPlay)
        ShowWay(true);
    // Makes the next quiet Update call the solver.
    mFieldChanged = true;
}

void GamePlayBase::StoreLevelMap(LevelMap& map)
{
    // Builds a square map of the board's full size, cell by cell.
    map = LevelMap(mWidth, mWidth);
    for (int y = 0; y < mWidth; ++y)
        for (int x = 0; x < mWidth; ++x)
            map.SetCell(x, y, static_cast<uint8_t>(GetBrickCode(x, y)), static_cast<uint8_t>(GetCellKind(x, y)),
                        GetBrickFlags(x, y), GetCellFlags(x, y));
}

void GamePlayBase::ResetInput(int, int, int flag)
{
    // Flag 1 also cancels an armed bonus.
    ClearSelection();
    if (flag == 1)
        CancelArmedBonus();
}

void GamePlayBase::ClearSelection()
{
    mSelX = -1;
    mSelY = -1;
}

void GamePlayBase::SetLocked(bool locked)
{
    // Locking cancels any armed bonus before the flag is set.
    if (locked)
        CancelArmedBonus();
    mLocked = locked;
}

void GamePlayBase::SetActive(bool active)
{
    if (!active)
        CancelArmedBonus();
    mActive = active;
}

int GamePlayBase::GetMoveCount() const
{
    return mSolver ? mSolver->GetMoveCount() : 0;
}

void GamePlayBase::DoEvent(int kind, float value)
{
    // Both bases see every event. Only kinds 11 and 12 continue: they re-send kind 0 through this
    // same method and snapshot the board. Then 11 completes the level, and 12 completes a bonus
    // level at the key's target cell, or at cell (4, 4) when the key is not there.
    GamePlayGfx::DoEvent(kind, value);
    GamePlayDraw::DoEvent(kind, value);
    if (kind != 11 && kind != 12)
        return;
    LevelMap map(0, 0);
    DoEvent(0, 0.0f);
    StoreLevelMap(map);
    if (kind == 11) {
        OnLevelCompleted(map, nullptr);
        return;
    }
    int tx = 0, ty = 0;
    if (mWay.GetTargetCell(tx, ty) && IsInside(tx, ty) && GetBrickCode(tx, ty) == kBrickKey) {
        OnBonusLevelCompleted(map, tx, ty, nullptr);
        OnKeyDone(tx, ty);
        mWay.StartFade(1.8f);
    } else {
        OnBonusLevelCompleted(map, 4, 4, nullptr);
    }
}

// Takes ownership of the callback and deletes any earlier one.
void GamePlayBase::SetLevelDoneCallback(baseCallback* callback)
{
    delete mLevelDone;
    mLevelDone = callback;
}

void GamePlayBase::NotifyLevelDone()
{
    // The member is cleared before Invoke, so the callback fires at most once even if
    // NotifyLevelDone is reached again during or after it; the object is then deleted here.
    baseCallback* callback = mLevelDone;
    if (!callback)
        return;
    ShowWay(false);
    mLevelDone = nullptr;
    callback->Invoke();
    delete callback;
}

void GamePlayBase::KeyDown(int key)
{
    // Debug keys work only when the app's cheat_keys setting is true.
    if (!Kivo::gKivoApp || !Kivo::gKivoApp->GetBoolean("cheat_keys", false))
        return;
    // Key 13 ends the level, but only after 300 ticks.
    if (key == 13) {
        if (mTick > 300)
            NotifyLevelDone();
        return;
    }
    if (key == 'W') {
        HighlightWay();
        return;
    }
    if (IsInside(mHoverX, mHoverY)) {
        BrickBase* brick = GetBrick(mHoverX, mHoverY);
        switch (key) {
        // Sets kBrickChain, or both chain flags on a brick that is already chained.
        case 'C': brick->SetFlag(brick->HasFlag(kBrickChain) ? kBrickChain | kBrickChain2 : kBrickChain); break;
        case 'B': brick->SetFlag(kBrickBox); break;
        case 'E': brick->SetFlag(kBrickEnergized); break;
        case 'S': HighlightBrick(mHoverX, mHoverY); break;
        default: break;
        }
        // A brick change under the mouse is followed by a new solve.
        if (mSolver)
            mSolver->Solve();
    } else if (key == 'C') {
        ChainPenalty(0.0f);
    } else if (key == 'S') {
        StartWave(-1);
    }
}

bool GamePlayBase::IsFieldFull() const
{
    // Any empty cell makes the field not full.
    for (int y = 0; y < mWidth; ++y)
        for (int x = 0; x < mWidth; ++x)
            if (IsEmptyCell(x, y))
                return false;
    return true;
}

// The key goes on the first start cell in index order, and the target is the first hole cell; the
// scan stops once both are found. If either is missing, the level is set to kNoKey and nothing is
// placed.
void GamePlayBase::PlaceKey()
{
    mHitsLeft = kKeyInPlay;
    int startX = -1, startY = -1, holeX = -1, holeY = -1;
    for (int n = 0; n < mSlotCount && (startX < 0 || holeX < 0); ++n) {
        int x = n % mWidth, y = n / mWidth;
        uint32_t flags = GetCellFlags(x, y);
        if (flags & kCellKeyStart) {
            startX = x;
            startY = y;
        }
        if (flags & kCellHole) {
            holeX = x;
            holeY = y;
        }
    }
    if (startX < 0 || holeX < 0) {
        mHitsLeft = kNoKey;
        return;
    }
    PutBrick(kBrickKey, startX, startY)->SetState(6);
    AddHold(startX, startY, 0.5f);
    mWay.ShowTarget(true);
    OnKeyAppear(startX, startY);
    OnHoleAppear(holeX, holeY);
}

void GamePlayBase::Update()
{
    // Each Update first advances the tick, settles the board and runs the shake, then drives the
    // solver.
    ++mTick;
    Settle();
    UpdateShake();
    bool busy = IsBusy() || IsRotating();
    if (mSolver) {
        // While the button is held or the board moves, the solver's idle time restarts, and
        // movement marks the field for a new solve once the board is still.
        if (IsLeftButtonHeld() || busy) {
            mSolver->ResetIdle();
            if (busy)
                mFieldChanged = true;
        } else if (!mLocked) {
            mSolver->Tick();
        }
        if (mFieldChanged && !busy && !mLocked) {
            mSolver->Solve();
            mFieldChanged = false;
        }
    }
    bool quiet = !busy && !mLocked;
    bool keyOnHole = false, timeUp = false;
    // When the hits run out on a quiet board, a level with key steps and a score_level_bonusgame
    // of 0 ends here. mHitsLeft is then tested again, since the level-done callback has just run,
    // and the key is placed, which leaves mHitsLeft at kKeyInPlay or kNoKey.
    if (mHitsLeft == 0 && quiet && mActive) {
        if (!mWaySteps.empty() && GetProfileInt("score_level_bonusgame") == 0) {
            ClearSelection();
            NotifyLevelDone();
        }
        if (mHitsLeft == 0 && !mLocked && mActive) {
            PlaceKey();
            if (mHitsLeft == kKeyInPlay)
                ShowWay(true);
        }
    }
    if (mHitsLeft == kKeyInPlay && quiet && mActive) {
        int tx = 0, ty = 0;
        // The key has arrived when the way's target cell holds the key and is a hole; the level
        // then ends once the field is full.
        if (mWay.GetTargetCell(tx, ty) && IsInside(tx, ty) && GetBrickCode(tx, ty) == kBrickKey &&
            (GetCellFlags(tx, ty) & kCellHole)) {
            ClearSelection();
            keyOnHole = true;
            if (IsFieldFull())
                NotifyLevelDone();
        }
    } else if (mHitsLeft == kNoKey && quiet) {
        ClearSelection();
        NotifyLevelDone();
    }
    if (!Panels().HasTimeLeft()) {
        ClearSelection();
        timeUp = true;
    }
    // The no-moves handling waits for the board to be quiet and for board effects to finish.
    if (quiet && GetMoveCount() == 0 && !HasBoardEffects())
        NoMoves();
    if (!mLocked && mActive && mHitsLeft < 0 && !keyOnHole && !timeUp) {
        // The way is highlighted periodically: with 12 steps stored, every (12 + 30) * 10 = 420
        // ticks.
        int period = (static_cast<int>(mWaySteps.size()) + 30) * 10;
        if (mTick % period == 0)
            HighlightWay();
    }
    mCombos.Update();
    ShowTips();
    mWay.Tick();
}

GamePlayPanels& GamePlayBase::Panels()
{
    // A set panel object comes first, then the screen's panels when a bonus panel exists, and
    // otherwise mLocalPanels.
    if (mPanels)
        return *mPanels;
    GamePanelsPtr* panels = GamePanelsPtr::Existing();
    return panels && panels->mBonusPanel ? static_cast<GamePlayPanels&>(gScreenPanels) : mLocalPanels;
}

void GamePlayBase::ShowTips()
{
    GamePlayTips* tips = mTips ? mTips : HintsHelper::Existing() ? &gHelperTips : nullptr;
    // Tips are checked only on every 10th tick after tick 1000, with no selection, rotation or
    // lock.
    if (!tips || mLocked || !mActive || HasSelection() || IsRotating() || mTick < 1000 || mTick % 10 != 0)
        return;
    if (!tips->HasUnshownHints() || !tips->CanShowHint())
        return;
    int level = GetProfileInt("game_current_level");
    if (level >= 1 && mTick > 2000)
        tips->ShowHint("gamemodes", 398, 492, 0);
    // On level 0, break_cells is shown on a random breakable cell, found within at most 100 tries.
    // On later levels it is marked as shown, so it never appears afterwards.
    if (level == 0) {
        if (!tips->IsHintShown("break_cells")) {
            for (int tries = 0; tries < 100; ++tries) {
                int x = Kivo::RandomInt(0, mWidth - 1), y = Kivo::RandomInt(0, mWidth - 1);
                if (IsCell(x, y) && (GetCellFlags(x, y) & kCellBreakable)) {
                    tips->ShowHint("break_cells", CentreX(x), CentreY(y), 0);
                    break;
                }
            }
        }
    } else {
        tips->SetHintShown("break_cells");
    }
    // The key tips run only while the key is in play on a level with a nonzero
    // score_level_bonusgame.
    if (mHitsLeft != kKeyInPlay || GetProfileInt("score_level_bonusgame") == 0)
        return;
    bool busy = IsBusy();
    int keyX = -1, keyY = -1;
    // The key is the first key brick in index order.
    for (int n = 0; n < mSlotCount && keyX < 0; ++n)
        if (GetBrickCode(n % mWidth, n / mWidth) == kBrickKey) {
            keyX = n % mWidth;
            keyY = n / mWidth;
        }
    if (!busy && keyX >= 0)
        tips->ShowHint("key_appear", CentreX(keyX), CentreY(keyY), 15);
    int tx = 0, ty = 0;
    if (tips->IsHintShown("key_appear") && mWay.GetTargetCell(tx, ty))
        tips->ShowHint("hole_appear", CentreX(tx), CentreY(ty), 15);
    // The rotate tips follow the hole tip and stop once both have been shown. None is given when
    // the cell below the key is on the path. Otherwise they appear at x 625 when the cell to the
    // key's right is on the path, and at 173 when it is not.
    bool rotateTipsLeft = !tips->IsHintShown("board_rotate") || !tips->IsHintShown("board_rotate2");
    if (!rotateTipsLeft || busy || !tips->IsHintShown("hole_appear") || keyX < 0)
        return;
    auto onWay = [this](int x, int y) { return IsCell(x, y) && (GetCellFlags(x, y) & kCellKeyPath); };
    if (onWay(keyX, keyY + 1))
        return;
    int px = onWay(keyX + 1, keyY) ? 625 : 173;
    tips->ShowHint("board_rotate", px, 22, 0);
    tips->ShowHint("board_rotate2", px, 22, 0);
}

void GamePlayBase::UpdateF(float dt)
{
    FieldBase::Update(dt);
    mWay.Update(dt);
}

BrickBase* GamePlayBase::CreateBrick(int code)
{
    BrickBase* brick = ::CreateBrick(code);
    // Every brick made through this object reports to this object.
    brick->mListener = this;
    return brick;
}

BrickBase* GamePlayBase::CreateRandomBrick()
{
    int n = static_cast<int>(mColors.size());
    // Without level colours, an empty brick is made and a debug note is written.
    if (n == 0) {
        Kivo::OutputDebug("game play: a random brick without level colours\n");
        return CreateBrick(kBrickEmpty);
    }
    int type = GetGameType();
    // The colour memory starts over when the game type changes.
    if (type != gShared.colourType) {
        gShared.colourIndex = 0;
        gShared.colourType = type;
    }
    int index;
    if (n == 1) {
        index = 0;
    } else if (type == 1) {
        do
            index = Kivo::RandomIndex(n);
        while (index == gShared.colourIndex);
    } else {
        // The other types pick a random colour two times in three (which may repeat), and reuse
        // the last colour one time in three.
        index = Kivo::RandomIndex(3) < 2 ? Kivo::RandomIndex(n) : gShared.colourIndex;
        // The memory may come from a level with more colours.
        while (index >= n)
            index = Kivo::RandomIndex(n);
    }
    gShared.colourIndex = index;
    BrickBase* brick = CreateBrick(mColors[static_cast<size_t>(index)]);
    // A 3 in 100 chance of a box, on levels with boxes and at least 3 moves available.
    if (mBoxes && Kivo::RandomInt(0, 99) < 3 && GetMoveCount() >= 3)
        brick->SetFlag(kBrickBox);
    return brick;
}

void GamePlayBase::AddToScore(const char* key, int amount)
{
    // The profile total and the new amount are combined through AddScores and stored back.
    SetProfileInt(key, AddScores({ GetProfileInt(key), amount }));
}

void GamePlayBase::AddScore(int category, int amount)
{
    // Brick points are added without a display; bonus and combo points also show on the info
    // panel.
    switch (category) {
    case 1: AddToScore("score_level_bricks", amount); break;
    case 2:
        AddToScore("score_level_bonus", amount);
        ShowScore(amount, "info_panel_score_bonus");
        break;
    case 3:
        AddToScore("score_level_combo", amount);
        ShowScore(amount, "info_panel_score_combo");
        break;
    default: break;
    }
}

void GamePlayBase::BricksMatched(int x, int y, int code, int chainLevel, bool box, int cellHits, int kind)
{
    // Code 0 means no brick was destroyed there. An energy destruction also counts toward combo
    // type 3.
    if (code > 0) {
        if (kind == kDestroyEnergy) {
            mCombos.Hit(3, x, y);
            OnEnergizedDestroyed(x, y, code);
        } else {
            OnBrickDestroyed(x, y, code);
        }
        AddToScore("score_level_bricks", 1);
    }
    if (cellHits > 0) {
        // A cell that is no longer breakable stops showing its way border.
        if (IsInside(x, y) && !(GetCellFlags(x, y) & kCellBreakable))
            mWay.SetBorderShown(static_cast<int>(GetSlot(x, y).index), false);
        OnCellBroken(x, y, cellHits);
        // The count never runs into the key's states.
        if (mHitsLeft > 0)
            --mHitsLeft;
    }
    // Only chain levels 1 and 2 report a broken chain.
    if (chainLevel == 1 || chainLevel == 2)
        OnChainBroken(x, y, chainLevel);
    if (box)
        OnBoxBroken(x, y);
}

void GamePlayBase::BricksRemoved(int x, int y, int colour, int count)
{
    // Every removal sends a flare to its colour's slot.
    int slot = ColourToBonusSlot(colour);
    BonusSlotProgress(slot, x, y);
    int type = GetGameType();
    // Big means at least 7 bricks in mode 2, 6 in mode 3, and 5 in the others. Bigger (9 in mode
    // 2, 8 in mode 3) exists only in those two modes.
    bool big = type == 2 ? count >= 7 : type == 3 ? count >= 6 : count >= 5;
    if (big) {
        ShakeField(1.0f);
        bool bigger = (type == 2 && count >= 9) || (type == 3 && count >= 8);
        if (bigger) {
            mCombos.Hit(2, x, y);
            BiggerMatchBlast(x, y);
            // A bigger match also sends a flare to each other slot.
            for (int s = 0; s < 5; ++s)
                if (s != slot)
                    BonusSlotProgress(s, x, y);
            AddToScore("score_level_bonus", 20);
            ShowScore(20, "info_panel_score_bonus");
            float chance = count >= 10 ? 0.7f : 0.4f;
            if (Kivo::RandomInt(0, 3) == 0)
                PlayVoice("VOICE_YEAH", 2, 4, chance);
            else
                PlayVoice("VOICE_BIG_MATCH", 1, 3, chance);
        } else {
            mCombos.Hit(1, x, y);
            BigMatchBlast(x, y);
            // The energizer is skipped once all hits are done.
            if (mHitsLeft != 0)
                OnEnergizer(CentreX(x), CentreY(y), 0.5f);
            AddToScore("score_level_bonus", 10);
            ShowScore(10, "info_panel_score_bonus");
            PlayVoice("VOICE_GREAT", 1, 2, 0.2f);
        }
    }
    // Every removal counts toward combo 0 and is passed on to the extra panel.
    mCombos.Hit(0, x, y);
    Panels().OnMatch(colour);
}

void GamePlayBase::BonusSlotProgress(int slot, int x, int y)
{
    int tx = 0, ty = 0;
    // No flare flies once the hits are done, for a slot outside 0 to 4, or when the slot has no
    // centre.
    if (mHitsLeft == 0 || slot < 0 || slot > 4 || !Panels().GetSlotCentre(slot, tx, ty))
        return;
    // The flare takes a callback that calls FlareArrived with the slot when it lands.
    ShowFlare(x, y, tx, ty, new CB_Callback_P1<GamePlayBase, int, void>(this, slot, &GamePlayBase::FlareArrived));
}

void GamePlayBase::FlareArrived(int slot)
{
    GamePlayPanels& panels = Panels();
    int tx = 0, ty = 0;
    panels.GetSlotCentre(slot, tx, ty);
    // Each flare adds 0.1. Crossing 1 activates the bonus: 0.95 becomes 1.05. Reaching 1.5 drops
    // the slot back to exactly 1 and fires an energizer: 1.45 becomes 1.55, then 1.0.
    float p0 = panels.GetSlotProgress(slot);
    panels.AddSlotProgress(slot, 0.1f);
    float p1 = panels.GetSlotProgress(slot);
    if (p0 < 1.0f && p1 >= 1.0f)
        OnBonusActivated(tx, ty);
    OnFlyDone(tx, ty);
    if (p1 >= 1.5f) {
        panels.SetSlotProgress(slot, 1.0f, false);
        OnEnergizer(tx, ty, 0.5f);
    }
}

void GamePlayBase::ComboReached(int id, int count, int x, int y)
{
    switch (id) {
    case 1:
    case 2: {
        // Types 1 and 2 show their text with the count and add 5 points per combo step as combo
        // score: a count of 3 gives 15.
        ShowText(Kivo::StrFormat("%s %d", GetStringById(id == 1 ? "game_big_combo" : "game_super_big_combo").c_str(),
                                 count),
                 x, y);
        AddScore(3, 5 * count);
        if (id == 1 && count < 3)
            PlayVoice("VOICE_AMAZING", 1, 2, 0.3f);
        else
            PlayVoice("VOICE_INCREDIBLE", 1, 2, 0.4f);
        break;
    }
    // Type 6 applies a chain penalty only when more than one move is available.
    case 6:
        if (GetMoveCount() > 1)
            ChainPenalty(0.0f);
        break;
    case 3:
    case 4:
        // Type 3 shakes the field at exactly 18 hits, and type 4 at exactly 6.
        if (count == (id == 3 ? 18 : 6)) {
            ShakeField(1.0f);
            PlaySound("SOUND_FIELD_SHAKE");
        }
        break;
    // Each combo-0 step plays its sound pitched by count - 3.
    case 0: PlaySoundPitched("SOUND_COMBO", count - 3, 0); break;
    default: break;
    }
}

void GamePlayBase::ComboEnded(int id, int count, int x, int y)
{
    // The master combos score 4 points per step as bonus score. The last argument holds back their
    // voice while another voice is playing; only the swap master speaks over one.
    auto master = [&](const char* text, const char* voice, int maxVoice, float chance, bool unlessPlaying) {
        AddScore(2, 4 * count);
        ShowText(Kivo::StrFormat("%s %d", GetStringById(text).c_str(), count), x, y);
        PlaySoundPitched("SOUND_COMBO_FINAL", 0, 0);
        if (!unlessPlaying || !VoicePlaying())
            PlayVoice(voice, 1, maxVoice, chance);
    };
    switch (id) {
    case 0: {
        // A plain combo scores 4 points per step as combo score.
        AddScore(3, 4 * count);
        ShowText(Kivo::StrFormat("%s %d", GetStringById("game_combo").c_str(), count), x, y);
        PlaySoundPitched("SOUND_COMBO_FINAL", 0, 0);
        if (!VoicePlaying()) {
            float chance = count >= 10 ? 0.3f : 0.4f;
            if (Kivo::RandomInt(0, 1) == 0)
                PlayVoice("VOICE_YEAH", 1, 5, chance);
            else
                PlayVoice("VOICE_COMBO", 1, 3, chance);
        }
        break;
    }
    case 3: master("game_explode_master", "VOICE_EXPLODE_MASTER", 2, 0.3f, true); break;
    case 4: master("game_energy_master", "VOICE_ENERGY_MASTER", 3, 0.2f, true); break;
    case 5: master("game_swap_master", "VOICE_SWAP_MASTER", 3, 0.08f, false); break;
    default: break;
    }
}

void GamePlayBase::ShowHint(int count, const int* cells)
{
    for (int i = 0; i < count; ++i) {
        int n = cells[i];
        // Indices outside the board are skipped.
        if (n < 0 || n >= mSlotCount)
            continue;
        int x = n % mWidth, y = n / mWidth;
        GetBrick(x, y)->SetState(4);
        OnHint(x, y);
    }
}

void GamePlayBase::BrickLanded(int, int)
{
    // The tick restarts at 0 on each level load. A stored landing ahead of the tick is pulled back
    // to 5 ticks before it, so the next landing still plays.
    if (gShared.lastLanding > mTick)
        gShared.lastLanding = mTick - 5;
    // At most one landing sound every 5 ticks, pitched at 0, 3, 6 or 9.
    if (mTick - gShared.lastLanding < 5)
        return;
    gShared.lastLanding = mTick;
    PlaySoundPitched("SOUND_BRICK_LANDED", 3 * static_cast<int>(gShared.landingPitch.Next() % 4), 0);
}

void GamePlayBase::NoMoves()
{
    // Only board cells count: any empty cell ends the check. Otherwise the method counts boxed
    // bricks, plain bricks, and plain bricks without chains.
    bool full = true, anyPlain = false, anyBox = false;
    int freeCount = 0;
    for (int x = 0; x < mWidth; ++x)
        for (int y = 0; y < mWidth; ++y) {
            if (!IsCell(x, y))
                continue;
            if (GetBrickCode(x, y) == kBrickEmpty) {
                full = false;
                continue;
            }
            if (IsBoxed(x, y)) {
                anyBox = true;
            } else {
                anyPlain = true;
                if (!IsChained(x, y))
                    ++freeCount;
            }
        }
    if (!full)
        return;
    auto shuffle = [this] {
        UseBonus(kBonusMixer, -400, -265);
        PlaySound("SOUND_NO_MOVES");
        PlayVoice("VOICE_NO_MOVES", 1, 3, 1.0f);
        ShowNoMoves();
    };
    // A board with more than 7 free plain bricks is shuffled at once.
    if (anyPlain && freeCount > 7) {
        shuffle();
        return;
    }
    // Up to five random boxes are broken so that the board moves again; when
    // the draws miss, they are tried again on the next update. Only a board
    // without boxes has its chains broken, or else is shuffled anyway.
    auto pick = [this](auto test, auto act) {
        int found = 0;
        // Five picks, each with up to 21 random tries; returns how many succeeded.
        for (int k = 0; k < 5; ++k)
            for (int tries = 0; tries < 21; ++tries) {
                int x = Kivo::RandomInt(0, mWidth - 1), y = Kivo::RandomInt(0, mWidth - 1);
                if (test(x, y)) {
                    act(x, y);
                    ++found;
                    break;
                }
            }
        return found;
    };
    // Stops one call from queuing the same box twice.
    std::vector<char> queued(static_cast<size_t>(mSlotCount), 0);
    int boxes = pick([&](int x, int y) { return IsBoxed(x, y) && !queued[Index(x, y)]; },
                     [&](int x, int y) {
                         queued[Index(x, y)] = 1;
                         mHitCells.emplace_back(x, y);
                     });
    if (boxes > 0 || anyBox)
        return;
    // Chains are broken only on bricks without a box.
    int chains = pick([&](int x, int y) { return IsChained(x, y) && !IsBoxed(x, y); },
                      [&](int x, int y) {
                          GetBrick(x, y)->ClearFlag(kBrickChain | kBrickChain2);
                          OnChainBroken(x, y, 1);
                      });
    // Broken chains mark the field for a new solve; a board with neither boxes nor breakable
    // chains is shuffled if it holds plain bricks.
    if (chains > 0)
        mFieldChanged = true;
    else if (anyPlain)
        shuffle();
}
