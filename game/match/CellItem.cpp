/*
 * A board cell drawn as its piece of the board image, or as a gap mark when its kind is 0. Its
 * visibility is a LiveValue that fades through SetState 1 or 2, and state 3 hides it at once.
 * StartState(4) starts a pulse after a delay, and state 5 turns on a light. Settle advances both
 * highlights once per call. Draw turns and scales the piece together with the board, then draws
 * the two highlights under the piece.
 */
#include "game/match/CellItem.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/Transform.h"
#include "framework/resources/ResourceHelpers.h"
#include "game/match/Grid.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Each image is looked up once here and may be null. Draw checks each one before use.
CellItem::CellItem(uint8_t kind, int x, int y)
    : CellBase(kind), mX(x), mY(y), mCells(GetImageById("IMAGE_BOARD_CELLS")),
      mRect(GetImageById("IMAGE_BOARD_CELL_RECT")), mHilightWay(GetImageById("IMAGE_BOARD_CELL_HILIGHTWAY")),
      mHilight(GetImageById("IMAGE_BOARD_CELL_HILIGHT"))
{
    // The cell starts fully visible, with no fade-in.
    mVisibility.mCurrent = mVisibility.mPrevious = 1;
}

void CellItem::Update(float dt)
{
    mVisibility.Update(dt);
}

// The pulse first waits mPulseDelay calls, then its phase falls from 1 by 0.02 per call, so it
// lasts 50 calls. The light rises or falls by 0.04 per call, so it takes 25 calls to go from 0 to
// 1.
void CellItem::Settle()
{
    if (mPulseOn) {
        if (mPulseDelay > 0)
            --mPulseDelay;
        else if ((mPulsePhase -= 0.02f) <= 0)
            mPulseOn = false;
    }
    mLit = std::clamp(mLit + (mLitOn ? 0.04f : -0.04f), 0.0f, 1.0f);
}

// Only state 4 uses `seconds`, as hundredths: 0.5 gives a delay of 50 Settle calls. Every other id
// goes to SetState, and `seconds` is ignored.
void CellItem::StartState(int id, float seconds)
{
    if (id != 4)
        return SetState(id);
    mPulseOn = true;
    mPulseDelay = static_cast<int>(seconds * 100);
    mPulsePhase = 1;
}

// State 1 fades in and state 2 fades out. A cell at rest away from the goal restarts from the
// opposite end: resting at 0.3, state 1 fades from 0. State 3 hides at once, state 5 turns the
// light on, and other ids do nothing.
void CellItem::SetState(int id)
{
    switch (id) {
    case 1:
    case 2: {
        float goal = id == 1 ? 1.0f : 0.0f;
        if (!mVisibility.IsMoving() && mVisibility.mCurrent != goal)
            mVisibility.mCurrent = 1 - goal;
        mVisibility.mTarget = goal;
        break;
    }
    case 3:
        mVisibility.mTarget = mVisibility.mCurrent = 0;
        break;
    case 5:
        mLitOn = true;
        break;
    default:
        break;
    }
}

void CellItem::StopState(int id)
{
    if (id == 4)
        mPulseOn = false;
    else if (id == 5)
        mLitOn = false;
}

void CellItem::ResetStates()
{
    mVisibility.mTarget = mVisibility.mCurrent = 1;
    // The light fades out from where it stands, as after StopState(5).
    StopState(4);
    StopState(5);
}

// The board image is cut into count × count pieces. For example, with 8 cells a 512-pixel image
// gives 64-pixel pieces. The transform first shifts the piece's centre relative to the image
// centre, (−96, −32) for cell (2, 3). It then rotates and scales about the board centre and moves
// the result back and on to the grid origin.
void CellItem::Draw(Kivo::Graphics& g, float angle, float scale, float alpha)
{
    if (!mCells)
        return;
    Grid* grid = Grid::Instance();
    int count = grid->GetCellCount();
    float w = static_cast<float>(mCells->GetWidth());
    float h = static_cast<float>(mCells->GetHeight());
    int pieceW = mCells->GetWidth() / count;
    int pieceH = mCells->GetHeight() / count;
    Kivo::Transform t;
    t.Translate(-w / 2, -h / 2);
    t.Translate(static_cast<float>(mX * pieceW) + pieceW / 2.0f, static_cast<float>(mY * pieceH) + pieceH / 2.0f);
    t.Rotate(angle);
    t.Scale(scale, scale);
    t.Translate(w / 2, h / 2);
    t.Translate(static_cast<float>(grid->GetOriginX()), static_cast<float>(grid->GetOriginY()));
    float visibility = mVisibility.mCurrent;
    float effective = alpha * visibility;

    g.PushState();
    g.SetColorizeImages(true);
    if (mPulseOn && mPulseDelay <= 0 && mHilightWay) {
        g.SetDrawMode(1);
        g.SetColorRGBA(255, 255, 255,
                       static_cast<int>(std::fabs(std::sin(std::numbers::pi_v<float> * mPulsePhase)) * effective * 80));
        g.DrawImageTransformF(mHilightWay, t, 0, 0);
    }
    if (mLit > 0 && mHilight) {
        g.SetDrawMode(1);
        // The light reaches at most 40 alpha.
        g.SetColorRGBA(255, 255, 255, static_cast<int>(mLit * effective * 40));
        g.DrawImageTransformF(mHilight, t, 0, 0);
    }
    g.SetDrawMode(0);
    Kivo::Rect piece(mX * pieceW, mY * pieceH, pieceW, pieceH);
    // True only when the cell is fully visible, its fade is at rest, and no outer alpha applies.
    bool full = visibility == 1 && !mVisibility.IsMoving() && alpha == 1;
    if (mKind == 0) {
        if (mRect) {
            // The gap mark's alpha follows the visibility alone, not the outer alpha.
            g.SetColorRGBA(0, 0, 0, static_cast<int>(80 * visibility));
            g.DrawImageTransformF(mRect, t, 0, 0);
        }
    } else if (HasFlag(kCellSecondHit)) {
        g.SetColorRGBA(100, 200, 250, full ? 255 : static_cast<int>(effective * 255));
        g.DrawImageTransformSrcF(mCells, t, piece, 0, 0);
    } else if (HasFlag(kCellBreakable)) {
        // A breakable cell is drawn uncoloured when fully shown, and colourized only to carry a
        // partial alpha.
        g.SetColorizeImages(!full);
        g.SetColorRGBA(255, 255, 255, static_cast<int>(effective * 255));
        g.DrawImageTransformSrcF(mCells, t, piece, 0, 0);
    }
    g.PopState();
}
