/*
 * Supplies the game's own answers to the screen's requests by forwarding each one to a singleton:
 * the window instances, HintsHelper, Town, VoiceHelper, MusicManager, or the resource and app
 * helpers. Windows that need data, such as the how-to-play game type or the level scores, have it
 * set on the shared instance before it is shown.
 */
#include "game/play/GameScreenServices.h"

#include "framework/app/KivoAppBase.h"
#include "framework/resources/ResourceHelpers.h"
#include "framework/sound/MusicManager.h"
#include "framework/sound/VoiceHelper.h"
#include "game/meta/HintsHelper.h"
#include "game/meta/Town.h"
#include "game/meta/WindowHelp.h"
#include "game/meta/WindowHowToPlay.h"
#include "game/meta/WindowLevelCompleted1.h"
#include "game/meta/WindowLevelCompleted2.h"
#include "game/meta/WindowMessage.h"
#include "game/meta/WindowPause.h"

// Returns the value ShowWindowAnimated gives for the pause window; the header reads it as the
// player's choice.
int GameScreenServices::ShowPause() { return ShowWindowAnimated(WindowPause::Instance(), true); }
void GameScreenServices::ShowHelp() { ShowWindowAnimated(WindowHelp::Instance(), true); }
void GameScreenServices::ShowHowToPlay(int gameType)
{
    WindowHowToPlay* window = WindowHowToPlay::Instance();
    window->mGameType = gameType;
    ShowWindowAnimated(window, true);
}
// Unlike the other windows, this one opens through ToggleWindow with alpha appear and disappear
// effects, and its result is returned to FinishLevel.
int GameScreenServices::ShowLevelCompleted1(int bricks, int bonus, int combo)
{
    WindowLevelCompleted1* window = WindowLevelCompleted1::Instance();
    window->SetScores(bricks, bonus, combo);
    return ToggleWindow(window, WINDOW_EFFECT_APPEAR_ALPHA, WINDOW_EFFECT_DISAPPEAR_ALPHA);
}
void GameScreenServices::ShowLevelCompleted2(int bricks, int bonus, int combo)
{
    WindowLevelCompleted2* window = WindowLevelCompleted2::Instance();
    window->SetScores(bricks, bonus, combo);
    ShowWindowAnimated(window, true);
}
void GameScreenServices::ShowMessage(const std::string& text) { ShowGameMessage(text); }
bool GameScreenServices::IsHintShown(const std::string& id) { return HintsHelper::Instance()->IsHintShown(id); }
void GameScreenServices::SetHintShown(const std::string& id) { HintsHelper::Instance()->SetHintShown(id); }
void GameScreenServices::ResetHintWindow() { HintsHelper::Instance()->ResetHintWindow(); }
// The hint's shown record is cleared right after it is shown, so the same id can be shown again
// later.
void GameScreenServices::ShowHintAt(const std::string& id, int x, int y)
{
    HintsHelper::Instance()->ShowHint(id, x, y, 0);
    HintsHelper::Instance()->ClearHintShown(id);
}

void GameScreenServices::AgeBuildingAnimations() { Town::AgeBuildingAnimations(); }
int GameScreenServices::BuiltBuildings() { return Town::GetBuiltCount(); }

void GameScreenServices::PlaySound(const std::string& id) { PlaySoundById(id); }
void GameScreenServices::PlayVoice(const std::string& id) { VoiceHelper::Instance()->PlayVoiceByName(id); }
void GameScreenServices::PlayLevelMusic(int level) { MusicManager::Instance()->PlayLevelMusic(level); }
void GameScreenServices::FadeOutMusic(float speed) { MusicManager::Instance()->FadeOutMusic(speed); }
void GameScreenServices::FadeInMusic(float speed, bool continuePlaying)
{
    MusicManager::Instance()->FadeInMusic(speed, continuePlaying);
}
void GameScreenServices::ReloadSounds() { LoadSoundsGroup(); }

// False when there is no app object or the cheat_keys setting is absent.
bool GameScreenServices::CheatKeys() { return Kivo::gKivoApp && Kivo::gKivoApp->GetBoolean("cheat_keys", false); }
std::string GameScreenServices::Text(const char* id) { return GetStringById(id); }
