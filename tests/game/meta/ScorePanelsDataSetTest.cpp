// Panels with the generated data set's art and gold font: the upgrade
// screen's score panel at the highest score the profile keeps, and the extra
// panel's texts at their longest.
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/resources/ResourceHelpers.h"
#include "game/match/BrickHelper.h"
#include "game/play/ExtraPanel.h"
#include "game/profiles/Profile.h"
#include "game/ui/UpgradeScorePanel.h"
#include "tests/game/meta/AppWindowSupport.h"

#include <gtest/gtest.h>

namespace {

// One past the rightmost column of `image` with anything drawn in it.
int InkEnd(Kivo::MemoryImage& image)
{
    const uint32_t* bits = image.GetBits();
    for (int x = image.mWidth - 1; x >= 0; --x)
        for (int y = 0; y < image.mHeight; ++y)
            if ((bits[y * image.mWidth + x] >> 24) != 0)
                return x + 1;
    return 0;
}

// The panel stands at x 700 of the screen, so its right edge is the
// screen's; its number, begun 37 pixels in at scale 0.8, has the narrowest
// room of all the score panels. At the highest score the number with its
// outline and shadow ends within the panel.
TEST(ScorePanelsDataSet, TheUpgradePanelShowsTheHighestScoreWithinTheScreen)
{
    wintest::WindowApp app;
    ASSERT_TRUE(app.LoadDataSet());
    UpgradeScorePanel panel;
    ASSERT_EQ(700 + panel.mWidth, 800);
    panel.mScore.mCurrent = static_cast<float>(kMaxScore);
    Kivo::MemoryImage image;
    image.Create(panel.mWidth + 100, panel.mHeight + 20);
    app.accelerated = true; // the filtered stretch of an accelerated display
    {
        Kivo::Graphics g(&image);
        panel.Draw(&g);
    }
    app.accelerated = false;
    EXPECT_EQ(InkEnd(image), panel.mWidth);
}

// Every pixel of the offer's caption and bonus text, outline and shadow
// included, lands on the panel's teal body: none on its gold rim or corner
// rivets, none past its edge. "2 matches to go", the longest caption, is
// shrunk to fit between the rivets beside it.
TEST(ScorePanelsDataSet, TheExtraPanelsTextsStayOnItsBody)
{
    wintest::WindowApp app;
    ASSERT_TRUE(app.LoadDataSet());
    ExtraPanel panel(nullptr);
    panel.mColour = 2;
    panel.mBonusKind = 1;
    panel.Show(true, false);
    ASSERT_TRUE(panel.mBrickImage && panel.mBonusIcon);
    const int w = panel.mWidth, h = panel.mHeight;
    auto draw = [&](Kivo::MemoryImage& image) {
        image.Create(w, h);
        Kivo::Graphics g(&image);
        panel.Draw(&g);
    };
    Kivo::MemoryImage background;
    background.Create(w, h);
    {
        Kivo::Graphics g(&background);
        g.DrawImage(GetImageById("IMAGE_UI_EXTRA_PANEL"), 0, 0);
    }
    auto onBody = [&](int i) {
        const uint32_t p = background.GetBits()[i];
        const int red = (p >> 16) & 0xFF, blue = p & 0xFF;
        return (p >> 24) == 0xFF && blue - red >= 20;
    };
    for (bool accelerated : {false, true}) {
        app.accelerated = accelerated;
        for (int left = 1; left <= ExtraPanel::kMatches; ++left) {
            panel.mMatchesLeft = left;
            panel.mTextsRead = false;
            Kivo::MemoryImage withTexts, withoutTexts;
            draw(withTexts);
            for (std::string& caption : panel.mCaptions)
                caption.clear();
            panel.mToGetBonus.clear();
            draw(withoutTexts);
            int inked = 0, astray = 0;
            for (int i = 0; i < w * h; ++i) {
                if (withTexts.GetBits()[i] == withoutTexts.GetBits()[i])
                    continue;
                ++inked;
                if (!onBody(i) && astray++ == 0)
                    ADD_FAILURE() << "text at " << i % w << ", " << i / w << " off the body, " << left
                                  << " left, accelerated " << accelerated;
            }
            EXPECT_GT(inked, 500) << left;
        }
    }
    app.accelerated = false;
    delete BrickHelper::Existing();
}

} // namespace
