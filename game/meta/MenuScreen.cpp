/*
 * Runs the main menu screen: the town is updated and drawn as the backdrop, a MainMenuPanel slides
 * in and out, and a GfxManager owns the effects drawn in the overlay pass. Update checks the panel
 * on every update through the shared sPanelShown flag, swapping between the click-to-continue
 * prompt and the round hint. Buttons and keys lead to Play, the options, help and profiles
 * windows, or to cheat actions when the app's cheat_keys setting is on. Windows and effects go
 * through virtual Show and Add methods; Play and ShowProfiles call these in sequence, and their
 * return values steer the flow.
 */
#include "game/meta/MenuScreen.h"

#include "framework/app/KivoAppBase.h"
#include "framework/core/Random.h"
#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceHelpers.h"
#include "framework/sound/MusicManager.h"
#include "framework/sound/VoiceHelper.h"
#include "framework/widgets/WidgetManager.h"
#include "game/effects/GfxClickToContinue.h"
#include "game/effects/GfxDelay.h"
#include "game/effects/GfxFirework.h"
#include "game/effects/GfxManager.h"
#include "game/effects/GfxPyroSystem.h"
#include "game/effects/GfxRoundFly.h"
#include "game/meta/Town.h"
#include "game/meta/WindowConfirm.h"
#include "game/meta/WindowHelp.h"
#include "game/meta/WindowMessage.h"
#include "game/meta/WindowOptions.h"
#include "game/meta/WindowProfiles.h"
#include "game/profiles/ProfileManager.h"
#include "game/ui/Callback.h"
#include "game/ui/DelayWidget.h"
#include "game/ui/MainMenuPanel.h"
#include "game/ui/WindowBase.h"

namespace {

constexpr int kKeyF1 = 112;
constexpr int kKeyEnter = 13;
constexpr int kKeyR = 82;
constexpr int kKeyZ = 90;
constexpr int kKeyDelete = 46;

bool CheatKeys()
{
    // False when there is no app, so the cheat keys do nothing without one.
    return Kivo::gKivoApp && Kivo::gKivoApp->GetBoolean("cheat_keys", false);
}

} // namespace

std::vector<FireworkPlan> PlanFireworks()
{
    std::vector<FireworkPlan> plan;
    // The delay accumulates, so each rocket follows the one before, and the first lands between
    // 0.7 and 1.1 s.
    const int n = Kivo::RandomInt(10, 15);
    float delay = 0.5f;
    bool hadVariant2 = false;
    for (int i = 0; i < n; ++i) {
        delay += Kivo::RandomFloat(0.2f, 0.6f);
        int variant = Kivo::RandomInt(0, 2);
        // After the first variant 2, every later rocket is forced to 0: draws of 1, 2, 2, 1 give
        // 1, 2, 0, 0.
        if (hadVariant2)
            variant = 0;
        hadVariant2 = hadVariant2 || variant == 2;
        plan.push_back({ delay, variant });
    }
    return plan;
}

MenuScreen::MenuScreen()
{
    Town::Instance();
    // The panel is added as a child widget, and the screen also keeps the pointer to delete it in
    // the destructor.
    mPanel = new MainMenuPanel(this);
    AddWidget(mPanel);
    mEffects = new GfxManager();
}

MenuScreen::~MenuScreen()
{
    // Widgets are detached first, so the screen holds no child pointer to the panel when it is
    // deleted.
    RemoveAllWidgets(false);
    delete mPanel;
    // Windows clear their instance when they are killed, so only windows
    // still alive are found here.
    delete WindowOptions::Existing();
    delete WindowProfiles::Existing();
    delete WindowHelp::Existing();
    delete WindowConfirm::Existing();
    delete WindowConfirm2::Existing();
    delete Town::Existing();
    delete mEffects;
}

void MenuScreen::OnEnter()
{
    mUpdateCount = 0;
    MusicManager::Instance()->PlayMenuMusic();
    // Snapping the panel hidden first makes it slide in from its hidden position on every entry.
    mPanel->Show(false, false);
    mPanel->Show(true, true);
    Town::Instance()->Rebuild();
    SaveCurrentProfile();
    mEffects->clearEffects();
}

