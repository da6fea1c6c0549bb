// The menu's play flow, its profiles button and the celebration's rockets.
#include "game/meta/MenuScreen.h"

#include "framework/app/KivoAppBase.h"
#include "framework/core/Paths.h"
#include "framework/core/Random.h"
#include "framework/widgets/WidgetManager.h"
#include "game/meta/Town.h"
#include "game/meta/WindowConfirm.h"
#include "game/meta/WindowHelp.h"
#include "game/meta/WindowOptions.h"
#include "game/meta/WindowProfiles.h"
#include "game/profiles/ProfileManager.h"
#include "platform/Backend.h"
#include "platform/win32/Registry.h"
#include "tests/support/TempDir.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// The menu with its windows answered from a script.
class ScriptedMenu : public MenuScreen {
public:
    // Records the call and, when asked, starts a new profile; it always reports success, so what
    // Play does next depends only on whether a profile now exists.
    bool DoEnsureProfile() override
    {
        calls.push_back("ensure");
        if (createProfile)
            ProfileManager::Instance()->StartNewProfile(0, "ANNA", 2);
        return true;
    }
    // Both confirmation windows take their answer from the shared script.
    int ShowConfirm(const std::string&) override { return Answer("confirm"); }
    int ShowConfirm2(const std::string&) override { return Answer("confirm2"); }
    void ShowMessage(const std::string& text) override { calls.push_back("message:" + text); }
    // May change the selected slot before answering, as a player picking another profile would.
    int ShowProfilesWindow() override
    {
        calls.push_back("profiles");
        if (switchTo >= 0)
            ProfileManager::Instance()->SelectSlot(switchTo);
        return profilesResult;
    }
    void ShowDelay(int updates) override { calls.push_back("delay:" + std::to_string(updates)); }
    void AddFirework(const FireworkPlan&) override { ++rockets; }
    void AddProfileSwitchEffect() override { calls.push_back("switch"); }

    // Takes the next scripted answer, or 0 once the script is empty, so an unscripted confirmation
    // reads as a refusal.
    int Answer(const char* window)
    {
        calls.push_back(window);
        const int a = answers.empty() ? 0 : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return a;
    }

    std::vector<std::string> calls;
    std::deque<int> answers;
    bool createProfile = false;
    // -1 leaves the selected slot unchanged.
    int switchTo = -1;
    int profilesResult = 0;
    int rockets = 0;
};

class MenuScreenTest : public ::testing::Test {
protected:
    MenuScreenTest()
    {
        // A headless backend and an in-memory registry keep the tests off real windows and
        // settings; the string set here is the text Play shows without a player.
        platform::UseBackend("headless");
        platform::UseMemoryRegistry(true);
        app.registryKey = "Olvane Studio\\Marrowfen";
        app.SetString("window_newprofile_havenopermission", L"no player");
        // Player files are written into the temporary folder.
        Kivo::SetAppDataFolder(data.Path() + "/");
        menu = new ScriptedMenu();
    }
    ~MenuScreenTest() override
    {
        // The menu goes first, then the profiles, then the deferred deletions and remaining
        // widgets; the data folder is reset before the temporary folder goes.
        delete menu;
        delete ProfileManager::Existing();
        app.ProcessSafeDeleteList();
        app.widgetManager->RemoveAllWidgets(true);
        Kivo::SetAppDataFolder("");
    }
    void SelectPlayer(int slot)
    {
        // A failed ASSERT here only leaves this helper, not the test.
        ASSERT_TRUE(ProfileManager::Instance()->CreateSlot(slot));
        ASSERT_TRUE(ProfileManager::Instance()->SelectSlot(slot));
    }
    void CompleteTown()
    {
        // Buying every building completes the town.
        for (int i = 0; i < Town::kBuildingCount; ++i)
            Town::SetBought(i);
        ASSERT_TRUE(Town::IsComplete());
    }

    Kivo::KivoAppBase app;
    testsupport::TempDir data;
    ScriptedMenu* menu = nullptr;
};

// The windows the menu keeps for later go with it, not yet shown ones too.
TEST_F(MenuScreenTest, DeletingTheMenuDeletesItsWindows)
{
    WindowOptions::Instance();
    WindowProfiles::Instance();
    WindowHelp::Instance();
    WindowConfirm::Instance();
    WindowConfirm2::Instance();
    // std::exchange clears the member so the fixture does not delete the menu a second time.
    delete std::exchange(menu, nullptr);
    EXPECT_EQ(WindowOptions::Existing(), nullptr);
    EXPECT_EQ(WindowProfiles::Existing(), nullptr);
    EXPECT_EQ(WindowHelp::Existing(), nullptr);
    EXPECT_EQ(WindowConfirm::Existing(), nullptr);
    EXPECT_EQ(WindowConfirm2::Existing(), nullptr);
    // The town goes with the menu as well.
    EXPECT_EQ(Town::Existing(), nullptr);
}

TEST_F(MenuScreenTest, WithoutAPlayerPlayExplainsAndStays)
{
    menu->Play();
    EXPECT_EQ(menu->calls, (std::vector<std::string> { "ensure", "message:no player" }));
    EXPECT_FALSE(menu->mClosing);
}

TEST_F(MenuScreenTest, APlayerMidGameGoesStraightToTheGame)
{
    menu->createProfile = true;
    menu->Play();
    EXPECT_EQ(menu->calls, (std::vector<std::string> { "ensure" }));
    // mClosing shows the menu leaving for the game; an unfinished town sets off no rockets.
    EXPECT_TRUE(menu->mClosing);
    EXPECT_EQ(menu->rockets, 0);
}

