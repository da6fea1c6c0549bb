/*
 * Checks the match game's bricks and cells: which object the factories make for each code, how
 * flags combine, how a falling brick reports its landing to a listener, and how state changes
 * drive fades, glows and jitter, read back from images that record each draw. It also checks the
 * bonus slot tables and the colour sets that BrickHelper, a single shared instance, parses and
 * picks from. Tests that touch shared state set it first: they seed the game's random generator,
 * and the colour set test puts the helper's own sets back when it ends.
 */
#include "MatchTestSupport.h"
#include "framework/core/Random.h"
#include "framework/graphics/Graphics.h"
#include "game/match/BrickColored.h"
#include "game/match/BrickHelper.h"
#include "game/match/BrickKey.h"
#include "game/match/CellBase.h"
#include "game/match/CellItem.h"
#include "tests/support/DiscImage.h"
#include "tests/support/RecordingImage.h"

#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

TEST(Brick, FactoryByCode)
{
    struct Case {
        int code;
        int made;
    };
    // Codes 0 to 10 and 12 come back as themselves, while 11, anything above 12 and negative codes
    // all fall back to a brick of code 0, so -3 and 250 both read 0.
    const Case cases[] = { { 0, 0 }, { 1, 1 }, { 10, 10 }, { 11, 0 }, { 12, 12 }, { 250, 0 }, { 255, 0 }, { -3, 0 } };
    for (const Case& c : cases) {
        std::unique_ptr<BrickBase> brick(CreateBrick(c.code));
        EXPECT_EQ(brick->GetCode(), c.made) << c.code;
    }
    std::unique_ptr<BrickBase> key(CreateBrick(12));
    EXPECT_NE(dynamic_cast<BrickKey*>(key.get()), nullptr);
    // Only kind 1 makes a cell of kind 1; 0, 2 and 255 all give kind 0.
    for (int kind : { 0, 1, 2, 255 }) {
        std::unique_ptr<CellBase> cell(CreateCell(kind, 0, 0));
        EXPECT_EQ(cell->GetKind(), kind == 1 ? 1 : 0) << kind;
    }
    EXPECT_EQ(ClassifyCode(1), 1);
    EXPECT_EQ(ClassifyCode(10), 1);
    EXPECT_EQ(ClassifyCode(11), 2);
    EXPECT_EQ(ClassifyCode(12), 0);
    EXPECT_EQ(ClassifyCode(0), 0);
}

TEST(Brick, Flags)
{
    std::unique_ptr<BrickBase> brick(CreateBrick(3));
    // HasFlag is true when any bit of its mask is set: 2 shares a bit with 3 but none with 1.
    // Toggling 6 on 2 gives 2 ^ 6 = 4, and clearing 4 then leaves 0.
    brick->SetFlag(2);
    EXPECT_TRUE(brick->HasFlag(3));
    EXPECT_FALSE(brick->HasFlag(1));
    brick->ToggleFlag(6);
    EXPECT_EQ(brick->GetFlags(), 4u);
    brick->ClearFlag(4);
    EXPECT_EQ(brick->GetFlags(), 0u);

    std::unique_ptr<BrickBase> key(CreateBrick(12));
    // A key brick keeps no flags: both setting and toggling leave it at 0.
    key->SetFlag(4);
    key->ToggleFlag(1);
    EXPECT_EQ(key->GetFlags(), 0u);
}

