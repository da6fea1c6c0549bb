/*
 * Implements the one-line edit box. Key and mouse events change mString, the caret mCursorPos and
 * the selection anchor mHilitePos. Every key goes through ProcessKey, which snapshots the state,
 * applies one action, trims the text to its limits, clamps the caret, scrolls, lets the listener
 * veto the result and records undo. Widths are measured on the displayed string, so a password box
 * measures its mask characters. Draw paints the text twice: once plainly, then clipped to the
 * selection or caret rectangle in the highlight colours, with mLeftPos as the first visible
 * character.
 */
#include "framework/widgets/EditWidget.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/SysFont.h"
#include "framework/widgets/EditListener.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>
#include <cstdlib>

namespace Kivo {

namespace {

// Key codes as KeyDown receives them; KeyDown skips the letter range because letters arrive again
// through KeyChar.
enum Keys {
    KEY_BACK = 8,
    KEY_RETURN = 13,
    KEY_SHIFT = 16,
    KEY_CONTROL = 17,
    KEY_END = 35,
    KEY_HOME = 36,
    KEY_LEFT = 37,
    KEY_UP = 38,
    KEY_RIGHT = 39,
    KEY_DOWN = 40,
    KEY_DELETE = 46,
    KEY_A = 65,
    KEY_Z = 90,
};

// Characters typed with Ctrl held.
enum CtrlChars { CHAR_COPY = 3, CHAR_PASTE = 22, CHAR_CUT = 24, CHAR_UNDO = 26 };

constexpr int kTextMargin = 4; // on each side of the text

} // namespace

EditWidget::EditWidget(int id, EditListener* listener) : mId(id), mEditListener(listener)
{
    // One RGB row per EditColor entry, in that enum's order, so the count passed is five.
    static const int kColors[5][3] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}};
    SetColorsRGB(kColors, 5);
}

// The box owns mFont and every width-check font, which SetFont duplicates; the listener is not
// deleted here.
EditWidget::~EditWidget()
{
    delete mFont;
    for (WidthCheck& check : mWidthCheckList)
        delete check.mFont;
}

// Made on first need, so measuring and drawing work before any SetFont; the box owns it from then
// on.
Font* EditWidget::EnsureFont()
{
    if (!mFont)
        mFont = new SysFont("Arial Unicode MS", 10);
    return mFont;
}

// The caller keeps its own fonts because only duplicates are stored. A null font clears mFont, and
// EnsureFont makes the default again later. The width-check list is rebuilt with at most one
// entry, whose -1 limit defers to mMaxPixels.
void EditWidget::SetFont(Font* font, Font* widthCheckFont)
{
    delete mFont;
    mFont = font ? font->Duplicate() : nullptr;
    for (WidthCheck& check : mWidthCheckList)
        delete check.mFont;
    mWidthCheckList.clear();
    if (widthCheckFont)
        mWidthCheckList.push_back({widthCheckFont->Duplicate(), -1});
}

// The undo state is left untouched. With leftPosToZero false, the view scrolls in steps of 10
// until the caret at the end fits.
void EditWidget::SetText(const std::string& text, bool leftPosToZero)
{
    mString = text;
    mCursorPos = Length();
    mHilitePos = 0;
    if (leftPosToZero)
        mLeftPos = 0;
    else
        ScrollToCursor(true);
    MarkDirty();
}

// For a password box the mask is rebuilt on every call, so the returned reference holds only until
// the next call.
const std::string& EditWidget::GetDisplayString()
{
    if (mPasswordChar == 0)
        return mString;
    mPasswordDisplayString.assign(mString.size(), mPasswordChar);
    return mPasswordDisplayString;
}

// Both ends are clamped into the display string, with to never before from, so out-of-range or
// reversed indices give 0 instead of throwing; from 3 and to 1 yield 0.
int EditWidget::DisplayWidth(int from, int to)
{
    const std::string& display = GetDisplayString();
    const int length = static_cast<int>(display.size());
    from = std::clamp(from, 0, length);
    to = std::clamp(to, from, length);
    return from == to ? 0 : EnsureFont()->StringWidth(display.substr(from, to - from));
}

