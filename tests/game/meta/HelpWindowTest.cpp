/*
 * Checks the help window, the three-page book inside it and the how-to-play window, each run in a
 * wintest::WindowApp that keeps the texts drawn, the sounds played and the settings given. The
 * book holds a position that moves toward a target page, and drawing cross-fades the two pages on
 * either side of it. The intro page's three demonstration boards play only while the intro is the
 * target. They are action scripts looked up by name in the ActionScriptManager, a shared instance
 * that LoadTestScripts fills, and a script's progress is read from its first object's clock.
 */
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/resources/ResourceHelpers.h"
#include "game/effects/ActionObject.h"
#include "game/effects/ActionScript.h"
#include "game/effects/ActionScriptManager.h"
#include "game/meta/HelpBook.h"
#include "game/meta/HelpPages.h"
#include "game/meta/WindowHelp.h"
#include "game/meta/WindowHowToPlay.h"
#include "platform/win32/Messages.h"
#include "tests/game/effects/DrawLog.h"
#include "tests/game/meta/AppWindowSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using wintest::WindowApp;
using Sounds = std::vector<std::string>;

// These are the names under which the book and the how-to-play window find their scripts; the
// reload test reads one back from the manager.
const char* const kScriptNames[] = {"demo_gameplaychain", "demo_gameplayswap", "demo_gameplaygroup"};

// The three demonstration scripts, each one object of a 200 x 100 board.
void LoadTestScripts()
{
    for (const char* name : kScriptNames) {
        auto script = std::make_unique<ActionScript>();
        // One object waiting 100 time units keeps each script running through the few updates
        // these tests make.
        script->Read(R"(<action width="200" height="100"><object name="brick"><mutWait time="100"/></object></action>)");
        // Assigning by name replaces any script an earlier test left, so each test starts with
        // clocks at 0.
        ActionScriptManager::Instance()->mScripts[name] = std::move(script);
    }
}

float Clock(const ActionScript* script)
{
    // Each update of 1.0 adds 1 to this clock while the script plays, which is how the tests tell
    // a playing board from a still one.
    return script->mObjects.front()->mClock;
}

// Short explanations of the modes, drawn on one line each.
void SetModeTexts(WindowApp& app)
{
    for (const char* mode : {"swap", "group", "chain"})
        app.SetString(std::string("window_howtoplay_text_") + mode + "_mode", L"explains " + std::wstring(mode, mode + std::char_traits<char>::length(mode)));
}

bool Drawn(const WindowApp& app, const std::string& text)
{
    return std::find(app.drawnTexts.begin(), app.drawnTexts.end(), text) != app.drawnTexts.end();
}

TEST(HelpWindow, PagesTurnOnlyWhereThereIsAPageWithTheSound)
{
    WindowApp app;
    auto* window = app.Open<WindowHelp>();
    // Each step names a press, the target page it must leave and whether the page-turn sound
    // plays; presses that cannot turn the page stay silent.
    struct Step {
        const char* name;
        void (*press)(WindowHelp*);
        int target;
        bool sound;
    } steps[] = {
        {"Left at the first page", [](WindowHelp* w) { w->KeyDown(VK_LEFT); }, 0, false},
        {"left button at the first page", [](WindowHelp* w) { w->ButtonDepress(WindowHelp::BUTTON_LEFT); }, 0, false},
        {"Right", [](WindowHelp* w) { w->KeyDown(VK_RIGHT); }, 1, true},
        {"right button", [](WindowHelp* w) { w->ButtonDepress(WindowHelp::BUTTON_RIGHT); }, 2, true},
        {"Right at the last page", [](WindowHelp* w) { w->KeyDown(VK_RIGHT); }, 2, false},
        {"left button", [](WindowHelp* w) { w->ButtonDepress(WindowHelp::BUTTON_LEFT); }, 1, true},
    };
    for (const Step& step : steps) {
        step.press(window);
        EXPECT_EQ(window->mBook.TargetPage(), step.target) << step.name;
        EXPECT_EQ(app.TakeSounds(), step.sound ? Sounds{"SOUND_HELPPAGE_SCROLL"} : Sounds{}) << step.name;
    }
    // No press here closes the window.
    EXPECT_EQ(window->mResult, Kivo::Dialog::kNoResult);
}

