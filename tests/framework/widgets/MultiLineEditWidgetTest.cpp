#include "framework/graphics/Graphics.h"
#include "framework/widgets/EditListener.h"
#include "framework/widgets/MultiLineEditWidget.h"
#include "tests/framework/widgets/ControlFixture.h"
#include "tests/support/RecordingImage.h"

using Kivo::MultiLineEditWidget;

namespace {

constexpr int kEnter = 13, kShift = 16, kCtrl = 17, kEnd = 35, kHome = 36, kUp = 38, kDown = 40;
constexpr char kPaste = 22, kUndo = 26;

class EnterLog : public Kivo::EditListener {
public:
    void EditWidgetText(int, const std::string& text) override { entered.push_back(text); }
    std::vector<std::string> entered;
};

// The font's characters are 10 pixels wide and its rows 12 high: a box
// 200 x 40 has room for 17 characters a row (200 less the bar and the
// margins) and shows 3 rows.
class MultiLineEdit : public ControlTest {
protected:
    MultiLineEdit()
    {
        edit = Add(std::make_unique<MultiLineEditWidget>(7, &listener), 10, 10, 200, 40);
        edit->SetFont(&font);
        manager.SetFocus(edit);
    }
    std::vector<std::pair<int, int>> Rows()
    {
        std::vector<std::pair<int, int>> rows;
        for (const auto& row : edit->Rows())
            rows.emplace_back(row.start, row.end);
        return rows;
    }
    EnterLog listener;
    MultiLineEditWidget* edit;
};

using RowList = std::vector<std::pair<int, int>>;

TEST_F(MultiLineEdit, EnterBreaksTheLineAndTheCaretMovesByRow)
{
    Type("abcd");
    Key(kEnter);
    Type("ef");
    EXPECT_EQ(edit->mString, "abcd\nef");
    EXPECT_TRUE(listener.entered.empty()) << "Enter is the box's own";
    EXPECT_EQ(Rows(), (RowList{{0, 4}, {5, 7}}));

    const struct {
        int modifier; // 0: none
        int key;
        int caret;
    } steps[] = {
        {0, kUp, 2},        // the same place in the row above
        {0, kUp, 2},        // no row above
        {0, kDown, 7},      // back to the same place
        {0, kHome, 5},      // the row's start
        {0, kEnd, 7},
        {kCtrl, kHome, 0},  // the text's start
        {0, kEnd, 4},
        {kCtrl, kEnd, 7},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.key) + " to " + std::to_string(s.caret));
        if (s.modifier)
            With(s.modifier, [&] { Key(s.key); });
        else
            Key(s.key);
        EXPECT_EQ(edit->mCursorPos, s.caret);
    }
    With(kShift, [&] { Key(kUp); });
    EXPECT_EQ(edit->mHilitePos, 7) << "Shift with Up selects";
    EXPECT_EQ(edit->mCursorPos, 2);
    Type("X");
    EXPECT_EQ(edit->mString, "abX");
    Type(std::string(1, kUndo));
    EXPECT_EQ(edit->mString, "abcd\nef");
}

