/*
 * Widget for the match board. It animates a show/hide fade, a blackboard level, a rotation, and a
 * short lead-in that runs before each animated rotation. It reports these to its BoardListener as
 * field alpha, field offset (angle and scale), and rotation start and end. It also turns mouse
 * input into cell hover, drag, down and up events. UpdateF advances the animations, and the
 * rotation moves only once the lead-in has stopped. Input is ignored while any of these animations
 * runs or while the board is fully faded out. Update moves the widget each tick to the grid origin
 * plus the grid's shake.
 */
#include "game/match/Board.h"

#include "framework/widgets/WidgetManager.h"
#include "game/match/BoardListener.h"
#include "game/match/Grid.h"

#include <cmath>

namespace {

constexpr float kPi = 3.1415925f;
constexpr float kQuarter = 1.5707963f;
constexpr float kFullTurn = 6.2831850f;

// Snaps a value onto its target, leaving no motion between its previous and current readings.
void Jump(Kivo::LiveValue& value)
{
    value.mPrevious = value.mCurrent = value.mTarget;
}

} // namespace

// A square of the grid's board size on each side, placed at the grid origin.
Board::Board()
{
    const Grid* grid = Grid::Instance();
    Resize(grid->GetOriginX(), grid->GetOriginY(), grid->mBoardSize, grid->mBoardSize);
}

void Board::Show(bool show, bool animate)
{
    mShown.SetTarget(show ? 1.0f : 0.0f);
    // Only an immediate show or hide sets the visibility: an animated show
    // of a hidden board (a pause ended during its entrance) leaves it hidden
    // until the entrance shows it at once.
    if (!animate) {
        SetVisible(show);
        Jump(mShown);
    }
    if (mListener)
        mListener->SetFieldAlpha(mShown.mCurrent);
}

void Board::ShowBlackboard(bool on, bool animate)
{
    mBlackboard.SetTarget(on ? 1.0f : 0.0f);
    if (!animate)
        Jump(mBlackboard);
}

void Board::ResetRotation()
{
    mAngle = 0;
    mScale = 1;
    mRotation.mTarget = 0;
    Jump(mRotation);
    mLeadIn.mTarget = 0;
    Jump(mLeadIn);
}

// The target is quarters·π/2 and is not wrapped, so 5 gives about 7.85. While a rotation is
// running, a target more than a full turn from the current angle is ignored. An immediate turn
// sends RotateStart(false), SetFieldOffset(target, 1) and RotateDone(false) in that order.
void Board::RotateTo(int quarters, bool animate)
{
    float target = static_cast<float>(quarters) * kQuarter;
    if (mRotation.IsMoving() && std::fabs(target - mRotation.mCurrent) > kFullTurn)
        return;
    if (!animate) {
        if (mListener)
            mListener->RotateStart(false);
        mRotation.SetTarget(target);
        Jump(mRotation);
        mAngle = target;
        mScale = 1;
        if (mListener) {
            mListener->SetFieldOffset(target, 1);
            mListener->RotateDone(false);
        }
        return;
    }
    // Read before the new target is set, so that a target changed in the middle of a turn does not
    // restart the lead-in.
    bool running = mLeadIn.IsMoving() || mRotation.IsMoving();
    mRotation.SetTarget(target);
    if (!running) {
        mLeadIn.mPrevious = mLeadIn.mCurrent = 0;
        // The lead-in runs from 0 toward 0.12, and the rotation waits in UpdateF until it stops.
        mLeadIn.SetTarget(0.12f);
    }
}

int Board::GetQuarterTurns() const
{
    bool leadInQuiet = !mLeadIn.IsMoving() && !mLeadIn.JustStopped();
    float value = leadInQuiet ? mRotation.mTarget : mRotation.mCurrent;
    return static_cast<int>(value * 2 / kPi);
}

bool Board::IsRotating() const
{
    return mRotation.IsMoving() || mLeadIn.IsMoving();
}

bool Board::IsIdle() const
{
    return mVisible && !mShown.IsMoving() && !mLeadIn.IsMoving();
}

void Board::DrawBoard(Kivo::Graphics*) {}

void Board::DrawField(Kivo::Graphics*) {}

// The mouse counts as over the board only while the board is visible and its fade is above 0.
void Board::Update()
{
    Widget::Update();
    mMouseVisible = mVisible && mShown.mCurrent > 0;
    const Grid* grid = Grid::Instance();
    Move(grid->GetOriginX() + grid->mShakeX, grid->GetOriginY() + grid->mShakeY);
}

