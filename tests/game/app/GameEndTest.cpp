// The end of a run while the game's flow waits on a window: a close and a
// lost display at the same moment leave the same profile and settings.
#include "tests/game/app/GameRunSteps.h"

#include "framework/core/Random.h"
#include "game/meta/MenuScreen.h"
#include "game/meta/Town.h"
#include "game/meta/UpgradeScreen.h"
#include "game/meta/WindowConfirm.h"
#include "game/meta/WindowLevelCompleted1.h"
#include "game/meta/WindowLevelCompleted2.h"
#include "game/meta/WindowMessage.h"
#include "game/meta/WindowNewProfile.h"
#include "game/meta/WindowPause.h"
#include "game/meta/WindowProfiles.h"
#include "game/play/GamePlayBase.h"
#include "game/play/GameScreen.h"
#include "game/play/TimerPanel.h"
#include "game/profiles/Profile.h"
#include "game/ui/MainMenuPanel.h"
#include "platform/WindowSystem.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Registry.h"

#include <cctype>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace gametest;

// What a run leaves for the next one: the player's profile file and the
// settings file.
struct Kept {
    bool profile = false;
    std::map<std::string, std::string> strings;
    std::map<std::string, int32_t> ints;
    std::map<std::string, std::string> blobs;
    std::string settings;
};

Kept ReadKept(const std::string& profilePath)
{
    Kept kept;
    Profile profile;
    kept.profile = profile.Load(profilePath);
    if (kept.profile) {
        kept.strings = profile.strings;
        kept.ints = profile.ints;
        for (const auto& [key, blob] : profile.blobs)
            kept.blobs[key] = blob && blob->GetDataPtr()
                                  ? std::string(reinterpret_cast<const char*>(blob->GetDataPtr()), blob->GetDataLen())
                                  : std::string();
    }
    std::ifstream settings(platform::RegistryFilePath(), std::ios::binary);
    std::ostringstream text;
    text << settings.rdbuf();
    kept.settings = text.str();
    return kept;
}

bool BoardStored(const Kept& kept)
{
    for (int type = 1; type <= 3; ++type) {
        auto blob = kept.blobs.find(FormatStoredGameFieldKey(type));
        if (blob != kept.blobs.end() && !blob->second.empty())
            return true;
    }
    return false;
}

GameScreen* PlayScreen(GameApp* app)
{
    return static_cast<GameScreen*>(app->stateManager->FindState("GameScreen"));
}

// The window is up: the step runs inside its modal wait.
template <class Window>
bool WindowUp(TestGameApp* app)
{
    return app->nestDepth >= 1 && Window::Existing() && IsWidgetShown(Window::Existing());
}

// Where a case starts: in play at level 0 (the game straight after
// loading), or on the menu with or without a player.
enum class Start { Play, Menu, MenuWithoutPlayer };

struct Case {
    const char* name;
    Start start;
    // Profile values set once the start is reached.
    std::map<std::string, int> values;
    // Run after every update from the start on; `stage` (0 at first) is the
    // case's own, to open nested windows one after the other.
    std::function<void(GameRun& run, int& stage)> open;
    // The moment to end the run, checked before every step.
    std::function<bool(TestGameApp* app)> endNow;
    // What a close keeps (so a lost display too), where known.
    std::map<std::string, int> kept;
    std::optional<bool> boardKept;
};

enum class End { Close, Lost };

