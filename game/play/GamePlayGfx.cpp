/*
 * Turns play events into visual effects and sounds, using two effect lists: board effects are
 * drawn first, then overlay effects. Each tick UpdateGfx processes both lists and then the sound
 * state, and UpdateGfxF advances them by time. Some handlers hand a caller's callback to an
 * effect, which runs it when the effect finishes, or delete it when the effect cannot start.
 * Within one tick, PlaySoundPitched plays each sound id at most once.
 */
#include "game/play/GamePlayGfx.h"

#include "framework/core/Random.h"
#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceHelpers.h"
#include "framework/graphics/Image.h"
#include "game/effects/GfxAnimatedImage.h"
#include "game/effects/GfxBrickBlowup.h"
#include "game/effects/GfxBricksDisappear.h"
#include "game/effects/GfxBricksExchange.h"
#include "game/effects/GfxBricksFlyaway.h"
#include "game/effects/GfxDelay.h"
#include "game/effects/GfxEnergizerFly.h"
#include "game/effects/GfxExplodeBrickMesh.h"
#include "game/effects/GfxExplodeRowFly.h"
#include "game/effects/GfxFastFlare.h"
#include "game/effects/GfxFluids.h"
#include "game/effects/GfxFlyChain.h"
#include "game/effects/GfxFlyText.h"
#include "game/effects/GfxImageExpand.h"
#include "game/effects/GfxLiveLightningLine.h"
#include "game/effects/GfxParticledText.h"
#include "game/effects/GfxPlaySample.h"
#include "game/effects/GfxPyroSystem.h"
#include "game/effects/GfxShowScore.h"
#include "game/effects/GfxSwirlText.h"
#include "game/match/BrickBase.h"
#include "game/match/BrickHelper.h"
#include "game/match/CellBase.h"
#include "game/match/Grid.h"
#include "game/match/LevelMap.h"
#include "game/ui/Callback.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// A stored call of a small piece of code, then of an owned stored call.
class CallCode : public baseCallback {
public:
    // The next call is owned from here on: it is deleted with this object unless Invoke has
    // already run and deleted it.
    CallCode(std::function<void()> code, baseCallback* then) : mCode(std::move(code)), mThen(then) {}
    ~CallCode() override { delete mThen; }
    CallCode(const CallCode&) = delete;
    CallCode& operator=(const CallCode&) = delete;
    void Invoke() override
    {
        mCode();
        // mThen is cleared before the call, so a repeat or re-entrant Invoke only runs the code
        // and never runs or deletes the next call twice.
        if (baseCallback* then = mThen) {
            mThen = nullptr;
            then->Invoke();
            delete then;
        }
    }
    // A clone gets its own copy of the next call, so each copy can delete its own.
    baseCallback* Clone() override { return new CallCode(mCode, mThen ? mThen->Clone() : nullptr); }

private:
    std::function<void()> mCode;
    baseCallback* mThen;
};

Kivo::Image* BrickImage(int code)
{
    return BrickHelper::Instance()->GetBrickImage(code);
}

// A brick picture breaking apart, centred on a point.
GfxExplodeBrickMesh* BrickMesh(Kivo::Image* image, int cellSize, float cx, float cy)
{
    auto* mesh = new GfxExplodeBrickMesh(image, cellSize);
    // Turns the centre into a top-left corner using half the cel size, with integer division: a
    // 40x40 cel centred at (100, 100) is placed at (80, 80).
    mesh->mX = cx - static_cast<float>(image->GetCelWidth() / 2);
    mesh->mY = cy - static_cast<float>(image->GetCelHeight() / 2);
    mesh->mSpeedFactor = 0.8f;
    return mesh;
}

// An effect that starts after a wait, or at once without one.
gfxBase* After(float delay, gfxBase* effect)
{
    // With zero or a negative delay, the effect itself is returned and no wait is added.
    return delay > 0 ? new GfxDelay(delay, effect) : effect;
}

} // namespace

GamePlayGfx::~GamePlayGfx()
{
    // Effects may hold stored calls into this object: they go before it.
    mOverlayEffects.clearEffects();
    mBoardEffects.clearEffects();
}

int GamePlayGfx::GetEffectCount() const
{
    // Counts both lists together, so overlay effects count as well as board effects.
    return static_cast<int>(mBoardEffects.size() + mOverlayEffects.size());
}

