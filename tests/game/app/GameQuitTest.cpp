// The menu's Quit ends the run at once, however the pointer's move, the
// press and the focus arrive: in the same pass or one after the other, from
// inside the window or from outside it, with the window in front or behind,
// and in the window a switch made while the window it replaced was being
// minimised.
#include "tests/game/app/GameRunSteps.h"

#include "framework/widgets/WidgetManager.h"
#include "platform/win32/Registry.h"
#include "tests/support/WindowEvents.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace gametest;
using platform::WindowEvent;

// The menu's Quit button, in the game's picture.
constexpr int kQuitX = 57;
constexpr int kQuitY = 540;

struct Order {
    const char* name;
    // Queued and handled before the click, while the menu runs on.
    std::vector<WindowEvent> before;
    // Queued together: the game takes them in the same loop.
    std::vector<WindowEvent> click;
};

std::vector<Order> Orders()
{
    const WindowEvent move = testsupport::MouseMoveEvent(kQuitX, kQuitY);
    const WindowEvent down = testsupport::ButtonEvent(1, true, kQuitX, kQuitY);
    const WindowEvent up = testsupport::ButtonEvent(1, false, kQuitX, kQuitY);
    const WindowEvent elsewhere = testsupport::MouseMoveEvent(400, 300);
    const WindowEvent leave = testsupport::KindEvent(WindowEvent::MouseLeave);
    const WindowEvent enter = testsupport::KindEvent(WindowEvent::MouseEnter);
    const WindowEvent lost = testsupport::KindEvent(WindowEvent::FocusLost);
    const WindowEvent gained = testsupport::KindEvent(WindowEvent::FocusGained);
    const WindowEvent altDown = testsupport::KeyEvent(VK_MENU, true), altUp = testsupport::KeyEvent(VK_MENU, false);
    const WindowEvent enterDown = testsupport::KeyEvent(VK_RETURN, true),
                      enterUp = testsupport::KeyEvent(VK_RETURN, false);
    const WindowEvent minimised = testsupport::KindEvent(WindowEvent::Minimized);
    return {
        { "MovedOntoItAndPressedAtOnce", { elsewhere }, { move, down, up } },
        { "RestingOnIt", { move }, { down, up } },
        { "PressWithoutAMove", { elsewhere }, { down, up } },
        { "FromOutsideTheWindow", { elsewhere, leave }, { enter, move, down, up } },
        { "OnAWindowBehind", { elsewhere, lost }, { gained, move, down, up } },
        // Alt+Enter twice, to full screen and back, with the old window's
        // minimise queued behind: that minimise is the old window's. Taken
        // for the new one, it left the game paused as if minimised in its
        // shown window, the Quit let go of without a press (the game had no
        // focus) and the run going on.
        { "AfterSwitchesWithAMinimiseQueuedBehind",
          { elsewhere, altDown, enterDown, enterUp, enterDown, enterUp, altUp, minimised },
          { move, down, up } },
    };
}

class GameQuit : public testing::TestWithParam<size_t> {};

TEST_P(GameQuit, EndsTheRunAtOnce)
{
    const Order order = Orders()[GetParam()];
    GameRun run;
    platform::UseMemoryRegistry(false);
    TestGameApp* app = run.app;
    app->drawEvery = 8;
    app->Init();
    run.Begin();
    ASSERT_TRUE(run.RunUntil([&] { return app->loadingHandedOver; }, kLoaderSteps));
    app->titleScreen->OnFadeOutDone(); // as after the title's click
    GameState* menu = app->stateManager->FindState("MenuScreen");
    ASSERT_TRUE(run.RunUntil([&] { return TopState(app) == menu; }));
    // The panel has slid in.
    const int entered = app->updateCount;
    ASSERT_TRUE(run.RunUntil([&] { return app->updateCount > entered + 300; }));

    for (const WindowEvent& e : order.before)
        run.backend->windows.Push(e);
    int steps = 0;
    run.RunUntil([&] { return ++steps > 200; });
    ASSERT_FALSE(app->shutdown);
    std::filesystem::remove(platform::RegistryFilePath());

    for (const WindowEvent& e : order.click)
        run.backend->windows.Push(e);
    // The loop handles one message per pass: a few passes for the click's
    // messages, with no fade or wait before the quit.
    EXPECT_TRUE(run.RunUntil([&] { return app->shutdown.load(); }, 20)) << order.name;
    EXPECT_EQ(app->titleScreen, nullptr);
    EXPECT_EQ(TopState(app), menu);
    EXPECT_TRUE(std::filesystem::exists(platform::RegistryFilePath()));
    EXPECT_EQ(app->exitCode, 0);
}

std::string CaseName(const testing::TestParamInfo<size_t>& info)
{
    return Orders()[info.param].name;
}

INSTANTIATE_TEST_SUITE_P(Orders, GameQuit, testing::Range<size_t>(0, Orders().size()), CaseName);

} // namespace
