/*
 * Tests how a LayerSet loads from XML, measures its size, orders its draws, hides layers and fades
 * smoothly animated cels. The fixture registers three image strips in a ResourceTable and keeps
 * the parsed TiXmlDocument as a member. Draws go to a RecordingImage, and each blit is reduced to
 * its image and one packed position. Tests first Load, then Draw, Tick or Update the set.
 */
#include "game/effects/LayerImage.h"
#include "game/effects/LayerSet.h"

#include "framework/graphics/AnimInfo.h"
#include "framework/graphics/Graphics.h"
#include "tests/support/ResourceTable.h"
#include "tests/support/RecordingImage.h"

#include <climits>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>

namespace {

struct LayerFixture : ::testing::Test {
    LayerFixture()
    {
        // IMAGE_ANIM has two cels, which the animation test steps from one to the other.
        a = images.AddStrip("IMAGE_A", 1, false);
        b = images.AddStrip("IMAGE_B", 1, false);
        anim = images.AddStrip("IMAGE_ANIM", 2, true);
    }
    // Parses `xml` and loads its root element into `set`.
    bool Load(LayerSet& set, const char* xml)
    {
        // The document is cleared before each parse, so nothing from an earlier Load remains in
        // it.
        doc.Clear();
        doc.Parse(xml);
        return set.Load(doc.RootElement());
    }
    // The images blitted by a draw, in order, with their positions.
    std::vector<std::pair<const Kivo::Image*, int>> Draw(ComplexImage& layer, bool forced, int x = 0, int y = 0)
    {
        RecordingImage screen(800, 600);
        Kivo::Graphics g(&screen);
        if (forced)
            layer.DrawForced(&g, x, y);
        else
            layer.Draw(&g, x, y);
        std::vector<std::pair<const Kivo::Image*, int>> out;
        for (const auto& op : screen.mOps)
            if (op.mKind == RecordingImage::Op::BLT)
                out.push_back({op.mImage, op.mRect.mX * 1000 + op.mRect.mY});
        return out;
    }

