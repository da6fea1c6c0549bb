/*
 * Backs the slot bookkeeping declared in ProfileManager.h. Every read of a slot file goes through
 * LoadSlot, which moves a damaged file aside and queues the copy's path for
 * TakeDamagedProfileCopies. The manager holds one heap Profile and its slot index. SelectSlot
 * saves the old profile first and swaps only after the new one has loaded. CreateSlot reuses
 * SaveCurrent by briefly pointing the manager at a local fresh Profile, then restores the current
 * one. The free functions act on the singleton's current profile, and EnsureProfile drives the
 * installed prompt to start a new player in the first free slot.
 */
#include "game/profiles/ProfileManager.h"

#include "framework/app/KivoAppBase.h"
#include "framework/core/Paths.h"
#include "framework/core/Strings.h"
#include "framework/resources/ResourceHelpers.h"
#include "platform/Paths.h"
#include "platform/ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// Not owned. It stays null until SetNewProfilePrompt, and while it is null EnsureProfile shows
// nothing.
NewProfilePrompt* gNewProfilePrompt = nullptr;

// Copies of damaged slot files made since the game last told the player.
std::vector<std::string> gDamagedCopies;

// A slot file that exists but does not load is moved aside as soon as it is
// found (slotN.profile.bad). The slot is then free for a new player, and the
// lost progress may still be recovered from the copy.
void KeepDamagedSlot(int slot)
{
    const std::string file = platform::DiskPath(ProfileManager::GetSlotPath(slot));
    std::error_code ec;
    // The error_code form returns false instead of throwing, so a missing slot is left alone and
    // is never reported as damaged.
    if (!std::filesystem::is_regular_file(file, ec))
        return;
    std::string copy, error;
    if (!platform::KeepDamagedFile(file, &copy, &error)) {
        std::fprintf(stderr, "Profile slot %d is damaged and could not be kept: %s\n", slot, error.c_str());
        return;
    }
    std::fprintf(stderr, "Profile slot %d is damaged; kept as %s\n", slot, copy.c_str());
    // Queued until TakeDamagedProfileCopies hands it over. A move that failed is only printed, not
    // queued.
    gDamagedCopies.push_back(copy);
}

// Every read of a slot file goes through here.
bool LoadSlot(int slot, Profile& into)
{
    // A missing file fails here too; KeepDamagedSlot then finds no regular file and does nothing.
    if (into.Load(ProfileManager::GetSlotPath(slot)))
        return true;
    KeepDamagedSlot(slot);
    return false;
}

// The first slot whose file holds no profile that loads. A new player goes
// there, so that no good profile is ever written over.
int FirstSlotWithoutProfile()
{
    for (int slot = 0; slot < kProfileSlots; ++slot) {
        // Probing may move a damaged file aside as a side effect, so a slot that held a damaged
        // file counts as free and is returned.
        Profile probe;
        if (!LoadSlot(slot, probe))
            return slot;
    }
    // Every slot holds a profile that loads; EnsureProfile then creates none.
    return -1;
}

} // namespace

ProfileManager::ProfileManager()
{
    int remembered = -1;
    // The remembered value counts only inside 0 to kProfileSlots-1 and only if that slot loads. A
    // stored -1 (no slot at the last end) falls through to the scan.
    if (Kivo::gKivoApp && Kivo::gKivoApp->RegistryReadInteger("UserProfile", &remembered) && remembered >= 0 &&
        remembered < kProfileSlots && SelectSlot(remembered))
        return;
    // When no slot loads, slotIndex stays -1 and profile stays null.
    for (int slot = 0; slot < kProfileSlots; ++slot)
        if (SelectSlot(slot))
            return;
}

ProfileManager::~ProfileManager()
{
    // Runs before the delete because SaveCurrent writes from *profile.
    SaveAtEnd();
    delete profile;
}

void ProfileManager::SaveAtEnd()
{
    if (Kivo::gKivoApp)
        Kivo::gKivoApp->RegistryWriteInteger("UserProfile", slotIndex);
    SaveCurrent();
}

std::string ProfileManager::GetProfilesFolder()
{
    return Kivo::GetAppDataFolder() + "profiles";
}

std::string ProfileManager::GetSlotPath(int slot)
{
    return Kivo::StrFormat("%s/slot%d.profile", GetProfilesFolder().c_str(), slot);
}

bool ProfileManager::SaveCurrent()
{
    // With no slot or no profile there is nothing to write, and that counts as success.
    if (slotIndex < 0 || !profile)
        return true;
    // A folder that cannot be made is said with the system's own reason:
    // writing the file into it afterwards could only say it is missing.
    const std::string folder = GetProfilesFolder();
    if (!Kivo::MakeDirectories(folder)) {
        TellProfileNotSaved("cannot create the folder " + platform::DiskPath(folder) + " (" + std::strerror(errno) + ")");
        return false;
    }
    return profile->Save(GetSlotPath(slotIndex));
}

bool ProfileManager::SelectSlot(int slot)
{
    // Reselecting the current slot neither saves nor reloads it.
    if (slot == slotIndex)
        return true;
    // The old profile is saved whether or not the new slot loads, and the result is ignored.
    SaveCurrent();
    if (slot < 0) {
        // The profile stays in memory, but HasProfile turns false and SaveCurrent stops writing
        // it.
        slotIndex = slot;
        return true;
    }
    // Loading goes into a separate object, so a failed load leaves the current profile untouched,
    // and the unique_ptr frees the attempt.
    auto loaded = std::make_unique<Profile>();
    if (!LoadSlot(slot, *loaded))
        return false;
    delete profile;
    profile = loaded.release();
    slotIndex = slot;
    return true;
}

