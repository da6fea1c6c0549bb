/*
 * Tests for the pause and options windows, each run against a fresh WindowApp that opens the
 * window and records the sounds played, the screen modes applied and the cursors set. The pause
 * tests drag slider thumbs through the widget manager as the mouse would, and check button and key
 * results, volume clamping and layout. The options tests click check boxes with SetChecked(...,
 * true) and check what is applied at once and what waits for closing. They also cover a mode
 * changed from outside while the window is open, forced full screen, the voice setting with and
 * without a profile, and the layout of the column of boxes. Every table-driven loop builds a new
 * app per row, so no result or recorded list carries over between rows.
 */
#include "framework/widgets/WidgetManager.h"
#include "game/meta/WindowOptions.h"
#include "game/meta/WindowPause.h"
#include "game/profiles/ProfileManager.h"
#include "game/ui/CheckboxCustom.h"
#include "game/ui/SliderCustom.h"
#include "platform/win32/Messages.h"
#include "tests/game/meta/AppWindowSupport.h"
#include "tests/game/meta/TownTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using wintest::WindowApp;
using Sounds = std::vector<std::string>;

// A press on the slider's thumb, a drag to `toX` (in the slider) in steps,
// and the release there; the sounds of each stage.
struct DragSounds {
    Sounds press, drag, release;
};
// The thumb's screen x comes from the slider's value over a travel of mWidth - 20, offset 10 from
// the slider's left. For example, a 260-wide slider at 0.5 gives x0 + 120 + 10 = x0 + 130. The
// press lands on that point so it grabs the thumb rather than the track.
DragSounds DragThumb(WindowApp& app, Kivo::Widget* window, SliderCustom* slider, int toX)
{
    Kivo::WidgetManager* wm = app.widgetManager;
    const int x0 = window->mX + slider->mX;
    const int y = window->mY + slider->mY + slider->mHeight / 2;
    const int thumbX = x0 + static_cast<int>((slider->mWidth - 20) * slider->mValue) + 10;
    DragSounds out;
    wm->MouseMove(thumbX, y);
    wm->MouseDown(thumbX, y, 1);
    // TakeSounds drains what has been recorded, so each stage's list holds only the sounds of that
    // stage.
    out.press = app.TakeSounds();
    // Drags in 5 px steps toward the target, then once exactly at it, so the slider sees a run of
    // moves rather than a single jump.
    for (int x = thumbX; x != x0 + toX; x += x < x0 + toX ? 5 : -5)
        wm->MouseDrag(x, y);
    wm->MouseDrag(x0 + toX, y);
    out.drag = app.TakeSounds();
    wm->MouseUp(x0 + toX, y, 1);
    out.release = app.TakeSounds();
    return out;
}

TEST(PauseWindow, SlidersActAtOnceAndTheSoundSampleOnlyOnRelease)
{
    WindowApp app;
    app.SetMusicVolume(0.5);
    app.SetSfxVolume(0.5);
    auto* window = app.Open<WindowPause>();
    EXPECT_EQ(window->mMusicSlider->mValue, 0.5);

    // The sound slider is dragged first, so the drag-to-zero of the music slider below starts from
    // a known 0.5.
    const DragSounds sound = DragThumb(app, window, window->mSoundSlider, 240);
    EXPECT_TRUE(sound.press.empty());
    EXPECT_TRUE(sound.drag.empty());
    // The sample is heard once, only at release, even though the volume has already changed during
    // the drag.
    EXPECT_EQ(sound.release, Sounds{"SOUND_SFX_SLIDER"});
    // This is DragThumb's mapping run backwards for a 260-wide slider: (240 - 10) / (260 - 20) =
    // 230 / 240.
    EXPECT_NEAR(app.GetSfxVolume(), 230.0 / 240, 1e-9);

    // Dropping the thumb at 10 gives (10 - 10) / 240 = 0. The music slider plays nothing while
    // dragged or when released.
    const DragSounds music = DragThumb(app, window, window->mMusicSlider, 10);
    EXPECT_TRUE(music.drag.empty() && music.release.empty());
    EXPECT_EQ(app.GetMusicVolume(), 0.0);
    // Closing keeps them.
    window->KeyDown(VK_ESCAPE);
    // Escape closes with RESULT_CLOSE, and the volume set by the drag is not reverted.
    EXPECT_EQ(window->mResult, WindowPause::RESULT_CLOSE);
    EXPECT_EQ(app.GetMusicVolume(), 0.0);
}

