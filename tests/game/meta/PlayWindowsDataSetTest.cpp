// The windows on the generated data set: the demonstration boards play
// their loop and start it again, and every window draws. With
// WINDOW_PICTURES=<folder> the drawn screens are also written there as PNG
// files, for looking at.
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/resources/ResourceHelpers.h"
#include "framework/widgets/WidgetManager.h"
#include "game/effects/ActionScript.h"
#include "game/meta/WindowArrowHint.h"
#include "game/meta/WindowHelp.h"
#include "game/meta/WindowHowToPlay.h"
#include "game/meta/WindowLevelCompleted1.h"
#include "game/meta/WindowLevelCompleted2.h"
#include "game/meta/WindowOptions.h"
#include "game/meta/WindowPause.h"
#include "game/ui/CheckboxCustom.h"
#include "game/ui/SliderCustom.h"
#include "game/ui/WindowBase.h"
#include "tests/game/meta/AppWindowSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using wintest::Backdrop;
using wintest::WindowApp;

// The rectangle of a picture's pixels that show (alpha at least 128).
Kivo::Rect InkOf(Kivo::Image* image)
{
    auto* memory = dynamic_cast<Kivo::MemoryImage*>(image);
    if (!memory)
        return Kivo::Rect(0, 0, 0, 0);
    const uint32_t* bits = memory->GetBits();
    int left = memory->mWidth, top = memory->mHeight, right = -1, bottom = -1;
    for (int y = 0; y < memory->mHeight; ++y)
        for (int x = 0; x < memory->mWidth; ++x)
            if ((bits[y * memory->mWidth + x] >> 24) >= 0x80) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    return right < 0 ? Kivo::Rect(0, 0, 0, 0) : Kivo::Rect(left, top, right - left + 1, bottom - top + 1);
}

class DataSetWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.LoadDataSet());
        app.widgetManager->AddWidget(&backdrop);
    }
    void TearDown() override { app.widgetManager->RemoveWidget(&backdrop); }

    // Draws the screen, writes it when pictures are asked for, and gives
    // the pixels of the rectangle.
    std::vector<uint32_t> Shoot(const std::string& name, const Kivo::Rect& rect = Kivo::Rect(0, 0, 800, 600))
    {
        // A memory image has no tinted fast stretch (the display's surfaces
        // do): draw with the filtered one, as on an accelerated display.
        app.accelerated = true;
        std::unique_ptr<Kivo::MemoryImage> screen = app.DrawScreen();
        app.accelerated = false;
        const uint32_t* bits = screen->GetBits();
        if (const char* folder = std::getenv("WINDOW_PICTURES")) {
            ImageLib::Image png;
            png.mWidth = 800;
            png.mHeight = 600;
            png.mBits = new uint32_t[800 * 600];
            for (int i = 0; i < 800 * 600; ++i)
                png.mBits[i] = bits[i] | 0xFF000000u;
            EXPECT_TRUE(ImageLib::WritePNGImage(std::string(folder) + "/" + name + ".png", &png));
        }
        std::vector<uint32_t> out;
        for (int y = rect.mY; y < rect.mY + rect.mHeight; ++y)
            out.insert(out.end(), bits + y * 800 + rect.mX, bits + y * 800 + rect.mX + rect.mWidth);
        return out;
    }
    void Close(WindowBase* window)
    {
        app.KillDialog(window->mId);
        app.Step();
    }

    WindowApp app;
    Backdrop backdrop;
};

TEST_F(DataSetWindows, HowToPlayBoardsLoopEverySixSeconds)
{
    for (int mode : {1, 2, 3}) {
        auto* window = app.Open<WindowHowToPlay>();
        window->mGameType = mode;
        ASSERT_NE(window->CurrentScript(), nullptr);
        const int w = window->CurrentScript()->mWidth, h = window->CurrentScript()->mHeight;
        const Kivo::Rect board(window->mX + window->mWidth / 2 + 10 - w / 2, window->mY + 220 - h / 2, w, h);
        app.Steps(100);
        const auto early = Shoot("howtoplay_" + std::to_string(mode), board);
        app.Steps(200);
        const auto later = Shoot("howtoplay_" + std::to_string(mode) + "_later", board);
        app.Steps(400);
        const auto again = Shoot("howtoplay_" + std::to_string(mode) + "_again", board);
        EXPECT_NE(early, later) << mode << ": the board moves";
        EXPECT_EQ(early, again) << mode << ": a whole loop later the board is as it was";
        Close(window);
    }
}

