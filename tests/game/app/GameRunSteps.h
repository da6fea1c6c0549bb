#pragma once
// Small steps shared by the tests that run the whole game: the screen on
// top, a player who goes straight into play, and enough steps for the
// loader.
#include "game/profiles/ProfileManager.h"
#include "game/ui/GameStateManager.h"
#include "tests/game/app/GameRun.h"

namespace gametest {

// The loading thread loads in real time while the loop's clock only moves
// when it sleeps: enough steps for a slow (sanitized) build to load the data.
inline constexpr int kLoaderSteps = 3000000;

inline GameState* TopState(GameApp* app)
{
    return app->stateManager && !app->stateManager->mStates.empty() ? app->stateManager->mStates.back() : nullptr;
}

// A new player in slot 0, the current one.
inline bool PlayerInSlot0()
{
    ProfileManager* profiles = ProfileManager::Instance();
    return profiles->CreateSlot(0) && profiles->SelectSlot(0);
}

// A player in slot 0 who starts at level 3 once loading is done.
inline bool PlayerStartingAtLevel3(TestGameApp* app)
{
    if (!PlayerInSlot0())
        return false;
    app->SetInteger("set_start_level", 3);
    return true;
}

} // namespace gametest