TEST_F(MultiLineEdit, LongLinesWrapAfterTheirLastBlankThatFits)
{
    const struct {
        const char* text;
        RowList rows;
    } cases[] = {
        {"", {{0, 0}}},
        {"ab\n", {{0, 2}, {3, 3}}},
        // "hello world this " is the 17 characters that fit.
        {"hello world this is long", {{0, 16}, {17, 24}}},
        // A word wider than the row breaks where it stops fitting.
        {"xxxxxxxxxxxxxxxxxxxx", {{0, 17}, {17, 20}}},
        {"a\n\nb", {{0, 1}, {2, 2}, {3, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        edit->SetText(c.text);
        EXPECT_EQ(Rows(), c.rows);
    }
    // End on a row broken inside a word stays on that row.
    edit->SetText("xxxxxxxxxxxxxxxxxxxx");
    Key(kHome);
    EXPECT_EQ(edit->mCursorPos, 17);
    Key(kEnd);
    EXPECT_EQ(edit->mCursorPos, 20);
    With(kCtrl, [&] { Key(kHome); });
    Key(kEnd);
    EXPECT_EQ(edit->mCursorPos, 16);
    EXPECT_EQ(edit->RowOf(16), 0);
    EXPECT_EQ(edit->RowOf(17), 1);
}

TEST_F(MultiLineEdit, LimitAndPasteKeepLineBreaks)
{
    edit->mMaxChars = 8;
    app.mClipboard = "one\r\ntwo\rthree";
    Type(std::string(1, kPaste));
    EXPECT_EQ(edit->mString, "one\ntwo\n");
    Type("x");
    Key(kEnter);
    EXPECT_EQ(edit->mString, "one\ntwo\n") << "no more than 8 characters";
}

// Typing past the third row scrolls to the caret; the bar, the wheel and
// the keys move through the rows, and the rows shown are drawn.
TEST_F(MultiLineEdit, ScrollsToTheCaretAndThroughTheRows)
{
    int thumbTop = 0, thumbHeight = 0;
    edit->GetThumb(thumbTop, thumbHeight);
    EXPECT_EQ(thumbHeight, 0) << "no bar while every row fits";
    for (int i = 0; i < 6; ++i) {
        Type(std::string(1, char('a' + i)));
        Key(kEnter);
    }
    Type("g");
    ASSERT_EQ(edit->Rows().size(), 7u);
    EXPECT_EQ(edit->mTopRow, 4);
    edit->GetThumb(thumbTop, thumbHeight);
    EXPECT_GT(thumbHeight, 0);

    textLog.clear();
    RecordingImage image(300, 100);
    Kivo::Graphics g(&image);
    edit->Draw(&g);
    std::vector<std::pair<std::string, int>> drawn;
    for (const auto& piece : textLog)
        if (piece.color == edit->GetColor(Kivo::EDIT_COLOR_TEXT))
            drawn.emplace_back(piece.text, piece.y);
    EXPECT_EQ(drawn, (std::vector<std::pair<std::string, int>>{{"e", 10}, {"f", 22}, {"g", 34}}));

    manager.MouseWheel(1);
    EXPECT_EQ(edit->mTopRow, 3);
    const int barX = 10 + 200 - MultiLineEditWidget::kBarWidth / 2;
    Click(barX, 10 + 1); // above the thumb: a page up
    EXPECT_EQ(edit->mTopRow, 0);
    edit->GetThumb(thumbTop, thumbHeight);
    manager.MouseMove(barX, 10 + thumbTop + 1);
    manager.MouseDown(barX, 10 + thumbTop + 1, 1);
    manager.MouseDrag(barX, 10 + 200);
    manager.MouseUp(barX, 10 + 200, 1);
    EXPECT_EQ(edit->mTopRow, 4) << "the thumb dragged to the end";
    EXPECT_EQ(edit->mCursorPos, 13) << "the bar does not move the caret";

    With(kCtrl, [&] { Key(kHome); });
    EXPECT_EQ(edit->mTopRow, 0);
    Key(kDown);
    Key(kDown);
    Key(kDown);
    EXPECT_EQ(edit->mTopRow, 1);
}

TEST_F(MultiLineEdit, ClicksPlaceTheCaretByRowAndColumn)
{
    edit->SetText("abcd\nefgh\nij", true);
    Click(10 + 4 + 16, 10 + 2 + 12 + 5); // past the middle of "f"
    EXPECT_EQ(edit->mCursorPos, 7);
    Click(10 + 150, 10 + 35); // right of the third row's end
    EXPECT_EQ(edit->mCursorPos, 12);
    manager.MouseDown(10 + 4 + 1, 10 + 3, 1);
    manager.MouseDrag(10 + 4 + 21, 10 + 15);
    manager.MouseUp(10 + 4 + 21, 10 + 15, 1);
    EXPECT_EQ(edit->mHilitePos, 0);
    EXPECT_EQ(edit->mCursorPos, 7);
}

} // namespace
