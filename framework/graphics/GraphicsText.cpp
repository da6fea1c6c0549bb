/*
 * Draws and measures text in the current font, reading inline colour codes when
 * mWriteColoredString is set. A code is '^', six hex digits (or "oldclr") and one more character,
 * eight in all; "^^" stands for one caret. WriteString measures with itself first so it can
 * justify a line before drawing its pieces. WriteWordWrapped breaks text at spaces, '\n' and '|',
 * draws each line through WriteString, and returns the height used.
 */
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Kivo {

namespace {

// Any character that is not a hex digit counts as 0.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

// Clamps 64-bit sums to the int range, so large offsets and widths saturate instead of wrapping.
int SaturateInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

} // namespace

void Graphics::DrawString(const std::string& text, int x, int y, bool floatForm)
{
    if (!mFont)
        return;
    if (floatForm)
        mFont->DrawStringF(this, static_cast<float>(x), static_cast<float>(y), text, mColor, mClipRect);
    else
        mFont->DrawString(this, x, y, text, mColor, mClipRect);
}

int Graphics::StringWidth(const std::string& text) { return mFont ? mFont->StringWidth(text) : 0; }

void Graphics::DrawTextPiece(const std::string& text, int x, int y, bool floatForm)
{
    if (!text.empty())
        DrawString(text, x, y, floatForm);
}

// Returns the width of the text from offset, length characters long (to the end when length is
// negative); codes take no width. Justification 0 centres and 1 right-aligns: width 200 and
// measured 120 move x by 40 or by 80.
int Graphics::WriteString(const std::string& text, int x, int y, int width, int justification, bool draw, int offset,
                          int length, int oldColor, bool floatForm)
{
    if (!mFont)
        return 0;
    if (oldColor == -1)
        oldColor = static_cast<int>(mColor.ToInt());
    if (draw) {
        const int measured = WriteString(text, x, y, width, justification, false, offset, length, oldColor, floatForm);
        if (justification == 0)
            x += (width - measured) / 2;
        else if (justification == 1)
            x += width - measured;
    }
    const int64_t size = static_cast<int64_t>(text.size());
    // The end is computed in 64 bits, so a huge length cannot overflow past the text size.
    const int end = static_cast<int>(length >= 0 ? std::min<int64_t>(int64_t(offset) + length, size) : size);
    std::string pending;
    int advance = 0;
    for (int i = std::max(offset, 0); i < end;) {
        const char c = text[i];
        if (c != '^' || !mWriteColoredString) {
            pending += c;
            ++i;
            continue;
        }
        if (i + 1 < end && text[i + 1] == '^') {
            pending += '^';
            i += 2;
            continue;
        }
        // Fewer than eight characters left for a code ends the loop, and the text from the caret
        // onward is neither drawn nor measured.
        if (i > end - 8)
            break;
        uint32_t code = 0;
        // A code starting with 'o' but not spelling "oldclr" gives black.
        if (text[i + 1] == 'o')
            code = text.compare(i + 1, 6, "oldclr") == 0 ? static_cast<uint32_t>(oldColor) : 0;
        else
            for (int k = 1; k <= 6; ++k)
                code = code << 4 | HexDigit(text[i + k]);
        // Only the drawing pass changes mColor, and only its red, green and blue; the measuring
        // pass leaves the colour alone.
        if (draw) {
            DrawTextPiece(pending, x + advance, y, floatForm);
            mColor.mRed = code >> 16 & 0xFF;
            mColor.mGreen = code >> 8 & 0xFF;
            mColor.mBlue = code & 0xFF;
        }
        advance += mFont->StringWidth(pending);
        pending.clear();
        i += 8;
    }
    if (draw)
        DrawTextPiece(pending, x + advance, y, floatForm);
    return advance + mFont->StringWidth(pending);
}

int Graphics::WriteWordWrapped(const Rect& rect, const std::string& text, int lineSpacing, int justification,
                               int* maxWidth, int maxChars, int* lastWidth)
{
    if (!mFont)
        return 0;
    // The colour is restored at the end, since drawn colour codes change mColor.
    const Color saved = mColor;
    int oldColor = static_cast<int>(saved.ToInt());
    if (saved.mAlpha == 255)
        oldColor &= 0xFFFFFF;
    const int len = static_cast<int>(text.size());
    if (maxChars < 0)
        maxChars = len;
    if (lineSpacing == -1)
        lineSpacing = mFont->GetLineSpacing();

    // The baseline of the line, in 64 bits: it grows by the line spacing,
    // any int, once per line, however many lines the text makes.
    int64_t offset = int64_t(mFont->GetAscent()) - mFont->GetAscentPadding();
    auto lineY = [&] { return SaturateInt(int64_t(rect.mY) + offset); };
    int lineStart = 0, breakAt = -1, indent = 0, widest = 0;
    // The width of the line so far, in 64 bits: fonts give any advance and
    // spacing, and a line break pushes it past the width first.
    int64_t w = 0;
    // A caller's previous line width indents the first line, so text can continue one that earlier
    // text left unfinished.
    if (lastWidth)
        indent = w = *lastWidth;
    char prev = 0, c = 0;
    bool ended = false;

    // The count of characters from `start` to `stop` that max chars allows;
    // -1 when max chars leaves none of them, which ends the text.
    auto limited = [&](int start, int stop) {
        if (stop <= maxChars)
            return stop - start;
        return maxChars - start >= 1 ? maxChars - start : -1;
    };
    auto record = [&](int width) {
        widest = std::max(widest, width);
        if (lastWidth)
            *lastWidth = width;
    };

    for (int i = 0; i < len && !ended;) {
        c = text[i];
        // A code adds no width; "^^" is measured as the second caret.
        if (c == '^' && mWriteColoredString && i + 1 < len) {
            if (text[i + 1] != '^') {
                // A colour code takes no room; a cut-off one ends at the text end.
                i = std::min(i + 8, len);
                continue;
            }
            ++i; // two carets measure as one
        } else if (c == ' ') {
            breakAt = i;
        } else if (c == '\n' || c == '|') {
            breakAt = i;
            w = int64_t(rect.mWidth) + 1;
            ++i;
        }
        w += mFont->CharWidthKern(c, prev);
        prev = c;
        if (w <= rect.mWidth) {
            ++i;
            continue;
        }

        int recorded;
        // With no space to break at, the line is cut before the character that overflowed, but
        // always keeps at least one character so the loop advances.
        if (breakAt < 0) {
            if (i < lineStart + 1)
                ++i;
            const int count = limited(lineStart, i);
            if (count < 0) {
                ended = true;
                break;
            }
            recorded = WriteString(text, rect.mX + indent, lineY(), rect.mWidth, justification, true, lineStart, count,
                                   oldColor);
        } else {
            const int count = limited(lineStart, breakAt);
            if (count < 0) {
                ended = true;
                break;
            }
            const double drawnY = std::trunc(static_cast<double>(mTransY) + rect.mY + offset);
            // Lines whose baseline falls outside the clip rectangle, allowing one line spacing
            // below it, are not drawn but still count toward height.
            if (drawnY >= mClipRect.mY && drawnY < int64_t(mClipRect.mY) + mClipRect.mHeight + lineSpacing)
                WriteString(text, rect.mX + indent, lineY(), rect.mWidth, justification, true, lineStart, count, oldColor);
            recorded = SaturateInt(indent + w);
            i = breakAt + 1;
            // Spaces at the break are skipped, except after a '\n', which keeps the next line's
            // leading spaces.
            if (c != '\n')
                while (i < len && text[i] == ' ')
                    ++i;
        }
        record(recorded);
        offset += lineSpacing;
        lineStart = i;
        prev = 0;
        w = 0;
        indent = 0;
        breakAt = -1;
    }

    // Whatever did not overflow is drawn as the last line.
    if (!ended && lineStart < len) {
        const int count = limited(lineStart, len);
        if (count >= 0) {
            record(WriteString(text, rect.mX + indent, lineY(), rect.mWidth, justification, true, lineStart, count,
                               oldColor));
            offset += lineSpacing;
        }
    } else if (!ended && c == '\n') {
        offset += lineSpacing;
        if (lastWidth)
            *lastWidth = 0;
    }

    mColor = saved;
    if (maxWidth)
        *maxWidth = widest;
    // Ascent 10, spacing 14, descent 4 and two lines give offset 10 + 28 = 38, so the height is 4
    // + 38 - 14 = 28.
    return SaturateInt(mFont->GetDescent() + offset - lineSpacing);
}

int Graphics::GetWordWrappedHeight(int width, const std::string& text, int lineSpacing, int* maxWidth)
{
    // The wrapping runs on a separate Graphics built with null and given this font, so this
    // object's colour is not touched.
    Graphics measure(nullptr);
    measure.SetFont(mFont);
    return measure.WriteWordWrapped(Rect(0, 0, width, 0), text, lineSpacing, -1, maxWidth);
}

} // namespace Kivo
