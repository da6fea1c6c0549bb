/*
 * Runs game windows as modal dialogs with an optional appear and disappear effect, and adds
 * helpers for showing or toggling them plus the standard button. Show adds the window to the host
 * and steps the host's update loop in WaitForResult. The loop ends when Update copies the answer
 * from mResult into mClosingResult, either at once or when the disappear effect calls
 * OnDisappearDone. PlayEffect hides the window while a WindowEffect added to the widget manager
 * runs, and keeps it in mEffect; DetachEffect and EffectGone clear that pointer. WaitForResult
 * copies the shared mAlive flag before the loop, so it can tell whether a step deleted the window.
 */
#include "game/ui/WindowBase.h"

#include "framework/core/Singleton.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceHelpers.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"
#include "game/ui/Callback.h"
#include "game/ui/WindowEffects.h"

namespace {

// Null with no host or no manager; each caller checks the result, or has just checked it through
// IsWidgetShown.
Kivo::WidgetManager* AppWidgetManager()
{
    Kivo::WidgetHost* app = Kivo::GetWidgetHost();
    return app ? app->GetWidgetManager() : nullptr;
}

bool AppShuttingDown()
{
    Kivo::WidgetHost* app = Kivo::GetWidgetHost();
    return app && app->IsShuttingDown();
}

} // namespace

WindowBase::WindowBase(Kivo::Image* background, const std::string& caption, bool isModal, int windowId)
    : Kivo::Dialog(nullptr, nullptr, windowId, isModal, caption, "", "", Kivo::BUTTONS_NONE)
{
    mWidgetFlagsMod.mAddFlags |= Kivo::WIDGETFLAGS_MARK_DIRTY;
    // No finger cursor over the window, or over whichever of the yes and no buttons exist; with
    // BUTTONS_NONE they can be null, hence the check.
    mDoFinger = false;
    for (Kivo::DialogButton* button : {mYesButton, mNoButton})
        if (button)
            button->mDoFinger = false;
    SetBackground(background);
    SetHeaderFont(GetFontById("FONT_CAPTION"));
}

WindowBase::~WindowBase() { DetachEffect(); }

// Sizes the window to the image and centres it on the host's screen, or on 800 x 600 with no host;
// a null image gives a 0 x 0 window at the centre. Example: a 400 x 300 image on 800 x 600 lands
// at 200, 150.
void WindowBase::SetBackground(Kivo::Image* image)
{
    mBackground = image;
    const int w = image ? image->GetWidth() : 0;
    const int h = image ? image->GetHeight() : 0;
    Kivo::WidgetHost* app = Kivo::GetWidgetHost();
    const int screenW = app ? app->GetWidth() : 800;
    const int screenH = app ? app->GetHeight() : 600;
    Resize((screenW - w) / 2, (screenH - h) / 2, w, h);
}

void WindowBase::PlayShowSound() { PlaySoundById("SOUND_WINDOW_SHOW"); }

void WindowBase::PlayHideSound() { PlaySoundById("SOUND_WINDOW_HIDE"); }

// Returns -1 at once when there is no host or the manager already holds the window; otherwise
// blocks in the nested loop and returns the answer.
int WindowBase::Show()
{
    Kivo::WidgetHost* app = Kivo::GetWidgetHost();
    if (!app || IsWidgetShown(this))
        return -1;
    mIsModal = true;
    PlayShowSound();
    app->AddDialog(this);
    // The appear effect keeps the window hidden until OnAppearDone, and is skipped while the host
    // shuts down or when no kind is set; clearing mDisappearStarted lets the next answer start the
    // disappear effect again.
    if (!app->IsShuttingDown() && mAppearKind > 0) {
        PlayEffect(mAppearKind, &WindowBase::OnAppearDone);
        mDisappearStarted = false;
    }
    if (Kivo::WidgetManager* manager = app->GetWidgetManager())
        manager->SetFocus(this);
    return WaitForResult(true);
}

