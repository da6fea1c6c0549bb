/*
 * Lets the player create, select, rename, retype and delete profiles. Each of kSlots rows has a
 * plate and a button, and the button is green when the slot is empty. Clicking a plate or a green
 * button goes to SlotAction: an empty slot asks for a new profile, another slot is selected, and
 * the current slot is edited. A button that is not green deletes its slot after a confirm dialog.
 * TryClose keeps the window open until a profile exists and answers 1 only after a deletion forced
 * a new selection. Draw bobs an arrow beside the current slot's plate.
 */
#include "game/meta/WindowProfiles.h"

#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceHelpers.h"
#include "framework/widgets/WidgetHost.h"
#include "game/meta/WindowConfirm.h"
#include "game/meta/WindowMessage.h"
#include "game/meta/WindowNewProfile.h"
#include "game/profiles/ProfileManager.h"
#include "game/ui/ProfileSlotButton.h"
#include "game/ui/ProfileSmallSlot.h"

#include <cmath>

namespace {

// Plates take ids from kFirstPlate and slot buttons from kFirstSlotButton, one per slot, in row
// order.
constexpr int kButtonClose = 0;
constexpr int kFirstPlate = 1;
constexpr int kFirstSlotButton = 6;

bool ShuttingDown()
{
    Kivo::WidgetHost* app = Kivo::GetWidgetHost();
    // With no widget host, this reports that the app is not shutting down.
    return app && app->IsShuttingDown();
}

template <class T>
void DeleteIdleWindow()
{
    // A shown window belongs to the widget manager; a killed one is no
    // longer registered.
    if (T* window = T::Existing(); window && !IsWidgetShown(window))
        delete window;
}

} // namespace

WindowProfiles::WindowProfiles()
    : WindowBase(GetImageById("IMAGE_UI_WINDOW"), GetStringById("window_profiles_caption"), false,
                 WINDOW_ID_PROFILES)
{
    mClip = false;
    mContentInsets = {60, 45, 60, 50};
    // Rows start at y 130 and are 5 pixels apart; each button sits 5 pixels right of its plate.
    int y = 130;
    for (int i = 0; i < kSlots; ++i) {
        auto* plate = new ProfileSmallSlot(kFirstPlate + i, this);
        plate->Move(90, y);
        auto* button = new ProfileSlotButton(kFirstSlotButton + i, this);
        button->Move(plate->mX + plate->mWidth + 5, y);
        AddWidget(plate);
        AddWidget(button);
        mPlates[i] = plate;
        mSlotButtons[i] = button;
        y += plate->mHeight + 5;
    }
    mCloseButton = new WindowButton(kButtonClose, this);
    mCloseButton->mLabel = GetStringById("window_profiles_button_close");
    mCloseButton->Move((mWidth - mCloseButton->mWidth) / 2 + 5, 450);
    AddWidget(mCloseButton);
    mArrow = GetImageById("IMAGE_UI_PROFILE_ARROW");
    RefreshSlots();
}

WindowProfiles::~WindowProfiles()
{
    RemoveAllWidgets(true, false);
    // The dialog windows this window opens go with it, unless they are still shown.
    DeleteIdleWindow<WindowNewProfile>();
    DeleteIdleWindow<WindowConfirm>();
    DeleteIdleWindow<WindowMessage>();
}

void WindowProfiles::ShowSlot(int slot, bool used, const std::string& name, int progressType)
{
    // An empty slot shows no name and mode none; only the timed and relaxed types keep their own
    // mode.
    mPlates[slot]->mLabel = used ? name : std::string();
    mPlates[slot]->mMode =
        used && (progressType == SLOT_MODE_TIMED || progressType == SLOT_MODE_RELAXED) ? progressType : SLOT_MODE_NONE;
    mPlates[slot]->MarkDirty();
    // Green marks the slot as empty, and SlotAction and ButtonDepress read the slot state from
    // this flag.
    mSlotButtons[slot]->SetGreen(!used);
}

void WindowProfiles::RefreshSlots()
{
    // Read only: selecting each slot in turn would save the current
    // profile and load every other one on the way.
    ProfileManager* manager = ProfileManager::Instance();
    for (int slot = 0; slot < kSlots; ++slot) {
        std::string name;
        int32_t type = 0;
        const bool used = manager->PeekSlot(slot, &name, &type);
        ShowSlot(slot, used, name, type);
    }
}

int WindowProfiles::AskProfile(const char* caption, const std::string& name, int progressType,
                               std::string* newName, int* newType)
{
    PlayEffect(WINDOW_EFFECT_DISAPPEAR, nullptr);
    WindowNewProfile* window = WindowNewProfile::Instance();
    window->mDialogHeader = GetStringById(caption);
    window->SetUserName(name);
    window->SetProgressType(progressType);
    window->SetCancelVisible(true);
    const int result = ShowWindowAnimated(window, true);
    // Queued for deletion, not yet deleted.
    *newName = window->GetUserName();
    *newType = window->GetProgressType();
    if (!ShuttingDown())
        PlayEffect(WINDOW_EFFECT_APPEAR, &WindowBase::OnAppearDone);
    return result;
}

