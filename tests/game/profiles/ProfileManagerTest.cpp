/*
 * Exercises the profile manager and its free functions against a fresh temporary data folder and a
 * registry kept in memory. The fixture points the app data folder at that folder, sets the default
 * user name and installs FakePrompt, which logs every call and, when shown, adopts typedName and
 * chosenType and returns result. Manager() reaches the singleton, which picks its starting slot
 * when first reached; Drop deletes it, so the next Manager() call reads disk and registry afresh.
 * Slot files are written and read through Profile, damaged ones as raw bytes, so each test checks
 * what reaches disk, stderr and the UserProfile registry value.
 */
#include "framework/app/KivoAppBase.h"
#include "framework/core/Paths.h"
#include "game/profiles/ProfileManager.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/fsuid.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Stands in for the new-profile window; calls keeps the order of every call so a test can check
// how the manager seeds, shows and reads it back.
class FakePrompt : public NewProfilePrompt {
public:
    void SetUserName(const std::string& name) override
    {
        calls.push_back("name " + name);
        userName = name;
    }
    std::string GetUserName() override { return userName; }
    void SetProgressType(bool second) override
    {
        calls.push_back(second ? "type 2" : "type 1");
        progressType = second ? 2 : 1;
    }
    int GetProgressType() override { return progressType; }
    // Acts as the player: overwrites both fields with what was typed and chosen, then returns
    // result.
    int ShowAnimated() override
    {
        calls.push_back("show");
        userName = typedName;
        progressType = chosenType;
        return result;
    }

    // 1 by default; EnsureProfileDeclinedOrShuttingDown sets 0 to have the player decline.
    int result = 1;
    std::string typedName = "ANNA";
    int chosenType = 1;
    std::string userName;
    // Stays 0 until SetProgressType runs, so a value here shows the manager set it.
    int progressType = 0;
    std::vector<std::string> calls;
};

class ProfileManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::UseMemoryRegistry(true);
        // UserProfile, the remembered slot, is read and written under this key through app.
        app.registryKey = "Olvane Studio\\Marrowfen";
        // The manager hands this name to the prompt and writes it into slots made by CreateSlot,
        // which is why several tests expect "PLAYER".
        app.SetString("window_profiles_default_user_name", L"PLAYER");
        // Slot paths fall inside the temp folder; SlotFile builds the same path by hand, so it
        // must match GetSlotPath.
        Kivo::SetAppDataFolder(data.Path());
        SetNewProfilePrompt(&prompt);
    }
    void TearDown() override
    {
        // Drop comes first so the manager's final save and registry write happen while the data
        // folder and prompt are still set; the damaged-copy list is then emptied so one test's
        // reports do not reach the next.
        Drop();
        TakeDamagedProfileCopies();
        SetNewProfilePrompt(nullptr);
        Kivo::SetAppDataFolder("");
    }

    ProfileManager& Manager() { return *ProfileManager::Instance(); }
    // Ends the manager as the program's end does: slot remembered, profile saved.
    void Drop()
    {
        // The next Manager() call builds a new instance that chooses its slot again from disk and
        // registry.
        delete &Manager();
    }
    // A slot file holding a profile with the given name.
    void WriteSlot(int slot, const std::string& name)
    {
        fs::create_directories(data / "profiles");
        Profile p;
        p.SetString("user_name", name);
        // ASSERT_TRUE in a void helper returns only from the helper: the test is marked failed but
        // goes on.
        ASSERT_TRUE(p.Save(ProfileManager::GetSlotPath(slot)));
    }
    void DamageSlot(int slot)
    {
        fs::create_directories(data / "profiles");
        // Bytes that Profile::Load must reject; tests later compare the moved-aside copy with
        // these exact bytes.
        std::ofstream(SlotFile(slot), std::ios::binary) << "\xAA\xFF\xAA\xFFjunkjunk";
    }
    std::string SlotFile(int slot) { return data / ("profiles/slot" + std::to_string(slot) + ".profile"); }
    std::string NameInSlot(int slot)
    {
        Profile p;
        return p.Load(ProfileManager::GetSlotPath(slot)) ? p.GetString("user_name") : "<none>";
    }
    int RememberedSlot()
    {
        // A value no test writes, so a read that leaves slot untouched shows up as -100.
        int slot = -100;
        app.RegistryReadInteger("UserProfile", &slot);
        return slot;
    }

    Kivo::KivoAppBase app;
    testsupport::TempDir data;
    FakePrompt prompt;
};

