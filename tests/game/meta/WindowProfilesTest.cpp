// The profile windows: the name rules, the radio pair and the cancel
// button of the new-profile window; the five slots of the profile list,
// deleting, creating and changing profiles, closing rules; the first-start
// prompt of the profile store.
#include "framework/core/Buffer.h"
#include "framework/core/Paths.h"
#include "game/meta/WindowConfirm.h"
#include "game/meta/WindowMessage.h"
#include "game/meta/WindowNewProfile.h"
#include "game/meta/WindowProfiles.h"
#include "game/profiles/ProfileManager.h"
#include "game/ui/CheckboxCustom.h"
#include "game/ui/EditCustom.h"
#include "game/ui/ProfileSlotButton.h"
#include "game/ui/ProfileSmallSlot.h"
#include "tests/game/meta/WindowTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

using windowtest::WindowFixture;
// The answer a dialog holds before it has one; tests put it back into mResult before each new
// answer, so an old answer cannot pass for the next.
constexpr int kNone = Kivo::Dialog::kNoResult;

// Capitals twice as wide as anything else.
class CapitalsFont : public windowtest::PitchFont {
public:
    // Sums 20 per capital and 10 per other byte: "AAAA" measures 80, "AAAA." 90.
    int StringWidth(const std::string& text) override
    {
        int w = 0;
        for (char c : text)
            w += std::isupper(static_cast<unsigned char>(c)) ? 20 : 10;
        return w;
    }
    // The copy keeps the width rule when the font is duplicated.
    Kivo::Font* Duplicate() override { return new CapitalsFont(*this); }
};

TEST(NewProfileWindow, NameRules)
{
    WindowFixture f;
    // Empty and all-blank names fail; blanks around a letter do not.
    for (auto [name, valid] : {std::pair{"", false}, std::pair{"   ", false}, std::pair{" A ", true},
                               std::pair{"Q", true}})
        EXPECT_EQ(WindowNewProfile::IsValidName(name), valid) << '"' << name << '"';

    // The width cases below rely on the name box measuring with this font.
    f.res.SetFont("FONT_GOLD", new CapitalsFont);
    WindowNewProfile* window = WindowNewProfile::Instance();
    EditCustom* box = window->mNameBox;
    box->mWidth = 130; // names up to 100 pixels
    struct Case {
        const char* text;
        char c;
        bool allowed;
    };
    // Typed letters are measured as capitals: "AAAA" plus 'a' is 80 + 20 = 100 and fits, while
    // "AAAA." plus 'a' would reach 110; '.' adds only 10. Control bytes 1 and 127 are refused, a
    // byte above 127 is let through.
    for (const Case& c : {Case{"AAAA", 'a', true}, Case{"AAAA.", 'a', false} /* fits only as a small letter */,
                          Case{"AAAA.", '.', true}, Case{"", '\x01', false}, Case{"", '\x7f', false},
                          Case{"", '\xe9', true}}) {
        box->mString = c.text;
        // Widget id 2 is the same id EditWidgetText gets for the name box further down.
        EXPECT_EQ(window->AllowChar(2, c.c), c.allowed) << c.text << " + " << int(c.c);
    }
    // Typed into the box: capitals, at most 25 of them however wide the box.
    box->mWidth = 2000;
    // In the manager, so focus moves to the name box and keys reach it through KeyChar.
    f.app.mManager.AddWidget(window);
    window->GotFocus();
    EXPECT_EQ(f.app.mManager.mFocusWidget, box);
    box->SetText("");
    for (int i = 0; i < 30; ++i)
        f.app.mManager.KeyChar('w');
    EXPECT_EQ(window->GetUserName(), std::string(25, 'W'));
    // Out of the manager before it is deleted.
    f.app.mManager.RemoveWidget(window);
    delete window;
}

// A font with the Windows-1252 letters of the game's fonts: only some
// capitals among them.
class LettersFont : public windowtest::PitchFont {
public:
    explicit LettersFont(std::string high) : mHigh(std::move(high)) {}
    int CharWidth(char c) override
    {
        // A zero width stands for a letter the font lacks; the cast makes bytes above 127 compare
        // as 128 to 255 rather than as negative values.
        return static_cast<unsigned char>(c) < 128 || mHigh.find(c) != std::string::npos ? 10 : 0;
    }
    Kivo::Font* Duplicate() override { return new LettersFont(*this); }

private:
    std::string mHigh;
};