bool GamePlayGfx::HasBoardEffects() const
{
    return !mBoardEffects.empty();
}

void GamePlayGfx::DrawEffects(Kivo::Graphics* g)
{
    mBoardEffects.drawEffects(g);
    mOverlayEffects.drawEffects(g);
}

void GamePlayGfx::UpdateGfx()
{
    mBoardEffects.processEffects();
    mOverlayEffects.processEffects();
    GamePlaySound::Update();
}

void GamePlayGfx::UpdateGfxF(float dt)
{
    mBoardEffects.updateEffects(dt);
    mOverlayEffects.updateEffects(dt);
}

void GamePlayGfx::PlaySoundPitched(const std::string& id, int pitch, int pan)
{
    // insert fails for an id that is already in playedThisTick, so a second request for the same
    // sound is skipped while the id stays in the set.
    if (playedThisTick.insert(id).second)
        PlaySoundPitchedByName(id, pitch, pan);
}

void GamePlayGfx::DoEvent(int kind, float value)
{
    auto bricks = [this](auto&& f) {
        for (FieldSlot& slot : mSlots)
            f(*slot.brick);
    };
    auto cells = [this](int state) {
        for (FieldSlot& slot : mSlots)
            slot.cell->SetState(state);
    };
    // Kinds 0, 1, 5 and 6 set or stop a state on every brick, and kinds 2 to 4 set a state on
    // every cell. Kind 7 passes -1, which StartWave replaces with a random pattern, and kind 10
    // queues a wait of value seconds. Any other kind does nothing here.
    switch (kind) {
    case 0: bricks([](BrickBase& b) { b.SetState(9); }); break;
    case 1: bricks([](BrickBase& b) { b.StopState(9); }); break;
    case 2: cells(1); break;
    case 3: cells(2); break;
    case 4: cells(3); break;
    case 5: bricks([](BrickBase& b) { b.SetState(7); }); break;
    case 6: bricks([](BrickBase& b) { b.SetState(8); }); break;
    case 7: StartWave(-1); break;
    case 10: AddDelay(value); break;
    default: break;
    }
}

float GamePlayGfx::ExactCentreX(int x)
{
    return Grid::Instance()->CellToScreenX(x);
}

float GamePlayGfx::ExactCentreY(int y)
{
    return Grid::Instance()->CellToScreenY(y);
}

void GamePlayGfx::AddEffect(gfxBase* effect)
{
    if (effect)
        mBoardEffects.addEffect(effect);
}

void GamePlayGfx::AddOverlay(gfxBase* effect, bool atFront)
{
    if (effect)
        mOverlayEffects.addEffect(effect, atFront);
}

void GamePlayGfx::AddDelay(float seconds)
{
    // A delay with no effect to start, added to the board list.
    mBoardEffects.addEffect(new GfxDelay(seconds, true));
}

void GamePlayGfx::Emit(const char* name, int px, int py, bool board)
{
    (board ? mBoardEffects : mOverlayEffects).addEffect(new GfxPyroSystem(name, px, py));
}

void GamePlayGfx::ExplodeImage(const char* imageId, int x, int y, bool atFront)
{
    // An unknown image id shows nothing.
    if (Kivo::Image* image = GetImageById(imageId))
        AddOverlay(new GfxAnimatedImage(image, CentreX(x), CentreY(y), true), atFront);
}

void GamePlayGfx::ShowFluids(int x1, int y1, int x2, int y2, baseCallback* callback)
{
    auto* stream = new GfxFluids(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                                 static_cast<float>(y2), callback);
    // The streams of one bonus set off one after another.
    stream->addPause(Kivo::RandomFloat(0.0f, 0.8f));
    AddEffect(stream);
}

void GamePlayGfx::ShowFlare(int x, int y, int targetX, int targetY, baseCallback* callback)
{
    // The start is a cell, turned into screen coordinates here, while the target is already in
    // screen coordinates.
    AddOverlay(new GfxFastFlareTarger(ExactCentreX(x), ExactCentreY(y), static_cast<float>(targetX),
                                      static_cast<float>(targetY), callback));
}