TEST_F(ProfileManagerTest, FirstRunCreatesSlotZero)
{
    // No slot files exist yet, so nothing is selected at start.
    EXPECT_EQ(Manager().GetCurrentProfileSlot(), -1);
    EXPECT_FALSE(Manager().HasProfile());
    prompt.chosenType = 2;
    EXPECT_TRUE(EnsureProfile());
    // The prompt is seeded with the default name and type 1, shown, and then set to the type the
    // player chose (2).
    EXPECT_EQ(prompt.calls, (std::vector<std::string> { "name PLAYER", "type 1", "show", "type 2" }));
    EXPECT_EQ(Manager().GetCurrentProfileSlot(), 0);
    EXPECT_EQ(GetProfileString("user_name"), "ANNA");
    EXPECT_EQ(GetProfileInt("progress_type"), 2);
    EXPECT_EQ(NameInSlot(0), "ANNA");

    // With a profile selected the window is not shown again.
    prompt.calls.clear();
    // With a profile already selected EnsureProfile returns false and does nothing.
    EXPECT_FALSE(EnsureProfile());
    EXPECT_TRUE(prompt.calls.empty());
    Drop();
    // Dropping the manager writes the current slot to the registry.
    EXPECT_EQ(RememberedSlot(), 0);
}

TEST_F(ProfileManagerTest, EnsureProfileDeclinedOrShuttingDown)
{
    prompt.result = 0;
    // The window was shown, so EnsureProfile still returns true, but a declined prompt leaves no
    // profile and writes no file.
    EXPECT_TRUE(EnsureProfile());
    EXPECT_FALSE(Manager().HasProfile());
    EXPECT_FALSE(fs::exists(SlotFile(0)));

    prompt.calls.clear();
    app.shutdown = true;
    // While the app shuts down the prompt is never shown and the result is false.
    EXPECT_FALSE(EnsureProfile());
    EXPECT_TRUE(prompt.calls.empty());
}

// The remembered slot is used when it is loadable and within the five; otherwise the lowest
// loadable slot is, e.g. remembered 3 damaged with slot 1 valid gives 1, and remembered -5 or 7
// falls back to slot 2 or 1.
TEST_F(ProfileManagerTest, StartsOnTheRememberedOrFirstLoadableSlot)
{
    struct Case {
        // -2 rather than -1 marks no value, since -1 is itself a value a case writes.
        int remembered; // -2: no value
        std::vector<int> valid, damaged;
        int expected;
    };
    const std::vector<Case> cases = {
        { -2, {}, {}, -1 },
        { -2, { 2, 4 }, { 0 }, 2 },
        { 3, { 1 }, { 3 }, 1 },
        { 4, { 1, 4 }, {}, 4 },
        { -1, { 3 }, {}, 3 },
        { 2, {}, { 0, 1, 2, 3, 4 }, -1 },
        // Slot files beyond the five are no players' (slot 7 is written).
        { 7, { 1, 7 }, {}, 1 },
        { -5, { 2 }, {}, 2 },
    };
    for (const Case& c : cases) {
        // Each case starts from an empty folder and no registry value, and ends with Drop so the
        // next Manager() call starts again.
        fs::remove_all(data / "profiles");
        app.RegistryEraseValue("UserProfile");
        if (c.remembered != -2)
            app.RegistryWriteInteger("UserProfile", c.remembered);
        for (int slot : c.valid)
            WriteSlot(slot, "P" + std::to_string(slot));
        for (int slot : c.damaged)
            DamageSlot(slot);
        EXPECT_EQ(Manager().GetCurrentProfileSlot(), c.expected) << "remembered " << c.remembered;
        if (c.expected >= 0) {
            EXPECT_EQ(GetProfileString("user_name"), "P" + std::to_string(c.expected));
        }
        Drop();
    }
}