TEST(PauseWindow, ResultsOfButtonsAndKeys)
{
    // Each row has a label for failure messages, an action on the window, and the mResult expected
    // afterwards. Buttons 0, 1 and 2 give results 0, 2 and 1. Enter, and Escape on a hidden
    // window, leave no result.
    struct Row {
        const char* name;
        void (*press)(WindowPause*);
        int result;
    } rows[] = {
        {"close", [](WindowPause* w) { w->ButtonDepress(0); }, 0},
        {"help", [](WindowPause* w) { w->ButtonDepress(1); }, 2},
        {"menu", [](WindowPause* w) { w->ButtonDepress(2); }, 1},
        {"Esc", [](WindowPause* w) { w->KeyDown(VK_ESCAPE); }, 0},
        {"Enter", [](WindowPause* w) { w->KeyDown(VK_RETURN); }, Kivo::Dialog::kNoResult},
        {"Esc while hidden",
         [](WindowPause* w) {
             w->SetVisible(false);
             w->KeyDown(VK_ESCAPE);
         },
         Kivo::Dialog::kNoResult},
    };
    for (const Row& row : rows) {
        WindowApp app;
        auto* window = app.Open<WindowPause>();
        row.press(window);
        EXPECT_EQ(window->mResult, row.result) << row.name;
    }
}

TEST(PauseWindow, LayoutAndVolumesOutsideTheRange)
{
    WindowApp app;
    // The fields are set directly, so the window is opened with volumes outside 0 to 1.
    app.musicVolume = 1.3;
    app.sfxVolume = -0.2;
    auto* window = app.Open<WindowPause>();
    // The out-of-range volumes show on the sliders clamped to 1 and 0, and opening the window
    // plays no sound.
    EXPECT_EQ(window->mMusicSlider->mValue, 1.0);
    EXPECT_EQ(window->mSoundSlider->mValue, 0.0);
    EXPECT_TRUE(app.TakeSounds().empty());
    // The expected positions keep their centring arithmetic visible, e.g. (500 - 260) / 2 + 5 =
    // 125 and (500 - 160) / 2 = 170.
    EXPECT_EQ(window->mMusicSlider->mX, (500 - 260) / 2 + 5);
    EXPECT_EQ(window->mMusicSlider->mY, 140);
    EXPECT_EQ(window->mSoundSlider->mY, 170 + 20);
    EXPECT_EQ(window->mCloseButton->mY, 310);
    EXPECT_EQ(window->mHelpButton->mY, 355);
    EXPECT_EQ(window->mMenuButton->mY, 400);
    EXPECT_EQ(window->mMenuButton->mX, (500 - 160) / 2);
}

