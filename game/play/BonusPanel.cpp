/*
 * Builds the bonus panel at the bottom of the screen: a background picture, a menu and a town
 * button, and one BonusSlot for each row of the bonusslots table. Calls from game play reach a
 * slot through GetSlot, which turns an index out of range into a call that does nothing or returns
 * zero or false. Show sets the slide target, and UpdateF moves the panel between its home row and
 * a row below the screen. The panel deletes its buttons and slots itself, after taking them out of
 * its widget list.
 */
#include "game/play/BonusPanel.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/resources/ResourceHelpers.h"
#include "framework/widgets/WidgetHost.h"
#include "game/match/BrickHelper.h"
#include "game/play/BonusSlot.h"
#include "game/play/BonusSlotLayout.h"
#include "game/ui/ButtonBase.h"
#include "game/ui/PanelSlide.h"

namespace {
// With no widget host, 600 stands in for the app's height.
int AppHeight()
{
    Kivo::WidgetHost* host = Kivo::GetWidgetHost();
    return host ? host->GetHeight() : 600;
}

// Looked up on every draw, not kept.
Kivo::Image* BackgroundImage() { return GetImageById("IMAGE_BONUS_BACKGROUND"); }
} // namespace

BonusPanel::BonusPanel(Kivo::ButtonListener* listener)
{
    mMouseVisible = false;
    // The panel's bottom edge sits on the app's bottom edge: with a height of 600 and a background
    // 150 high, y is 450. Without the background, the panel is an 800-wide strip of zero height at
    // y = AppHeight().
    if (Kivo::Image* background = GetImageById("IMAGE_BONUS_BACKGROUND"))
        Resize(0, AppHeight() - background->mHeight, background->mWidth, background->mHeight);
    else
        Resize(0, AppHeight(), 800, 0);
    // The shown position, which Show and UpdateF return to.
    mHomeY = mY;

    // The buttons report ids 0 and 1 to the listener; the slots report kFirstSlotId plus their
    // index.
    mMenuButton = NewPanelButton(0, listener, "IMAGE_BONUS_BUTTON_MENU", "IMAGE_BONUS_BUTTON_MENU_DOWN", 696, 61);
    mTownButton = NewPanelButton(1, listener, "IMAGE_BONUS_BUTTON_TOWN", "IMAGE_BONUS_BUTTON_TOWN_DOWN", 30, 55);
    AddWidget(mMenuButton);
    AddWidget(mTownButton);
    // Images and offsets are set before Move, because BonusSlot::Move centres the click area using
    // the slot image's cel size and the widget offset; moved earlier, the slot would be placed
    // with kSize instead.
    for (int i = 0; i < kSlots; ++i) {
        const bonusslots::SlotRow& row = bonusslots::kRows[i];
        auto* slot = new BonusSlot(kFirstSlotId + i, listener);
        slot->mSlotImage = GetImageById(row.slotImage);
        slot->mProgressImage = GetImageById(row.barImage);
        slot->mProgressBackImage = GetImageById(row.barBackImage);
        slot->mWidgetOffsetX = row.widgetOffsetX;
        slot->mWidgetOffsetY = row.widgetOffsetY;
        slot->mIconOffsetX = row.iconOffsetX;
        slot->mIconOffsetY = row.iconOffsetY;
        slot->mGateOffsetX = row.gateOffsetX;
        slot->mGateOffsetY = row.gateOffsetY;
        slot->Move(row.x, row.y);
        mSlots[i] = slot;
        AddWidget(slot);
    }
    // Each icon is the bonus brick image of the kind that BonusSlotToKind gives for the slot's
    // index.
    for (int i = 0; i < kSlots; ++i)
        mSlots[i]->SetIcon(GetBonusBrickImage(BonusSlotToKind(i)));
}

BonusPanel::~BonusPanel()
{
    // The children leave the widget list before they are deleted, so the list holds no deleted
    // widgets.
    RemoveAllWidgets(false, false);
    delete mMenuButton;
    delete mTownButton;
    for (BonusSlot* slot : mSlots)
        delete slot;
}

// For example, -1 or kSlots gives nullptr, which every caller below checks.
BonusSlot* BonusPanel::GetSlot(int slot) const { return slot >= 0 && slot < kSlots ? mSlots[slot] : nullptr; }

void BonusPanel::SetSlotProgress(int slot, float value, bool animate)
{
    if (BonusSlot* s = GetSlot(slot))
        s->SetProgress(value, animate);
}

// Returns the slot's target, not its shown value, and 0 for an index out of range.
float BonusPanel::GetSlotProgress(int slot) const
{
    const BonusSlot* s = GetSlot(slot);
    return s ? s->GetProgress() : 0.0f;
}

// Adds to the target, so several adds in quick succession all count even while the bar is still
// moving.
void BonusPanel::AddSlotProgress(int slot, float delta)
{
    if (BonusSlot* s = GetSlot(slot))
        s->SetProgress(s->GetProgress() + delta, true);
}

// The slot gives its centre relative to the panel, and adding the panel's corner turns that into
// the coordinates of the panel's parent. The result is false for a bad index or a null output
// pointer, and then x and y are left as they were.
bool BonusPanel::GetSlotCentre(int slot, int* x, int* y) const
{
    const BonusSlot* s = GetSlot(slot);
    if (!s || !s->GetCentre(x, y))
        return false;
    *x += mX;
    *y += mY;
    return true;
}

// The close sound plays once for all slots, and only when they close with animation.
void BonusPanel::SetGatesOpen(bool open, bool animate)
{
    for (BonusSlot* slot : mSlots)
        slot->SetGateOpen(open, animate);
    if (!open && animate)
        PlaySoundById("SOUND_GATE_CLOSE");
}

// The graphics origin arrives at the panel's parent, so it is shifted to the panel's corner for
// the draw and then shifted back.
void BonusPanel::DrawBackground(Kivo::Graphics* g)
{
    Kivo::Image* background = BackgroundImage();
    if (!background)
        return;
    g->Translate(mX, mY);
    g->DrawImage(background, 0, 0);
    g->Translate(-mX, -mY);
}

// A slide value of 0 means shown and 1 means hidden. Without animation, both the value and the
// position jump; hidden means y = AppHeight() + mHeight, for example 600 + 150 = 750.
void BonusPanel::Show(bool show, bool animate)
{
    mSlide.SetTarget(show ? 0.0f : 1.0f);
    if (!animate) {
        mSlide.mCurrent = mSlide.mTarget;
        Move(mX, show ? mHomeY : AppHeight() + mHeight);
    }
}

// The panel moves only on the updates where AdvanceSlide gives a new y.
void BonusPanel::UpdateF(float dt)
{
    Kivo::Widget::UpdateF(dt);
    int y;
    if (AdvanceSlide(mSlide, dt, mHomeY, mHeight, AppHeight() + mHeight, &y))
        Move(mX, y);
}