TEST(Brick, FallOverTwoCellsLandsOnce)
{
    LandingLog log;
    // LandingLog keeps each landing reported through mListener.
    std::unique_ptr<BrickBase> brick(CreateBrick(5));
    brick->mListener = &log;
    brick->PlaceAt(3, 0);
    // The fall has two legs, (3, 0) to (3, 1) and then on to (3, 2); only the end of the second
    // may count as a landing, so exactly one must be logged.
    brick->MoveTo(3, 1);
    EXPECT_TRUE(brick->IsBusy());
    // The next cell of the fall is ordered as soon as the first is reached.
    while (brick->IsBusy())
        brick->Update(1.0f);
    brick->MoveTo(3, 2);
    for (int i = 0; i < 200; ++i)
        brick->Update(1.0f);
    ASSERT_EQ(log.landings.size(), 1u);
    // A plain brick placed at (3, 2) gives the expected screen position, so the test needs no
    // knowledge of the cell size.
    BrickBase placed;
    placed.PlaceAt(3, 2);
    EXPECT_EQ(log.landings[0].x, static_cast<int>(placed.mX));
    EXPECT_EQ(log.landings[0].y, static_cast<int>(placed.mY));
    EXPECT_FALSE(brick->IsBusy());
}

TEST(Brick, HoldStateHidesAndKeepsBusy)
{
    std::unique_ptr<BrickBase> brick(CreateBrick(2));
    brick->PlaceAt(0, 0);
    // State 9 keeps the brick busy until StopAllStates ends it.
    brick->SetState(9);
    EXPECT_TRUE(brick->IsBusy());
    brick->StopAllStates();
    EXPECT_FALSE(brick->IsBusy());
}

// A shaking brick jitters each frame it is drawn; the game's generator must
// not count the frames, or a replayed game would draw other numbers.
TEST(Brick, ShakingBrickDrawsWithoutTheGamesGenerator)
{
    RecordingImage screen(800, 600);
    Kivo::Graphics g(&screen);
    BrickColored brick(3);
    brick.SetState(4);
    ASSERT_TRUE(brick.IsStateOn(4));
    // The generator's state is read right after seeding, so five draws of the shaking brick must
    // leave it exactly where it was.
    Kivo::SeedRandomInt(77);
    const uint32_t before = Kivo::GetRandomIntState();
    for (int i = 0; i < 5; ++i)
        brick.DrawTop(g);
    EXPECT_EQ(Kivo::GetRandomIntState(), before);
}

// A glowing brick faded out draws nothing, glow included, until it fades in.
TEST(Brick, FadedOutBrickStaysHidden)
{
    struct Glowing : BrickColored {
        // Both the image and the glow point at one 45 x 45 disc, so every draw puts something with
        // an alpha on the screen.
        Glowing() : BrickColored(3) { mImage = mGlowImage = picture.get(); }
        std::unique_ptr<Kivo::MemoryImage> picture = testsupport::DiscImage(45, 45, 20);
    } brick;
    brick.PlaceAt(0, 0);
    brick.StartState(3, 1.0f);
    RecordingImage screen(800, 600);
    Kivo::Graphics g(&screen);
    // The largest alpha of what one draw puts on the screen, -1 for nothing.
    auto drawnAlpha = [&] {
        screen.mOps.clear();
        brick.DrawTop(g);
        int alpha = -1;
        for (const RecordingImage::Op& op : screen.mOps)
            alpha = std::max(alpha, static_cast<int>(op.mColor.mAlpha));
        return alpha;
    };
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i)
            brick.Update(1.0f);
    };
    // After 30 frames the brick stands at full alpha, 255.
    run(30);
    EXPECT_EQ(drawnAlpha(), 255);
    // State 8 fades out; 12 frames in, the alpha lies strictly between 0 and 255.
    brick.SetState(8);
    run(12);
    const int halfWay = drawnAlpha();
    EXPECT_GT(halfWay, 0);
    EXPECT_LT(halfWay, 255);
    // Turned back mid-way, the fade runs on from where the alpha stands.
    brick.SetState(7);
    run(1);
    EXPECT_GT(drawnAlpha(), halfWay);
    brick.SetState(8);
    run(1);
    // Going back to fading out one frame later returns the alpha to within 1 of halfWay, so a
    // frame of fading in and one of fading out cancel.
    EXPECT_NEAR(drawnAlpha(), halfWay, 1);
    // Forty more frames end the fade: state 8 turns itself off and the draw is empty.
    run(40);
    EXPECT_FALSE(brick.IsStateOn(8));
    EXPECT_EQ(drawnAlpha(), -1);
    brick.SetState(8); // asked again while hidden: stays hidden
    run(5);
    EXPECT_EQ(drawnAlpha(), -1);
    // State 7 fades back in to 255 within 40 frames.
    brick.SetState(7);
    run(40);
    EXPECT_EQ(drawnAlpha(), 255);
}