TEST_F(DataSetWindows, EveryWindowDraws)
{
    const Kivo::Rect middle(300, 250, 200, 100);
    const auto backdropOnly = Shoot("backdrop", middle);

    auto* done1 = app.Open<WindowLevelCompleted1>();
    done1->SetScores(1250, 400, 180);
    app.Steps(260);
    EXPECT_NE(Shoot("level_completed1_counting", middle), backdropOnly);
    app.Steps(300);
    Shoot("level_completed1_done");
    Close(done1);

    auto* done2 = app.Open<WindowLevelCompleted2>();
    done2->SetScores(800, 1500, 90);
    app.Steps(260);
    Shoot("level_completed2_counting");
    app.Steps(300);
    Shoot("level_completed2_done");
    Close(done2);

    WindowBase* pause = app.Open<WindowPause>();
    app.Steps(2);
    EXPECT_NE(Shoot("pause", middle), backdropOnly);
    Close(pause);

    app.SetBoolean("voice_current", true);
    WindowBase* options = app.Open<WindowOptions>();
    app.Steps(2);
    EXPECT_NE(Shoot("options", middle), backdropOnly);
    Close(options);

    auto* help = app.Open<WindowHelp>();
    app.Steps(120);
    const auto intro = Shoot("help_intro", middle);
    help->KeyDown(39);
    app.Steps(6);
    const auto turning = Shoot("help_turning", middle);
    app.Steps(20);
    const auto tips = Shoot("help_tips", middle);
    help->KeyDown(39);
    app.Steps(20);
    const auto credits = Shoot("help_credits", middle);
    EXPECT_NE(intro, tips);
    EXPECT_NE(turning, tips);
    EXPECT_NE(tips, credits);
    Close(help);
}

// A window button's label stands in the middle of its plate: the rows its
// capitals light up are centred on the rows the plate covers, within 2 px,
// on each picture the windows give their labelled buttons.
TEST_F(DataSetWindows, ButtonLabelsSitInTheMiddleOfTheirPlates)
{
    for (const char* id : {"IMAGE_UI_BUTTON", "IMAGE_UI_BUTTON_SMALL", "IMAGE_UI_BUTTON_PANEL"}) {
        Kivo::Image* plate = GetImageById(id);
        ASSERT_NE(plate, nullptr) << id;
        WindowButton button(0, nullptr);
        button.SetImages(plate, GetImageById(std::string(id) + "_DOWN"));
        const auto draw = [&](const std::string& label) {
            button.mLabel = label;
            Kivo::MemoryImage image;
            image.Create(button.mWidth, button.mHeight);
            Kivo::Graphics g(&image);
            button.Draw(&g);
            const uint32_t* bits = image.GetBits();
            return std::vector<uint32_t>(bits, bits + button.mWidth * button.mHeight);
        };
        const auto bare = draw(""), labelled = draw("OK");
        const auto brightness = [](uint32_t p) { return int(p >> 16 & 0xFF) + int(p >> 8 & 0xFF) + int(p & 0xFF); };
        int inkTop = button.mHeight, inkBottom = -1, plateTop = button.mHeight, plateBottom = -1;
        for (int y = 0; y < button.mHeight; ++y) {
            for (int x = 0; x < button.mWidth; ++x) {
                const size_t i = size_t(y * button.mWidth + x);
                // The letters' faces, lighter than the plate (not their outline or shadow).
                if (brightness(labelled[i]) - brightness(bare[i]) > 150)
                    inkTop = std::min(inkTop, y), inkBottom = std::max(inkBottom, y);
            }
            if ((bare[size_t(y * button.mWidth + button.mWidth / 2)] >> 24) > 200)
                plateTop = std::min(plateTop, y), plateBottom = std::max(plateBottom, y);
        }
        ASSERT_GE(inkBottom, inkTop) << id << ": the label shows";
        ASSERT_GE(plateBottom, plateTop) << id;
        EXPECT_NEAR((inkTop + inkBottom) / 2.0, (plateTop + plateBottom) / 2.0, 2.0)
            << id << ": letters on rows " << inkTop << " to " << inkBottom << ", plate on rows " << plateTop << " to "
            << plateBottom;
    }
}

