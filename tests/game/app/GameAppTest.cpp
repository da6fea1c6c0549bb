// The game application from start-up to the menu, on the generated data set.
#include "tests/game/app/GameRun.h"
#include "tests/game/app/GameRunSteps.h"

#include "framework/app/DebugOverlay.h"
#include "framework/core/Buffer.h"
#include "framework/core/Paths.h"
#include "framework/graphics/ImageLib.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/VoiceHelper.h"
#include "framework/widgets/WidgetManager.h"
#include "game/effects/ActionScriptManager.h"
#include "game/meta/MenuScreen.h"
#include "game/match/Grid.h"
#include "game/match/IGamePlay.h"
#include "game/match/LevelMap.h"
#include "game/meta/WindowOptions.h"
#include "game/play/GameScreen.h"
#include "game/play/StoredGame.h"
#include "game/play/TimerPanel.h"
#include "game/profiles/ProfileManager.h"
#include "game/ui/GameStateManager.h"
#include "platform/Paths.h"
#include "platform/WindowSystem.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Registry.h"
#include "tests/support/WindowEvents.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace {

using gametest::ExitCalled;
using gametest::GameRun;
using gametest::kLoaderSteps;
using gametest::PlayerStartingAtLevel3;
using gametest::TopState;
using gametest::TestGameApp;

// Loses the display's connection under the run and runs it until it ends;
// the code the process ends with, -1 when the run goes on. Found in a call
// that can return, the run goes down as a close takes it down (the test
// then deletes the application, as the program's end does); found in one
// that cannot (`canReturn` false), the process ends at once.
int LoseDisplay(GameRun& run, bool canReturn = true)
{
    platform::SetWindowSystemLostExit([](int code) { throw ExitCalled { code }; });
    run.backend->windows.LoseConnection(canReturn);
    int code = -1;
    try {
        if (run.RunUntil([&] { return run.app->shutdown.load(); }, 100) && platform::WindowSystemIsLost())
            code = 1;
    } catch (const ExitCalled& exit) {
        code = exit.code;
    }
    platform::SetWindowSystemLostExit(nullptr);
    return code;
}

// Start-up does everything the title screen needs at once and leaves the
// rest counted for the loading thread; a language without its file falls
// back to language 0.
TEST(GameStart, InitPreparesTheTitleAndCountsTheRestForTheLoader)
{
    GameRun run;
    TestGameApp* app = run.app;
    app->registryKey = "Olvane Studio\\Marrowfen";
    ASSERT_TRUE(app->RegistryWriteInteger("language_id", 3));
    app->Init();

    EXPECT_EQ(app->GetString("translation_file_language"), "properties/lang_00/texts.xml");
    EXPECT_FALSE(app->GetString("window_newprofile_havenopermission").empty());
    EXPECT_EQ(run.backend->windows.title, "Marrowfen v.1.02");
    EXPECT_EQ(run.backend->windows.iconWidth, 32);
    EXPECT_TRUE(app->AllowHighCharacters()); // names may hold the fonts' accented letters
    ASSERT_NE(app->titleScreen, nullptr);
    EXPECT_EQ(app->widgetManager->mFocusWidget, app->titleScreen);
    EXPECT_NE(app->stateManager, nullptr);
    EXPECT_TRUE(app->resourceManager->GetImage("IMAGE_LOAD_OLVANE"));
    EXPECT_TRUE(app->resourceManager->GetImage("IMAGE_LOAD_LINE_FORE"));

    EXPECT_FALSE(app->loadingStarted);
    EXPECT_EQ(app->loadingCount, 0);
    EXPECT_EQ(app->GetLoadingThreadProgress(), 0.0);
    int total = 0;
    for (const char* group : { "Common", "Fonts", "Town", "Bricks", "Labels", "Sounds" })
        total += app->resourceManager->GetNumResources(group);
    EXPECT_GT(app->resourceManager->GetNumResources("Sounds"), 0);
    EXPECT_EQ(app->loadingTotal, total);
}