// An energised brick's halo: its glow 1.4 times its size about its centre,
// white, added with an alpha that pulses with the tick count.
TEST(Brick, EnergizedGlowPulsesEnlarged)
{
    struct Energized : BrickColored {
        // With no main image only the glow is drawn, so each draw makes exactly one stretch;
        // SetTick reaches mTickCount to fix the pulse.
        Energized() : BrickColored(3) { mImage = nullptr, mGlowImage = glow.get(); }
        void SetTick(int tick) { mTickCount = tick; }
        std::unique_ptr<Kivo::MemoryImage> glow = testsupport::DiscImage(20, 20, 8);
    } brick;
    brick.mX = 100;
    brick.mY = 200;
    brick.SetFlag(kBrickEnergized);
    // Overrides StretchBlt to keep the target rectangle, colour and mode of each call instead of
    // drawing.
    struct Stretches : RecordingImage {
        Stretches() : RecordingImage(800, 600) {}
        void StretchBlt(Kivo::Image*, const Kivo::Rect& dest, const Kivo::Rect&, const Kivo::Rect&,
                        const Kivo::Color& color, int mode, bool) override
        {
            drawn.push_back({ dest, color, mode });
        }
        struct Drawn {
            Kivo::Rect dest;
            Kivo::Color color;
            int mode;
        };
        std::vector<Drawn> drawn;
    } screen;
    Kivo::Graphics g(&screen);
    // Worked: tick 16 gives sin 1.6 of about 0.9996, so 40 + 29.99 truncates to 69; tick 31 gives
    // sin 3.1 of about 0.042, so 41.
    struct Case {
        int tick, alpha; // 40 + 30 |sin(tick / 10)|, truncated
    } cases[] = { { 0, 40 }, { 16, 69 }, { 31, 41 }, { 47, 69 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        screen.drawn.clear();
        brick.SetTick(c.tick);
        brick.DrawTop(g);
        ASSERT_EQ(screen.drawn.size(), 1u);
        // The 20 x 20 glow at 1.4 times is 28 x 28, centred on (110, 210), which puts its corner
        // at (96, 196).
        EXPECT_EQ(screen.drawn[0].dest, Kivo::Rect(96, 196, 28, 28));
        Kivo::Color white(255, 255, 255);
        white.mAlpha = c.alpha;
        EXPECT_EQ(screen.drawn[0].color, white);
        EXPECT_EQ(screen.drawn[0].mode, 1);
    }
}

TEST(Brick, KeyAlwaysAnimatesAndNeverShines)
{
    BrickKey key;
    // A key starts with state 1 on, and neither StopState nor StopAllStates turns it off;
    // SetState(2) is ignored.
    EXPECT_TRUE(key.IsStateOn(1));
    key.StopState(1);
    key.StopAllStates();
    EXPECT_TRUE(key.IsStateOn(1));
    key.SetState(2);
    EXPECT_FALSE(key.IsStateOn(2));
}

TEST(BonusTables, SlotsKindsAndColours)
{
    // Slots 0 to 4 hold kinds 4, 1, 5, 6 and 0, and each lookup is the other's inverse; slots
    // outside 0 to 4 and kinds 2, 3, 7 and -1 give -1.
    const int kinds[5] = { 4, 1, 5, 6, 0 };
    for (int slot = 0; slot < 5; ++slot) {
        EXPECT_EQ(BonusSlotToKind(slot), kinds[slot]);
        EXPECT_EQ(BonusKindToSlot(kinds[slot]), slot);
    }
    for (int bad : { -1, 5 })
        EXPECT_EQ(BonusSlotToKind(bad), -1);
    for (int bad : { 2, 3, 7, -1 })
        EXPECT_EQ(BonusKindToSlot(bad), -1);
    EXPECT_STREQ(GetBonusBrickImageId(5), "BRICK_BONUS_ROW");
    EXPECT_STREQ(GetBonusBrickImageId(2), "");
    // Several colour codes share a slot, such as 1 and 6 for slot 0 or 4 and 5 for slot 1; codes
    // 0, 2, 3, 11 and 12 have none.
    const int slotOfCode[13] = { -1, 0, -1, -1, 1, 1, 0, 3, 4, 2, 3, -1, -1 };
    for (int code = 0; code <= 12; ++code)
        EXPECT_EQ(ColourToBonusSlot(code), slotOfCode[code]) << code;
}

TEST(ColourSets, ParseAndPick)
{
    // Each digit of a chipset becomes one entry: "0347" gives 0, 3, 4, 7 and "9x9" gives 9, 9 with
    // the x skipped; an empty chipset still adds an empty set.
    auto sets = ParseColourSets("<chipsets><chipset>0347</chipset><chipset>9x9</chipset><chipset/></chipsets>");
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[0], (std::vector<int> { 0, 3, 4, 7 }));
    EXPECT_EQ(sets[1], (std::vector<int> { 9, 9 }));
    EXPECT_TRUE(sets[2].empty());
    // Without the closing chipsets tag the parse gives no sets at all.
    EXPECT_TRUE(ParseColourSets("<chipsets><chipset>01</chipset>").empty());

    BrickHelper* helper = BrickHelper::Instance();
    // The helper is one shared instance, so its sets are saved here and put back at the end for
    // the other tests.
    auto saved = helper->mColourSets;
    helper->mColourSets = sets;
    Kivo::SeedRandomInt(99);
    for (int round = 0; round < 20; ++round) {
        std::vector<int> colours;
        // The colours picked are the set's entries plus one: set 0 holds 0, 3, 4, 7 and so gives
        // three of 1, 4, 5, 8, distinct and sorted.
        ASSERT_TRUE(helper->PickLevelColours(colours, 3, 0));
        ASSERT_EQ(colours.size(), 3u);
        EXPECT_TRUE(std::is_sorted(colours.begin(), colours.end()));
        EXPECT_EQ(std::set<int>(colours.begin(), colours.end()).size(), 3u);
        for (int c : colours)
            EXPECT_TRUE(c == 1 || c == 4 || c == 5 || c == 8) << c;
    }
    // Asking for more colours than a set holds gives all it has instead of
    // drawing for ever; an empty set gives none.
    std::vector<int> colours;
    ASSERT_TRUE(helper->PickLevelColours(colours, 5, 1));
    // Set 1 holds 9 twice, which gives the single colour 10.
    EXPECT_EQ(colours, (std::vector<int> { 10 }));
    ASSERT_TRUE(helper->PickLevelColours(colours, 5, 2));
    EXPECT_TRUE(colours.empty());
    // Set indexes past the end or below 0 make the pick fail.
    EXPECT_FALSE(helper->PickLevelColours(colours, 3, 3));
    EXPECT_FALSE(helper->PickLevelColours(colours, 3, -1));

    // Same seed, same choices.
    Kivo::SeedRandomInt(7);
    std::vector<int> first;
    int firstSet = helper->PickRandomColourSet(first, 2);
    Kivo::SeedRandomInt(7);
    std::vector<int> second;
    EXPECT_EQ(helper->PickRandomColourSet(second, 2), firstSet);
    EXPECT_EQ(first, second);

    helper->mColourSets.clear();
    // With no sets at all none can be picked, and -1 comes back.
    EXPECT_EQ(helper->PickRandomColourSet(colours, 3), -1);
    helper->mColourSets = saved;
}