// A hint bubble stands 70 to 130 px from its target along its arrow,
// wherever the target is on the screen, with the arrow's tip 10 px (plus
// the caller's distance) off the target and its far end, however it bobs,
// under the bubble. The arrow points to +x: its last columns are a point on
// the middle row.
TEST_F(DataSetWindows, HintBubblesStandClearOfTheirTargetsAndCoverTheArrowsEnd)
{
    auto* hint = app.Open<WindowArrowHint2>();
    hint->mText = "Swap two bricks to make a row of three.";
    Kivo::MemoryImage* arrow = dynamic_cast<Kivo::MemoryImage*>(hint->mArrowImage);
    ASSERT_NE(arrow, nullptr);
    const int length = arrow->mWidth, thickness = arrow->mHeight;
    int tipRight = -1, tipTop = thickness, tipBottom = -1;
    for (int x = length - 1; x >= 0 && (tipRight < 0 || x > tipRight - 3); --x)
        for (int y = 0; y < thickness; ++y)
            if ((arrow->GetBits()[y * length + x] >> 24) >= 0x80) {
                tipRight = std::max(tipRight, x);
                tipTop = std::min(tipTop, y), tipBottom = std::max(tipBottom, y);
            }
    EXPECT_GE(tipRight, length - 4) << "the tip reaches the arrow's right end";
    EXPECT_LE(tipBottom - tipTop, 6) << "the right end is a point";
    EXPECT_NEAR((tipTop + tipBottom) / 2.0, (thickness - 1) / 2.0, 2.0) << "on the middle row";

    for (int distance : {0, 15})
        for (int x = 0; x <= 800; x += 80)
            for (int y = 0; y <= 600; y += 60) {
                hint->SetTarget(x, y, distance);
                // From the target toward the window, along the arrow.
                const double nx = -std::cos(hint->mArrowAngle), ny = std::sin(hint->mArrowAngle);
                double enter = 0, leave = 1e9;
                const auto slab = [&](double from, double dir, double low, double high) {
                    if (std::fabs(dir) < 1e-9) {
                        if (from < low || from > high)
                            leave = -1;
                        return;
                    }
                    const double a = (low - from) / dir, b = (high - from) / dir;
                    enter = std::max(enter, std::min(a, b));
                    leave = std::min(leave, std::max(a, b));
                };
                slab(x, nx, hint->mX, hint->mX + hint->mWidth);
                slab(y, ny, hint->mY, hint->mY + hint->mHeight);
                const std::string where = "target (" + std::to_string(x) + ", " + std::to_string(y) + "), distance " +
                                          std::to_string(distance);
                ASSERT_LT(enter, leave) << where << ": the arrow's axis meets the window";
                EXPECT_GE(enter, 70) << where;
                EXPECT_LE(enter, 130) << where;
                EXPECT_GE(enter - (10 + distance + 10), 40) << where << ": the arrow shows between tip and bubble";
                EXPECT_GE(length + distance, enter + 20) << where << ": the bubble covers the arrow's far end";
                EXPECT_LE(length + 20 + distance, leave) << where;
            }

    // For looking: bubbles at the corners and edges and at the game's own
    // hint targets, once the arrow has faded in.
    const struct {
        const char* name;
        int x, y, distance;
    } shots[] = {{"top_left", 30, 30, 0},     {"top", 400, 20, 0},        {"top_right", 770, 30, 0},
                 {"right", 780, 300, 0},      {"bottom_right", 770, 570, 0}, {"bottom", 400, 580, 0},
                 {"bottom_left", 30, 570, 0}, {"left", 20, 300, 0},       {"mode_buttons", 398, 492, 0},
                 {"turn_arrow", 625, 22, 0},  {"cell", 310, 250, 15}};
    for (const auto& shot : shots) {
        hint->SetTarget(shot.x, shot.y, shot.distance);
        hint->mArrowAppear.mCurrent = 1;
        Shoot(std::string("hint_") + shot.name);
    }
    Close(hint);
}

