#pragma once
// A text box of several lines, on the one-line edit box's editing (caret,
// selection, clipboard, undo, limits, listener): Enter breaks the line, a
// line wider than the box wraps after its last blank that fits (or where it
// stops fitting), Up and Down move the caret between rows, Home and End to
// the ends of its row (with Ctrl, of the whole text). When the rows do not
// all fit (or always, with mBarAlways), a scroll bar at the right edge moves
// through them: its thumb drags, a click beside the thumb turns a page, and
// the wheel scrolls a row per notch.
#include "framework/widgets/EditWidget.h"

#include <string>
#include <vector>

namespace Kivo {

class MultiLineEditWidget : public EditWidget {
public:
    // A row shows the text [start, end); the next row begins at end, or
    // after the line break or the blank the row ended at.
    struct Row {
        int start;
        int end;
    };
    static constexpr int kBarWidth = 14;

    MultiLineEditWidget(int id, EditListener* listener);

    void Draw(Graphics* g) override;
    void MouseDownButton(int x, int y, int button, int clickCount) override;
    void MouseUpButton(int x, int y, int button, int clickCount) override;
    void MouseDrag(int x, int y) override;
    void MouseWheel(int delta) override;
    void SetFont(Font* font, Font* widthCheckFont = nullptr) override;
    // The caret index nearest to (x, y) inside the box.
    int CharIndexAtX(int x, int y) override;
    // Scrolls the caret's row into view.
    void ScrollToCursor(bool bigJump) override;

    // The rows of the text at the box's present width.
    const std::vector<Row>& Rows();
    // The row the caret index shows on.
    int RowOf(int index);
    // Whole rows that fit, and the top row that shows the last one.
    int VisibleRows();
    int MaxTopRow();
    // Clamped to the rows there are.
    void ScrollTo(int topRow);
    // The scroll bar's thumb; a height of 0 when every row fits.
    void GetThumb(int& top, int& height);

    int mTopRow = 0;
    // How far below the thumb's top it is held; -1 while not dragged.
    int mThumbGrip = -1;
    // The bar stands also when every row fits, empty, as a window's
    // vertical scroll bar does.
    bool mBarAlways = false;

protected:
    int CaretTarget(int key, bool ctrl) override;

private:
    int RowHeight();
    // Room for the text between the margins, left of the bar.
    int TextWidth() const;
    // The last caret index on the row: a row broken inside a word ends one
    // before the next row's start, which shows on the next row.
    int RowLast(int row);
    // From the row's left edge to the caret index on it.
    int XOnRow(int row, int index);
    // The caret index on the row nearest to x.
    int IndexOnRow(int row, int x);

    std::vector<Row> mRows;
    // What the rows were laid out for.
    std::string mRowsText;
    int mRowsWidth = -1;
};

} // namespace Kivo