// The whole way: the loader fills the groups while the title runs, the
// progress only rises and is 1 after the hand-over, the title waits for its
// picture, a click leads to the menu, and a close ends the run.
TEST(GameStart, LoadsOnTheThreadThenTheTitleLeadsToTheMenu)
{
    GameRun run;
    TestGameApp* app = run.app;
    app->Init();
    run.Begin();
    double last = 0;
    bool monotonic = true;
    ASSERT_TRUE(run.RunUntil([&] {
        const double p = app->GetLoadingThreadProgress();
        monotonic = monotonic && p >= last;
        last = p;
        return app->loadingHandedOver;
    }, kLoaderSteps)) << app->loadingCount << " of " << app->loadingTotal << " done " << app->loadingDone << " paused " << app->paused << " updates " << app->updateCount << " state " << app->loopState << " speed " << app->speed << " ss " << app->screenSaverSuspended << " acc " << app->timeAcc << " draws " << app->drawCount << " vs " << app->waitForVSync << " rate " << app->refreshRate;
    EXPECT_TRUE(monotonic);
    EXPECT_EQ(app->GetLoadingThreadProgress(), 1.0);
    EXPECT_EQ(app->loadingCount, app->loadingTotal);
    EXPECT_FALSE(app->loadingFailed);
    EXPECT_TRUE(app->resourceManager->GetImage("UI_MAIN_BACKGROUND"));
    ASSERT_NE(app->titleScreen, nullptr);
    EXPECT_EQ(app->titleScreen->mState, TitleScreen::STATE_LOADED);

    // A key skips the logo; once the picture has risen (taken as done here:
    // the title's own tests follow the rise) the title waits for a click.
    run.Key(VK_SHIFT);
    ASSERT_TRUE(run.RunUntil([&] { return !app->titleScreen->mLogos->IsRunning(); }));
    EXPECT_EQ(app->titleScreen->mState, TitleScreen::STATE_LOADED);
    app->titleScreen->mSceneRise.mCurrent = 1.0f;
    ASSERT_TRUE(run.RunUntil([&] { return app->titleScreen->mState == TitleScreen::STATE_WAITING; }));
    run.Click(400, 300);
    ASSERT_TRUE(run.RunUntil([&] { return TopState(app) != nullptr; }));
    EXPECT_EQ(app->titleScreen, nullptr);
    EXPECT_EQ(TopState(app), app->stateManager->FindState("MenuScreen"));
    EXPECT_FALSE(app->resourceManager->GetImage("IMAGE_LOAD_OLVANE"));
    EXPECT_EQ(app->stateManager->mRegistry.size(), 4u);

    // Play without a player asks for a name first; with it typed and
    // confirmed the profile exists and the game screen opens.
    run.Key(VK_RETURN);
    run.Type("anna");
    run.Key(VK_RETURN);
    ASSERT_TRUE(run.RunUntil([&] { return TopState(app) == app->stateManager->FindState("GameScreen"); }));
    ASSERT_TRUE(ProfileManager::Instance()->HasProfile());
    EXPECT_EQ(GetProfileString("user_name"), "ANNA");

    run.Close();
    ASSERT_TRUE(run.RunUntil([&] { return app->shutdown.load(); }));
}

// A group that fails on the loading thread: the main thread shows the
// resource manager's text as a fatal message and the application ends.
TEST(GameStart, ALoadFailureIsShownOnTheMainThreadAndEndsTheRun)
{
    GameRun run;
    TestGameApp* app = run.app;
    app->Init();
    run.dir.Write("broken.xml", "<ResourceManifest><Resources id=\"Labels\">"
                                "<Image id=\"IMAGE_BROKEN\" path=\"no_such_image\"/></Resources></ResourceManifest>");
    ASSERT_TRUE(app->resourceManager->ParseResourcesFile(run.dir.Path() + "/broken.xml"));
    run.backend->boxes.TakeShown();
    run.Begin();
    ASSERT_TRUE(run.RunUntil([&] { return app->shutdown.load(); }, kLoaderSteps));
    EXPECT_TRUE(app->loadingFailed);
    const auto shown = run.backend->boxes.TakeShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "FATAL ERROR");
    EXPECT_NE(shown[0].text.find("no_such_image"), std::string::npos) << shown[0].text;
    EXPECT_LT(app->GetLoadingThreadProgress(), 1.0);
    app->WaitForLoadingThread();
    EXPECT_EQ(app->titleScreen->mState, TitleScreen::STATE_LOADING);
}