void GamePlayGfx::ShowExchange(int x1, int y1, int x2, int y2, baseCallback* callback)
{
    // When either cell is off the board, the callback is deleted without being run, so the caller
    // gives up ownership in both cases.
    if (!OnBoard(x1, y1) || !OnBoard(x2, y2)) {
        delete callback;
        return;
    }
    // The bricks already stand in each other's slots and show there at once;
    // the effect flies their pictures over the board meanwhile. They are
    // held only as long as the caller holds their cells.
    BrickBase* first = GetBrick(x1, y1);
    BrickBase* second = GetBrick(x2, y2);
    // Each end is given the picture of the brick that is now standing there, so each picture
    // starts where its brick stood before the exchange.
    auto* exchange = new GfxBricksExchange(ExactCentreX(x1), ExactCentreY(y1), BrickImage(second->GetCode()),
                                           ExactCentreX(x2), ExactCentreY(y2), BrickImage(first->GetCode()), callback);
    // Snapping both bricks into their cells makes them show in place at once, without moving.
    first->PlaceAt(x1, y1);
    second->PlaceAt(x2, y2);
    AddEffect(exchange);
}

void GamePlayGfx::ShowFlyChain(int x, int y, bool secondChain, float delay, baseCallback* callback)
{
    AddEffect(After(delay, new GfxFlyChain(CentreX(x), CentreY(y), secondChain, callback)));
}

void GamePlayGfx::ShowScore(int value, const char* textId)
{
    // The score text is shown at a fixed screen point, away from the board.
    AddOverlay(new GfxShowScore(58, 145, value, GetStringById(textId)));
}

void GamePlayGfx::ShowText(const std::string& text, int x, int y)
{
    AddOverlay(new GfxFlyText(text, ExactCentreX(x), ExactCentreY(y), GetFontById("FONT_BOARD")));
}

void GamePlayGfx::ShowNoMoves()
{
    auto* text = new GfxSwirlText(GetFontById("FONT_EFFECTS_BIG"), 400, 300, GetStringById("message_game_no_moves"));
    text->mColor = Kivo::Color(255, 255, 0);
    text->mHoldTime = 150.0f;
    text->mShadow = 1;
    AddOverlay(text);
}

void GamePlayGfx::OnCellBroken(int x, int y, int level)
{
    if (Kivo::Image* image = GetImageById("BRICK_MOD_CELL_EXPLODE")) {
        auto* effect = new GfxAnimatedImage(image, CentreX(x), CentreY(y), true);
        // A level-2 cell explodes tinted light blue, and any other level keeps the picture's own
        // colours.
        if (level == 2)
            effect->mColor = Kivo::Color(100, 200, 250);
        AddOverlay(effect, true);
    }
    Emit("cell_clouds_explode", CentreX(x), CentreY(y));
    PlaySound("SOUND_BREAK_CELL");
}

void GamePlayGfx::OnBrickDestroyed(int x, int y, int code)
{
    // Each game type has its own destruction picture and sound: 3 flies the brick away, 2 explodes
    // it, and any other type blows it up.
    switch (GetGameType()) {
    case 3:
        AddOverlay(new GfxBrickFlyaway(CentreX(x), CentreY(y), code));
        PlaySound("SOUND_EXPLODE_SIMPLE_CHAIN");
        break;
    case 2:
        AddOverlay(new GfxBrickExplode(CentreX(x), CentreY(y), code));
        Emit("brick_explode", CentreX(x), CentreY(y));
        PlaySound("SOUND_EXPLODE_SIMPLE_GROUP");
        break;
    default:
        AddOverlay(new GfxBrickBlowup(CentreX(x), CentreY(y), code));
        Emit("brick_explode", CentreX(x), CentreY(y));
        PlaySound("SOUND_EXPLODE_SIMPLE_SWAP");
        break;
    }
}

void GamePlayGfx::OnEnergizedDestroyed(int x, int y, int code)
{
    if (Kivo::Image* image = BrickImage(code))
        AddOverlay(BrickMesh(image, 10, ExactCentreX(x), ExactCentreY(y)));
    Emit("energized_exploded", CentreX(x), CentreY(y));
    PlaySound("SOUND_EXPLODE_ENERGIZED");
}

void GamePlayGfx::OnEnergyHit(int x, int y)
{
    Emit("brick_energy_explode", CentreX(x), CentreY(y));
}