// Names take the letters the font draws, above ASCII too, in capitals where
// the font has them; what the font cannot draw is refused.
TEST(NewProfileWindow, NamesTakeTheFontsAccentedLetters)
{
    struct Case {
        const char* font; // its letters above ASCII
        const char* typed;
        const char* name;
    };
    // In the first two cases the font has the capital of the typed small letter, so it comes out
    // as that capital; the next font lacks it, so the small letter stays and the typed capital is
    // dropped; the last keeps only the bytes its font has.
    for (const Case& c : {Case{"\xC9\xE9\xF6", "JOS\xC9", "JOS\xC9"}, Case{"\xC9\xE9\xF6", "jos\xE9", "JOS\xC9"},
                          Case{"\xE9\xF6", "jos\xE9", "JOS\xE9"}, Case{"\xE9\xF6", "JOS\xC9", "JOS"},
                          Case{"\xE9\xF6", "\xF6\xFF\xDF!", "\xF6!"}}) {
        SCOPED_TRACE(c.typed);
        // A fresh fixture per case, so each window is built with that case's font.
        WindowFixture f;
        // With high characters switched on for the app, only the font decides which bytes above
        // ASCII stay.
        f.app.mAllowHighCharacters = true;
        f.res.SetFont("FONT_GOLD", new LettersFont(c.font));
        WindowNewProfile* window = WindowNewProfile::Instance();
        window->mNameBox->mWidth = 2000;
        f.app.mManager.AddWidget(window);
        window->GotFocus();
        window->mNameBox->SetText("");
        for (const char* p = c.typed; *p; ++p)
            f.app.mManager.KeyChar(*p);
        EXPECT_EQ(window->GetUserName(), c.name);
        f.app.mManager.RemoveWidget(window);
        delete window;
    }
}

TEST(NewProfileWindow, TheTypesAreARadioPair)
{
    WindowFixture f;
    WindowNewProfile* window = WindowNewProfile::Instance();
    // A new window starts relaxed, type 2.
    EXPECT_EQ(window->GetProgressType(), 2);
    window->mTimedBox->SetChecked(true);
    EXPECT_FALSE(window->mRelaxedBox->mChecked);
    EXPECT_EQ(window->GetProgressType(), 1);
    window->mTimedBox->SetChecked(false); // unchecking the only checked one keeps it
    EXPECT_TRUE(window->mTimedBox->mChecked);
    window->mRelaxedBox->SetChecked(true);
    EXPECT_FALSE(window->mTimedBox->mChecked);
    // Three sounds: one for each SetChecked call above, the refused uncheck included.
    EXPECT_EQ(f.res.TakePlayed(), std::vector<std::string>(3, "SOUND_BUTTON_CHECKBOX"));
    window->SetProgressType(1);
    EXPECT_EQ(window->GetProgressType(), 1);
    // An unknown type such as 7 comes back as 2.
    window->SetProgressType(7);
    EXPECT_EQ(window->GetProgressType(), 2);
    // Setting the type from code is silent.
    EXPECT_TRUE(f.res.TakePlayed().empty());
    delete window;
}

TEST(NewProfileWindow, AnswersAndTheCancelButton)
{
    WindowFixture f;
    WindowNewProfile* window = WindowNewProfile::Instance();
    // OK sits above cancel; hiding cancel swaps the two heights, 380 and 425.
    EXPECT_EQ(window->mOkButton->mY, 380);
    EXPECT_EQ(window->mCancelButton->mY, 425);
    window->SetUserName("  ");
    window->ButtonDepress(0);
    // Neither OK nor enter in the box answers for a blank name.
    window->EditWidgetText(2, "  ");
    EXPECT_EQ(window->mResult, kNone) << "blanks are no name";
    window->SetUserName("ANN");
    window->EditWidgetText(2, "ANN");
    EXPECT_EQ(window->mResult, 1);
    window->mResult = kNone;
    window->ButtonDepress(0);
    EXPECT_EQ(window->mResult, 1);
    window->ButtonDepress(1);
    EXPECT_EQ(window->mResult, 0);

    window->mResult = kNone;
    window->SetCancelVisible(false);
    EXPECT_EQ(window->mOkButton->mY, 425);
    EXPECT_EQ(window->mCancelButton->mY, 380);
    window->KeyDown(27);
    EXPECT_EQ(window->mResult, kNone) << "no way out without cancel";
    window->KeyDown(13);
    EXPECT_EQ(window->mResult, 0);
    // Shown again, cancel takes its place back and escape answers 0.
    window->SetCancelVisible(true);
    EXPECT_EQ(window->mOkButton->mY, 380);
    window->mResult = kNone;
    window->KeyDown(27);
    EXPECT_EQ(window->mResult, 0);
    delete window;
}