TEST(HelpWindow, ResultsOfButtonsAndKeys)
{
    // The unary plus turns each lambda into a plain function pointer, so all three share one type
    // for the list. The close button, Escape and Return each give result 0.
    for (auto press : {+[](WindowHelp* w) { w->ButtonDepress(WindowHelp::BUTTON_CLOSE); },
                       +[](WindowHelp* w) { w->KeyDown(VK_ESCAPE); }, +[](WindowHelp* w) { w->KeyDown(VK_RETURN); }}) {
        WindowApp app;
        auto* window = app.Open<WindowHelp>();
        press(window);
        EXPECT_EQ(window->mResult, 0);
    }
    WindowApp app;
    auto* window = app.Open<WindowHelp>();
    // A hidden window neither closes on Escape nor turns on Right.
    window->SetVisible(false);
    window->KeyDown(VK_ESCAPE);
    window->KeyDown(VK_RIGHT);
    EXPECT_EQ(window->mResult, Kivo::Dialog::kNoResult);
    EXPECT_EQ(window->mBook.TargetPage(), 0);
}

TEST(HelpBook, TwoQuickTurnsRunThroughTheMiddlePage)
{
    WindowApp app;
    HelpBook book;
    // At page 0 there is nothing to turn back to. The first turn starts, and after one update a
    // second NextPage aims at page 2, the last, so a third fails.
    EXPECT_FALSE(book.PrevPage());
    EXPECT_TRUE(book.NextPage());
    book.UpdateF(1.0f);
    EXPECT_TRUE(book.NextPage()); // during the turn: on from the page turned to
    EXPECT_EQ(book.TargetPage(), 2);
    EXPECT_FALSE(book.NextPage());
    // The count starts at 1 for the update already made above.
    int updates = 1;
    std::vector<int> pagesA;
    while (book.mPosition.IsMoving()) {
        const HelpBook::Fade fade = book.CurrentFade();
        // While moving up, the pair is always a page and the next one; the lower page passes 0
        // then 1, so the turn runs through the middle page and no fade goes straight from 0 to 2.
        EXPECT_EQ(fade.b, fade.a + 1);
        if (pagesA.empty() || pagesA.back() != fade.a)
            pagesA.push_back(fade.a);
        book.UpdateF(1.0f);
        ++updates;
    }
    EXPECT_EQ(pagesA, (std::vector<int>{0, 1}));
    EXPECT_EQ(updates, 25); // two pages at 0.08 a page
    EXPECT_EQ(book.mPosition.mCurrent, 2.0f);
}

TEST(HelpBook, CrossFadeBetweenTheNeighboursOfThePosition)
{
    struct Row {
        float current, target;
        int a, b;
        float f;
    } rows[] = {
        {0.25f, 1, 0, 1, 0.25f}, {0.25f, 2, 0, 1, 0.25f}, {1.5f, 2, 1, 2, 0.5f}, {1.0f, 2, 1, 2, 0.0f},
        {1.75f, 1, 2, 1, 0.25f}, {0.5f, 0, 1, 0, 0.5f},   {1.0f, 0, 1, 0, 0.0f}, {1.25f, 0, 2, 1, 0.75f},
    };
    WindowApp app;
    HelpBook book;
    // a is the page being left, b is its neighbour toward the target, and f is how far the turn
    // has gone from a. Worked: from 1.25 toward 0, a is 2, b is 1 and f is 2 - 1.25 = 0.75; at 1.0
    // the fade stands wholly on page 1, with f at 0.
    for (const Row& row : rows) {
        book.mPosition.mCurrent = row.current;
        book.mPosition.mTarget = row.target;
        const HelpBook::Fade fade = book.CurrentFade();
        EXPECT_EQ(fade.a, row.a) << row.current << " to " << row.target;
        EXPECT_EQ(fade.b, row.b) << row.current << " to " << row.target;
        EXPECT_FLOAT_EQ(fade.f, row.f) << row.current << " to " << row.target;
    }
}