// Only ASCII letters, digits and '_' count, so bytes above 127 always end a word.
bool EditWidget::IsPartOfWord(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Walks the visible characters from mLeftPos, with a the width up to character i and b the width
// through it. The caret goes after i once x reaches the midpoint plus 5: for a character spanning
// 10 to 20 pixels, x must be at least 20. y is ignored.
int EditWidget::CharIndexAtX(int x, int)
{
    int result = 0;
    int a = 0;
    for (int i = mLeftPos; i < Length(); ++i) {
        const int b = DisplayWidth(mLeftPos, i + 1);
        if (x >= (a + b) / 2 + 5)
            result = i + 1;
        a = b;
    }
    return result;
}

// Scrolls left first, step characters at a time and never below 0, until the caret is not left of
// mLeftPos. Only once a font exists does it scroll right, until the text from mLeftPos to the
// caret is narrower than the room. With bigJump the step is 10, so scrolling left can uncover up
// to 9 characters before the caret.
void EditWidget::ScrollToCursor(bool bigJump)
{
    const int step = bigJump ? 10 : 1;
    while (mCursorPos < mLeftPos) {
        mLeftPos = std::max(0, mLeftPos - step);
        MarkDirty();
    }
    if (!mFont)
        return;
    const int room = mWidth - 2 * kTextMargin;
    // A room of 0 or less skips scrolling right entirely.
    while (room > 0 && DisplayWidth(0, mCursorPos) - DisplayWidth(0, mLeftPos) >= room) {
        // Never past the caret, nor past the last character: a caret that
        // cannot fit ends the scroll instead of looping.
        const int next = std::min({Length() - 1, mLeftPos + step, mCursorPos});
        if (next <= mLeftPos)
            break;
        mLeftPos = next;
        MarkDirty();
    }
}

// The anchor moves back to the start of the word, and the caret moves past the word characters
// that follow. The character under the caret is always taken. In "ab cd", a caret at 3 gives
// anchor 3 and caret 5, selecting "cd"; a caret on the blank at 2 selects all of "ab cd".
void EditWidget::SelectWordAtCursor()
{
    if (mCursorPos >= Length())
        return;
    mHilitePos = mCursorPos;
    while (mHilitePos > 0 && IsPartOfWord(mString[mHilitePos - 1]))
        --mHilitePos;
    while (mCursorPos < Length() - 1 && IsPartOfWord(mString[mCursorPos + 1]))
        ++mCursorPos;
    if (mCursorPos < Length())
        ++mCursorPos;
}

// Both ends are clamped into the text before erasing, so an anchor left past a shorter text cannot
// push erase out of range. The caret lands at the lower end.
void EditWidget::DeleteSelection()
{
    const int from = std::clamp(std::min(mCursorPos, mHilitePos), 0, Length());
    const int to = std::clamp(std::max(mCursorPos, mHilitePos), from, Length());
    mString.erase(from, to - from);
    mCursorPos = from;
    mHilitePos = -1;
}

bool EditWidget::FitsFontAndListener(char c)
{
    // Characters to which the font gives no width are refused.
    return EnsureFont()->CharWidth(c) > 0 && (!mEditListener || mEditListener->AllowChar(mId, c));
}

bool EditWidget::AcceptsTypedChar(char c)
{
    if (c == '\n')
        return mTakesLineBreaks && (!mEditListener || mEditListener->AllowChar(mId, c));
    const unsigned char code = static_cast<unsigned char>(c);
    WidgetHost* app = mManager ? mManager->mApp : nullptr;
    // Read as unsigned char so that bytes above 127 compare against the 127 or 255 limit; bytes
    // below 32 never enter the text.
    const int highest = mTakesHighChars || (app && app->AllowHighCharacters()) ? 255 : 127;
    return code >= 32 && code <= highest && FitsFontAndListener(c);
}

// Characters the font or listener refuse are dropped one by one instead of failing the whole
// paste. No length or width limit applies here; ProcessKey's EnforceLimits trims afterwards.
void EditWidget::Paste()
{
    WidgetHost* app = mManager ? mManager->mApp : nullptr;
    const std::string clip = app ? app->GetClipboard() : std::string();
    std::string pasted;
    if (mTakesLineBreaks) {
        // Each "\r\n", "\r" or "\n" of the clipboard is one line break.
        for (size_t i = 0; i < clip.size(); ++i) {
            const char c = clip[i] == '\r' ? '\n' : clip[i];
            if (clip[i] == '\r' && i + 1 < clip.size() && clip[i + 1] == '\n')
                ++i;
            if (c == '\n' ? AcceptsTypedChar(c) : FitsFontAndListener(c))
                pasted += c;
        }
    } else {
        // Without line breaks, only the clipboard's first line is kept.
        for (char c : clip.substr(0, clip.find_first_of("\r\n")))
            if (FitsFontAndListener(c))
                pasted += c;
    }
    if (HasSelection())
        DeleteSelection();
    // std::string::insert throws on an index past the end, so the caret is clamped first.
    mCursorPos = std::clamp(mCursorPos, 0, Length());
    mString.insert(mCursorPos, pasted);
    mCursorPos += static_cast<int>(pasted.size());
    mHilitePos = -1;
}

// Cuts characters from the end of the text, whatever the caret's place: first to mMaxChars, then
// until the text fits every width check, or mMaxPixels in the box's own font when the list is
// empty. The raw text is measured, not the password display.
void EditWidget::EnforceLimits()
{
    if (mMaxChars >= 0 && Length() > mMaxChars)
        mString.resize(mMaxChars);
    const auto cut = [this](Font* font, int limit) {
        while (!mString.empty() && font->StringWidth(mString) > limit)
            mString.pop_back();
    };
    if (!mWidthCheckList.empty()) {
        for (WidthCheck& check : mWidthCheckList) {
            const int limit = check.mMaxPixels >= 1 ? check.mMaxPixels : mMaxPixels;
            if (limit >= 1) // without any limit nothing is cut
                cut(check.mFont, limit);
        }
    } else if (mMaxPixels >= 1) {
        cut(EnsureFont(), mMaxPixels);
    }
}

// Ctrl makes no difference here; Up and Down return -1, which makes ProcessKey keep the selection.
int EditWidget::CaretTarget(int key, bool)
{
    return key == KEY_HOME ? 0 : key == KEY_END ? Length() : -1;
}

// The snapshot taken before acting lets AllowText reject the result wholesale and becomes the undo
// state. changed is set only where an edit starts a new undo step. Typing or deleting at the
// running mLastModifyIdx leaves the first key's snapshot in place, so one undo removes the whole
// run.
void EditWidget::ProcessKey(int key, char c)
{
    if (key == KEY_SHIFT || key == KEY_CONTROL)
        return;
    // Enter then takes the typed-character path as '\n' instead of handing the text to the
    // listener.
    if (key == KEY_RETURN && mTakesLineBreaks) {
        key = 0;
        c = '\n';
    }
    const bool shift = mManager && mManager->IsKeyDown(KEY_SHIFT);
    const bool ctrl = mManager && mManager->IsKeyDown(KEY_CONTROL);
    bool clearSelection = !shift;
    bool changed = false;
    // The anchor is set before the caret moves, so Shift+Right from 2 selects [2,3).
    if (shift && !HasSelection())
        mHilitePos = mCursorPos;

    const std::string oldString = mString;
    const int oldCursor = mCursorPos;
    const int oldHilite = mHilitePos;
    WidgetHost* app = mManager ? mManager->mApp : nullptr;

    // The displayed text is copied, so a password box copies mask characters. Copy keeps the
    // selection; Cut without a selection changes nothing.
    if (key == 0 && (c == CHAR_COPY || c == CHAR_CUT)) {
        if (c == CHAR_COPY || !HasSelection())
            clearSelection = false;
        if (HasSelection()) {
            const int from = std::min(mCursorPos, mHilitePos), to = std::max(mCursorPos, mHilitePos);
            const std::string& display = GetDisplayString();
            if (app && to <= static_cast<int>(display.size()))
                app->CopyToClipboard(display.substr(from, to - from));
            if (c == CHAR_CUT) {
                DeleteSelection();
                changed = true;
            }
        }
    } else if (key == 0 && c == CHAR_PASTE) {
        Paste();
        changed = true;
    } else if (key == 0 && c == CHAR_UNDO) {
        // Swapping means a second undo redoes. Setting mLastModifyIdx to -1 makes the next
        // Backspace or Delete start a fresh undo step.
        std::swap(mString, mUndoString);
        std::swap(mCursorPos, mUndoCursor);
        std::swap(mHilitePos, mUndoHilitePos);
        mLastModifyIdx = -1;
        clearSelection = false;
    } else if (key == KEY_LEFT) {
        // Skips the non-word characters, then the word before the caret, landing on the word's
        // start: in "ab cd" a caret at 5 goes to 3. Plain Left may reach -1; the clamp after the
        // branches brings it back to 0.
        if (ctrl) {
            while (mCursorPos > 0 && !IsPartOfWord(mString[mCursorPos - 1]))
                --mCursorPos;
            while (mCursorPos > 0 && IsPartOfWord(mString[mCursorPos - 1]))
                --mCursorPos;
        } else if (shift || !HasSelection()) {
            --mCursorPos;
        } else {
            // Without Shift, Left on a selection collapses it to its left end.
            mCursorPos = std::min(mCursorPos, mHilitePos);
        }
    } else if (key == KEY_RIGHT) {
        // Ctrl stops just before the next word, and the shared step below moves one further onto
        // its start: in "ab cd", 0 becomes 3.
        if (ctrl) {
            while (mCursorPos < Length() - 1 && IsPartOfWord(mString[mCursorPos + 1]))
                ++mCursorPos;
            while (mCursorPos < Length() - 1 && !IsPartOfWord(mString[mCursorPos + 1]))
                ++mCursorPos;
        }
        if (!shift && HasSelection())
            mCursorPos = std::max(mCursorPos, mHilitePos);
        else
            ++mCursorPos;
    } else if (key == KEY_BACK) {
        if (HasSelection()) {
            DeleteSelection();
            changed = true;
        } else if (mCursorPos > 0 && mCursorPos <= Length()) {
            mString.erase(mCursorPos - 1, 1);
            --mCursorPos;
            mHilitePos = -1;
            if (mCursorPos != mLastModifyIdx)
                changed = true;
            mLastModifyIdx = mCursorPos - 1;
        }
    } else if (key == KEY_DELETE) {
        if (HasSelection()) {
            DeleteSelection();
            changed = true;
        } else if (mCursorPos >= 0 && mCursorPos < Length()) {
            // The caret stays put, so repeated Deletes hit the same index and only the first
            // records undo.
            mString.erase(mCursorPos, 1);
            if (mCursorPos != mLastModifyIdx)
                changed = true;
            mLastModifyIdx = mCursorPos;
        }
    } else if (key == KEY_HOME || key == KEY_END || key == KEY_UP || key == KEY_DOWN) {
        const int to = CaretTarget(key, ctrl);
        if (to >= 0)
            mCursorPos = to;
        else
            clearSelection = false;
    } else if (key == KEY_RETURN) {
        // The text itself is unchanged.
        if (mEditListener)
            mEditListener->EditWidgetText(mId, mString);
    } else if (!AcceptsTypedChar(c)) {
        clearSelection = false;
    } else {
        if (HasSelection()) {
            DeleteSelection();
            changed = true;
        } else if (mCursorPos != mLastModifyIdx + 1) {
            changed = true;
        }
        mCursorPos = std::clamp(mCursorPos, 0, Length());
        mString.insert(mString.begin() + mCursorPos, c);
        mLastModifyIdx = mCursorPos;
        ++mCursorPos;
        mHilitePos = -1;
        ScrollToCursor(false);
    }

    // Trimming can shorten the text below the caret, so clamping follows it. Scrolling needs the
    // clamped caret, and the selection is dropped only once the caret's final place is known.
    EnforceLimits();
    mCursorPos = std::clamp(mCursorPos, 0, Length());
    if (mHilitePos > Length()) // an undone selection may lie past a shorter text
        mHilitePos = Length();
    // Moving the caret restarts the blink in the visible phase.
    if (mCursorPos != oldCursor) {
        mBlinkAcc = 0;
        mShowingCursor = true;
    }
    ScrollToCursor(true);
    if (clearSelection || mHilitePos == mCursorPos)
        mHilitePos = -1;
    // A rejected text restores the snapshot, but mLeftPos and the blink keep their changes.
    if (mEditListener && !mEditListener->AllowText(mId, mString)) {
        mString = oldString;
        mCursorPos = oldCursor;
        mHilitePos = oldHilite;
    } else if (changed) {
        mUndoString = oldString;
        mUndoCursor = oldCursor;
        mUndoHilitePos = oldHilite;
    }
    MarkDirty();
}

void EditWidget::KeyChar(char c) { ProcessKey(0, c); }

void EditWidget::KeyDown(int key)
{
    // Letters arrive as characters.
    if ((key < KEY_A || key > KEY_Z) && (!mEditListener || mEditListener->AllowKey(mId, key)))
        ProcessKey(key, 0);
    // Keys the listener refuses skip ProcessKey but still reach the base handler.
    Widget::KeyDown(key); // Tab moves the focus
}

void EditWidget::MouseEnter() { SetAppCursor(CURSOR_TEXT); }

void EditWidget::MouseLeave() { SetAppCursor(CURSOR_POINTER); }

// A click collapses any selection to the clicked caret. A double click selects the word there and
// flags the press so that MouseUpButton selects again at the release point.
void EditWidget::MouseDownButton(int x, int y, int, int clickCount)
{
    mHilitePos = -1;
    mCursorPos = CharIndexAtX(x, y);
    if (clickCount > 1) {
        mHadDoubleClick = true;
        SelectWordAtCursor();
    }
    MarkDirty();
    ScrollToCursor(false);
}

void EditWidget::MouseDrag(int x, int y)
{
    // The first drag event anchors the selection where the press put the caret.
    if (mHilitePos == -1)
        mHilitePos = mCursorPos;
    mCursorPos = CharIndexAtX(x, y);
    MarkDirty();
    ScrollToCursor(false);
}

void EditWidget::MouseUpButton(int x, int y, int, int)
{
    // A drag that ends where it began leaves no selection; after a double click the drag is
    // discarded.
    if (mHilitePos == mCursorPos)
        mHilitePos = -1;
    if (mHadDoubleClick) {
        mHilitePos = -1;
        mCursorPos = CharIndexAtX(x, y);
        mHadDoubleClick = false;
        SelectWordAtCursor();
    }
    MarkDirty();
}

void EditWidget::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    ScrollToCursor(false);
}