TEST(OptionsWindow, EveryCloseAppliesTheChosenScreenMode)
{
    struct Row {
        bool windowed;
        bool escape;
        bool toggle; // the full-screen box clicked once
        // Equals windowed when the box is left alone and its opposite when toggled. Both ways of
        // closing must apply exactly this mode, and apply it once.
        bool wantWindowed;
    } rows[] = {
        {true, false, false, true},  {true, true, false, true},  {false, false, false, false},
        {false, true, false, false}, {true, false, true, false}, {false, true, true, true},
    };
    for (const Row& row : rows) {
        WindowApp app;
        app.windowed = row.windowed;
        auto* window = app.Open<WindowOptions>();
        // A checked box means full screen, the opposite of the app's windowed flag.
        EXPECT_EQ(window->mFullscreenBox->mChecked, !row.windowed);
        if (row.toggle)
            window->mFullscreenBox->SetChecked(!window->mFullscreenBox->mChecked, true);
        EXPECT_TRUE(app.screenModes.empty()) << "the mode changes only on closing";
        if (row.escape)
            window->KeyDown(VK_ESCAPE);
        else
            window->ButtonDepress(WindowOptions::BUTTON_CLOSE);
        EXPECT_EQ(window->mResult, 0);
        // One entry shows the mode was applied once on closing, and never while the box was being
        // clicked.
        EXPECT_EQ(app.screenModes, std::vector<bool>{row.wantWindowed});
    }
}

// The mode changes while the window is open (Alt+Enter, the desktop's own
// full-screen switch): the box follows it, and closing keeps that mode.
TEST(OptionsWindow, TheBoxFollowsAModeChangedWhileOpen)
{
    for (const bool windowed : {true, false}) {
        WindowApp app;
        app.windowed = windowed;
        auto* window = app.Open<WindowOptions>();
        // The mode flips behind the window's back, and one Step lets the window notice it. The box
        // then shows the new mode: it is checked when the app was windowed at opening.
        app.windowed = !windowed;
        app.Step();
        EXPECT_EQ(window->mFullscreenBox->mChecked, windowed);
        window->KeyDown(VK_ESCAPE);
        // Closing applies the mode that is current now, not the one the window opened with.
        EXPECT_EQ(app.screenModes, std::vector<bool>{!windowed});
    }
}

TEST(OptionsWindow, ForcedFullScreenRefusesTheUncheck)
{
    WindowApp app;
    app.windowed = false;
    app.forceFullscreen = true;
    auto* window = app.Open<WindowOptions>();
    // The click is refused under forced full screen: the box stays checked, and two checkbox
    // sounds are recorded for the one click.
    window->mFullscreenBox->SetChecked(false, true);
    EXPECT_TRUE(window->mFullscreenBox->mChecked);
    EXPECT_EQ(app.TakeSounds(), (Sounds{"SOUND_BUTTON_CHECKBOX", "SOUND_BUTTON_CHECKBOX"}));
    window->KeyDown(VK_ESCAPE);
    // Closing still applies full screen (false).
    EXPECT_EQ(app.screenModes, std::vector<bool>{false});
}

TEST(OptionsWindow, TheCursorChangesAtOnce)
{
    WindowApp app;
    app.customCursorsOn = false;
    auto* window = app.Open<WindowOptions>();
    EXPECT_FALSE(window->mCustomCursorBox->mChecked);
    // Unlike the screen mode, the cursor setting is applied on each click. app.cursors records
    // kCustomCursorNum when turned on and 0 when turned off.
    window->mCustomCursorBox->SetChecked(true, true);
    EXPECT_TRUE(app.customCursorsOn);
    window->mCustomCursorBox->SetChecked(false, true);
    EXPECT_FALSE(app.customCursorsOn);
    EXPECT_EQ(app.cursors, (std::vector<int>{WindowOptions::kCustomCursorNum, 0}));
    EXPECT_EQ(app.TakeSounds(), (Sounds{"SOUND_BUTTON_CHECKBOX", "SOUND_BUTTON_CHECKBOX"}));
}

bool IsYeah(const std::string& sound)
{
    // Accepts exactly "VOICE_YEAH" followed by one digit from 1 to 5. "VOICE_YEAH3" passes;
    // "VOICE_YEAH6" and "VOICE_YEAH12" fail.
    return sound.size() == 11 && sound.rfind("VOICE_YEAH", 0) == 0 && sound[10] >= '1' && sound[10] <= '5';
}