// Order matters here. When the lead-in stops, the hover is cleared and RotateStart(true) is sent.
// The rotation then advances in the same call, because it updates only while the lead-in is not
// moving.
void Board::UpdateF(float dt)
{
    Widget::UpdateF(dt);
    mShown.Update(dt);
    mLeadIn.Update(dt);
    mBlackboard.Update(dt);
    if (mLeadIn.JustStopped()) {
        Leave();
        if (mListener)
            mListener->RotateStart(true);
    }
    if (!mLeadIn.IsMoving()) {
        mRotation.Update(dt);
        if (mRotation.IsMoving()) {
            mAngle = mRotation.mCurrent;
            // The board shrinks mid-turn: at 45° the scale is 1 − 0.4 = 0.6, and at each quarter
            // it is 1.
            mScale = 1 - std::fabs(std::sin(2 * mAngle) * 0.4f);
            if (mListener)
                mListener->SetFieldOffset(mAngle, mScale);
        } else if (mRotation.JustStopped()) {
            // The remainder is negative for negative turns. For example, −1 becomes 3, so the
            // angle settles at 3π/2.
            int q = GetQuarterTurns() % 4;
            if (q < 0)
                q += 4;
            mRotation.mTarget = static_cast<float>(q) * kQuarter;
            Jump(mRotation);
            mAngle = mRotation.mCurrent;
            mScale = 1;
            if (mListener) {
                mListener->SetFieldOffset(mAngle, 1);
                mListener->RotateDone(true);
            }
            // Hover is enabled again, and the cell under the pointer is found afresh from its
            // widget-relative position.
            MouseEnter();
            int mx = 0, my = 0;
            if (GetMousePos(mx, my))
                MouseMove(mx - mX, my - mY);
        }
    }
    if (mShown.IsMoving() && mListener)
        mListener->SetFieldAlpha(mShown.mCurrent);
}

// False without a manager. Otherwise gives the manager's last recorded pointer position.
bool Board::GetMousePos(int& x, int& y) const
{
    if (!mManager)
        return false;
    x = mManager->mLastX;
    y = mManager->mLastY;
    return true;
}

// A board faded fully out also blocks input, even when nothing is moving.
bool Board::InputBlocked() const
{
    return mRotation.IsMoving() || mLeadIn.IsMoving() || mShown.IsMoving() || mShown.mCurrent == 0;
}

// False when there is no manager, or when the grid maps the point to no cell.
bool Board::MouseCell(int& x, int& y) const
{
    int mx = 0, my = 0;
    return GetMousePos(mx, my) && Grid::Instance()->ScreenToCell(mx, my, x, y);
}

// −1 in mHoverX means no cell is hovered.
void Board::LeaveHover()
{
    if (mHoverX >= 0 && mListener)
        mListener->CellLeave(mHoverX, mHoverY);
    mHoverX = mHoverY = -1;
}

// Forgets the hover cell so that the next move over the board enters a cell
// afresh.
void Board::Leave()
{
    LeaveHover();
    if (mListener)
        mListener->BoardLeave();
}

void Board::MouseEnter()
{
    Widget::MouseEnter();
    if (!InputBlocked() && mListener)
        mListener->BoardEnter();
}

void Board::MouseLeave()
{
    Widget::MouseLeave();
    // While input is blocked, the hover is kept. The lead-in's end clears it through Leave.
    if (!InputBlocked())
        Leave();
}

void Board::MouseMove(int x, int y)
{
    Widget::MouseMove(x, y);
    if (InputBlocked())
        return;
    int cx = 0, cy = 0;
    if (!MouseCell(cx, cy)) {
        LeaveHover();
        return;
    }
    // Staying in the same cell sends no event.
    if (cx == mHoverX && cy == mHoverY)
        return;
    LeaveHover();
    mHoverX = cx;
    mHoverY = cy;
    if (mListener)
        mListener->CellEnter(cx, cy);
}

// Reports the move from the previous hover cell, which is −1 when there was none, to the new cell,
// then makes the new cell the hover.
void Board::MouseDrag(int x, int y)
{
    Widget::MouseDrag(x, y);
    int cx = 0, cy = 0;
    if (InputBlocked() || !MouseCell(cx, cy) || (cx == mHoverX && cy == mHoverY))
        return;
    if (mListener)
        mListener->CellDrag(mHoverX, mHoverY, cx, cy);
    mHoverX = cx;
    mHoverY = cy;
}

void Board::MouseDownButton(int x, int y, int button, int clickCount)
{
    Widget::MouseDownButton(x, y, button, clickCount);
    int cx = 0, cy = 0;
    if (!InputBlocked() && MouseCell(cx, cy) && mListener)
        mListener->CellDown(cx, cy, button);
}

// A release outside the cells reports the negated widget coordinates in place of a cell.
void Board::MouseUpButton(int x, int y, int button, int clickCount)
{
    Widget::MouseUpButton(x, y, button, clickCount);
    if (InputBlocked() || !mListener)
        return;
    int cx = 0, cy = 0;
    if (MouseCell(cx, cy))
        mListener->BoardMouseUp(cx, cy);
    else
        mListener->BoardMouseUp(-x, -y);
}