void GamePlayGfx::OnBoxBroken(int x, int y)
{
    ExplodeImage("BRICK_MOD_BOX_EXPLODE", x, y, false);
    Emit("cell_clouds_explode", CentreX(x), CentreY(y));
    // The random pitch step is doubled, so breaking boxes spreads over twice the pitch range of
    // the chain and flight sounds.
    PlaySoundPitched("SOUND_BREAK_BOX", 2 * Kivo::RandomInt(-1, 1), 0);
}

void GamePlayGfx::OnChainBroken(int x, int y, int level)
{
    // Level 1 breaks both the frame and the first chain, and any other level breaks only the
    // second chain.
    if (level == 1) {
        ExplodeImage("BRICK_MOD_FRAME", x, y, false);
        ExplodeImage("BRICK_MOD_CHAIN1", x, y, false);
    } else {
        ExplodeImage("BRICK_MOD_CHAIN2", x, y, false);
    }
    PlaySoundPitched("SOUND_BREAK_CHAIN", Kivo::RandomInt(-1, 1), 0);
}

void GamePlayGfx::OnFlyDone(int, int)
{
    PlaySoundPitched("SOUND_FAST_FLY_DONE", Kivo::RandomInt(-1, 1), 0);
}

void GamePlayGfx::OnBonusActivated(int px, int py)
{
    Emit("bonus_ball_light", px, py);
    PlaySoundPitched("SOUND_BONUS_ACTIVATED", Kivo::RandomInt(-1, 1), 0);
}

void GamePlayGfx::OnBomb(int x, int y)
{
    Emit("bomb_explode", CentreX(x), CentreY(y));
    PlaySound("SOUND_BONUS_BOMB");
}

void GamePlayGfx::OnHint(int x, int y)
{
    Emit("brick_hint", CentreX(x), CentreY(y));
}

void GamePlayGfx::OnBigMatch(int x, int y)
{
    Emit("explode_match", CentreX(x), CentreY(y));
    PlaySound("SOUND_EXPLODE_BIGMATCH");
}

void GamePlayGfx::OnBiggerMatch(int x, int y)
{
    Emit("explode_match_big", CentreX(x), CentreY(y));
    PlaySound("SOUND_EXPLODE_BIGMATCH2");
}

void GamePlayGfx::OnShuffle(int px, int py)
{
    // The field cloud is emitted at a fixed screen point, and the bonus burst where the bonus was.
    Emit("shuffle_field", 400, 295);
    Emit("bonus_mix_explode", px, py);
    PlaySound("SOUND_BONUS_SHUFFLE");
}

void GamePlayGfx::OnLightning(int px, int py)
{
    Emit("bonus_fluid_explode", px, py);
    PlaySound("SOUND_BONUS_LIGHTNING");
    // The start sound follows the bonus sound after a delay of 50.
    PlaySoundDelayed("SOUND_BONUS_LIGHTNING_START", 50);
}

void GamePlayGfx::OnLightningHit(int x, int y)
{
    Emit("fluid_explode", CentreX(x), CentreY(y));
    PlaySound("SOUND_BONUS_LIGHTNING_EXPLODE");
}

void GamePlayGfx::OnEnergizer(int px, int py, float delay)
{
    Emit("energizer_start", px, py);
    // After delay, the energizer flies from the given screen point over the field, using the field
    // passed to it.
    AddOverlay(After(delay, new GfxEnergizerFly(px, py, static_cast<FieldBase*>(this))));
}

void GamePlayGfx::OnRow(int x, int y)
{
    AddEffect(new GfxExplodeRowFly(x, y));
    Emit("row_explode", CentreX(x), CentreY(y));
    PlaySound("SOUND_BONUS_ROW");
}

void GamePlayGfx::OnMagnet(int x, int y)
{
    Emit("magnet_explode", CentreX(x), CentreY(y));
    PlaySound("SOUND_BONUS_MAGNET");
}

void GamePlayGfx::OnMagnetEnd(int x, int y, float delay)
{
    // Both the explosion and its sound wait for the same delay, given in seconds for the effect
    // and scaled by 100 for the sound: 0.35 gives 35.
    AddOverlay(new GfxDelay(delay, static_cast<gfxBase*>(new GfxPyroSystem("magnet_explode", CentreX(x), CentreY(y)))));
    PlaySoundDelayed("SOUND_BONUS_MAGNET_END", static_cast<int>(delay * 100));
}