// Steps the host until the window is deleted, leaves its manager, gets a closing result, the host
// shuts down, or a step returns false.
int WindowBase::WaitForResult(bool autoKill)
{
    Kivo::WidgetHost* app = Kivo::GetWidgetHost();
    // A copy of the shared flag, so it can still be read after the window itself is gone.
    const std::shared_ptr<bool> alive = mAlive;
    if (app) {
        do {
            if (!app->UpdateAppStep(nullptr))
                break;
        } while (*alive && mManager && mClosingResult == kNoResult && !app->IsShuttingDown());
    }
    if (!*alive)
        return kNoResult; // deleted by one of the steps: nothing of it may be touched
    const int result = mResult;
    // With autoKill the host kills the dialog by its id, and a window that is also a singleton
    // gives up its instance.
    if (autoKill) {
        if (app)
            app->KillDialog(mId);
        // Queued for deletion now: the next Instance() builds a new window.
        if (auto* singleton = dynamic_cast<SingletonBase*>(this))
            singleton->ReleaseInstance();
    }
    return result;
}

void WindowBase::Update()
{
    Kivo::Dialog::Update();
    if (mResult == kNoResult)
        return;
    // Answered, the window stays modal until it has gone, and keeps the keys
    // from the screen below it; but its own controls hear no more, so that
    // nothing typed while it fades out changes the answer or what it holds.
    if (mManager && HoldsFocus())
        mManager->SetFocus(nullptr);
    // With no disappear effect, or while the host shuts down, the answer closes the window at
    // once; WaitForResult sees mClosingResult at its next check.
    if (AppShuttingDown() || mDisappearKind <= 0) {
        mClosingResult = mResult;
        return;
    }
    // Update runs every frame, so this flag starts the disappear effect only once.
    if (mDisappearStarted)
        return;
    mDisappearStarted = true;
    PlayEffect(mDisappearKind, &WindowBase::OnDisappearDone);
    // mEffect is null when PlayEffect ran done at once, so the hide sound plays only with a
    // running effect.
    if (mEffect)
        PlayHideSound();
}

// True when the focused widget is this window or any widget under it, found by walking parents up
// from the focus.
bool WindowBase::HoldsFocus() const
{
    for (const Kivo::WidgetContainer* w = mManager ? mManager->mFocusWidget : nullptr; w; w = w->mParent)
        if (w == this)
            return true;
    return false;
}

// Any earlier effect is let go first. Without an effect or a manager, done runs at once, so an
// appear still shows the window and a disappear still closes it.
void WindowBase::PlayEffect(int kind, void (WindowBase::*done)())
{
    DetachEffect();
    SetVisible(false);
    WindowEffect* effect = CreateWindowEffect(this, kind);
    Kivo::WidgetManager* manager = AppWidgetManager();
    if (!effect || !manager) {
        // Without an effect the window must not wait for one.
        delete effect;
        if (done)
            (this->*done)();
        return;
    }
    if (done)
        effect->SetCallback(new CB_Callback<WindowBase, void>(this, done));
    mEffect = effect;
    manager->AddWidget(effect);
}

// Only the current effect clears mEffect, so an older effect that ends late leaves a newer one in
// place.
void WindowBase::EffectGone(WindowEffect* effect)
{
    if (mEffect == effect)
        mEffect = nullptr;
}

// mEffect is cleared before DetachWindow, so EffectGone finds nothing left to clear if it is
// reached during the detach.
void WindowBase::DetachEffect()
{
    if (WindowEffect* effect = mEffect) {
        mEffect = nullptr;
        effect->DetachWindow();
    }
}

// Leaving the manager detaches the effect, as the destructor also does.
void WindowBase::RemovedFromManager(Kivo::WidgetManager* manager)
{
    Kivo::Dialog::RemovedFromManager(manager);
    DetachEffect();
}

void WindowBase::OnAppearDone() { SetVisible(true); }

void WindowBase::OnDisappearDone() { mClosingResult = mResult; }

void WindowBase::Draw(Kivo::Graphics* g)
{
    g->PushState();
    Kivo::Font* font = HeaderFont();
    if (mBackground)
        g->DrawImage(mBackground, 0, 0);
    if (!mDialogHeader.empty()) {
        // Baseline of the caption: the background and content top insets, then the font's ascent
        // less its ascent padding.
        const int y = mBackgroundInsets.mTop + mContentInsets.mTop - font->GetAscentPadding() + font->GetAscent();
        g->SetFont(font);
        g->SetColor(GetColor(Kivo::DIALOG_COLOR_HEADER));
        // Centred in the window width, then shifted by the left inset minus the right; width 400,
        // string 100 and insets 10 and 10 give x = 150.
        const int x = (mWidth - font->StringWidth(mDialogHeader)) / 2 + mContentInsets.mLeft - mContentInsets.mRight;
        g->DrawString(mDialogHeader, x, y);
    }
    g->PopState();
}