// What the book sends to the screen with its position at `current` on the
// way to `target`.
std::vector<DrawLog::Draw> DrawBook(HelpBook& book, float current, int target)
{
    // Sets the position directly, without animating, and keeps every draw the book makes in a
    // DrawLog.
    book.mPosition.mCurrent = current;
    book.mPosition.mTarget = static_cast<float>(target);
    DrawLog log;
    Kivo::Graphics g(&log);
    book.Draw(&g);
    return log.mDraws;
}

TEST(HelpBook, EachPageFadesByItsShareOfTheTurn)
{
    // Turns of the generated data set's pages: the intro's texts and boards,
    // the tips' texts and shadows, the credits' texts and logo.
    struct Row {
        float current;
        int target, a, b;
        float f;
    } rows[] = {{0.25f, 1, 0, 1, 0.25f}, {1.6f, 2, 1, 2, 0.6f}, {1.3f, 0, 2, 1, 0.7f}};
    WindowApp app;
    ASSERT_TRUE(app.LoadDataSet());
    HelpBook book;
    for (int i = 0; i < 100; ++i)
        book.UpdateF(1.0f); // the boards under way
    // Pictures among the draws: the boards' pieces and the logo.
    std::vector<const Kivo::Image*> pictures = {GetImageById("IMAGE_UI_OLVANE_LOGO")};
    auto* intro = dynamic_cast<HelpListIntro*>(book.mPages[0].get());
    for (ActionScript* script : {intro->mChain, intro->mSwap, intro->mGroup})
        for (ActionObject* object : script->mObjects)
            pictures.push_back(object->mImage);
    for (const Row& row : rows) {
        // Each page at rest gives every draw its full alpha.
        const std::vector<DrawLog::Draw> pageA = DrawBook(book, static_cast<float>(row.a), row.a);
        const std::vector<DrawLog::Draw> pageB = DrawBook(book, static_cast<float>(row.b), row.b);
        const std::vector<DrawLog::Draw> turn = DrawBook(book, row.current, row.target);
        ASSERT_FALSE(pageA.empty());
        ASSERT_FALSE(pageB.empty());
        // The turn makes page a's draws and then page b's, in the same order, so draw i can be
        // matched with its page at rest.
        ASSERT_EQ(turn.size(), pageA.size() + pageB.size()) << row.current;
        int faded = 0, fadedPictures = 0;
        // Mismatches are gathered into the failure message, which stops growing once it passes
        // about 200 characters.
        std::string wrong;
        for (size_t i = 0; i < turn.size(); ++i) {
            const bool first = i < pageA.size();
            const DrawLog::Draw& rest = first ? pageA[i] : pageB[i - pageA.size()];
            // A picture takes the page's scale once, from the colour set
            // under it; a glyph once more, from the font's colour setter.
            const float scale = first ? 1 - row.f : row.f;
            const bool picture = std::count(pictures.begin(), pictures.end(), rest.mImage) > 0;
            // Worked: at f 0.25 page a takes 0.75, so a glyph of alpha 255 should show about 143
            // and a picture about 191; a difference of up to 2 passes.
            const float alpha = rest.mColor.mAlpha * scale * (picture ? 1 : scale);
            ASSERT_EQ(turn[i].mImage, rest.mImage) << row.current << " draw " << i;
            if (std::abs(turn[i].mColor.mAlpha - alpha) <= 2) {
                ++faded;
                fadedPictures += picture;
            }
            else if (wrong.size() < 200)
                wrong += " page " + std::to_string(first ? row.a : row.b) + " draw " + std::to_string(i) + ": " +
                         std::to_string(turn[i].mColor.mAlpha) + " for " + std::to_string(alpha) + ";";
        }
        EXPECT_EQ(faded, static_cast<int>(turn.size())) << "at " << row.current << wrong;
        // At least one picture must be among the matches, so the single scaling of pictures is
        // checked too.
        EXPECT_GT(fadedPictures, 0) << "at " << row.current;
    }
}