// The column of check boxes stands clear of the sound slider over it: each
// box's ink keeps 4 px from the track's and the thumb's, wherever the thumb
// stands.
TEST_F(DataSetWindows, CheckBoxesStandClearOfTheSoundSlider)
{
    app.SetBoolean("voice_current", true);
    auto* options = app.Open<WindowOptions>();
    const SliderCustom* slider = options->mSoundSlider;
    ASSERT_NE(slider->mTrackImage, nullptr);
    ASSERT_NE(slider->mThumbImage, nullptr);
    const Kivo::Rect track = InkOf(slider->mTrackImage), thumb = InkOf(slider->mThumbImage);
    const int thumbTop = slider->mY + (slider->mHeight - slider->mThumbImage->mHeight) / 2 + thumb.mY;
    const int sliderLeft = slider->mX + std::min(track.mX, thumb.mX);
    const int sliderRight = slider->mX + std::max(track.mX + track.mWidth,
                                                  slider->mWidth - slider->mThumbImage->mWidth + thumb.mX + thumb.mWidth);
    const int sliderTop = std::min(slider->mY + track.mY, thumbTop);
    const int sliderBottom = std::max(slider->mY + track.mY + track.mHeight, thumbTop + thumb.mHeight);
    for (const CheckboxCustom* box : {options->mCustomCursorBox, options->mFullscreenBox, options->mVoiceBox})
        for (Kivo::Image* image : {box->mUncheckedImage, box->mCheckedImage}) {
            const Kivo::Rect ink = InkOf(image);
            ASSERT_GT(ink.mWidth, 0);
            const int left = box->mX + ink.mX, top = box->mY + ink.mY;
            const int apartX = std::max(left - sliderRight, sliderLeft - (left + ink.mWidth));
            const int apartY = std::max(top - sliderBottom, sliderTop - (top + ink.mHeight));
            EXPECT_GE(std::max(apartX, apartY), 4)
                << "box " << box->mId << " at rows " << top << "-" << top + ink.mHeight - 1 << ", columns " << left << "-"
                << left + ink.mWidth - 1 << "; the slider at rows " << sliderTop << "-" << sliderBottom - 1
                << ", columns " << sliderLeft << "-" << sliderRight - 1;
        }
    app.Steps(2);
    Shoot("options_boxes");
    Close(options);
}

// The how-to-play window's mode titles and the help book's credits caption
// stand in the middle of their window: the letters' ink (what drawing the
// text adds to the screen) is centred on it within 2 px.
TEST_F(DataSetWindows, ModeTitlesAndTheCreditsCaptionStandInTheMiddle)
{
    // The columns that differ between two shots of the band.
    const auto inkMiddle = [](const std::vector<uint32_t>& with, const std::vector<uint32_t>& without, int width) {
        int left = width, right = -1;
        for (size_t i = 0; i < with.size(); ++i)
            if (with[i] != without[i]) {
                left = std::min(left, int(i % size_t(width)));
                right = std::max(right, int(i % size_t(width)));
            }
        return right < 0 ? -1.0 : (left + right + 1) / 2.0;
    };
    const char* titles[] = {"window_howtoplay_caption_swap_mode", "window_howtoplay_caption_group_mode",
                            "window_howtoplay_caption_chain_mode"};
    for (int mode : {1, 2, 3}) {
        Kivo::Rect band;
        int width = 0;
        const auto shoot = [&](const std::string& name) {
            auto* window = app.Open<WindowHowToPlay>();
            window->mGameType = mode;
            app.Steps(2);
            band = Kivo::Rect(window->mX, window->mY + 300 - 40, window->mWidth, 50);
            width = window->mWidth;
            const auto shot = Shoot(name, band);
            Close(window);
            return shot;
        };
        const auto titled = shoot("howtoplay_title_" + std::to_string(mode));
        app.SetString(titles[mode - 1], L"");
        const double middle = inkMiddle(titled, shoot("howtoplay_untitled"), band.mWidth);
        EXPECT_NEAR(middle, width / 2.0, 2.0) << titles[mode - 1];
    }

    auto* help = app.Open<WindowHelp>();
    help->KeyDown(39);
    help->KeyDown(39);
    app.Steps(30);
    const Kivo::Rect band(help->mX, help->mY + 45, help->mWidth, 45);
    const auto captioned = Shoot("help_credits_caption", band);
    app.SetString("window_helppage_credits", L"");
    const double middle = inkMiddle(captioned, Shoot("help_credits_uncaptioned", band), band.mWidth);
    EXPECT_NEAR(middle, help->mWidth / 2.0, 2.0);
    Close(help);
}

} // namespace