TEST(OptionsWindow, VoiceWithoutAProfileIsTheApplicationSetting)
{
    WindowApp app;
    auto* window = app.Open<WindowOptions>();
    ASSERT_TRUE(window->mVoiceBoxShown);
    EXPECT_EQ(window->mVoiceBox->mParent, window);
    app.Step(); // voice lines start in an update
    EXPECT_FALSE(window->mVoiceBox->mChecked);

    window->mVoiceBox->SetChecked(true, true);
    // With no profile, the box reads and writes only the application's "voice_current" boolean.
    EXPECT_TRUE(app.GetBoolean("voice_current", false));
    Sounds sounds = app.TakeSounds();
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0], "SOUND_BUTTON_CHECKBOX");
    // Turning voice on plays the click and then one of the yeah lines. Which line is picked is not
    // fixed, so only its form is checked.
    EXPECT_TRUE(IsYeah(sounds[1])) << sounds[1];

    app.Step(); // one voice line an update
    window->mVoiceBox->SetChecked(false, true);
    EXPECT_FALSE(app.GetBoolean("voice_current", true));
    // Turning voice off plays only the click.
    EXPECT_EQ(app.TakeSounds(), Sounds{"SOUND_BUTTON_CHECKBOX"});
}

TEST(OptionsWindow, VoiceWithAProfileIsAlsoTheProfiles)
{
    WindowApp app;
    towntest::CurrentProfile profile;
    // The profile's "voice" of 1 wins over the application's false, so the box opens checked. Each
    // click then writes the profile and "voice_current" alike.
    SetProfileInt("voice", 1);
    app.SetBoolean("voice_current", false);
    auto* window = app.Open<WindowOptions>();
    EXPECT_TRUE(window->mVoiceBox->mChecked);
    window->mVoiceBox->SetChecked(false, true);
    EXPECT_EQ(GetProfileInt("voice"), 0);
    window->mVoiceBox->SetChecked(true, true);
    EXPECT_EQ(GetProfileInt("voice"), 1);
    EXPECT_TRUE(app.GetBoolean("voice_current", false));
}

TEST(OptionsWindow, NoVoiceBoxWithoutVoiceLines)
{
    WindowApp app;
    // Without this voice sound the window hides the voice box. The box is left unparented and
    // unchecked even though "voice_current" is true, and its label is never drawn.
    app.resources->RemoveSound("VOICE_WARNING");
    app.SetBoolean("voice_current", true);
    auto* window = app.Open<WindowOptions>();
    EXPECT_FALSE(window->mVoiceBoxShown);
    EXPECT_EQ(window->mVoiceBox->mParent, nullptr);
    EXPECT_FALSE(window->mVoiceBox->mChecked);
    app.DrawScreen();
    for (const std::string& text : app.drawnTexts)
        EXPECT_NE(text, "options_label_voice");
    app.KillDialog(window->mId);
    app.Step(); // deleted with the box it never showed
    EXPECT_EQ(WindowOptions::Existing(), nullptr);
}

TEST(OptionsWindow, LayoutOfTheColumnOfBoxes)
{
    WindowApp app;
    auto* window = app.Open<WindowOptions>();
    // The first box row's centre, 209. Boxes stand 32 + 2 apart and 10 above their row, giving y
    // of 199, 233 and 267.
    const int y0 = 164 + 20 + 20 + 5;
    EXPECT_EQ(window->mSoundSlider->mY, 164 + 20);
    EXPECT_EQ(window->mCustomCursorBox->mY, y0 - 10);
    EXPECT_EQ(window->mFullscreenBox->mY, y0 + 32 + 2 - 10);
    EXPECT_EQ(window->mVoiceBox->mY, y0 + 2 * (32 + 2) - 10);
    // 500 - 32 - 90 = 378. The close button's x is (500 - 160) / 2 + 15 = 185.
    EXPECT_EQ(window->mVoiceBox->mX, 500 - 32 - 90);
    EXPECT_EQ(window->mCloseButton->mX, (500 - 160) / 2 + 15);
    EXPECT_EQ(window->mCloseButton->mY, 455);
}

} // namespace