void GamePlayGfx::OnMagnetItem(Kivo::Image* image, float px, float py, float delay)
{
    if (image) {
        GfxExplodeBrickMesh* mesh = BrickMesh(image, 5, px, py);
        // The pieces wait for delay before they fly, so they break together with the delayed
        // explosion and sound below.
        mesh->mPieceLife = 1.0f;
        mesh->mWait = delay;
        AddOverlay(mesh);
    }
    AddOverlay(new GfxDelay(delay, static_cast<gfxBase*>(new GfxPyroSystem("magnet_item_explode", static_cast<int>(px),
                                                                           static_cast<int>(py)))));
    auto* sample = new GfxPlaySample("SOUND_BONUS_MAGNET_ITEM_EXPLODE", static_cast<int>(delay * 100));
    // Each item's sound gets its own random pitch from -5 to 5, so many items going off together
    // do not sound alike.
    sample->mPitch = Kivo::RandomInt(-5, 5);
    AddOverlay(sample);
}

void GamePlayGfx::OnMagnetLine(float x1, float y1, float x2, float y2, float delay)
{
    auto* line = new GfxLiveLightningLine(x1, y1, x2, y2);
    line->mGrowthSpeedFactor = 15.0f;
    line->mHoldTime = 0.2f;
    // The line is drawn with the board effects, while its sound goes to the overlay list.
    AddEffect(new GfxDelay(delay, static_cast<gfxBase*>(line)));
    auto* sample = new GfxPlaySample("SOUND_BONUS_MAGNET_LINE", static_cast<int>(delay * 100));
    sample->mPitch = Kivo::RandomInt(-5, 5);
    AddOverlay(sample);
}

void GamePlayGfx::OnKeyAppear(int x, int y)
{
    if (Kivo::Image* key = BrickImage(kBrickKey)) {
        auto* expand = new GfxImageExpand(CentreX(x), CentreY(y), key);
        // The key's picture grows from its own size to twice its size.
        expand->mStartScale = 1.0f;
        expand->mEndScale = 2.0f;
        expand->mSpeed = 1.0f;
        AddEffect(expand);
    }
    Emit("key_appear", CentreX(x), CentreY(y), true);
    PlaySound("SOUND_KEY_APPEAR");
}

void GamePlayGfx::OnHoleAppear(int x, int y)
{
    Emit("hole_appear", CentreX(x), CentreY(y), true);
}

void GamePlayGfx::OnKeyDone(int x, int y)
{
    Kivo::Image* key = BrickImage(kBrickKey);
    // A key picture that fails to load leaves only the particles and the sound.
    if (key)
        AddEffect(new GfxRotateFade(CentreX(x), CentreY(y), key));
    Emit("key_done", CentreX(x), CentreY(y), true);
    if (key) {
        auto* expand = new GfxImageExpand(CentreX(x), CentreY(y), key);
        expand->mStartScale = 1.0f;
        expand->mEndScale = 2.0f;
        expand->mSpeed = 1.0f;
        AddEffect(expand);
    }
    PlaySound("SOUND_KEY_DONE");
}

void GamePlayGfx::ShowLevelEndText(const char* textId)
{
    auto* text = new GfxParticledText(GetFontById("FONT_EFFECTS"), 400, 300, GetStringById(textId));
    text->mHoldTime = 80.0f;
    // The text comes 1.2 seconds after the end of the level, once the bricks have started to
    // leave.
    AddEffect(new GfxDelay(1.2f, static_cast<gfxBase*>(text)));
}

void GamePlayGfx::OnBonusLevelCompleted(const LevelMap& map, int targetX, int targetY, baseCallback* callback)
{
    // The callback is owned by the disappearing bricks from here on, and runs when they finish.
    AddEffect(new GfxBricksDisappear(map, targetX, targetY, callback));
    ShowLevelEndText("game_bonuslevel_completed");
    PlaySoundDelayed("SOUND_LEVEL_COMPLETED_TEXT", 80);
    PlaySoundDelayed("SOUND_BRICKS_FLYOUT2", 160);
}