TEST_F(ProfileManagerTest, SelectingSavesAndSwitches)
{
    WriteSlot(1, "ONE");
    WriteSlot(2, "TWO");
    DamageSlot(3);
    ASSERT_EQ(Manager().GetCurrentProfileSlot(), 1);
    SetProfileInt("score_total", 77);

    // The current slot is not read again.
    WriteSlot(1, "CHANGED ON DISK");
    EXPECT_TRUE(Manager().SelectSlot(1));
    EXPECT_EQ(GetProfileString("user_name"), "ONE");

    // A damaged slot leaves the current profile in place.
    Profile* before = Manager().profile;
    EXPECT_FALSE(Manager().SelectSlot(3));
    EXPECT_EQ(Manager().profile, before);
    EXPECT_EQ(Manager().GetCurrentProfileSlot(), 1);

    EXPECT_TRUE(Manager().SelectSlot(2));
    EXPECT_EQ(GetProfileString("user_name"), "TWO");
    Profile one;
    // Reading slot 1 after switching shows the old profile was saved on leaving it, with the score
    // set in memory.
    ASSERT_TRUE(one.Load(ProfileManager::GetSlotPath(1)));
    EXPECT_EQ(one.GetInt("score_total"), 77);
    EXPECT_EQ(one.GetString("user_name"), "ONE");

    // No slot: the profile stays in memory but nothing is selected.
    EXPECT_TRUE(Manager().SelectSlot(-1));
    EXPECT_FALSE(Manager().HasProfile());
    Drop();
    // Selecting -1 is remembered as -1 when the manager ends.
    EXPECT_EQ(RememberedSlot(), -1);
}

// The current slot is peeked from memory ("UNSAVED"), other slots from disk; missing, damaged and
// out-of-range slots report false and leave the name empty.
TEST_F(ProfileManagerTest, PeekingAtSlotsSelectsAndSavesNothing)
{
    WriteSlot(1, "ONE");
    WriteSlot(2, "TWO");
    DamageSlot(3);
    ASSERT_EQ(Manager().GetCurrentProfileSlot(), 1);
    SetProfileString("user_name", "UNSAVED");
    SetProfileInt("progress_type", 1);
    Profile* current = Manager().profile;
    struct Peek {
        int slot;
        bool found;
        std::string name;
    };
    for (const Peek& p : {Peek{0, false, ""}, Peek{1, true, "UNSAVED"}, Peek{2, true, "TWO"}, Peek{3, false, ""},
                          Peek{4, false, ""}, Peek{-1, false, ""}, Peek{5, false, ""}}) {
        std::string name;
        // int32_t matches PeekSlot's output parameter.
        int32_t type = 0;
        EXPECT_EQ(Manager().PeekSlot(p.slot, &name, &type), p.found) << p.slot;
        EXPECT_EQ(name, p.name) << p.slot;
    }
    std::string name;
    int32_t type = 0;
    ASSERT_TRUE(Manager().PeekSlot(1, &name, &type));
    EXPECT_EQ(type, 1);
    EXPECT_EQ(Manager().GetCurrentProfileSlot(), 1);
    EXPECT_EQ(Manager().profile, current);
    // Peeking saved nothing: slot 1's file still holds the old name.
    EXPECT_EQ(NameInSlot(1), "ONE");
}

