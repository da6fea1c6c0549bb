/*
 * Runs the group mode of play: hovering a cell flood-marks the connected bricks of the same code,
 * and a click destroys the marked group when it holds at least three. The marks live as a flag on
 * each cell, set by FloodMark and cleared by ClearMarks, by CellLeave or by the click itself, and
 * the brick glow follows them. The hovered cell is kept in mGroupX/mGroupY, so ShowGroupAgain can
 * rebuild the marks after the board changes. Update does that while the field is busy and once
 * more when it settles. While a bonus is armed, the pointer events go to its preview instead.
 */
#include "game/play/GamePlayGroup.h"

#include "game/match/BrickBase.h"
#include "game/match/CellBase.h"
#include "game/match/Grid.h"
#include "game/match/SolverChain.h"

GamePlayGroup::GamePlayGroup()
{
    mSolver = std::make_unique<SolverChain>(this, this);
    mCombos.AddType(0, 0.8f, 3);
    mCombos.AddType(6, 0.4f, 5);
}

int GamePlayGroup::FloodMark(int x, int y)
{
    // Stops on cells that are off the board, already marked or not selectable, so each cell counts
    // once and the recursion ends; a start cell that fails any of these gives 0.
    if (!IsCell(x, y) || (GetCellFlags(x, y) & kCellGroupMark) || !IsSelectableBrick(x, y))
        return 0;
    GetCell(x, y)->SetFlag(kCellGroupMark);
    int code = GetBrickCode(x, y);
    int count = 1;
    const Grid* grid = Grid::Instance();
    // Tries the eight surrounding offsets and the cell itself; the grid's AreNeighbours picks
    // which count, and the mark stops a recount. Example: start A has same-code neighbours B and
    // C, and C touches D, so the result is 1 + 1 + (1 + 1) = 4.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            int nx = x + dx, ny = y + dy;
            if (grid->AreNeighbours(x, y, nx, ny) && IsCell(nx, ny) && GetBrickCode(nx, ny) == code &&
                IsSelectableBrick(nx, ny))
                count += FloodMark(nx, ny);
        }
    return count;
}

void GamePlayGroup::ClearMarks()
{
    // Also removes the glow from every brick, so the marks and the glow are cleared together.
    for (int y = 0; y < mWidth; ++y)
        for (int x = 0; x < mWidth; ++x) {
            GetCell(x, y)->ClearFlag(kCellGroupMark);
            UnglowBrick(x, y);
        }
}

void GamePlayGroup::CellEnter(int x, int y)
{
    NoteHover(x, y);
    // The group's cell follows the pointer also while a bonus is aimed: the
    // board tells of a cell only when the pointer enters it, so a click
    // there after the bonus must find its group from this cell, not from
    // the one the pointer left before.
    mGroupX = x;
    mGroupY = y;
    if (GetArmedCursor() != 0) {
        BonusPreview(x, y, true);
        return;
    }
    // A group under three is not shown: its partial marks are removed and only the hovered brick
    // is highlighted, which also leaves a later click with nothing to destroy.
    int n = FloodMark(x, y);
    if (n < 3) {
        ClearMarks();
        HighlightBrick(x, y);
        return;
    }
    // Each marked brick glows with the size of the group, e.g. 5 for a five-brick group.
    for (int cy = 0; cy < mWidth; ++cy)
        for (int cx = 0; cx < mWidth; ++cx)
            if (GetCellFlags(cx, cy) & kCellGroupMark)
                GlowBrick(cx, cy, n);
}

void GamePlayGroup::CellLeave(int x, int y)
{
    NoteHover(-1, -1);
    if (GetArmedCursor() != 0) {
        BonusPreview(x, y, false);
        return;
    }
    ClearMarks();
    ClearSelection();
}

void GamePlayGroup::CellDrag(int x1, int y1, int x2, int y2)
{
    CellLeave(x1, y1);
    CellEnter(x2, y2);
}

void GamePlayGroup::CellDown(int x, int y, int button)
{
    // Button 1 only cancels an armed bonus; it never destroys a group.
    if (button == 1) {
        CancelArmedBonus();
        return;
    }
    if (GetArmedCursor() != 0) {
        ApplyArmedBonus(x, y);
        return;
    }
    // Rebuilds the marks from the bricks at the hovered cell now, so the click acts on the current
    // group and not on one marked before the board moved.
    ShowGroupAgain();
    int destroyed = 0, colour = 0;
    for (int cx = 0; cx < mWidth; ++cx)
        for (int cy = 0; cy < mWidth; ++cy) {
            if (!(GetCellFlags(cx, cy) & kCellGroupMark))
                continue;
            GetCell(cx, cy)->ClearFlag(kCellGroupMark);
            UnglowBrick(cx, cy);
            int code = GetBrickCode(cx, cy);
            // Only results with bit 2 set count as destroyed; colour keeps the code of the last
            // such brick, in column order.
            if (DestroyAt(cx, cy, kDestroyGroup) & 2) {
                colour = code;
                ++destroyed;
            }
        }
    // A click that removes nothing, e.g. on a group of two, is reported to the combo tracker as
    // type 6 at the clicked cell.
    if (destroyed > 0)
        BricksRemoved(x, y, colour, destroyed);
    else
        mCombos.Hit(6, x, y);
}

void GamePlayGroup::ClearSelection()
{
    // The marks go first, so no glow or group flag outlives the base selection.
    ClearMarks();
    GamePlayBase::ClearSelection();
}

void GamePlayGroup::ShowGroupAgain()
{
    // Leaving and entering the cell again shows the group, or with a bonus
    // armed its preview, on the bricks that stand there now.
    if (!IsInside(mGroupX, mGroupY))
        return;
    int hx = mGroupX, hy = mGroupY;
    CellLeave(hx, hy);
    CellEnter(hx, hy);
}

void GamePlayGroup::Update()
{
    GamePlayBase::Update();
    FallAndRefill(!mLocked);
    ProcessHitCells();
    ProcessTimedActions();
    UpdateGfx();
    // While the field is busy the group is rebuilt every tenth tick (10, 20, 30 …) and once more
    // on the first idle tick, so the glow follows the falling bricks.
    if (IsBusy()) {
        mFieldWasBusy = true;
        if (mTick % 10 == 0)
            ShowGroupAgain();
    } else if (mFieldWasBusy) {
        mFieldWasBusy = false;
        ShowGroupAgain();
    }
}

void GamePlayGroup::UpdateF(float dt)
{
    GamePlayBase::UpdateF(dt);
    UpdateGfxF(dt);
}

void GamePlayGroup::DrawField(Kivo::Graphics* g)
{
    DrawFieldBase(g);
}