// Profiles in a data folder of their own.
class ProfilesTest : public ::testing::Test {
protected:
    // Each test writes its profiles under its own temporary folder.
    void SetUp() override { Kivo::SetAppDataFolder(data.Path() + "/"); }
    void TearDown() override
    {
        // Dropped first, so a pending answer cannot act during the last steps.
        f.app.mOnAppStep = nullptr;
        f.app.Steps(21); // running effects end and go
        // Both singletons go, so the next test starts without a list or a manager.
        if (WindowProfiles* window = WindowProfiles::Existing())
            delete window;
        delete ProfileManager::Existing();
        Kivo::SetAppDataFolder("");
    }
    // Writes a profile into the slot and leaves nothing selected.
    static void MakeProfile(int slot, const std::string& name, int type)
    {
        ProfileManager* m = ProfileManager::Instance();
        // A failed ASSERT here ends only this helper, not the calling test.
        ASSERT_TRUE(m->CreateSlot(slot));
        ASSERT_TRUE(m->SelectSlot(slot));
        SetProfileString("user_name", name);
        SetProfileInt("progress_type", type);
        SaveCurrentProfile();
        // -1 leaves no slot selected; each test picks its current profile itself.
        m->SelectSlot(-1);
    }
    static std::string StoredName(int slot)
    {
        Profile stored;
        // Read from the file, not the manager, so unsaved changes in memory do not show; "-" when
        // the slot's file does not load.
        return stored.Load(ProfileManager::GetSlotPath(slot)) ? stored.GetString("user_name") : "-";
    }
    // "name/type" per plate, "-" for an empty slot; with the buttons' colours.
    static std::vector<std::string> Rows(WindowProfiles* w)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < 5; ++i) {
            // A green slot button marks an empty slot, which must match a plate with no label and
            // mode 0.
            const bool green = w->mSlotButtons[i]->IsGreen();
            rows.push_back(green ? "-" : w->mPlates[i]->mLabel + "/" + std::to_string(w->mPlates[i]->mMode));
            EXPECT_EQ(green, w->mPlates[i]->mLabel.empty() && w->mPlates[i]->mMode == 0) << i;
        }
        return rows;
    }
    // Answers the first window of type T that is up with `answer` (run on
    // it) once.
    template <class T, class F>
    void AnswerWhenUp(F answer)
    {
        // done is captured by value in a mutable lambda, so the hook answers once even while the
        // window stays up fading out; setting it replaces any earlier hook.
        f.app.mOnAppStep = [this, answer, done = false]() mutable {
            T* window = T::Existing();
            // Only a window that is visible and shown is answered, not one still appearing.
            if (!done && window && window->mVisible && IsWidgetShown(window)) {
                done = true;
                answer(window);
            }
        };
    }

    // data is declared before f, so the folder is built first and removed last.
    testsupport::TempDir data;
    WindowFixture f;
};

TEST_F(ProfilesTest, TheListShowsTheFiveSlotsWithoutTouchingThem)
{
    MakeProfile(1, "ANN", 1);
    MakeProfile(3, "BOB", 2);
    ProfileManager* m = ProfileManager::Instance();
    ASSERT_TRUE(m->SelectSlot(1));
    SetProfileString("user_name", "ANNE"); // not saved yet
    WindowProfiles* w = WindowProfiles::Instance();
    // Slot 1 shows ANNE from memory while its file still holds ANN.
    EXPECT_EQ(Rows(w), (std::vector<std::string>{"-", "ANNE/1", "-", "BOB/2", "-"}));
    EXPECT_EQ(m->GetCurrentProfileSlot(), 1);
    EXPECT_EQ(StoredName(1), "ANN") << "the current profile is not saved by looking";
    // Plates begin at y 130 and step 45, so slot 1 is at 175; its button sits right of the plate,
    // 90 + 280 + 5 = 375.
    EXPECT_EQ(w->mPlates[0]->GetRect().mY, 130);
    EXPECT_EQ(w->mPlates[1]->GetRect(), Kivo::Rect(90, 175, 280, 40));
    EXPECT_EQ(w->mSlotButtons[1]->GetRect(), Kivo::Rect(375, 175, 40, 40));
    EXPECT_EQ(w->mCloseButton->GetRect(), Kivo::Rect(174, 450, 161, 45));
}