TEST_F(ProfileManagerTest, CreateAndDeleteSlots)
{
    WriteSlot(0, "ZERO");
    ASSERT_EQ(Manager().GetCurrentProfileSlot(), 0);

    // Another slot: written, not selected.
    EXPECT_TRUE(Manager().CreateSlot(2));
    EXPECT_EQ(NameInSlot(2), "PLAYER");
    EXPECT_EQ(Manager().GetCurrentProfileSlot(), 0);
    EXPECT_EQ(GetProfileString("user_name"), "ZERO");

    // The current slot: replaced by a new player, nothing selected.
    EXPECT_TRUE(Manager().CreateSlot(0));
    EXPECT_EQ(Manager().GetCurrentProfileSlot(), -1);
    EXPECT_EQ(Manager().profile, nullptr);
    EXPECT_EQ(NameInSlot(0), "PLAYER");

    EXPECT_TRUE(Manager().SelectSlot(2));
    EXPECT_TRUE(Manager().DeleteSlot(2));
    EXPECT_FALSE(fs::exists(SlotFile(2)));
    EXPECT_FALSE(Manager().HasProfile());
    // With no profile the getters return 0.
    EXPECT_EQ(GetProfileInt("game_type"), 0);
    EXPECT_TRUE(Manager().DeleteSlot(4)); // no file: fine
}

// A data folder that takes no player's file: no new player is made, none is
// current afterwards, and stderr names the folder with the system's reason;
// a read-only folder is not reported as a missing one.
TEST_F(ProfileManagerTest, ANewPlayerWhoseFileCannotBeWrittenIsNotMade)
{
    struct Case {
        const char* what;
        std::function<void()> block, unblock;
        const char* reason;
    };
    const Case cases[] = {
        { "a file where the profiles folder should be", [&] { std::ofstream(data / "profiles") << "x"; },
          [&] { fs::remove(data / "profiles"); }, "Not a directory" },
        { "a read-only data folder", [&] { fs::permissions(data.Path(), fs::perms(0555)); },
          [&] { fs::permissions(data.Path(), fs::perms(0755)); }, "Permission denied" },
    };
    // Starts from a writable folder; the second case's unblock restores these same rights.
    fs::permissions(data.Path(), fs::perms(0755));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A player made and deleted while the folder still takes files.
        ASSERT_TRUE(Manager().StartNewProfile(1, "CARA", 2));
        EXPECT_EQ(NameInSlot(1), "CARA");
        EXPECT_TRUE(Manager().DeleteSlot(1));
        // The profiles folder is removed so the next attempt must create it, which block then
        // prevents.
        fs::remove_all(data / "profiles");
        c.block();
        // The superuser writes into read-only folders: the checks run with
        // the file rights of an ordinary user (nobody, to whom the data
        // folder is readable).
        const bool root = geteuid() == 0;
        if (root)
            setfsuid(65534);
        testing::internal::CaptureStderr();
        // The prompt is still shown, so EnsureProfile returns true, yet the player is not made;
        // exactly one stderr line is expected across both attempts.
        EXPECT_TRUE(EnsureProfile());
        EXPECT_FALSE(Manager().StartNewProfile(3, "BEA", 1));
        const std::string err = testing::internal::GetCapturedStderr();
        if (root)
            setfsuid(0);
        c.unblock();
        EXPECT_EQ(Manager().GetCurrentProfileSlot(), -1);
        EXPECT_EQ(Manager().profile, nullptr);
        EXPECT_EQ(err, "Profile not saved: cannot create the folder " + data / "profiles" + " (" + c.reason + ")\n");
        EXPECT_FALSE(fs::exists(SlotFile(0)));
        // Slot 5 is beyond the five and refused even after the folder is writable again.
        EXPECT_FALSE(Manager().StartNewProfile(5, "OUT", 1));
    }
}