void MenuScreen::Update()
{
    BaseScreen::Update();
    Town::Instance()->Update();
    mEffects->processEffects();
    const bool hidden = !mPanel->IsOnScreen();
    // The panel has just gone hidden while the menu has focus: add the click-to-continue prompt
    // once, at (400, 595).
    if (hidden && sPanelShown && mManager && mManager->mFocusWidget == this) {
        sPanelShown = false;
        mEffects->addEffect(new GfxClickToContinue(400, 595, 5));
    }
    // While the panel is hidden, the round hint is stopped on every update.
    if (hidden)
        ShowRoundHint(false);
    // Panel back: drop the prompt and restart the round hint. sPanelShown is static, so any other
    // MenuScreen sees the same state.
    if (!hidden && !sPanelShown) {
        sPanelShown = true;
        mEffects->removeEffectsByName("GfxClickToContinue");
        ShowRoundHint(true);
    }
    // The round hint is restarted whenever mUpdateCount is a multiple of 1200 while the panel is
    // up.
    if (mUpdateCount % 1200 == 0 && sPanelShown)
        ShowRoundHint(true);
    // Said once, as soon as the menu has the player's attention.
    if (mManager && mManager->mFocusWidget == this)
        TellDamagedProfiles();
}

void MenuScreen::TellDamagedProfiles()
{
    if (!TakeDamagedProfileCopies().empty())
        ShowMessage(GetStringById("message_profile_damaged"));
}

void MenuScreen::UpdateF(float fraction)
{
    BaseScreen::UpdateF(fraction);
    Town::Instance()->UpdateF(fraction);
    mEffects->updateEffects(fraction);
}

void MenuScreen::Draw(Kivo::Graphics* g)
{
    g->PushState();
    g->SetColorRGBA(100, 100, 100, 255);
    g->FillRect(0, 0, 800, 600);
    g->PopState();
    Town::Instance()->Draw(g);
    // Effects are drawn in DrawOverlay, which is queued here so they come after the town.
    if (mManager)
        mManager->QueueOverlay(this, Kivo::OVERLAY_SCREEN);
}

void MenuScreen::DrawOverlay(Kivo::Graphics* g)
{
    mEffects->drawEffects(g);
}

void MenuScreen::MouseDownButton(int, int, int, int)
{
    mPanel->ToggleShown();
}

void MenuScreen::KeyDown(int key)
{
    switch (key) {
    // The panel slides out for the help window and slides back once ShowHelpWindow returns.
    case kKeyF1:
        mPanel->Show(false, true);
        ShowHelpWindow();
        mPanel->Show(true, true);
        break;
    case kKeyEnter:
        Play();
        break;
    case kKeyR:
        // R resets the profile's game and rebuilds the town so the backdrop matches.
        if (CheatKeys()) {
            ResetCurrentProfileGame();
            Town::Instance()->Rebuild();
        }
        break;
    case kKeyZ:
        if (CheatKeys())
            LoadSoundsGroup();
        break;
    case kKeyDelete:
        // Delete jumps straight to the upgrade screen when cheats are on and a state manager
        // exists.
        if (CheatKeys() && mStateManager)
            mStateManager->ChangeState(mStateManager->FindState("UpgradeScreen"));
        break;
    default:
        break;
    }
}

void MenuScreen::ButtonDepress(int id)
{
    switch (id) {
    case MAIN_MENU_PLAY:
        Play();
        break;
    case MAIN_MENU_QUIT:
        if (Kivo::gKivoApp)
            Kivo::gKivoApp->Shutdown();
        break;
    case MAIN_MENU_OPTIONS:
        mPanel->Show(false, true);
        ShowOptionsWindow();
        mPanel->Show(true, true);
        break;
    case MAIN_MENU_PROFILES:
        ShowProfiles();
        break;
    default:
        break;
    }
}