TEST_F(ProfilesTest, DeletingTheCurrentProfileMovesOnAndIsReportedAtClose)
{
    MakeProfile(1, "ANN", 1);
    MakeProfile(3, "BOB", 2);
    ProfileManager* m = ProfileManager::Instance();
    m->SelectSlot(1);
    WindowProfiles* w = WindowProfiles::Instance();
    AnswerWhenUp<WindowConfirm>([](WindowConfirm* c) { c->KeyDown(13); });
    // Slot buttons have ids 6 to 10 and plates 1 to 5; on a filled slot the button asks before
    // deleting.
    w->ButtonDepress(6 + 1);
    // The current profile moves to the remaining one in slot 3.
    EXPECT_EQ(m->GetCurrentProfileSlot(), 3);
    EXPECT_EQ(StoredName(1), "-");
    EXPECT_EQ(Rows(w), (std::vector<std::string>{"-", "-", "-", "BOB/2", "-"}));
    w->TryClose();
    // The first close after the current profile was deleted answers 1, later ones 0.
    EXPECT_EQ(w->mResult, 1);
    w->mResult = kNone;
    w->TryClose();
    EXPECT_EQ(w->mResult, 0) << "reported once";

    // Declining keeps the profile.
    w->mResult = kNone;
    AnswerWhenUp<WindowConfirm>([](WindowConfirm* c) { c->KeyDown(27); });
    w->ButtonDepress(6 + 3);
    EXPECT_EQ(m->GetCurrentProfileSlot(), 3);
    // The last one: none is left, and the list stays up with a message.
    AnswerWhenUp<WindowConfirm>([](WindowConfirm* c) { c->ButtonDepress(0); });
    // Button 0 of the confirm accepts.
    w->ButtonDepress(6 + 3);
    EXPECT_FALSE(m->HasProfile());
    bool told = false;
    // Escape now brings up this message instead of closing; space dismisses it, and the list keeps
    // no answer.
    AnswerWhenUp<WindowMessage>([&](WindowMessage* message) {
        told = message->mMessage == "message_you_have_to_create_profile";
        message->KeyDown(32);
    });
    w->KeyDown(27);
    EXPECT_TRUE(told);
    EXPECT_EQ(w->mResult, kNone);
}

TEST_F(ProfilesTest, DeletingAnotherProfileKeepsTheCurrentOne)
{
    MakeProfile(0, "ANN", 1);
    MakeProfile(2, "BOB", 2);
    ProfileManager* m = ProfileManager::Instance();
    m->SelectSlot(2);
    WindowProfiles* w = WindowProfiles::Instance();
    AnswerWhenUp<WindowConfirm>([](WindowConfirm* c) { c->KeyDown(13); });
    w->ButtonDepress(6 + 0);
    EXPECT_EQ(m->GetCurrentProfileSlot(), 2);
    // Enter closes the list with 0, since its current profile was not deleted.
    w->KeyDown(13);
    EXPECT_EQ(w->mResult, 0);
}

TEST_F(ProfilesTest, AnEmptySlotGetsANewCurrentProfile)
{
    MakeProfile(1, "ANN", 1);
    ProfileManager* m = ProfileManager::Instance();
    m->SelectSlot(1);
    f.app.mAccelerated = false; // the list's effects play on the software display too
    WindowProfiles* w = WindowProfiles::Instance();
    // In the manager, so the list's effects run while app steps go on.
    f.app.mManager.AddWidget(w);
    bool cancelShown = false;
    bool listHidden = false;
    std::string offered;
    int offeredType = 0;
    // Records what the new-profile window shows before answering it with CARL and timed play.
    AnswerWhenUp<WindowNewProfile>([&](WindowNewProfile* n) {
        cancelShown = n->mCancelButton->mVisible;
        listHidden = !w->mVisible;
        offered = n->GetUserName();
        offeredType = n->GetProgressType();
        n->SetUserName("CARL");
        n->mTimedBox->SetChecked(true);
        n->ButtonDepress(0);
    });
    w->ButtonDepress(6 + 4); // the green button
    EXPECT_TRUE(cancelShown);
    EXPECT_TRUE(listHidden);
    EXPECT_EQ(offered, "window_profiles_default_user_name");
    EXPECT_EQ(offeredType, 2); // relaxed
    // The new profile lands in the clicked slot and becomes current.
    EXPECT_EQ(m->GetCurrentProfileSlot(), 4);
    EXPECT_EQ(StoredName(4), "CARL");
    EXPECT_EQ(GetProfileInt("progress_type"), 1);
    EXPECT_EQ(Rows(w), (std::vector<std::string>{"-", "ANN/1", "-", "-", "CARL/1"}));
    // The list comes back with its appear effect.
    EXPECT_FALSE(w->mVisible);
    EXPECT_NE(w->mEffect, nullptr);
    f.app.mOnAppStep = nullptr;
    // Twenty-one steps let the appear effect finish, as in TearDown.
    f.app.Steps(21);
    EXPECT_TRUE(w->mVisible);
    // Cancelled: nothing changes, whatever is typed into the name box while
    // the window fades out.
    f.app.mOnAppStep = [&] {
        WindowNewProfile* n = WindowNewProfile::Existing();
        if (!n || !IsWidgetShown(n))
            return;
        // Cancel once it is visible; after that, keys through the manager must neither fill the
        // fading window's name nor answer it again.
        if (n->mResult == kNone) {
            if (n->mVisible)
                n->ButtonDepress(1);
            return;
        }
        f.app.mManager.KeyChar('x');
        f.app.mManager.KeyDown(13);
    };
    // Slot 0 is empty, so this opens the new-profile window, which the hook cancels.
    w->SlotAction(0);
    EXPECT_EQ(StoredName(0), "-");
    EXPECT_EQ(m->GetCurrentProfileSlot(), 4);
    f.app.mManager.RemoveWidget(w);
}

