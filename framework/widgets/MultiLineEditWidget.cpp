/*
 * Extends the edit box to several word-wrapped rows with a vertical scroll bar. Rows breaks the
 * text at each '\n' and wraps each line to the text width, caching the result until the text or
 * width changes. Every caret, mouse and drawing method maps between text indices and a row and x
 * through that cache. mTopRow is the first visible row and ScrollTo keeps it in range; GetThumb
 * derives the thumb from it, and a thumb drag maps back.
 */
#include "framework/widgets/MultiLineEditWidget.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"

#include <algorithm>

namespace Kivo {

namespace {

enum Keys { KEY_END = 35, KEY_HOME = 36, KEY_UP = 38, KEY_DOWN = 40 };

constexpr int kTextMargin = 4; // left of the text and between it and the bar
constexpr int kTopMargin = 2;  // above the first row

} // namespace

MultiLineEditWidget::MultiLineEditWidget(int id, EditListener* listener) : EditWidget(id, listener)
{
    // Enter and pasted breaks then become '\n' in the text.
    mTakesLineBreaks = true;
}

void MultiLineEditWidget::SetFont(Font* font, Font* widthCheckFont)
{
    EditWidget::SetFont(font, widthCheckFont);
    // -1 forces Rows to rewrap with the new font even when text and width are unchanged.
    mRowsWidth = -1;
}

// At least 1, so dividing by it is always possible.
int MultiLineEditWidget::RowHeight() { return std::max(EnsureFont()->GetLineSpacing(), 1); }

int MultiLineEditWidget::TextWidth() const { return mWidth - kBarWidth - 2 * kTextMargin; }

// A row is [start, end) into mString. The '\n' or blank a row breaks at belongs to no row. Empty
// text gives one row {0,0}, a trailing '\n' gives a final empty row, and a room of 0 or less turns
// wrapping off.
const std::vector<MultiLineEditWidget::Row>& MultiLineEditWidget::Rows()
{
    const int room = TextWidth();
    if (mRowsWidth == room && mRowsText == mString)
        return mRows;
    mRows.clear();
    mRowsText = mString;
    mRowsWidth = room;
    Font* font = EnsureFont();
    const auto fits = [&](int from, int to) {
        return room <= 0 || font->StringWidth(mString.substr(size_t(from), size_t(to - from))) <= room;
    };
    int start = 0;
    for (;;) {
        const size_t lineBreak = mString.find('\n', size_t(start));
        const int lineEnd = lineBreak == std::string::npos ? Length() : int(lineBreak);
        // If five characters fit, "abc defgh" first finds a fit of 5. The search back from index 5
        // finds the blank at 3, so the rows are {0,3} and {4,9}.
        while (!fits(start, lineEnd)) {
            int fit = start + 1; // at least one character a row
            while (fit < lineEnd && fits(start, fit + 1))
                ++fit;
            // The character just after the fitting prefix is checked too, so a blank right there
            // allows a break at the full width.
            int blank = std::min(fit, lineEnd - 1);
            while (blank > start && mString[size_t(blank)] != ' ')
                --blank;
            if (blank > start) {
                mRows.push_back({start, blank});
                start = blank + 1;
            } else {
                // A word with no blank is cut at the width, so this row's end equals the next
                // row's start.
                mRows.push_back({start, fit});
                start = fit;
            }
        }
        mRows.push_back({start, lineEnd});
        if (lineEnd >= Length())
            break;
        start = lineEnd + 1;
    }
    return mRows;
}

// Gives the last row starting at or before index, never below 0. An index on the '\n' or blank
// between rows belongs to the row before it.
int MultiLineEditWidget::RowOf(int index)
{
    const std::vector<Row>& rows = Rows();
    const auto after = std::upper_bound(rows.begin(), rows.end(), index,
                                        [](int i, const Row& row) { return i < row.start; });
    return std::max(int(after - rows.begin()) - 1, 0);
}

// For a row cut inside a word, the caret index at its end is also the next row's start and RowOf
// would place it there, so the row ends one character earlier.
int MultiLineEditWidget::RowLast(int row)
{
    const std::vector<Row>& rows = Rows();
    const Row& r = rows[size_t(row)];
    const bool brokenInWord = size_t(row) + 1 < rows.size() && rows[size_t(row) + 1].start == r.end;
    return brokenInWord ? r.end - 1 : r.end;
}

// Indices outside the row are clamped to its ends.
int MultiLineEditWidget::XOnRow(int row, int index)
{
    const Row& r = Rows()[size_t(row)];
    index = std::clamp(index, r.start, r.end);
    return index == r.start ? 0 : EnsureFont()->StringWidth(mString.substr(size_t(r.start), size_t(index - r.start)));
}

// The caret passes a character once x reaches its exact midpoint; for one spanning 10 to 20 that
// is x of 15. It never goes beyond RowLast, so clicking right of a row stays on that row.
int MultiLineEditWidget::IndexOnRow(int row, int x)
{
    const int start = Rows()[size_t(row)].start;
    const int last = RowLast(row);
    int result = start;
    int a = 0;
    for (int i = start; i < last; ++i) {
        const int b = XOnRow(row, i + 1);
        if (x >= (a + b) / 2)
            result = i + 1;
        a = b;
    }
    return result;
}

// At least one, even when the box is shorter than a row.
int MultiLineEditWidget::VisibleRows() { return std::max((mHeight - 2 * kTopMargin) / RowHeight(), 1); }

int MultiLineEditWidget::MaxTopRow() { return std::max(int(Rows().size()) - VisibleRows(), 0); }

void MultiLineEditWidget::ScrollTo(int topRow)
{
    const int top = std::clamp(topRow, 0, MaxTopRow());
    if (top != mTopRow) {
        mTopRow = top;
        MarkDirty();
    }
}

// A height of 0 means no thumb, since every row fits. With a track of 100, 30 rows and 10 visible,
// the height is 33 (if the bar is narrower). At mTopRow 10 of a maximum of 20, the top is 1 + 67 *
// 10 / 20 = 34.
void MultiLineEditWidget::GetThumb(int& top, int& height)
{
    top = height = 0;
    const int rows = int(Rows().size());
    const int track = mHeight - 2;
    if (rows <= VisibleRows() || track <= 0)
        return;
    height = std::clamp(track * VisibleRows() / rows, std::min(kBarWidth, track), track);
    top = 1 + (track - height) * mTopRow / MaxTopRow();
}

// bigJump is ignored; the view scrolls only as far as needed to show the caret's row.
void MultiLineEditWidget::ScrollToCursor(bool)
{
    const int row = RowOf(mCursorPos);
    if (row < mTopRow)
        ScrollTo(row);
    else if (row >= mTopRow + VisibleRows())
        ScrollTo(row - VisibleRows() + 1);
    else
        ScrollTo(mTopRow); // the text may have lost rows
}

int MultiLineEditWidget::CharIndexAtX(int x, int y)
{
    const int rowY = y - kTopMargin;
    const int row = mTopRow + (rowY < 0 ? -1 : rowY / RowHeight()); // above the box: the row above
    // Rows past the end clamp to the last, so a click below the text lands on its last row.
    return IndexOnRow(std::clamp(row, 0, int(Rows().size()) - 1), x - kTextMargin);
}

// Home and End go to the ends of the caret's row, or with Ctrl to the text's ends. Up and Down
// keep the pixel x on the neighbouring row. On the first or last row they return the caret itself,
// so a selection without Shift is still dropped as for any move.
int MultiLineEditWidget::CaretTarget(int key, bool ctrl)
{
    const int row = RowOf(mCursorPos);
    switch (key) {
    case KEY_HOME:
        return ctrl ? 0 : Rows()[size_t(row)].start;
    case KEY_END:
        return ctrl ? Length() : RowLast(row);
    case KEY_UP:
    case KEY_DOWN: {
        const int to = row + (key == KEY_UP ? -1 : 1);
        if (to < 0 || to >= int(Rows().size()))
            return mCursorPos;
        return IndexOnRow(to, XOnRow(row, mCursorPos));
    }
    default:
        return -1;
    }
}

void MultiLineEditWidget::MouseDownButton(int x, int y, int button, int clickCount)
{
    int thumbTop, thumbHeight;
    GetThumb(thumbTop, thumbHeight);
    // The bar takes clicks only while it shows. Above or below the thumb pages by one screen; on
    // the thumb the grip offset is recorded for MouseDrag, and other buttons do nothing.
    if ((!thumbHeight && !mBarAlways) || x < mWidth - kBarWidth) {
        EditWidget::MouseDownButton(x, y, button, clickCount);
        return;
    }
    if (button != MOUSEBUTTON_LEFT)
        return;
    if (y < thumbTop)
        ScrollTo(mTopRow - VisibleRows());
    else if (y >= thumbTop + thumbHeight)
        ScrollTo(mTopRow + VisibleRows());
    else
        mThumbGrip = y - thumbTop;
}

void MultiLineEditWidget::MouseUpButton(int x, int y, int button, int clickCount)
{
    // A running thumb drag ends here instead of reaching the text selection handling.
    if (mThumbGrip >= 0)
        mThumbGrip = -1;
    else
        EditWidget::MouseUpButton(x, y, button, clickCount);
}

void MultiLineEditWidget::MouseDrag(int x, int y)
{
    if (mThumbGrip < 0) {
        EditWidget::MouseDrag(x, y);
        return;
    }
    int thumbTop, thumbHeight;
    GetThumb(thumbTop, thumbHeight);
    const int travel = mHeight - 2 - thumbHeight;
    if (!thumbHeight || travel <= 0)
        return;
    // The top row whose thumb lies nearest the pointer's place.
    const int top = y - mThumbGrip - 1;
    // Inverts GetThumb's top formula, rounding to nearest. With travel 67, a maximum of 20 and the
    // thumb's top at 34, (33 * 20 + 33) / 67 = 10.
    ScrollTo((top * MaxTopRow() + travel / 2) / travel);
}

// A positive delta scrolls up by that many rows.
void MultiLineEditWidget::MouseWheel(int delta) { ScrollTo(mTopRow - delta); }

// Unlike the one-line box, the caret here is simply not drawn in the off phase.
void MultiLineEditWidget::Draw(Graphics* g)
{
    Font* font = EnsureFont();
    g->SetColor(GetColor(EDIT_COLOR_BKG));
    g->FillRect(0, 0, mWidth, mHeight);

    const std::vector<Row>& rows = Rows();
    const int h = RowHeight();
    const int room = std::max(TextWidth(), 0);
    const bool marked = mHasFocus || mDrawSelOverride;
    // The selection, or a caret two pixels wide that vanishes in the off
    // phase of the blink.
    const int from = HasSelection() ? std::min(mCursorPos, mHilitePos) : mCursorPos;
    const int to = HasSelection() ? std::max(mCursorPos, mHilitePos) : mCursorPos;
    const int caretRow = RowOf(mCursorPos);
    // One extra row, so a partly visible last row is drawn and clipped.
    const int last = std::min(mTopRow + VisibleRows() + 1, int(rows.size()));
    for (int i = mTopRow; i < last; ++i) {
        const Row& row = rows[size_t(i)];
        const int y = kTopMargin + (i - mTopRow) * h;
        const std::string text = mString.substr(size_t(row.start), size_t(row.end - row.start));
        const auto drawText = [&](Graphics& pass, int color) {
            pass.SetFont(font);
            pass.SetColor(GetColor(color));
            pass.DrawString(text, kTextMargin, y + font->GetAscent());
        };
        Graphics pass(*g);
        pass.ClipRect(kTextMargin, kTopMargin, room, mHeight - 2 * kTopMargin);
        drawText(pass, EDIT_COLOR_TEXT);
        int a = 0, b = 0;
        // XOnRow clamps from and to into each row's span, so a selection across rows highlights
        // the middle rows whole.
        if (HasSelection() && from <= row.end && to > row.start) {
            a = XOnRow(i, from);
            b = XOnRow(i, to);
        } else if (!HasSelection() && i == caretRow && mShowingCursor) {
            a = XOnRow(i, mCursorPos);
            b = a + 2;
        }
        if (!marked || a == b)
            continue;
        pass.ClipRect(kTextMargin + a, y, b - a, h);
        pass.SetColor(GetColor(EDIT_COLOR_HILITE));
        pass.FillRect(kTextMargin + a, y, b - a, h);
        drawText(pass, EDIT_COLOR_HILITE_TEXT);
    }

    int thumbTop, thumbHeight;
    GetThumb(thumbTop, thumbHeight);
    // The bar's background shows while a thumb exists or mBarAlways is set; the thumb is inset 2
    // pixels on each side.
    if (thumbHeight || mBarAlways) {
        g->SetColorRGBA(224, 224, 224, 255);
        g->FillRect(mWidth - kBarWidth, 0, kBarWidth, mHeight);
    }
    if (thumbHeight) {
        g->SetColorRGBA(128, 128, 128, 255);
        g->FillRect(mWidth - kBarWidth + 2, thumbTop, kBarWidth - 4, thumbHeight);
    }
    g->SetColor(GetColor(EDIT_COLOR_OUTLINE));
    g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
}

} // namespace Kivo