void EditWidget::MarkDirty()
{
    // Without a parent only the flag is set. An opaque background uses MarkDirtyChild; any other
    // alpha uses MarkDirtyFullChild.
    if (!mParent) {
        mDirty = true;
    } else if (GetColor(EDIT_COLOR_BKG).mAlpha == 255) {
        mParent->MarkDirtyChild(this);
    } else {
        mParent->MarkDirtyFullChild(this);
    }
}

void EditWidget::GotFocus()
{
    Widget::GotFocus();
    mShowingCursor = true;
    mBlinkAcc = 0;
    MarkDirty();
}

void EditWidget::LostFocus()
{
    Widget::LostFocus();
    mShowingCursor = false;
    MarkDirty();
}

void EditWidget::Update()
{
    Widget::Update();
    if (!mHasFocus)
        return;
    // With the default delay of 40, the phase flips every 41 updates, since the count must exceed
    // the delay.
    if (++mBlinkAcc > mBlinkDelay) {
        MarkDirty();
        mBlinkAcc = 0;
        mShowingCursor = !mShowingCursor;
    }
}

// The second text pass repaints only the clip rectangle between a and b, so the selection shows in
// its own colours without drawing each character separately.
void EditWidget::Draw(Graphics* g)
{
    Font* font = EnsureFont();
    g->SetColor(GetColor(EDIT_COLOR_BKG));
    g->FillRect(0, 0, mWidth, mHeight);

    const std::string& display = GetDisplayString();
    // mLeftPos is clamped into the string so that substr never throws.
    const std::string visible = display.substr(std::min<size_t>(std::max(mLeftPos, 0), display.size()));
    // Centres the font's height in the box, with the baseline its ascent below that band's top.
    const int textY = font->GetAscent() + (mHeight - font->GetHeight()) / 2;
    const int room = mWidth - 2 * kTextMargin;
    const auto drawText = [&](Graphics& pass, int color) {
        pass.SetFont(font);
        pass.SetColor(GetColor(color));
        pass.DrawString(visible, kTextMargin, textY);
    };
    {
        Graphics pass(*g);
        pass.ClipRect(kTextMargin, 0, room, mHeight);
        drawText(pass, EDIT_COLOR_TEXT);
    }
    {
        // The selection, or a caret two pixels wide that vanishes in the
        // off phase of the blink.
        const int left = DisplayWidth(0, mLeftPos);
        int a = DisplayWidth(0, mCursorPos) - left;
        int b = HasSelection() ? DisplayWidth(0, mHilitePos) - left : a + 2;
        // Without a selection b is a + 2, so moving a onto b leaves a zero-width clip and the
        // caret vanishes.
        if (!mShowingCursor)
            a += 2;
        // Clamped to the room, so a caret or selection scrolled past either side stays inside the
        // text area.
        a = std::clamp(a, 0, std::max(room, 0));
        b = std::clamp(b, 0, std::max(room, 0));
        Graphics pass(*g);
        pass.ClipRect(kTextMargin + std::min(a, b), (mHeight - font->GetHeight()) / 2, std::abs(a - b),
                      font->GetHeight());
        if (mHasFocus || mDrawSelOverride) {
            pass.SetColor(GetColor(EDIT_COLOR_HILITE));
            pass.FillRect(kTextMargin + std::min(a, b), (mHeight - font->GetHeight()) / 2, std::abs(a - b),
                          font->GetHeight());
            drawText(pass, EDIT_COLOR_HILITE_TEXT);
        } else {
            // An unfocused box without the override repaints the clip in plain text colour, so no
            // selection shows.
            drawText(pass, EDIT_COLOR_TEXT);
        }
    }
    g->SetColor(GetColor(EDIT_COLOR_OUTLINE));
    g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
}

} // namespace Kivo