    testsupport::ResourceTable images;
    TiXmlDocument doc;
    Kivo::Image* a;
    Kivo::Image* b;
    Kivo::Image* anim;
};

TEST_F(LayerFixture, LoadNeedsAtLeastOneLoadedChild)
{
    // Three inputs must each fail to load and leave no layers: an empty layer, a layer with only
    // an unknown image id and a non-image element, and a layer whose only child is an empty layer.
    for (const char* xml : {"<Layer/>", "<Layer><Image id='MISSING'/><Sound id='IMAGE_A'/></Layer>",
                            "<Layer><Layer/></Layer>"}) {
        LayerSet set;
        EXPECT_FALSE(Load(set, xml)) << xml;
        EXPECT_EQ(set.GetLayerCount(), 0) << xml;
    }
    LayerSet set;
    EXPECT_FALSE(set.Load(nullptr));
}

TEST_F(LayerFixture, SizeIsGivenOrMeasuredFromTheChildren)
{
    LayerSet measured;
    // A at (5, 1) ends at (15, 9), and B at (0, 30) ends at (10, 38). The measured size takes the
    // largest ends, 15 by 38. In the second set, the given width of 3 overrides the measured
    // width, but the height is still measured as 0 + 8 = 8.
    ASSERT_TRUE(Load(measured, "<Layer><Image id='IMAGE_A' x='5' y='1'/><Image id='IMAGE_B' y='30'/></Layer>"));
    EXPECT_EQ(measured.GetWidth(), 15);
    EXPECT_EQ(measured.GetHeight(), 38);
    LayerSet given;
    ASSERT_TRUE(Load(given, "<Layer width='3'><Image id='IMAGE_A' x='5'/></Layer>"));
    EXPECT_EQ(given.GetWidth(), 3);
    EXPECT_EQ(given.GetHeight(), 8);
}

TEST_F(LayerFixture, MeasuredSizeIsTheLargestChildEndEvenLeftOfOrAboveTheOrigin)
{
    // The images are 10 x 8.
    struct Case {
        const char* xml;
        int width, height;
    } cases[] = {
        {"<Layer><Image id='IMAGE_A' x='-30' y='-20'/><Image id='IMAGE_B' x='-15' y='-12'/></Layer>", -5, -4},
        {"<Layer><Image id='IMAGE_A' x='-30' y='5'/><Image id='IMAGE_B' x='2' y='-20'/></Layer>", 12, 13},
        // The inner set measures -10 x -2; the outer one adds the inner offset.
        {"<Layer><Layer x='-4' y='-2'><Image id='IMAGE_A' x='-20' y='-10'/></Layer></Layer>", -14, -4},
        {"<Layer width='0' height='3'><Image id='IMAGE_A' x='-30' y='-30'/></Layer>", 0, 3},
        {"<Layer><Image id='MISSING' x='-30' y='-30'/></Layer>", 0, 0},
        // Ends past the range of int are held to it.
        {"<Layer><Image id='IMAGE_A' x='2147483647' y='-2147483648'/></Layer>", INT_MAX, INT_MIN + 8},
        {"<Layer><Layer x='2147483647' y='-2147483648'><Image id='IMAGE_A' x='2147483647' y='-2147483648'/></Layer>"
         "</Layer>", INT_MAX, INT_MIN},
    };
    // In the first case, A ends at (-20, -12) and B at (-5, -4), so the size is -5 by -4. In the
    // second, A ends at (-20, 13) and B at (12, -12), giving 12 by 13. An id that fails to load
    // adds nothing, which leaves 0 by 0.
    for (const Case& c : cases) {
        LayerSet set;
        // The load result is ignored because the MISSING case fails to load, yet its size must
        // still read 0 by 0.
        Load(set, c.xml);
        EXPECT_EQ(set.GetWidth(), c.width) << c.xml;
        EXPECT_EQ(set.GetHeight(), c.height) << c.xml;
    }
}

TEST_F(LayerFixture, FirstChildIsDrawnOnTopAndLaterNameWins)
{
    LayerSet set;
    ASSERT_TRUE(Load(set, "<Layer x='100'><Image id='IMAGE_A' name='n'/><Image id='IMAGE_B' name='n' x='2'/>"
                          "<Layer name='inner' y='7'><Image id='IMAGE_A' y='1'/></Layer></Layer>"));
    EXPECT_EQ(set.GetLayerCount(), 3);
    EXPECT_EQ(set.FindLayer("n"), set.GetLayer(1));
    EXPECT_EQ(set.FindLayer("none"), nullptr);
    EXPECT_EQ(set.GetLayer(-1), nullptr);
    EXPECT_EQ(set.GetLayer(3), nullptr);
    using V = std::vector<std::pair<const Kivo::Image*, int>>;
    // Children are drawn last to first, so the first child lands on top. The inner layer's A comes
    // first, at 100 + 0 across and 1 + 7 + 1 = 9 down. Then come B at (102, 1) and A at (100, 1).
    // FindLayer("n") returns the second child, since the later name wins.
    EXPECT_EQ(Draw(set, false, 0, 1), (V{{a, 100009}, {b, 102001}, {a, 100001}}));
}

TEST_F(LayerFixture, HiddenLayersDrawOnlyWhenForced)
{
    LayerSet set;
    ASSERT_TRUE(Load(set, "<Layer x='100'><Image id='IMAGE_A' name='shown'/><Image id='IMAGE_B' name='gfx' "
                          "x='3'/></Layer>"));
    // Hiding a child skips only that child, while hiding the set draws nothing. DrawForced draws
    // every layer in the usual order and leaves both visibility flags as they were.
    set.FindLayer("gfx")->mVisible = false;
    using V = std::vector<std::pair<const Kivo::Image*, int>>;
    EXPECT_EQ(Draw(set, false), (V{{a, 100000}}));
    set.mVisible = false;
    EXPECT_TRUE(Draw(set, false).empty());
    EXPECT_EQ(Draw(set, true), (V{{b, 103000}, {a, 100000}}));
    EXPECT_FALSE(set.mVisible);
    EXPECT_FALSE(set.FindLayer("gfx")->mVisible);
}

TEST_F(LayerFixture, SmoothAnimationKeepsTheLeftCelFadingBeneath)
{
    struct Case {
        const char* value;
        bool fades;
    } cases[] = {{"Yes", true}, {"TRUE", true}, {"1", true}, {"on", false}};
    for (const Case& c : cases) {
        LayerSet set;
        const std::string xml =
            std::string("<Layer><Image id='IMAGE_ANIM' smoothAnimation='") + c.value + "'/></Layer>";
        ASSERT_TRUE(Load(set, xml.c_str()));
        auto* layer = static_cast<LayerImage*>(set.GetLayer(0));
        ASSERT_TRUE(layer->mAnimated);
        // With smoothing, the draw after the tick blits the new cel plus the old one, which is
        // still fading. After 25 units the fading cel is still listed. After a further 25 units it
        // is gone.
        set.Tick(); // cel 0 -> cel 1
        EXPECT_EQ(Draw(set, false).size(), c.fades ? 2u : 1u) << c.value;
        set.Update(25); // half of the 50 time units a cel takes to fade
        EXPECT_EQ(layer->mFadingCels.size(), c.fades ? 1u : 0u) << c.value;
        set.Update(25);
        EXPECT_TRUE(layer->mFadingCels.empty()) << c.value;
    }
}

} // namespace