void WindowBase::DrawForEffect(Kivo::Graphics* g)
{
    g->PushState();
    // Draws the window and its children with the manager's modal flags; with no manager the flags
    // are set to draw by hand, so the window still paints.
    Kivo::WidgetManager* manager = mManager ? mManager : AppWidgetManager();
    Kivo::ModalFlags flags = manager ? manager->InitModalFlags() : Kivo::ModalFlags();
    if (!manager)
        flags.mIsOver = true, flags.mOverFlags = Kivo::WIDGETFLAGS_DRAW;
    DrawAll(&flags, g);
    g->PopState();
}

void WindowBase::DrawShade(Kivo::Graphics* g)
{
    Kivo::WidgetHost* app = Kivo::GetWidgetHost();
    const int w = app ? app->GetWidth() : 800;
    const int h = app ? app->GetHeight() : 600;
    // The saved state gives the colour back as it was; setting it again
    // would take the alpha scale a second time.
    g->PushState();
    g->SetColorRGBA(0, 0, 0, 80);
    // The black at alpha 80 spans three screens each way from the origin, so it covers the screen
    // for any origin offset of up to two screens.
    g->FillRect(-3 * w, -3 * h, 6 * w, 6 * h);
    g->PopState();
}

bool IsWidgetShown(Kivo::Widget* widget)
{
    Kivo::WidgetManager* manager = AppWidgetManager();
    // False for a null widget, with no manager, or when the manager does not hold the widget.
    return widget && manager && manager->HasWidget(widget);
}

bool RemoveWidgetIfShown(Kivo::Widget* widget)
{
    if (!IsWidgetShown(widget))
        return false;
    AppWidgetManager()->RemoveWidget(widget);
    return true;
}

// Closes a shown window and returns -1; otherwise it sets the effect kinds only on a
// 3D-accelerated host, keeps any earlier kinds elsewhere, and shows the window.
int ToggleWindow(WindowBase* window, int appearKind, int disappearKind)
{
    if (RemoveWidgetIfShown(window))
        return -1;
    Kivo::WidgetHost* app = Kivo::GetWidgetHost();
    if (app && app->Is3DAccelerated()) {
        window->mAppearKind = static_cast<int8_t>(appearKind);
        window->mDisappearKind = static_cast<int8_t>(disappearKind);
    }
    return window->Show();
}

int ShowWindowAnimated(WindowBase* window, bool animate)
{
    if (animate)
        return ToggleWindow(window, WINDOW_EFFECT_APPEAR, WINDOW_EFFECT_DISAPPEAR);
    return window->Show();
}

// The button takes the default images, white labels in both states and an additive glow;
// ResizeToImage runs after the images are set so it sizes the button to them.
WindowButton::WindowButton(int id, Kivo::ButtonListener* listener) : ButtonBase(id, listener)
{
    mButtonImage = GetImageById("IMAGE_UI_BUTTON");
    mDownImage = GetImageById("IMAGE_UI_BUTTON_DOWN");
    mGlowImage = GetImageById("IMAGE_UI_BUTTON_MASK");
    SetFont(GetFontById("FONT_BUTTON"));
    SetColor(Kivo::BUTTON_COLOR_LABEL, Kivo::Color(255, 255, 255));
    SetColor(Kivo::BUTTON_COLOR_LABEL_OVER, Kivo::Color(255, 255, 255));
    ResizeToImage();
    mGlowColor = Kivo::Color(100, 100, 20);
    mGlowMode = GLOW_ADDITIVE_OVER;
    mLabelOffsetY = -8;
}

// Replacement images carry no glow mask, and the button is resized to them.
void WindowButton::SetImages(Kivo::Image* normal, Kivo::Image* down)
{
    mButtonImage = normal;
    mDownImage = down;
    mGlowImage = nullptr;
    ResizeToImage();
}