void GamePlayGfx::OnLevelCompleted(const LevelMap& map, baseCallback* callback)
{
    AddEffect(new GfxBricksFlyaway(map, callback));
    ShowLevelEndText("game_level_completed");
    PlaySoundDelayed("SOUND_LEVEL_COMPLETED_TEXT", 80);
    PlaySound("SOUND_BRICKS_FLYOUT1");
}

void GamePlayGfx::SelectBrick(int x, int y)
{
    if (OnBoard(x, y))
        GetBrick(x, y)->SetState(1);
}

void GamePlayGfx::UnselectBrick(int x, int y)
{
    if (OnBoard(x, y))
        GetBrick(x, y)->StopState(1);
}

void GamePlayGfx::HighlightBrick(int x, int y)
{
    if (OnBoard(x, y))
        GetBrick(x, y)->SetState(2);
}

void GamePlayGfx::GlowBrick(int x, int y, int n)
{
    // The glow value grows by 0.125 for each n and is capped at 1: n = 4 gives 0.5, and n = 8 or
    // more gives 1.
    if (OnBoard(x, y))
        GetBrick(x, y)->StartState(3, std::min(static_cast<float>(n) * 0.125f, 1.0f));
}

void GamePlayGfx::UnglowBrick(int x, int y)
{
    if (OnBoard(x, y))
        GetBrick(x, y)->StopState(3);
}

void GamePlayGfx::ShowWrongSwap(int x1, int y1, int x2, int y2)
{
    if (!OnBoard(x1, y1) || !OnBoard(x2, y2))
        return;
    // Holding both cells for 0.4 keeps them out of other play while the bricks move back and
    // forth.
    AddHold(x1, y1, 0.4f);
    AddHold(x2, y2, 0.4f);
    BrickBase* first = GetBrick(x1, y1);
    BrickBase* second = GetBrick(x2, y2);
    // For each brick, the calls run in this order: a move to the other cell, state 5 with -30,
    // then a move back to its own cell, so the last target is where the brick started.
    first->MoveTo(x2, y2);
    first->StartState(5, -30.0f);
    first->MoveTo(x1, y1);
    second->MoveTo(x1, y1);
    second->StartState(5, -30.0f);
    second->MoveTo(x2, y2);
}

float GamePlayGfx::WaveTime(int pattern, int x, int y, int w)
{
    float fx = static_cast<float>(x), fy = static_cast<float>(y);
    switch (pattern) {
    // Pattern 0 runs diagonally at half a step per cell, pattern 1 runs out from the point (4.5,
    // 4.5), where (0, 0) gives 9, and pattern 2 runs row by row.
    case 0: return (fx + fy) * 0.5f;
    case 1: return std::fabs(fx - 4.5f) + std::fabs(fy - 4.5f);
    case 2: return fy;
    default: break;
    }
    // The spiral: ring r starts at its top-left corner and runs clockwise.
    int r = std::min(std::min(x, y), std::min(w - 1 - x, w - 1 - y));
    int k = 0;
    for (int i = 0; i < r; ++i)
        k += 4 * (w - 1 - 2 * i);
    int side = w - 1 - 2 * r;
    // Only the single centre cell of an odd width has a side of 0.
    if (side == 0)
        k += 0;
    else if (y == r)
        k += x - r;
    else if (x == w - 1 - r)
        k += side + (y - r);
    else if (y == w - 1 - r)
        k += 2 * side + (w - 1 - r - x);
    else
        k += 3 * side + (w - 1 - r - y);
    // Worked example: for w = 10 and (3, 1), r = 1 and the outer ring adds 36. With side 7, y == r
    // adds 2, so k = 38 and the time is 3.9.
    return 0.1f * static_cast<float>(k + 1);
}

void GamePlayGfx::StartWave(int pattern)
{
    // Patterns outside 0 to 3, such as the -1 from DoEvent, are replaced by a random one.
    if (pattern < 0 || pattern > 3)
        pattern = Kivo::RandomInt(0, 3);
    // The field is walked as mWidth by mWidth cells, and each brick's state 2 gets its wave time.
    for (int y = 0; y < mWidth; ++y)
        for (int x = 0; x < mWidth; ++x)
            GetBrick(x, y)->StartState(2, WaveTime(pattern, x, y, mWidth));
}
