/*
 * Checks how Graphics writes text through a FixedFont that records each drawn piece as text, x,
 * baseline and colour. The tests cover colour codes inside strings, justification and substring
 * ranges in WriteString, and line breaking, clipping, indents and int limits in WriteWordWrapped
 * and GetWordWrappedHeight. Each case clears font.drawn first so that only its own pieces are
 * compared. In the expected data every character is 10 wide, the first baseline is 8 and each
 * later line sits 12 lower.
 */
#include "FontTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Kivo;
using graphicstest::FixedFont;
using Piece = FixedFont::Piece;

namespace {

// Returns a copy of c with only the alpha replaced, so expected colours can carry the same alpha
// 100 as the starting colour.
Color WithAlpha(Color c, int a)
{
    c.mAlpha = a;
    return c;
}

// Members are built in declaration order, so dest exists before g takes its address and font
// exists before the constructor hands it to SetFont.
struct TextDrawTest : ::testing::Test {
    TextDrawTest()
    {
        g.SetFont(&font);
        g.SetColor(start);
    }
    FixedFont font;
    graphicstest::RecordingImage dest{ 1000, 1000 };
    Graphics g{ &dest };
    Color start = WithAlpha(Color(1, 2, 3), 100);
};

TEST_F(TextDrawTest, ColourCodesSwitchTheColourAndKeepTheAlpha)
{
    const Color green = WithAlpha(Color(0, 255, 0), 100), red = WithAlpha(Color(255, 0, 0), 100);
    const Color black = WithAlpha(Color(0, 0, 0), 100), odd = WithAlpha(Color(0xAB, 0x00, 0xCD), 100);
    struct Case {
        std::string text;
        std::vector<Piece> pieces;
        int width;
    } cases[] = {
        { "a^00FF00^b", { { "a", 0, 20, start }, { "b", 10, 20, green } }, 20 },
        { "a^^b", { { "a^b", 0, 20, start } }, 30 },
        { "ab^FF", { { "ab", 0, 20, start } }, 20 },
        { "^FF0000^a^oldclr^b", { { "a", 0, 20, red }, { "b", 10, 20, start } }, 20 },
        { "^ozzzzz^c", { { "c", 0, 20, black } }, 10 },
        { "^aBx#cd^e", { { "e", 0, 20, odd } }, 10 }, // not hex digits count as 0
    };
    // "a^00FF00^b" draws a at 0 and b at 10 in green, 20 wide in all, because the code itself
    // takes no room. "^^" draws one caret. A code cut short at the end, as in "ab^FF", is dropped.
    // "^oldclr^" goes back to the colour set before the string.
    for (const Case& c : cases) {
        font.drawn.clear();
        g.SetColor(start);
        EXPECT_EQ(g.WriteString(c.text, 0, 20), c.width) << c.text;
        EXPECT_EQ(font.drawn, c.pieces) << c.text;
    }
    g.mWriteColoredString = false;
    // With colour codes off, the carets and hex digits are plain characters: ten of them at 10
    // each give 100.
    EXPECT_EQ(g.WriteString("a^00FF00^b", 0, 20, -1, -1, false), 100);
}

TEST_F(TextDrawTest, JustificationAndRanges)
{
    // "ab" is 20 wide in a 100-wide box at x 5, so placement 0 centres it at 5 + (100 - 20) / 2 =
    // 45 and placement 1 right-aligns it at 5 + 100 - 20 = 85.
    g.WriteString("ab", 5, 0, 100, 0);
    g.WriteString("ab", 5, 0, 100, 1);
    // The last two arguments are a start offset and a length. Offset 2 and length 2 of "xxabyy"
    // give "ab". Offset 3 with a length past the end of "xxab" gives just "b". Both are drawn at
    // the left, at x 5.
    g.WriteString("xxabyy", 5, 0, 100, -1, true, 2, 2);
    g.WriteString("xxab", 5, 0, 100, -1, true, 3, 100);
    EXPECT_EQ(font.drawn, (std::vector<Piece>{ { "ab", 45, 0, start }, { "ab", 85, 0, start }, { "ab", 5, 0, start },
                                               { "b", 5, 0, start } }));
    EXPECT_EQ(g.WriteString("abc", 0, 0, 0, -1, true, 10, 5), 0) << "an offset past the text";
}

// The lines drawn, as text and baseline.
std::vector<std::pair<std::string, int>> Lines(const FixedFont& font)
{
    std::vector<std::pair<std::string, int>> out;
    for (const Piece& p : font.drawn)
        out.emplace_back(p.text, p.y);
    return out;
}

TEST_F(TextDrawTest, WordWrapBreaksAtBlanksBarsAndLongWords)
{
    g.SetClipRect(0, 0, 1000, 1000);
    using Lines_ = std::vector<std::pair<std::string, int>>;
    struct Case {
        std::string text;
        int width;
        Lines_ lines;
        int height;
    } cases[] = {
        { "abc def", 35, { { "abc", 8 }, { "def", 20 } }, 24 },
        { "abc   def", 35, { { "abc", 8 }, { "def", 20 } }, 24 },
        { "ab|cd", 100, { { "ab", 8 }, { "cd", 20 } }, 24 },
        { "a||b", 100, { { "a", 8 }, { "b", 32 } }, 36 },
        { "|a", 100, { { "a", 20 } }, 24 },
        { "ab\n", 100, { { "ab", 8 } }, 24 },
        { "abcdefgh", 35, { { "abc", 8 }, { "def", 20 }, { "gh", 32 } }, 36 },
        { "abc", 5, { { "a", 8 }, { "b", 20 }, { "c", 32 } }, 36 },
        { "a^00FF00^bc d", 25, { { "a", 8 }, { "b", 8 }, { "c", 20 }, { "d", 32 } }, 36 },
        { "ab^12", 100, { { "ab", 8 } }, 12 },
        { "", 100, {}, 0 },
    };
    // Height is 12 per line. "ab\n" draws one line but counts 24, because the trailing break opens
    // an empty line. "a||b" leaves an empty line, so b sits at 32. A word wider than the box is
    // cut to fit, even down to one character per line.
    for (const Case& c : cases) {
        font.drawn.clear();
        int maxWidth = -1;
        EXPECT_EQ(g.WriteWordWrapped(Rect(0, 0, c.width, 0), c.text, -1, -1, &maxWidth), c.height) << c.text;
        EXPECT_EQ(Lines(font), c.lines) << c.text;
        EXPECT_EQ(g.GetColor(), start) << "the colour is restored";
    }
    EXPECT_EQ(g.GetWordWrappedHeight(100, "abc"), font.GetAscent() + font.GetDescent());
    int widest = 0;
    // "ab abcd" wraps into three lines in the 35-wide box, yet the widest width reported is 40,
    // more than the box.
    EXPECT_EQ(g.GetWordWrappedHeight(35, "ab abcd", -1, &widest), 36);
    EXPECT_EQ(widest, 40);
}

TEST_F(TextDrawTest, WordWrapLimitsAndIndents)
{
    g.SetClipRect(0, 0, 1000, 1000);
    g.WriteWordWrapped(Rect(0, 0, 100, 0), "abcdef", -1, -1, nullptr, 2);
    EXPECT_EQ(Lines(font), (std::vector<std::pair<std::string, int>>{ { "ab", 8 } }));

    font.drawn.clear();
    int last = 20;
    // last sets where the first line starts and receives where the final line ends. "ab" runs from
    // 20 to 40, and " cd" would pass 45, so "cd" starts a new line at 0 and ends at 20.
    g.WriteWordWrapped(Rect(0, 0, 45, 0), "ab cd", -1, -1, nullptr, -1, &last);
    ASSERT_EQ(font.drawn.size(), 2u);
    EXPECT_EQ(font.drawn[0].x, 20) << "the first line starts after the last width";
    EXPECT_EQ(font.drawn[1].x, 0);
    EXPECT_EQ(last, 20);

    // Lines whose baseline cannot show in the clip are skipped.
    font.drawn.clear();
    g.SetClipRect(0, 30, 1000, 10);
    // The third argument, 12, is the line spacing, giving baselines 8, 20, 32, 44 and 56; 8 and 20
    // lie above the clip top of 30.
    g.WriteWordWrapped(Rect(0, 0, 35, 0), "abc def ghi jkl mno", 12);
    // Baselines from 30 to 30 + 10 + 12 show; the last line always draws.
    EXPECT_EQ(Lines(font), (std::vector<std::pair<std::string, int>>{ { "ghi", 32 }, { "jkl", 44 }, { "mno", 56 } }));

    // A line break in a box as wide as an int goes: the width after the
    // break is past any int.
    font.drawn.clear();
    g.SetClipRect(0, 0, 1000, 1000);
    int widest = 0;
    g.WriteWordWrapped(Rect(0, 0, INT_MAX, 0), "a\nb", -1, -1, &widest);
    EXPECT_EQ(Lines(font), (std::vector<std::pair<std::string, int>>{ { "a", 8 }, { "b", 20 } }));
    EXPECT_EQ(widest, INT_MAX);

    // Baselines and the height past any int hold at its end.
    font.drawn.clear();
    EXPECT_EQ(g.WriteWordWrapped(Rect(0, 0, 100, 0), "a\nb\nc", INT_MAX), INT_MAX);
    EXPECT_EQ(Lines(font), (std::vector<std::pair<std::string, int>>{ { "a", 8 }, { "b", INT_MAX }, { "c", INT_MAX } }));
}

} // namespace