// One run: reaches the start, opens the window and ends the run at the
// first step while it is up; then the run goes down and the application is
// deleted, as at the program's end, before the files are read. A lost
// display that ends the process at once instead (the exit function throws,
// `endedAtOnce`) leaves the files as they are at that moment, and the
// application, left in the middle of a step, is never torn down.
void RunCase(const Case& c, End end, Kept& kept, bool& endedAtOnce)
{
    GameRun run;
    // The settings start from this run's empty file, as the profile does.
    platform::UseMemoryRegistry(false);
    TestGameApp* app = run.app;
    app->drawEvery = 8;
    app->Init();
    if (c.start == Start::Play) {
        ASSERT_TRUE(PlayerStartingAtLevel3(app));
    } else if (c.start == Start::Menu) {
        ASSERT_TRUE(PlayerInSlot0());
    }
    const std::string profilePath = ProfileManager::GetSlotPath(0);
    // The loader takes its own time, so the steps before the hand-over, and
    // the numbers they draw, differ from run to run: both runs of a case
    // draw the same numbers from the hand-over on, so that the boards (the
    // one in play, and the next level's made after the end) and their
    // colour sets match.
    app->onStep = [app] {
        if (!app->loadingHandedOver) {
            Kivo::SeedRandomInt(58);
            Kivo::SeedRandom(58);
        }
    };
    run.Begin();
    ASSERT_TRUE(run.RunUntil([&] { return app->loadingHandedOver; }, kLoaderSteps));
    if (c.start != Start::Play) {
        ASSERT_NE(app->titleScreen, nullptr);
        app->titleScreen->OnFadeOutDone(); // as after the title's click
    }
    const char* first = c.start == Start::Play ? "GameScreen" : "MenuScreen";
    ASSERT_TRUE(run.RunUntil([&] { return TopState(app) == app->stateManager->FindState(first); }));
    const int entered = app->updateCount;
    ASSERT_TRUE(run.RunUntil([&] { return app->updateCount > entered + 300; }));
    if (c.start == Start::Play) {
        ASSERT_EQ(PlayScreen(app)->mState, GameScreen::kPlay);
    }
    for (const auto& [key, value] : c.values)
        SetProfileInt(key, value);

    bool ended = false;
    app->onStep = [&] {
        if (ended || !c.endNow(app))
            return;
        ended = true;
        if (end == End::Close)
            run.Close();
        else
            run.backend->windows.LoseConnection();
    };
    int stage = 0;
    app->onUpdate = [&] { c.open(run, stage); };
    platform::SetWindowSystemLostExit([](int code) { throw ExitCalled { code }; });
    endedAtOnce = false;
    try {
        run.RunUntil([&] { return app->shutdown.load(); }, 50000);
    } catch (const ExitCalled&) {
        endedAtOnce = true;
    }
    platform::SetWindowSystemLostExit(nullptr);
    app->onUpdate = nullptr;
    app->onStep = nullptr;
    ASSERT_TRUE(ended) << "the run never reached the moment to end it";
    ASSERT_TRUE(app->shutdown);
    if (!endedAtOnce)
        delete run.app;
    run.app = nullptr;
    kept = ReadKept(profilePath);
}

// Opens from the game screen's update, once.
std::function<void(GameRun&, int&)> InPlay(std::function<void(GameScreen*)> act)
{
    return [act](GameRun& run, int& stage) {
        if (stage++ == 0)
            act(PlayScreen(run.app));
    };
}

void WinLevel(GameScreen* screen) { dynamic_cast<GamePlayBase&>(*screen->mGamePlay).NotifyLevelDone(); }
void RunOutOfTime(GameScreen* screen) { screen->mTimerPanel->SetTimeLeft(0); }

// The menu's profiles window, then (once it has appeared) a press on one of
// its buttons.
std::function<void(GameRun&, int&)> InProfiles(int button)
{
    return [button](GameRun& run, int& stage) {
        if (stage == 0) {
            stage = 1;
            static_cast<MenuScreen*>(TopState(run.app))->ButtonDepress(MAIN_MENU_PROFILES);
        } else if (stage == 1 && WindowUp<WindowProfiles>(run.app) && WindowProfiles::Existing()->mVisible) {
            stage = 2;
            WindowProfiles::Existing()->ButtonDepress(button);
        }
    };
}