void WindowProfiles::SlotAction(int slot)
{
    if (slot < 0 || slot >= kSlots)
        return;
    ProfileManager* manager = ProfileManager::Instance();
    std::string name;
    int type = 0;
    if (mSlotButtons[slot]->IsGreen()) {
        if (AskProfile("window_newprofile_caption", GetStringById("window_profiles_default_user_name"), 2, &name,
                       &type) != 1)
            return;
        // The slot shows as used only if the manager created the profile.
        if (manager->StartNewProfile(slot, name, type))
            ShowSlot(slot, true, name, type);
        return;
    }
    if (slot != manager->GetCurrentProfileSlot()) {
        // Selecting another slot neither closes the window nor sets mSlotChanged.
        manager->SelectSlot(slot);
        return;
    }
    // Editing the current slot starts from its stored name and type.
    const int storedType = GetProfileInt("progress_type");
    if (AskProfile("window_changeprofile_caption", GetProfileString("user_name"), storedType, &name, &type) != 1)
        return;
    SetProfileString("user_name", name);
    if (type != storedType) {
        // A game stored under one type cannot go on under the other.
        SetProfileInt("progress_type", type);
        ClearStoredGame();
    }
    ShowSlot(slot, true, name, type);
    // The name and any type change are saved together.
    SaveCurrentProfile();
}

void WindowProfiles::TryClose()
{
    if (ProfileManager::Instance()->HasProfile()) {
        // The flag is cleared, so a later close without a new change answers 0.
        mResult = mSlotChanged ? 1 : 0;
        mSlotChanged = false;
        return;
    }
    WindowMessage* message = WindowMessage::Instance();
    message->mMessage = GetStringById("message_you_have_to_create_profile");
    // Without a profile the window stays open, and only the message is shown.
    ShowWindowAnimated(message, true);
}

void WindowProfiles::ButtonDepress(int id)
{
    WindowBase::ButtonDepress(id);
    if (id == kButtonClose) {
        TryClose();
        return;
    }
    if (id >= kFirstPlate && id < kFirstPlate + kSlots) {
        SlotAction(id - kFirstPlate);
        return;
    }
    const int slot = id - kFirstSlotButton;
    if (slot < 0 || slot >= kSlots)
        return;
    // A green button acts like its plate; any other slot button deletes the slot.
    if (mSlotButtons[slot]->IsGreen()) {
        SlotAction(slot);
        return;
    }
    WindowConfirm* confirm = WindowConfirm::Instance();
    confirm->mMessage = GetStringById("delete_profile_question");
    if (ShowWindowAnimated(confirm, true) != 1)
        return;
    ProfileManager* manager = ProfileManager::Instance();
    manager->DeleteSlot(slot);
    ShowSlot(slot, false, std::string(), 0);
    // After the current profile is deleted, the first slot that SelectSlot accepts becomes
    // current, and mSlotChanged is set even if none does.
    if (manager->HasProfile())
        return;
    for (int other = 0; other < kSlots; ++other)
        if (manager->SelectSlot(other))
            break;
    mSlotChanged = true;
}

void WindowProfiles::KeyDown(int key)
{
    if (!mVisible)
        return;
    Kivo::Widget::KeyDown(key);
    if (key == WINDOW_KEY_ESCAPE || key == WINDOW_KEY_ENTER)
        TryClose();
}

// The phase grows by 0.1 per unit of fraction and drives the arrow's bob of up to 5 pixels.
void WindowProfiles::UpdateF(float fraction) { mArrowPhase += 0.1f * fraction; }

void WindowProfiles::Draw(Kivo::Graphics* g)
{
    DrawShade(g);
    WindowBase::Draw(g);
    const int slot = ProfileManager::Instance()->GetCurrentProfileSlot();
    // No arrow is drawn when there is no image or the current slot is out of range.
    if (!mArrow || slot < 0 || slot >= kSlots)
        return;
    const ProfileSmallSlot* plate = mPlates[slot];
    // The arrow's right edge sits 5 pixels left of the plate, and the arrow is centred on the
    // plate's height.
    const float x = static_cast<float>(plate->mX - mArrow->GetWidth() - 5) + 5.0f * std::sin(mArrowPhase);
    const float y = static_cast<float>(plate->mY) + static_cast<float>(plate->mHeight - mArrow->GetHeight()) / 2.0f;
    g->DrawImageF(mArrow, x, y);
}