// A slot file that cannot be removed (a folder with something in it stands
// in its place) is said; a missing one is not.
TEST_F(ProfileManagerTest, ASlotThatCannotBeDeletedSaysSo)
{
    // A folder with an entry in it stands at slot 1's file path, so removing it fails.
    fs::create_directories(SlotFile(1) + "/inside");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Manager().DeleteSlot(1));
    EXPECT_TRUE(Manager().DeleteSlot(3));
    const std::string err = testing::internal::GetCapturedStderr();
    // rfind(..., 0) == 0 checks only the start of the message, since the system's reason text
    // after "(" varies.
    EXPECT_EQ(err.rfind("Profile slot 1 not deleted: cannot remove " + SlotFile(1) + " (", 0), 0u) << err;
    EXPECT_EQ(err.find("slot 3"), std::string::npos) << err;
}

TEST_F(ProfileManagerTest, NewPlayerNeverReplacesAGoodProfile)
{
    WriteSlot(0, "ZERO");
    DamageSlot(1);
    ASSERT_TRUE(Manager().SelectSlot(-1));
    // The new player goes into damaged slot 1, leaving loadable slot 0 untouched.
    EXPECT_TRUE(EnsureProfile());
    EXPECT_EQ(Manager().GetCurrentProfileSlot(), 1);
    EXPECT_EQ(NameInSlot(0), "ZERO");
    EXPECT_EQ(NameInSlot(1), "ANNA");
    // The damaged bytes are kept beside it, not written over.
    std::ifstream kept(SlotFile(1) + ".bad", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "\xAA\xFF\xAA\xFFjunkjunk");
}

// A damaged slot file is moved aside the first time it fails to load, with
// a line on stderr, and the copy is reported once for the player.
TEST_F(ProfileManagerTest, ADamagedSlotIsKeptAsideAsSoonAsItFailsToLoad)
{
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    struct Case {
        const char* how;
        std::function<void(ProfileManager&)> load;
    };
    // The three ways slot 0 gets loaded: while the manager starts, by selecting it, or by peeking
    // at it.
    const Case cases[] = {
        { "at start", [](ProfileManager&) {} },
        { "selected", [](ProfileManager& m) { m.SelectSlot(0); } },
        { "peeked at", [](ProfileManager& m) { std::string name; int32_t type; m.PeekSlot(0, &name, &type); } },
    };
    for (const Case& c : cases) {
        fs::remove_all(data / "profiles");
        WriteSlot(1, "ONE");
        DamageSlot(0);
        // Slot 0 remembered: the start reads it. Slot 1 remembered: slot 0
        // is read only when asked.
        const bool atStart = std::string(c.how) == "at start";
        app.RegistryWriteInteger("UserProfile", atStart ? 0 : 1);
        testing::internal::CaptureStderr();
        Manager();
        // With slot 0 remembered, building the manager already moves it aside; otherwise the file
        // stays until c.load reads it.
        EXPECT_EQ(fs::exists(SlotFile(0)), !atStart) << c.how;
        c.load(Manager());
        const std::string err = testing::internal::GetCapturedStderr();
        // In every case slot 1 ends up current, the start falling back to it when slot 0 fails.
        EXPECT_EQ(Manager().GetCurrentProfileSlot(), 1) << c.how;
        EXPECT_NE(err.find("Profile slot 0 is damaged; kept as " + SlotFile(0) + ".bad"), std::string::npos)
            << c.how << ": " << err;
        EXPECT_FALSE(fs::exists(SlotFile(0))) << c.how;
        EXPECT_EQ(read(SlotFile(0) + ".bad"), "\xAA\xFF\xAA\xFFjunkjunk") << c.how;
        // TakeDamagedProfileCopies returns the list and empties it, so a second call returns
        // nothing.
        EXPECT_EQ(TakeDamagedProfileCopies(), std::vector<std::string> { SlotFile(0) + ".bad" }) << c.how;
        EXPECT_TRUE(TakeDamagedProfileCopies().empty()) << c.how;
        // Nothing is left to move aside: the slot now reads as empty, quietly.
        std::string name;
        int32_t type = 0;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Manager().PeekSlot(0, &name, &type));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(TakeDamagedProfileCopies().empty());
        EXPECT_EQ(GetProfileString("user_name"), "ONE");
        Drop();
    }
}

