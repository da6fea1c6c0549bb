/*
 * Tracks which hints the current profile has seen, as bits in two profile integers, and spaces
 * hint windows apart using the host's update count. An id is looked up in HintsManager to get an
 * index, and IsShown and ChangeShown map that index to a mask name and a bit. ShowHint runs the
 * lookup, the shown check and CanShowHint in turn. It then sets the bit and opens either a picture
 * arrow window or a text-only one, depending on whether the hint has an image. lastHintTime is the
 * shared state: ShowHint stamps it, while the constructor and ResetHintWindow set it one interval
 * back so the next hint can come at once.
 */
#include "game/meta/HintsHelper.h"

#include "framework/sound/AudioHost.h"
#include "game/meta/HintsManager.h"
#include "game/meta/WindowArrowHint.h"
#include "game/profiles/ProfileManager.h"

namespace {

// Indices 0 to 31 live in the first profile integer and 32 to 63 in the second; index / 32 picks
// the name.
const char* const kMasks[2] = {"hints_mask1", "hints_mask2"};

int IndexOf(const std::string& id)
{
    HintsManager::Hint hint;
    // An id missing from the HintsManager table gives -1, which every index check below treats as
    // out of range.
    return HintsManager::Instance()->Find(id, &hint) ? hint.index : -1;
}

} // namespace

HintsHelper::HintsHelper()
{
    // Setting it one interval back makes CanShowHint pass at once; unsigned wrap keeps this right
    // even at update 0, where 0 - 1000 wraps and the difference back is exactly 1000.
    lastHintTime = Now() - kHintInterval;
    // The picture window is made with the helper, not at the first hint in
    // the middle of play, and starts off the screen.
    RemoveWidgetIfShown(WindowArrowHint::Instance());
}

HintsHelper::~HintsHelper()
{
    // The windows go with the helper; one still up leaves the screen first.
    for (WindowBase* window : {static_cast<WindowBase*>(WindowArrowHint::Existing()),
                               static_cast<WindowBase*>(WindowArrowHint2::Existing())}) {
        if (window) {
            RemoveWidgetIfShown(window);
            delete window;
        }
    }
}

uint32_t HintsHelper::Now()
{
    Kivo::AudioHost* app = Kivo::GetAudioHost();
    // Without an audio host the clock stays at 0, so the interval can then only pass through a
    // back-dated lastHintTime.
    return app ? static_cast<uint32_t>(app->GetUpdateCount()) : 0;
}

bool HintsHelper::IsShown(int index) const
{
    // Out-of-range indices report shown, so callers skip them instead of reading a mask that does
    // not exist.
    if (index < 0 || index >= HintsManager::Instance()->GetIndexBound() || index >= kMaxHints)
        return true;
    auto mask = static_cast<uint32_t>(GetProfileInt(kMasks[index / 32]));
    // Example: index 37 reads "hints_mask2" and tests bit 5.
    return (mask >> (index % 32)) & 1u;
}

void HintsHelper::ChangeShown(int index, bool shown)
{
    if (index < 0 || index >= HintsManager::Instance()->GetIndexBound() || index >= kMaxHints)
        return;
    // Both masks are read and both written back, though only one changes; the casts carry all 32
    // bits through the signed profile value, bit 31 included.
    uint32_t masks[2] = {static_cast<uint32_t>(GetProfileInt(kMasks[0])),
                         static_cast<uint32_t>(GetProfileInt(kMasks[1]))};
    uint32_t bit = 1u << (index % 32);
    if (shown)
        masks[index / 32] |= bit;
    else
        masks[index / 32] &= ~bit;
    for (int i = 0; i < 2; ++i)
        SetProfileInt(kMasks[i], static_cast<int32_t>(masks[i]));
}

void HintsHelper::SetShown(int index)
{
    ChangeShown(index, true);
}

void HintsHelper::ClearShown(int index)
{
    ChangeShown(index, false);
}

bool HintsHelper::HasUnshownHints() const
{
    // By the hints in the table: an index left behind by a repeated id
    // belongs to no hint and is never shown.
    for (const auto& [id, hint] : HintsManager::Instance()->Hints())
        if (hint.index != 0 && !IsShown(hint.index))
            return true;
    return false;
}

bool HintsHelper::CanShowHint() const
{
    // Unsigned difference: right across the counter's wrap.
    return Now() - lastHintTime >= kHintInterval && !HintWindowUp();
}

void HintsHelper::ShowHint(const std::string& id, int x, int y, int distance)
{
    int index = IndexOf(id);
    // Order: lookup, then the once-per-profile bit, then the interval and open-window check; any
    // failure leaves both the bit and lastHintTime untouched.
    if (index < 0 || IsShown(index) || !CanShowHint())
        return;
    // The bit is set before the window call, so the hint is marked once ShowHint gets this far,
    // whatever ShowHintWindow then does.
    SetShown(index);
    lastHintTime = Now();
    ShowHintWindow(id, x, y, distance);
    // Stamped again after the window call, so the interval counts from when ShowHintWindow
    // returns.
    lastHintTime = Now();
}

bool HintsHelper::IsHintShown(const std::string& id) const
{
    int index = IndexOf(id);
    // Unknown ids report shown, so callers never try to show them.
    return index < 0 || IsShown(index);
}

void HintsHelper::SetHintShown(const std::string& id)
{
    SetShown(IndexOf(id));
}

void HintsHelper::ClearHintShown(const std::string& id)
{
    ClearShown(IndexOf(id));
}

void HintsHelper::ShowHintWindow(const std::string& id, int x, int y, int distance)
{
    HintsManager::Hint hint;
    if (!HintsManager::Instance()->Find(id, &hint))
        return;
    // A hint with an image uses the picture arrow window; a hint without one uses WindowArrowHint2
    // with text only.
    if (hint.image) {
        WindowArrowHint* window = WindowArrowHint::Instance();
        window->SetTarget(x, y, distance);
        window->mText = hint.text;
        window->mPicture = hint.image;
        ShowWindowAnimated(window, true);
    } else {
        WindowArrowHint2* window = WindowArrowHint2::Instance();
        window->SetTarget(x, y, distance);
        window->mText = hint.text;
        ShowWindowAnimated(window, true);
    }
}

bool HintsHelper::ResetHintWindow()
{
    lastHintTime = Now() - kHintInterval;
    // Only the picture window is taken down here.
    return RemoveWidgetIfShown(WindowArrowHint::Existing());
}

bool HintsHelper::HintWindowUp()
{
    return IsWidgetShown(WindowArrowHint::Existing()) || IsWidgetShown(WindowArrowHint2::Existing());
}