// A new player whose file cannot be written (a file stands where the data
// folder should be) is not made: play explains that a player is needed and
// the menu stays.
TEST_F(MenuScreenTest, ANewPlayerWhoseFileCannotBeWrittenIsNotMadeAndTheMenuStays)
{
    // A file named data takes the place of the data folder, so the new player's file cannot be
    // written.
    data.Write("data", "x");
    Kivo::SetAppDataFolder(data.Path() + "/data/");
    menu->createProfile = true;
    // Stderr is captured to keep the expected error out of the test log.
    testing::internal::CaptureStderr();
    menu->Play();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(menu->calls, (std::vector<std::string> { "ensure", "message:no player" }));
    EXPECT_FALSE(menu->mClosing);
    EXPECT_FALSE(ProfileManager::Instance()->HasProfile());
}

// A finished town celebrates and asks twice; only yes twice starts over.
TEST_F(MenuScreenTest, AFinishedTownStartsOverOnlyAfterTwoYes)
{
    struct Case {
        std::deque<int> answers;
        std::vector<std::string> calls;
        bool reset;
    };
    // A first answer of 0 stops at once; a 1 brings a 15-update delay and the second question,
    // where only another 1 starts the town over.
    const Case cases[] = {
        { { 0 }, { "ensure", "confirm" }, false },
        { { 1, 0 }, { "ensure", "confirm", "delay:15", "confirm2" }, false },
        { { 1, 2 }, { "ensure", "confirm", "delay:15", "confirm2" }, false },
        { { 1, 1 }, { "ensure", "confirm", "delay:15", "confirm2" }, true },
    };
    int slot = 0;
    for (const Case& c : cases) {
        // Each case uses a new slot whose town is completed afresh, and a new menu, so nothing
        // carries over from the case before.
        SelectPlayer(slot++);
        CompleteTown();
        delete menu;
        menu = new ScriptedMenu();
        menu->answers = c.answers;
        menu->Play();
        EXPECT_EQ(menu->calls, c.calls);
        // The rocket count matches what PlanFireworks makes, 10 to 15.
        EXPECT_GE(menu->rockets, 10);
        EXPECT_LE(menu->rockets, 15);
        EXPECT_EQ(Town::IsComplete(), !c.reset);
        EXPECT_EQ(menu->mClosing, c.reset);
    }
}

TEST_F(MenuScreenTest, TheSwitchBurstFollowsAConfirmedWindowOrAChangedSlot)
{
    SelectPlayer(1);
    SelectPlayer(0);
    struct Case {
        int result;
        int switchTo;
        bool burst;
    };
    // The cases depend on their order: by the last one slot 1 is selected, so switching to slot 0
    // changes the slot and bursts with a result of 0.
    for (const Case& c : { Case { 0, -1, false }, Case { 1, -1, true }, Case { 2, 1, true }, Case { 0, 0, true } }) {
        menu->calls.clear();
        menu->profilesResult = c.result;
        menu->switchTo = c.switchTo;
        menu->ShowProfiles();
        // The burst counts only as the last call.
        const bool burst = !menu->calls.empty() && menu->calls.back() == "switch";
        EXPECT_EQ(burst, c.burst) << c.result << " " << c.switchTo;
    }
}

// A player's file found damaged is said once, when the menu has the focus.
TEST_F(MenuScreenTest, ADamagedPlayerFileIsSaidOnce)
{
    app.SetString("message_profile_damaged", L"kept aside");
    std::filesystem::create_directories(data.Path() + "/profiles");
    // Non-profile bytes at slot 2's path make selecting that slot fail.
    std::ofstream(ProfileManager::GetSlotPath(2), std::ios::binary) << "damaged";
    app.widgetManager->AddWidget(menu);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ProfileManager::Instance()->SelectSlot(2));
    testing::internal::GetCapturedStderr();
    menu->Update();
    // Without the focus the menu says nothing.
    EXPECT_TRUE(menu->calls.empty());
    app.widgetManager->SetFocus(menu);
    for (int i = 0; i < 3; ++i)
        menu->Update();
    // Three updates with the focus give exactly one message.
    EXPECT_EQ(menu->calls, (std::vector<std::string> { "message:kept aside" }));
    app.widgetManager->RemoveWidget(menu);
}

TEST(Fireworks, TenToFifteenRocketsAtMostOneOfTheBigBurst)
{
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        Kivo::SeedRandomInt(seed);
        const std::vector<FireworkPlan> plan = PlanFireworks();
        ASSERT_GE(plan.size(), 10u);
        ASSERT_LE(plan.size(), 15u);
        int big = 0;
        // Starting from 0.5, the first rocket must come between 0.7 and 1.1, and each later one
        // 0.2 to 0.6 after the one before, with a small allowance for float error.
        float last = 0.5f;
        for (const FireworkPlan& rocket : plan) {
            // Variant 2 is the big burst, allowed at most once per plan.
            big += rocket.mVariant == 2;
            EXPECT_GE(rocket.mVariant, 0);
            EXPECT_GE(rocket.mDelay - last, 0.2f - 1e-5f);
            EXPECT_LE(rocket.mDelay - last, 0.6f + 1e-5f);
            last = rocket.mDelay;
        }
        EXPECT_LE(big, 1) << seed;
    }
}

} // namespace