TEST_F(ProfilesTest, ClickingANameSelectsOrChangesIt)
{
    MakeProfile(0, "ANN", 1);
    MakeProfile(1, "BOB", 2);
    ProfileManager* m = ProfileManager::Instance();
    m->SelectSlot(0);
    Kivo::Buffer game;
    game.WriteByte(7);
    // A one-byte stored game in the current profile, to see below which answers keep it.
    m->profile->SetBuffer(FormatStoredGameFieldKey(1), &game);
    WindowProfiles* w = WindowProfiles::Instance();
    // A plate click, id 1 plus the slot, selects that profile.
    w->ButtonDepress(1 + 1);
    EXPECT_EQ(m->GetCurrentProfileSlot(), 1);
    w->ButtonDepress(1 + 0);
    EXPECT_EQ(m->GetCurrentProfileSlot(), 0);

    // The current one: a new name keeps the stored game.
    std::string caption;
    AnswerWhenUp<WindowNewProfile>([&](WindowNewProfile* n) {
        caption = n->mDialogHeader;
        EXPECT_EQ(n->GetUserName(), "ANN");
        EXPECT_EQ(n->GetProgressType(), 1);
        n->SetUserName("ANNA");
        n->ButtonDepress(0);
    });
    // On the current, filled slot, SlotAction opens the window as a change, filled with the
    // profile's name and type.
    w->SlotAction(0);
    EXPECT_EQ(caption, "window_changeprofile_caption");
    EXPECT_EQ(StoredName(0), "ANNA");
    ASSERT_NE(m->profile->GetBuffer(FormatStoredGameFieldKey(1)), nullptr);
    EXPECT_EQ(m->profile->GetBuffer(FormatStoredGameFieldKey(1))->GetDataLen(), 1);
    // A new type discards it.
    AnswerWhenUp<WindowNewProfile>([&](WindowNewProfile* n) {
        n->SetProgressType(2);
        n->ButtonDepress(0);
    });
    w->SlotAction(0);
    EXPECT_EQ(GetProfileInt("progress_type"), 2);
    Kivo::Buffer* stored = m->profile->GetBuffer(FormatStoredGameFieldKey(1));
    // Gone or emptied both count as discarded.
    EXPECT_TRUE(!stored || stored->GetDataLen() == 0);
    EXPECT_EQ(Rows(w)[0], "ANNA/2");
}

TEST_F(ProfilesTest, TheFirstStartAsksForANameWithoutCancel)
{
    // Installs the new-profile window as the prompt EnsureProfile uses, and removes it after, so
    // later tests run without it.
    SetNewProfilePrompt(GetNewProfileWindowPrompt());
    bool cancelShown = true;
    int offeredType = 0;
    AnswerWhenUp<WindowNewProfile>([&](WindowNewProfile* n) {
        cancelShown = n->mCancelButton->mVisible;
        offeredType = n->GetProgressType();
        n->SetUserName("DORA");
        n->ButtonDepress(0);
    });
    // With no profile stored, EnsureProfile brings up the window and returns true once DORA is
    // given.
    EXPECT_TRUE(EnsureProfile());
    SetNewProfilePrompt(nullptr);
    EXPECT_FALSE(cancelShown);
    // The first start offers timed play; the profile list offers relaxed.
    EXPECT_EQ(offeredType, 1);
    EXPECT_EQ(GetProfileInt("progress_type"), 1);
    // The first profile goes to slot 0.
    EXPECT_EQ(ProfileManager::Instance()->GetCurrentProfileSlot(), 0);
    EXPECT_EQ(StoredName(0), "DORA");
    // The window is gone once it has answered.
    EXPECT_EQ(WindowNewProfile::Existing(), nullptr);
}

} // namespace