// Every window the game's flow waits on, and the town's celebration after a
// purchase (effects over the upgrade screen, no window; a board without
// moves likewise only shows a text and shuffles).
const std::vector<Case>& WindowCases()
{
    static const std::vector<Case> cases = [] {
        const std::map<std::string, int> levelWon = { { "game_current_level", 0 }, { "score_total", 0 },
                                                      { "score_level_bricks", 1234 } };
        std::map<std::string, int> bonusGame = levelWon;
        bonusGame["score_level_bonusgame"] = 100;
        return std::vector<Case> {
            { "level completed", Start::Play, levelWon, InPlay(WinLevel), WindowUp<WindowLevelCompleted1>,
              { { "game_current_level", 1 }, { "score_total", 1234 }, { "score_level_bricks", 0 } }, false },
            { "bonus game completed", Start::Play, bonusGame, InPlay(WinLevel), WindowUp<WindowLevelCompleted2>,
              { { "game_current_level", 1 }, { "score_total", 1334 }, { "score_level_bricks", 0 },
                { "score_level_bonusgame", 0 } },
              std::nullopt },
            { "time's up", Start::Play, levelWon, InPlay(RunOutOfTime), WindowUp<WindowMessage>,
              { { "game_current_level", 0 }, { "score_total", 0 }, { "score_level_bricks", 0 } }, true },
            { "time's up in a bonus game", Start::Play, bonusGame, InPlay(RunOutOfTime), WindowUp<WindowMessage>,
              { { "game_current_level", 1 }, { "score_total", 0 }, { "score_level_bricks", 0 },
                { "score_level_bonusgame", 0 } },
              std::nullopt },
            { "pause", Start::Play, levelWon,
              [](GameRun& run, int& stage) {
                  if (stage++ == 0)
                      run.Key(VK_ESCAPE);
              },
              WindowUp<WindowPause>, { { "game_current_level", 0 }, { "score_level_bricks", 1234 } }, true },
            { "new profile from the menu", Start::MenuWithoutPlayer, {},
              [](GameRun& run, int& stage) {
                  if (stage++ == 0) {
                      run.Key(VK_RETURN);
                      run.Type("anna");
                  }
              },
              [](TestGameApp* app) {
                  return WindowUp<WindowNewProfile>(app) && WindowNewProfile::Existing()->GetUserName() == "ANNA";
              },
              {}, std::nullopt },
            { "new profile from the profiles", Start::Menu, {}, InProfiles(2), WindowUp<WindowNewProfile>,
              {}, std::nullopt },
            { "deleting a profile", Start::Menu, {}, InProfiles(6), WindowUp<WindowConfirm>, {}, std::nullopt },
            { "starting the town again", Start::Menu, {},
              [](GameRun& run, int& stage) {
                  if (stage++ != 0)
                      return;
                  for (int b = 0; b < Town::kBuildingCount; ++b)
                      Town::SetBought(b);
                  run.Key(VK_RETURN);
              },
              WindowUp<WindowConfirm>, {}, std::nullopt },
            { "town celebration", Start::Menu, { { "score_total", 100000 } },
              [](GameRun& run, int& stage) {
                  GameStateManager* states = run.app->stateManager;
                  if (stage == 0) {
                      stage = 1;
                      states->ChangeState(states->FindState("UpgradeScreen"));
                  } else if (TopState(run.app) == states->FindState("UpgradeScreen") && ++stage == 200) {
                      static_cast<UpgradeScreen*>(TopState(run.app))->ButtonDepress(UpgradeScreen::kFirstBuyId);
                  }
              },
              [](TestGameApp*) { return Town::IsBought(0); }, {}, std::nullopt },
        };
    }();
    return cases;
}

// A close and a lost display at the same moment keep the same, and what a
// close keeps is what the flow does after the window (the level's points
// counted, the next level, the stored board cleared). One case a test: each
// plays two whole games, and they run side by side.
class GameEndUnderAWindow : public testing::TestWithParam<size_t> {};

TEST_P(GameEndUnderAWindow, ALostDisplayKeepsWhatACloseKeeps)
{
    const Case& c = WindowCases()[GetParam()];
    Kept closed, lost;
    bool endedAtOnce = false;
    ASSERT_NO_FATAL_FAILURE(RunCase(c, End::Close, closed, endedAtOnce));
    ASSERT_NO_FATAL_FAILURE(RunCase(c, End::Lost, lost, endedAtOnce));
    EXPECT_EQ(lost.profile, closed.profile);
    EXPECT_EQ(lost.ints, closed.ints);
    EXPECT_EQ(lost.strings, closed.strings);
    for (const auto& [key, blob] : closed.blobs)
        EXPECT_TRUE(lost.blobs.count(key) && lost.blobs.at(key) == blob) << key;
    for (const auto& [key, blob] : lost.blobs)
        EXPECT_TRUE(closed.blobs.count(key)) << key;
    EXPECT_EQ(lost.settings, closed.settings);

    for (const auto& [key, value] : c.kept)
        EXPECT_EQ(closed.ints[key], value) << key;
    if (c.boardKept) {
        EXPECT_EQ(BoardStored(closed), *c.boardKept);
    }
    EXPECT_FALSE(endedAtOnce) << "the lost display ended the process at once under the window";
}

// The case's name in CamelCase: "time's up" gives "TimesUp".
std::string CaseName(const testing::TestParamInfo<size_t>& info)
{
    std::string name;
    bool upper = true;
    for (const char* p = WindowCases()[info.param].name; *p; ++p) {
        if (*p == ' ') {
            upper = true;
        } else if (std::isalnum(static_cast<unsigned char>(*p))) {
            name += upper ? char(std::toupper(static_cast<unsigned char>(*p))) : *p;
            upper = false;
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Window, GameEndUnderAWindow, testing::Range<size_t>(0, WindowCases().size()), CaseName);

} // namespace