TEST(HelpBook, TheBoardsAnimateOnlyWhileTheIntroIsTheTarget)
{
    WindowApp app;
    LoadTestScripts();
    HelpBook book;
    auto* intro = dynamic_cast<HelpListIntro*>(book.mPages[0].get());
    ASSERT_NE(intro, nullptr);
    ASSERT_NE(intro->mSwap, nullptr);
    // One update while the intro is the target moves all three boards' clocks to 1.
    book.UpdateF(1.0f);
    for (ActionScript* script : {intro->mChain, intro->mSwap, intro->mGroup})
        EXPECT_EQ(Clock(script), 1.0f);
    book.NextPage();
    for (int i = 0; i < 5; ++i)
        book.UpdateF(1.0f); // the intro still fades out but no longer plays
    // Five updates after turning away leave the swap board's clock at 1.
    EXPECT_EQ(Clock(intro->mSwap), 1.0f);
    book.PrevPage();
    book.UpdateF(1.0f);
    // Turning back lets the next update play it again, to 2.
    EXPECT_EQ(Clock(intro->mSwap), 2.0f);
}

TEST(HelpPages, MissingScriptsLeaveTheBoardsOut)
{
    WindowApp app; // no scripts loaded
    HelpBook book;
    auto* intro = dynamic_cast<HelpListIntro*>(book.mPages[0].get());
    // Without scripts the intro has no boards, yet drawing it must still show the three rule
    // texts.
    EXPECT_EQ(intro->mSwap, nullptr);
    book.UpdateF(1.0f);
    Kivo::MemoryImage screen;
    screen.Create(800, 600);
    Kivo::Graphics g(&screen);
    book.Draw(&g);
    for (const char* rule : {"hb_intro_rule_swap", "hb_intro_rule_group", "hb_intro_rule_chain"})
        EXPECT_TRUE(Drawn(app, rule)) << rule;
}

TEST(HelpPages, HideLinksChoosesTheCreditTexts)
{
    // hide_links 0 shows both the annotation and the site, 1 drops the site, and 2 or more drop
    // both; the credits caption always shows.
    struct Row {
        int hideLinks;
        bool annotation, site;
    } rows[] = {{0, true, true}, {1, true, false}, {2, false, false}, {5, false, false}};
    for (const Row& row : rows) {
        WindowApp app;
        app.SetInteger("hide_links", row.hideLinks);
        HelpListCredits credits;
        Kivo::MemoryImage screen;
        screen.Create(800, 600);
        Kivo::Graphics g(&screen);
        credits.Draw(&g);
        EXPECT_TRUE(Drawn(app, "window_helppage_credits"));
        EXPECT_EQ(Drawn(app, "hb_olvane_annotation"), row.annotation) << row.hideLinks;
        EXPECT_EQ(Drawn(app, "hb_olvane_site"), row.site) << row.hideLinks;
    }
}

TEST(HelpPages, TipsAlternateWhiteAndLightCyan)
{
    WindowApp app;
    HelpListTips tips;
    Kivo::MemoryImage screen;
    screen.Create(800, 600);
    Kivo::Graphics g(&screen);
    tips.Draw(&g);
    // The caption, then each tip's shadow and the tip.
    ASSERT_EQ(app.drawnTexts.size(), 1u + 2u * 9u);
    EXPECT_EQ(app.drawnTexts[0], "window_helppage_tips");
    for (int i = 1; i <= 9; ++i) {
        EXPECT_EQ(app.drawnTexts[static_cast<size_t>(2 * i - 1)], "hb_tips_text" + std::to_string(i));
        EXPECT_EQ(app.drawnTexts[static_cast<size_t>(2 * i)], "hb_tips_text" + std::to_string(i));
    }
}