void MenuScreen::ShowProfiles()
{
    mPanel->Show(false, true);
    ProfileManager* profiles = ProfileManager::Instance();
    // The slot is read before and after the window, so a profile switch is caught even when the
    // window result is not 1.
    const int slotBefore = profiles->GetCurrentProfileSlot();
    const int result = ShowProfilesWindow();
    const int slotAfter = ProfileManager::Instance()->GetCurrentProfileSlot();
    mPanel->Show(true, true);
    // The town is rebuilt whatever the outcome, since the current profile may have changed.
    Town::Instance()->Rebuild();
    if (result == 1 || slotAfter != slotBefore)
        AddProfileSwitchEffect();
}

void MenuScreen::Play()
{
    // A profile is ensured first; if none exists afterwards, the player gets a message and nothing
    // starts.
    DoEnsureProfile();
    TellDamagedProfiles();
    if (!ProfileManager::Instance()->HasProfile()) {
        ShowMessage(GetStringById("window_newprofile_havenopermission"));
        return;
    }
    // Incomplete town: fade out and go to the game without questions.
    if (!Town::IsComplete()) {
        LeaveWithFade(new CB_Callback<MenuScreen, void>(this, &MenuScreen::GoToGame));
        return;
    }
    // Complete town: fireworks and a warning voice, then two confirmations before progress is
    // reset.
    for (const FireworkPlan& plan : PlanFireworks())
        AddFirework(plan);
    VoiceHelper::Instance()->PlayVoiceByName("VOICE_WARNING");
    // A 0 from the first window cancels; the second window must return exactly 1, with a 15-update
    // delay window in between.
    if (ShowConfirm(GetStringById("message_game_start_again")) == 0)
        return;
    ShowDelay(15);
    if (ShowConfirm2(GetStringById("message_game_start_again2")) != 1)
        return;
    // Progress resets only after both confirmations.
    ResetCurrentProfileGame();
    LeaveWithFade(new CB_Callback<MenuScreen, void>(this, &MenuScreen::GoToGame));
}

void MenuScreen::GoToGame()
{
    if (mStateManager)
        mStateManager->ChangeState(mStateManager->FindState("GameScreen"));
}

void MenuScreen::ShowRoundHint(bool on)
{
    // The kill message goes out before any new effect is added, so ShowRoundHint(false) is the off
    // switch and true restarts the effect.
    mEffects->sendEffectMessage("GfxRoundFly", "kill");
    if (on)
        mEffects->addEffect(new GfxRoundFly(755, 560, 90, 80, 2.0f));
}

bool MenuScreen::DoEnsureProfile()
{
    return EnsureProfile();
}

namespace {

template <class Window>
int AskWindow(const std::string& text)
{
    Window* window = Window::Instance();
    window->mMessage = text;
    // Puts the text on the shared window instance and returns whatever ShowWindowAnimated returns.
    return ShowWindowAnimated(window, true);
}

} // namespace

int MenuScreen::ShowConfirm(const std::string& text)
{
    return AskWindow<WindowConfirm>(text);
}

int MenuScreen::ShowConfirm2(const std::string& text)
{
    return AskWindow<WindowConfirm2>(text);
}

void MenuScreen::ShowMessage(const std::string& text)
{
    AskWindow<WindowMessage>(text);
}

int MenuScreen::ShowProfilesWindow()
{
    return ShowWindowAnimated(WindowProfiles::Instance(), true);
}

void MenuScreen::ShowOptionsWindow()
{
    ShowWindowAnimated(WindowOptions::Instance(), true);
}

void MenuScreen::ShowHelpWindow()
{
    ShowWindowAnimated(WindowHelp::Instance(), true);
}

void MenuScreen::ShowDelay(int updates)
{
    ShowDelayWindow(updates);
}

void MenuScreen::AddFirework(const FireworkPlan& plan)
{
    auto* rocket = new GfxFirework(-1);
    rocket->mKind = plan.mVariant;
    // The rocket is handed to a GfxDelay holding the plan's delay.
    mEffects->addEffect(new GfxDelay(plan.mDelay, rocket));
}

void MenuScreen::AddProfileSwitchEffect()
{
    // Centered using the screen's own width and height.
    mEffects->addEffect(new GfxPyroSystem("profile_switch", mWidth / 2, mHeight / 2), true);
}