TEST(BrickHelper, ColoursAndLookups)
{
    BrickHelper* helper = BrickHelper::Instance();
    Kivo::Color c;
    // Colour 1 has blue 255 and green 100, and colour 12 has red 255; codes 0 and 11 have no
    // colour.
    ASSERT_TRUE(helper->GetColour(1, c));
    EXPECT_EQ(c.GetBlue(), 255);
    EXPECT_EQ(c.GetGreen(), 100);
    ASSERT_TRUE(helper->GetColour(12, c));
    EXPECT_EQ(c.GetRed(), 255);
    EXPECT_FALSE(helper->GetColour(0, c));
    EXPECT_FALSE(helper->GetColour(11, c));
    // Codes 0 and 13 have no brick image, and code 12 has no glow.
    EXPECT_EQ(helper->GetBrickImage(0), nullptr);
    EXPECT_EQ(helper->GetBrickImage(13), nullptr);
    EXPECT_EQ(helper->GetGlowImage(12), nullptr);
}

} // namespace

namespace {

TEST(Cell, VisibilityFades)
{
    std::unique_ptr<CellBase> base(CreateCell(1, 2, 3));
    // The cast holds because kind 1 is made as a CellItem.
    auto* cell = static_cast<CellItem*>(base.get());
    auto run = [&] {
        for (int i = 0; i < 100; ++i)
            cell->Update(1.0f);
    };
    EXPECT_EQ(cell->GetVisibility(), 1.0f);
    // State 2 takes 0.04 of visibility a tick, so one tick gives 0.96, and 100 ticks reach 0 and
    // stop there.
    cell->SetState(2);
    cell->Update(1.0f);
    EXPECT_FLOAT_EQ(cell->GetVisibility(), 0.96f);
    run();
    EXPECT_EQ(cell->GetVisibility(), 0.0f);
    // Fading in from rest starts from nothing; a fade out standing at 0
    // stays there.
    cell->SetState(2);
    EXPECT_EQ(cell->GetVisibility(), 0.0f);
    cell->SetState(1);
    run();
    EXPECT_EQ(cell->GetVisibility(), 1.0f);
    // State 3 hides the cell at once, and ResetStates shows it fully again.
    cell->SetState(3);
    EXPECT_EQ(cell->GetVisibility(), 0.0f);
    cell->ResetStates();
    EXPECT_EQ(cell->GetVisibility(), 1.0f);
    // Clearing one of two flags set together leaves the other.
    cell->SetFlag(kCellBreakable | kCellSecondHit);
    cell->ClearFlag(kCellSecondHit);
    EXPECT_TRUE(cell->HasFlag(kCellBreakable));
    EXPECT_FALSE(cell->HasFlag(kCellSecondHit));
}

// A reset puts the light out as stopping it does: the lit level falls 0.04 a
// tick and does not come back.
TEST(Cell, ResetLetsTheLightFade)
{
    std::unique_ptr<CellBase> base(CreateCell(1, 2, 3));
    auto* cell = static_cast<CellItem*>(base.get());
    // State 5 raises the lit level, and 30 settles are enough to bring it to 1.
    cell->SetState(5);
    for (int i = 0; i < 30; ++i)
        cell->Settle();
    ASSERT_EQ(cell->GetLitLevel(), 1.0f);
    cell->ResetStates();
    cell->Settle();
    EXPECT_FLOAT_EQ(cell->GetLitLevel(), 0.96f);
    // From 0.96 the level reaches 0 after 24 more settles at 0.04 each; 30 leave room, and the
    // level must not rise again.
    for (int i = 0; i < 30; ++i)
        cell->Settle();
    EXPECT_EQ(cell->GetLitLevel(), 0.0f);
}

} // namespace