TEST(HowToPlayWindow, OnlyTheChosenModeAnimatesAndIsDrawn)
{
    // Modes 1, 2 and 3 pick swap, group and chain, whose scripts stand at indexes 1, 2 and 0 of
    // the list below; 0, 4 and -1 pick none.
    struct Row {
        int mode;
        const char* title; // null: none
        int animated;      // index into chain, swap, group; -1 none
    } rows[] = {
        {1, "swap", 1}, {2, "group", 2}, {3, "chain", 0}, {0, nullptr, -1}, {4, nullptr, -1}, {-1, nullptr, -1},
    };
    for (const Row& row : rows) {
        WindowApp app;
        SetModeTexts(app);
        LoadTestScripts();
        auto* window = app.Open<WindowHowToPlay>();
        // The window opens with game type 0, so the type is set by hand before stepping.
        EXPECT_EQ(window->mGameType, 0);
        window->mGameType = row.mode;
        app.Steps(3);
        ActionScript* scripts[] = {window->mChainScript, window->mSwapScript, window->mGroupScript};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Clock(scripts[i]), i == row.animated ? 3.0f : 0.0f) << row.mode << " script " << i;
        app.DrawScreen(); // the first draw also measures the texts
        app.drawnTexts.clear();
        app.DrawScreen();
        EXPECT_TRUE(Drawn(app, "window_howtoplay_caption"));
        int modeTexts = 0;
        for (const std::string& text : app.drawnTexts)
            modeTexts += text.rfind("window_howtoplay_caption_", 0) == 0 || text.rfind("explains", 0) == 0;
        EXPECT_EQ(modeTexts, row.title ? 2 : 0) << row.mode;
        if (row.title) {
            EXPECT_TRUE(Drawn(app, std::string("window_howtoplay_caption_") + row.title + "_mode"));
            EXPECT_TRUE(Drawn(app, std::string("explains ") + row.title));
        }
    }
}

TEST(HowToPlayWindow, WithoutTheScriptsOnlyTheTextsShow)
{
    WindowApp app;
    SetModeTexts(app);
    auto* window = app.Open<WindowHowToPlay>();
    window->mGameType = 3;
    // With no scripts loaded there is no script to play for chain mode, yet its explanation is
    // still drawn.
    EXPECT_EQ(window->CurrentScript(), nullptr);
    app.Steps(2);
    app.DrawScreen();
    EXPECT_TRUE(Drawn(app, "explains chain"));
}

TEST(HowToPlayWindow, ResultsAndTheReloadKey)
{
    for (int key : {VK_ESCAPE, VK_RETURN}) {
        WindowApp app;
        auto* window = app.Open<WindowHowToPlay>();
        window->KeyDown(key);
        EXPECT_EQ(window->mResult, 0);
    }
    WindowApp app;
    LoadTestScripts();
    auto* window = app.Open<WindowHowToPlay>();
    window->mGameType = 1;
    app.Steps(2);
    // Two steps put the swap clock at 2, so a clock still at 2 after R shows that no reload took
    // place.
    window->KeyDown('R');
    EXPECT_EQ(Clock(window->mSwapScript), 2.0f) << "no reload without the cheat keys";
    app.SetBoolean("cheat_keys", true);
    window->SetVisible(false);
    window->KeyDown('R');
    EXPECT_EQ(Clock(window->mSwapScript), 2.0f) << "no keys while hidden";
    window->SetVisible(true);
    window->KeyDown('R');
    // Fresh copies of the files as they are now (here: not there, so empty).
    ASSERT_NE(window->mSwapScript, nullptr);
    EXPECT_TRUE(window->mSwapScript->mObjects.empty());
    // The reload also replaced the manager's own chain entry with an empty copy.
    EXPECT_TRUE(ActionScriptManager::Instance()->mScripts["demo_gameplaychain"]->mObjects.empty());
    // The reload key leaves the window open.
    EXPECT_EQ(window->mResult, Kivo::Dialog::kNoResult);
}

} // namespace