// The voice archive may be left out of a build: the game then starts and
// loads as usual but has no voice lines, its options window shows no voice
// box, and a voice asked for plays nothing.
TEST(GameStart, WithoutTheVoiceArchiveTheVoiceOptionIsGone)
{
    namespace fs = std::filesystem;
    testsupport::TempDir withoutVoices;
    for (const fs::directory_entry& entry : fs::directory_iterator(KIVO_DATA_DIR))
        if (entry.path().filename() != "voice.pak")
            fs::create_symlink(entry.path(), fs::path(withoutVoices.Path()) / entry.path().filename());
    for (const bool voices : { true, false }) {
        GameRun run(voices ? std::string(KIVO_DATA_DIR) : withoutVoices.Path());
        TestGameApp* app = run.app;
        app->Init();
        app->loadingStarted = true;
        app->LoadingThreadProc();
        app->loadingDone = true;
        EXPECT_FALSE(app->loadingFailed) << voices << ": " << app->LoadingError();
        EXPECT_TRUE(run.backend->boxes.TakeShown().empty()) << voices;
        EXPECT_GE(app->resourceManager->GetSoundId("SOUND_NO_MOVES"), 0) << voices;
        EXPECT_EQ(app->resourceManager->GetSoundId("VOICE_WARNING") >= 0, voices);
        auto* options = WindowOptions::Instance();
        EXPECT_EQ(options->mVoiceBoxShown, voices);
        delete options;
        if (!voices) {
            app->SetBoolean("voice_current", true);
            VoiceHelper::Instance()->PlayRandomVoice("VOICE_YEAH", 1, 5, 1.0f);
            EXPECT_FALSE(VoiceHelper::Instance()->IsVoicePlaying());
        }
        delete VoiceHelper::Existing();
    }
}

// other.pak may be missing: start-up goes on, and the first thing that only
// it held ends the run with that thing's own message.
TEST(GameStart, WithoutTheOtherArchiveWhatItHeldFailsWithItsOwnMessage)
{
    namespace fs = std::filesystem;
    testsupport::TempDir withoutOther;
    for (const fs::directory_entry& entry : fs::directory_iterator(KIVO_DATA_DIR))
        if (entry.path().filename() != "other.pak")
            fs::create_symlink(entry.path(), fs::path(withoutOther.Path()) / entry.path().filename());
    GameRun run(withoutOther.Path());
    TestGameApp* app = run.app;
    app->requireMainPak = true; // as the game: main.pak is there
    app->Init();
    EXPECT_TRUE(run.backend->boxes.TakeShown().empty());
    app->loadingStarted = true;
    app->LoadingThreadProc();
    app->loadingDone = true;
    EXPECT_TRUE(app->loadingFailed);
    app->Shutdown(); // as the main loop does on the failure
    const auto shown = run.backend->boxes.TakeShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.find("other.pak"), std::string::npos) << shown[0].text;
    EXPECT_NE(shown[0].text.find("sounds"), std::string::npos) << shown[0].text;
    EXPECT_EQ(app->exitCode, 0);
}

// A language file that names no texts, fonts or labels ends start-up.
TEST(GameStart, WithoutTheTranslationNamesStartUpEndsWithItsMessage)
{
    testsupport::TempDir folder;
    folder.Write("properties/translation_00.xml",
                 "<Properties><String id=\"translation_file_language\">x.xml</String></Properties>");
    GameRun run(folder.Path());
    try {
        run.app->Init();
        FAIL() << "start-up went on";
    } catch (const ExitCalled& exit) {
        EXPECT_EQ(exit.code, 0);
    }
    EXPECT_TRUE(run.app->loadingFailed);
    const auto shown = run.backend->boxes.TakeShown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, "Error while loading localization!");
}

// With a start level, loading completion skips the title's click: the
// stored games are cleared and the game screen opens.
TEST(GameStart, AStartLevelGoesStraightToTheGame)
{
    GameRun run;
    TestGameApp* app = run.app;
    app->Init();
    ASSERT_TRUE(PlayerStartingAtLevel3(app));
    SetProfileInt("score_level_bricks", 7);
    app->titleScreen->LoadingComplete();
    EXPECT_EQ(app->titleScreen, nullptr);
    EXPECT_EQ(TopState(app), app->stateManager->FindState("GameScreen"));
    EXPECT_EQ(GetProfileInt("score_level_bricks"), 0);
}