TEST_F(ProfileManagerTest, OnlyTheNewestDamagedCopiesAreKept)
{
    WriteSlot(0, "ZERO");
    // Each round damages slot 2 with a different last digit and CreateSlot moves it aside: after
    // rounds 0 to 4, .bad ends in 4, .bad.1 in 3, .bad.2 in 2, and rounds 0 and 1 are gone, so
    // three copies are kept.
    for (int round = 0; round < 5; ++round) {
        DamageSlot(2);
        std::ofstream(SlotFile(2), std::ios::app) << round;
        ASSERT_TRUE(Manager().CreateSlot(2));
        EXPECT_EQ(NameInSlot(2), "PLAYER");
    }
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(read(SlotFile(2) + ".bad").back(), '4');
    EXPECT_EQ(read(SlotFile(2) + ".bad.1").back(), '3');
    EXPECT_EQ(read(SlotFile(2) + ".bad.2").back(), '2');
    EXPECT_FALSE(fs::exists(SlotFile(2) + ".bad.3"));
    // A good profile is replaced only on the player's word, and not kept.
    ASSERT_TRUE(Manager().CreateSlot(0));
    // Slot 0 loaded fine, so replacing it leaves no .bad copy.
    EXPECT_FALSE(fs::exists(SlotFile(0) + ".bad"));
}

TEST_F(ProfileManagerTest, FreeFunctions)
{
    // Without a profile nothing happens.
    SetProfileInt("score_total", 5);
    SetProfileString("user_name", "X");
    ClearStoredGame();
    ResetCurrentProfileGame();
    SaveCurrentProfile();
    EXPECT_EQ(GetProfileInt("score_total"), 0);
    EXPECT_EQ(GetProfileString("user_name"), "");
    EXPECT_FALSE(fs::exists(data / "profiles"));
    EXPECT_EQ(FormatStoredGameFieldKey(2), "stored_game_field_2");

    WriteSlot(0, "ZERO");
    // Dropping and reaching the manager again makes it start on the slot 0 just written.
    Drop();
    ASSERT_TRUE(Manager().HasProfile());
    Kivo::Buffer field;
    field.WriteByte(7);
    Profile& p = *Manager().profile;
    for (int type = 1; type <= 3; ++type)
        p.SetBuffer(FormatStoredGameFieldKey(type), &field);
    p.SetBuffer("town_info", &field);
    for (const char* key : { "score_level_bricks", "score_level_bonus", "score_level_combo", "score_level_bonusgame",
                             "score_total" })
        SetProfileInt(key, 9);

    // ClearStoredGame empties stored-game fields 1 to 3 and zeroes score_level_bonusgame, while
    // town_info and score_total are kept.
    ClearStoredGame();
    for (int type = 1; type <= 3; ++type)
        EXPECT_EQ(p.GetBuffer(FormatStoredGameFieldKey(type))->GetDataLen(), 0);
    EXPECT_EQ(p.GetBuffer("town_info")->GetDataLen(), 1);
    EXPECT_EQ(GetProfileInt("score_level_bonusgame"), 0);
    EXPECT_EQ(GetProfileInt("score_total"), 9);

    SaveCurrentProfile();
    Profile onDisk;
    ASSERT_TRUE(onDisk.Load(ProfileManager::GetSlotPath(0)));
    EXPECT_EQ(onDisk.GetInt("score_total"), 9);

    // Resetting the game also saves it: slot 0 on disk now has score_total 0 and an empty
    // town_info.
    ResetCurrentProfileGame();
    ASSERT_TRUE(onDisk.Load(ProfileManager::GetSlotPath(0)));
    EXPECT_EQ(onDisk.GetInt("score_total"), 0);
    EXPECT_EQ(onDisk.GetBuffer("town_info")->GetDataLen(), 0);
}

} // namespace
