// The upgrade screen's score panel with the generated data set's gold font
// at the highest score the profile keeps.
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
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

} // namespace