// F11 (once Ctrl+Alt+D has switched the debug keys on) saves the screen as
// the next numbered screenshot.
TEST(GameDebugKeys, F11SavesTheScreenAsTheNextScreenshot)
{
    GameRun run;
    TestGameApp* app = run.app;
    app->Init();
    const std::string folder = Kivo::GetAppDataFolder() + "_screenshots\\";
    run.dir.Write("Olvane Studio/Marrowfen/_screenshots/image2.png", "older");
    auto key = [&run](int code, bool down) { run.backend->windows.Push(testsupport::KeyEvent(code, down)); };
    app->showFps = true;
    app->forceRedraw = true;
    ASSERT_TRUE(app->Redraw(nullptr));
    key(VK_CONTROL, true);
    key(VK_MENU, true);
    key('D', true);
    key('D', false);
    key(VK_MENU, false);
    key(VK_CONTROL, false);
    key(VK_F11, true);
    key(VK_F11, false);
    ASSERT_TRUE(run.RunUntil([&] { return run.backend->windows.events.empty(); }, 1000));
    run.RunUntil([] { return false; }, 20);
    EXPECT_TRUE(app->debugKeysOn);
    std::unique_ptr<ImageLib::Image> png(ImageLib::GetImage(folder + "image3.png", false));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->mWidth, 800);
    EXPECT_EQ(png->mHeight, 600);
}

} // namespace