bool ProfileManager::DeleteSlot(int slot)
{
    // A missing file is already deleted; any other failure would bring the
    // player back at the next start, so it is said.
    const std::string file = platform::DiskPath(GetSlotPath(slot));
    // errno is read only after remove has failed; ENOENT means there was no file to delete.
    if (std::remove(file.c_str()) != 0 && errno != ENOENT)
        std::fprintf(stderr, "Profile slot %d not deleted: cannot remove %s (%s)\n", slot, file.c_str(), std::strerror(errno));
    // The current profile is dropped without a save, since SaveCurrent would otherwise write the
    // deleted file back.
    if (slot == slotIndex) {
        delete profile;
        profile = nullptr;
        slotIndex = -1;
    }
    // Always true; a failed removal is only printed.
    return true;
}

bool ProfileManager::CreateSlot(int slot)
{
    if (slot == slotIndex) {
        // Drops the current profile so it cannot later be saved over the new one.
        DeleteSlot(slot);
    } else {
        Profile probe;
        // A damaged file is moved aside, keeping a copy, before the remove below.
        LoadSlot(slot, probe);
    }
    std::remove(platform::DiskPath(GetSlotPath(slot)).c_str());

    const int32_t previousIndex = slotIndex;
    Profile* previousProfile = profile;
    // For example, with slot 2 current, CreateSlot(4) points the manager at fresh with slot 4,
    // saves it, then restores slot 2. The restore comes before fresh leaves scope, so the pointer
    // never outlives it.
    Profile fresh;
    slotIndex = slot;
    profile = &fresh;
    const bool saved = SaveCurrent();
    slotIndex = previousIndex;
    profile = previousProfile;
    return saved;
}

bool ProfileManager::StartNewProfile(int slot, const std::string& name, int32_t progressType)
{
    // CreateSlot writes the file and SelectSlot reads it back. For the current slot, CreateSlot
    // has already cleared slotIndex, so SelectSlot really loads it.
    if (slot < 0 || slot >= kProfileSlots || !CreateSlot(slot) || !SelectSlot(slot))
        return false;
    profile->SetString("user_name", name);
    profile->SetInt("progress_type", progressType);
    // The save's result is ignored; the profile is already selected.
    SaveCurrent();
    return true;
}

bool ProfileManager::PeekSlot(int slot, std::string* name, int32_t* progressType) const
{
    const auto report = [&](const Profile& source) {
        *name = source.GetString("user_name");
        *progressType = source.GetInt("progress_type");
        // Always true, so the && below yields the load's result.
        return true;
    };
    // The current slot is read from memory, unsaved changes included.
    if (slot == slotIndex && profile)
        return report(*profile);
    if (slot < 0 || slot >= kProfileSlots)
        return false;
    Profile stored;
    return LoadSlot(slot, stored) && report(stored);
}

std::vector<std::string> TakeDamagedProfileCopies()
{
    // Hands over the list and leaves it empty, so each copy is reported once.
    return std::exchange(gDamagedCopies, {});
}

void SetNewProfilePrompt(NewProfilePrompt* prompt)
{
    gNewProfilePrompt = prompt;
}

void SetProfileInt(const std::string& key, int32_t value)
{
    // After SelectSlot(-1) the profile is still set, so these functions act on it even though
    // HasProfile is false.
    if (Profile* profile = ProfileManager::Instance()->profile)
        profile->SetInt(key, value);
}

int32_t GetProfileInt(const std::string& key)
{
    const Profile* profile = ProfileManager::Instance()->profile;
    return profile ? profile->GetInt(key) : 0;
}

void SetProfileString(const std::string& key, const std::string& value)
{
    if (Profile* profile = ProfileManager::Instance()->profile)
        profile->SetString(key, value);
}

std::string GetProfileString(const std::string& key)
{
    const Profile* profile = ProfileManager::Instance()->profile;
    return profile ? profile->GetString(key) : std::string();
}

void SaveCurrentProfile()
{
    ProfileManager* manager = ProfileManager::Instance();
    if (manager->HasProfile())
        manager->SaveCurrent();
}

void ResetCurrentProfileGame()
{
    ProfileManager* manager = ProfileManager::Instance();
    if (!manager->HasProfile() || !manager->profile)
        return;
    manager->profile->ResetGame();
    manager->SaveCurrent();
}

void ClearStoredGame()
{
    ProfileManager* manager = ProfileManager::Instance();
    if (!manager->HasProfile() || !manager->profile)
        return;
    // A null blob stores an empty one under "stored_game_field_1" to "_3".
    for (int gameType = 1; gameType <= 3; ++gameType)
        manager->profile->SetBuffer(FormatStoredGameFieldKey(gameType), nullptr);
    for (const char* key : { "score_level_bricks", "score_level_bonus", "score_level_combo", "score_level_bonusgame" })
        manager->profile->SetInt(key, 0);
}

std::string FormatStoredGameFieldKey(int gameType)
{
    return Kivo::StrFormat("stored_game_field_%d", gameType);
}

bool EnsureProfile()
{
    ProfileManager* manager = ProfileManager::Instance();
    // False means no window was shown: a slot is selected, the application is shutting down, or no
    // prompt is installed.
    if (manager->HasProfile() || (Kivo::gKivoApp && Kivo::gKivoApp->shutdown) || !gNewProfilePrompt)
        return false;
    NewProfilePrompt& window = *gNewProfilePrompt;
    window.SetUserName(GetStringById("window_profiles_default_user_name"));
    window.SetProgressType(false);
    // Only OK creates a profile. With no free slot, or a failed start, the result is still true
    // and no slot is selected.
    if (window.ShowAnimated() == 1) {
        const int slot = FirstSlotWithoutProfile();
        if (slot >= 0)
            manager->StartNewProfile(slot, window.GetUserName(), window.GetProgressType());
    }
    window.SetProgressType(true);
    return true;
}