namespace {

// Losing the focus pauses and shows the system arrow; regaining it resumes
// and hides the system cursor once the game draws its own.
TEST(GameFocus, PausesAndSwitchesTheCursor)
{
    GameRun run;
    GameApp* app = run.app;
    app->customCursorsOn = true;
    app->LostFocus();
    EXPECT_TRUE(app->paused);
    EXPECT_EQ(app->cursorNum, 0);
    app->GotFocus();
    EXPECT_FALSE(app->paused);
    EXPECT_EQ(app->cursorNum, 0); // still loading
    app->loadingDone = true;
    app->GotFocus();
    EXPECT_EQ(app->cursorNum, 11);
}

// The display's connection is lost at each stage of a run: while the
// thread loads, on the title, in the game. The run goes down at once and
// ends with code 1, after what a quit saves without a display (the
// settings, and the mark of a clean end), without its notice inbox, and
// without one more call on the window system: no event is taken, nothing is
// presented or hidden, and taking the application down afterwards closes no
// window either.
TEST(GameEnd, ALostDisplayEndsTheRunAtEveryStage)
{
    enum Stage { Loading, Title, Game };
    for (Stage stage : { Loading, Title, Game }) {
        SCOPED_TRACE(stage);
        GameRun run;
        TestGameApp* app = run.app;
        app->Init();
        if (stage == Game) {
            ASSERT_TRUE(PlayerStartingAtLevel3(app));
        }
        run.Begin();
        if (stage == Title) {
            ASSERT_TRUE(run.RunUntil([&] { return app->loadingHandedOver; }, kLoaderSteps));
            ASSERT_NE(app->titleScreen, nullptr);
        }
        if (stage == Game) {
            ASSERT_TRUE(run.RunUntil([&] {
                return app->loadingHandedOver && TopState(app) == app->stateManager->FindState("GameScreen");
            }, kLoaderSteps));
        }
        app->musicVolume = 0.3;
        const std::string inbox = run.dir / ("kivo-windows/" + std::to_string(getpid()));
        ASSERT_TRUE(std::filesystem::exists(inbox));
        platform::ScriptedWindows& windows = run.backend->windows;
        const int presents = run.backend->presenter.PresentCount();

        run.Key(VK_SPACE);
        EXPECT_EQ(LoseDisplay(run), 1);
        EXPECT_EQ(app->loadingHandedOver, stage != Loading);
        EXPECT_TRUE(app->shutdown);
        int value = -1;
        EXPECT_TRUE(app->RegistryReadInteger("MusicVolume", &value));
        EXPECT_EQ(value, 30);
        EXPECT_TRUE(app->RegistryReadInteger("InProgress", &value));
        EXPECT_EQ(value, 0);
        EXPECT_FALSE(std::filesystem::exists(inbox));

        delete run.app;
        run.app = nullptr;
        EXPECT_EQ(windows.events.size(), 2u);
        EXPECT_EQ(run.backend->presenter.PresentCount(), presents);
        EXPECT_TRUE(windows.visible);
        EXPECT_TRUE(windows.open);
    }
}

// A lost display and a close at the same point of a level in play keep the
// same: the board as the stored game of the mode in play, the timer, a
// value set in play, and the player's slot in the settings. A display lost
// inside a call that cannot return ends the process at once, so its files
// are read before anything is torn down; the others' after the teardown, as
// the next start reads them.
enum End { Close, Lost, LostInsideAWait };

// One end a test: they run side by side.
class GameEndInPlay : public testing::TestWithParam<End> {};

TEST_P(GameEndInPlay, ALostDisplayKeepsWhatACloseKeeps)
{
    const End end = GetParam();
    GameRun run;
    TestGameApp* app = run.app;
    app->Init();
    ASSERT_TRUE(PlayerStartingAtLevel3(app));
    run.Begin();
    ASSERT_TRUE(run.RunUntil([&] {
        return app->loadingHandedOver && TopState(app) == app->stateManager->FindState("GameScreen");
    }, kLoaderSteps));
    auto* screen = static_cast<GameScreen*>(app->stateManager->FindState("GameScreen"));
    ASSERT_TRUE(run.RunUntil([&] { return screen->mGamePlay && app->updateCount > 300; }));

    // The board and the timer as the last update left them: what the
    // screen holds when the run ends.
    const int side = Grid::Instance()->GetCellCount();
    LevelMap board(side, side);
    float timeLeft = -1;
    app->onUpdate = [&] {
        if (!screen->mGamePlay)
            return;
        board = LevelMap(side, side);
        screen->mGamePlay->StoreLevelMap(board);
        TurnMap(board, screen->mGamePlay->GetRotation());
        timeLeft = screen->mTimerPanel->GetTimeLeft();
    };
    run.RunUntil([] { return false; }, 50);
    SetProfileInt("score_level_bricks", 1234);
    const int level = GetProfileInt("game_current_level");
    const std::string storedKey = FormatStoredGameFieldKey(GetProfileInt("game_type"));
    const std::string path = ProfileManager::GetSlotPath(0);

    if (end == Close) {
        run.Close();
        ASSERT_TRUE(run.RunUntil([&] { return app->shutdown.load(); }));
        delete run.app;
        run.app = nullptr;
    } else if (end == Lost) {
        ASSERT_EQ(LoseDisplay(run), 1);
        delete run.app;
        run.app = nullptr;
    } else {
        ASSERT_EQ(LoseDisplay(run, false), 1);
        app->onUpdate = nullptr;
    }

    Profile kept;
    ASSERT_TRUE(kept.Load(path));
    EXPECT_EQ(kept.GetInt("score_level_bricks"), 1234);
    EXPECT_EQ(kept.GetInt("game_current_level"), level);
    Kivo::Buffer* stored = kept.GetBuffer(storedKey);
    ASSERT_NE(stored, nullptr);
    StoredGame game;
    ASSERT_EQ(ReadStoredGame(*stored, side, game), StoredGameRead::Ok);
    EXPECT_TRUE(*game.field == board);
    Kivo::Buffer* progressBlob = kept.GetBuffer("game_progress");
    ASSERT_NE(progressBlob, nullptr);
    GameProgress progress;
    int values = 0;
    ASSERT_TRUE(ReadProgress(*progressBlob, progress, values));
    EXPECT_NEAR(progress.timeLeft, timeLeft, 0.001);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Olvane Studio\\Marrowfen", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD slot = 99, size = sizeof slot;
    EXPECT_EQ(RegQueryValueExA(key, "UserProfile", nullptr, nullptr, reinterpret_cast<BYTE*>(&slot), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(slot, 0u);
    RegCloseKey(key);
}

INSTANTIATE_TEST_SUITE_P(End, GameEndInPlay, testing::Values(Close, Lost, LostInsideAWait),
                         [](const testing::TestParamInfo<End>& info) {
                             return std::string(info.param == Close  ? "Close"
                                                : info.param == Lost ? "Lost"
                                                                     : "LostInsideAWait");
                         });

// The game's time, read by the action scripts, is the sum of the update
// fractions while frames are paced.
TEST(GameTime, AccumulatesTheFractionsForTheFrameTimer)
{
    GameRun run;
    GameApp* app = run.app;
    app->waitForVSync = true;
    app->UpdateFTimeAcc(1.5);
    app->UpdateFTimeAcc(0.25);
    EXPECT_DOUBLE_EQ(app->gameTimeAcc, 1.75);
    app->waitForVSync = false;
    app->UpdateFTimeAcc(1.0);
    EXPECT_DOUBLE_EQ(app->gameTimeAcc, 1.75);
}

} // namespace

namespace {

// A shutdown while the thread loads stops it after the resource in hand:
// nothing after the groups (scripts) is loaded, and the wait ends.
TEST(GameStart, AShutdownDuringLoadingStopsTheLoader)
{
    GameRun run;
    GameApp* app = run.app;
    app->Init();
    run.Begin();
    app->Shutdown();
    app->WaitForLoadingThread();
    EXPECT_TRUE(app->loadingDone);
    EXPECT_LT(app->loadingCount, app->loadingTotal);
    ActionScriptManager* scripts = ActionScriptManager::Existing();
    EXPECT_TRUE(!scripts || scripts->mScripts.empty());
}

} // namespace
