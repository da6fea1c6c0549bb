#include "game/profiles/Profile.h"
#include "game/profiles/ProfileFile.h"
#include "platform/ReplaceFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Written out bit by bit, independently of the buffer's table.
uint32_t Crc(const Bytes& bytes)
{
    uint32_t crc = 0;
    for (uint8_t b : bytes) {
        crc ^= uint32_t(b) << 24;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

void PutLE32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void PutText(Bytes& out, const std::string& s)
{
    out.push_back(uint8_t(s.size()));
    out.push_back(uint8_t(s.size() >> 8));
    out.insert(out.end(), s.begin(), s.end());
}

// A whole file around a plain payload: magic, scrambled payload, its CRC.
Bytes Frame(Bytes payload)
{
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] ^= uint8_t(i + 0x71);
    Bytes file = { 0xAA, 0xFF, 0xAA, 0xFF };
    // Room made first: GCC 12 at -O3 takes the insert into the four bytes'
    // own storage for a write past their end (-Warray-bounds) and warns.
    file.reserve(file.size() + payload.size() + 4);
    file.insert(file.end(), payload.begin(), payload.end());
    PutLE32(file, Crc(payload));
    return file;
}

// Version and reserved word.
Bytes Header()
{
    Bytes b = { 1 };
    PutLE32(b, 0);
    return b;
}

// Everything a profile holds, as text, to compare profiles whole.
std::string Dump(Profile& p)
{
    std::string s;
    for (const auto& [k, v] : p.strings)
        s += "s:" + k + "=" + v + "\n";
    for (const auto& [k, v] : p.ints)
        s += "i:" + k + "=" + std::to_string(v) + "\n";
    for (const auto& [k, v] : p.blobs)
        s += "b:" + k + "=" + std::string(v->data.begin(), v->data.end()) + "\n";
    return s;
}

void Clear(Profile& p)
{
    p.strings.clear();
    p.ints.clear();
    p.blobs.clear();
}

bool Decode(const Bytes& file, Profile& p)
{
    return DecodeProfileFile(file.data(), file.size(), p);
}

TEST(ProfileFile, EmptyProfileLayout)
{
    Profile p;
    Clear(p);
    Bytes file = EncodeProfileFile(p);
    Bytes plain = Header();
    for (int i = 0; i < 4; ++i) // three counts and the trailer
        PutLE32(plain, 0);
    ASSERT_EQ(file.size(), 29u);
    EXPECT_EQ(file, Frame(plain));
}

TEST(ProfileFile, EntriesInKeyOrder)
{
    Profile p;
    Clear(p);
    p.SetString("\xE9", "x"); // bytewise: after every ASCII key
    p.SetString("B", "");
    p.SetInt("n", -2);
    Kivo::Buffer blob;
    blob.WriteByte(0);
    blob.WriteByte(0xFF);
    p.SetBuffer("k", &blob);

    Bytes plain = Header();
    PutLE32(plain, 2);
    PutText(plain, "B");
    PutText(plain, "");
    PutText(plain, "\xE9");
    PutText(plain, "x");
    PutLE32(plain, 1);
    PutText(plain, "n");
    PutLE32(plain, 0xFFFFFFFE);
    PutLE32(plain, 1);
    PutText(plain, "k");
    PutLE32(plain, 2);
    plain.push_back(0);
    plain.push_back(0xFF);
    PutLE32(plain, 0);
    EXPECT_EQ(EncodeProfileFile(p), Frame(plain));
}

TEST(ProfileFile, SaveAndLoadRoundTrip)
{
    testsupport::TempDir dir;
    Profile saved;
    saved.SetString("user_name", "\x80\xFF ANNA");
    saved.SetString("", "empty key");
    saved.SetInt("hints_mask2", -123456);
    Kivo::Buffer blob;
    for (int i = 0; i < 300; ++i)
        blob.WriteByte(uint8_t(i * 7));
    saved.SetBuffer("town_info", &blob);
    ASSERT_TRUE(saved.Save(dir / "slot0.profile"));
    EXPECT_FALSE(std::filesystem::exists(dir / "slot0.profile.tmp"));

    Profile loaded;
    Clear(loaded);
    ASSERT_TRUE(loaded.Load(dir / "slot0.profile"));
    EXPECT_EQ(Dump(loaded), Dump(saved));
}

TEST(ProfileFile, LoadKeepsAbsentValuesAndReplacesBlobs)
{
    Profile source;
    Clear(source);
    source.SetInt("score_total", 5);
    Profile p;
    p.SetString("note", "kept");
    p.SetInt("game_type", 3);
    p.SetBuffer("custom", nullptr);
    ASSERT_TRUE(Decode(EncodeProfileFile(source), p));
    EXPECT_EQ(p.GetString("note"), "kept");
    EXPECT_EQ(p.GetInt("game_type"), 3);
    EXPECT_EQ(p.GetInt("score_total"), 5);
    EXPECT_TRUE(p.blobs.empty());
}

// A stored score beyond what the panels show reads as the highest score, one
// below 0 as 0; scores within the bounds read as stored.
TEST(ProfileFile, LoadHoldsScoresWithinTheirBounds)
{
    struct Case {
        int32_t stored, loaded;
    };
    const Case cases[] = { { kMaxScore + 1, kMaxScore }, { 999999999, kMaxScore }, { INT32_MAX, kMaxScore },
                           { kMaxScore, kMaxScore }, { 12345, 12345 }, { -1, 0 }, { INT32_MIN, 0 } };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Profile saved;
        for (const char* key : { "score_total", "score_level_bricks", "score_level_bonus", "score_level_combo",
                                 "score_level_bonusgame" })
            saved.SetInt(key, c.stored);
        ASSERT_TRUE(saved.Save(dir / "slot0.profile"));
        Profile loaded;
        ASSERT_TRUE(loaded.Load(dir / "slot0.profile"));
        for (const auto& [key, value] : saved.ints) {
            if (key.rfind("score_", 0) == 0) {
                EXPECT_EQ(loaded.GetInt(key), c.loaded) << key;
            }
        }
    }
}

TEST(ProfileFile, DamagedFilesLeaveTheProfileAlone)
{
    Profile source;
    source.SetString("user_name", "BOB");
    const Bytes good = EncodeProfileFile(source);

    std::vector<std::pair<std::string, Bytes>> cases = {
        { "empty", {} },
        { "4 bytes", Bytes(good.begin(), good.begin() + 4) },
        { "7 bytes", Bytes(good.begin(), good.begin() + 7) },
        { "cut by one", Bytes(good.begin(), good.end() - 1) },
    };
    for (size_t i = 0; i < good.size(); ++i) {
        Bytes bad = good;
        bad[i] ^= 0x10;
        cases.emplace_back("byte " + std::to_string(i) + " changed", bad);
    }
    for (const auto& [name, file] : cases) {
        Profile p;
        const std::string before = Dump(p);
        EXPECT_FALSE(Decode(file, p)) << name;
        EXPECT_EQ(Dump(p), before) << name;
    }

    testsupport::TempDir dir;
    Profile p;
    EXPECT_FALSE(p.Load(dir / "missing.profile"));
    std::filesystem::create_directory(dir / "folder.profile");
    EXPECT_FALSE(p.Load(dir / "folder.profile"));
}

TEST(ProfileFile, EmptyPayloadAndCutPayloadsLoad)
{
    // Nothing after the magic but a zero checksum: every count reads as 0.
    Profile p;
    const std::string defaults = Dump(p);
    ASSERT_TRUE(Decode({ 0xAA, 0xFF, 0xAA, 0xFF, 0, 0, 0, 0 }, p));
    EXPECT_EQ(Dump(p), defaults.substr(0, defaults.find("b:")));

    // The payload ends after the string map.
    Bytes plain = Header();
    PutLE32(plain, 1);
    PutText(plain, "user_name");
    PutText(plain, "CUT");
    Profile q;
    ASSERT_TRUE(Decode(Frame(plain), q));
    EXPECT_EQ(q.GetString("user_name"), "CUT");
    EXPECT_EQ(q.GetInt("progress_type"), 2);
}

TEST(ProfileFile, HostileCountsAndLengthsAreRefused)
{
    auto withStrings = [](uint32_t count, Bytes entries) {
        Bytes b = Header();
        PutLE32(b, count);
        b.insert(b.end(), entries.begin(), entries.end());
        return b;
    };
    auto withBlob = [](uint32_t length, size_t present) {
        Bytes b = Header();
        PutLE32(b, 0);
        PutLE32(b, 0);
        PutLE32(b, 1);
        PutText(b, "town_info");
        PutLE32(b, length);
        b.resize(b.size() + present, 0x5A);
        return b;
    };
    Bytes goodThenCut;
    PutText(goodThenCut, "user_name");
    PutText(goodThenCut, "EVE");
    PutText(goodThenCut, "k");
    goodThenCut.push_back(50); // value length 50, nothing behind it
    goodThenCut.push_back(0);
    Bytes intCut = Header();
    PutLE32(intCut, 0);
    PutLE32(intCut, 1);
    PutText(intCut, "score_total");
    intCut.push_back(1);

    const std::vector<std::pair<std::string, Bytes>> cases = {
        { "string count 2^31-1", withStrings(0x7FFFFFFF, {}) },
        { "more strings than fit", withStrings(3, Bytes(8, 0)) },
        { "good entry, then a cut one", withStrings(2, goodThenCut) },
        { "integer cut short", intCut },
        { "blob longer than the file", withBlob(0xFFFFFFF0u, 16) },
        { "blob one byte short", withBlob(17, 16) },
    };
    for (const auto& [name, plain] : cases) {
        Profile p;
        const std::string before = Dump(p);
        EXPECT_FALSE(Decode(Frame(plain), p)) << name;
        EXPECT_EQ(Dump(p), before) << name;
    }

    Profile p;
    ASSERT_TRUE(Decode(Frame(withBlob(16, 16)), p));
    EXPECT_EQ(p.GetBuffer("town_info")->GetDataLen(), 16);
}

TEST(ProfileFile, NegativeCountsAndLengthsReadNothing)
{
    Bytes plain = Header();
    PutLE32(plain, 0xFFFFFFFF); // -1 strings
    PutLE32(plain, 1);
    plain.push_back(0x00); // key length -32768: an empty key
    plain.push_back(0x80);
    PutLE32(plain, 9);
    Profile p;
    ASSERT_TRUE(Decode(Frame(plain), p));
    EXPECT_EQ(p.GetInt(""), 9);
    EXPECT_EQ(p.GetInt("progress_type"), 2);
}

TEST(ProfileFile, LargestFileSavesAndLoads)
{
    // Magic, checksum, version, reserved, three counts, trailer, and the
    // entry's key text and length: 44 bytes around the blob.
    testsupport::TempDir dir;
    Profile p;
    Clear(p);
    Kivo::Buffer blob;
    blob.SetData(std::vector<uint8_t>(kMaxProfileFileSize - 44, 0x33).data(), int(kMaxProfileFileSize - 44));
    p.SetBuffer("town_info", &blob);
    ASSERT_TRUE(p.Save(dir / "slot0.profile"));
    EXPECT_EQ(std::filesystem::file_size(dir / "slot0.profile"), kMaxProfileFileSize);
    Profile loaded;
    ASSERT_TRUE(loaded.Load(dir / "slot0.profile"));
    EXPECT_EQ(loaded.GetBuffer("town_info")->data, blob.data);

    blob.SetData(std::vector<uint8_t>(kMaxProfileFileSize - 43).data(), int(kMaxProfileFileSize - 43));
    p.SetBuffer("town_info", &blob);
    EXPECT_TRUE(EncodeProfileFile(p).empty());
}

TEST(ProfileFile, FailedSaveKeepsTheOldFile)
{
    testsupport::TempDir dir;
    Profile old;
    old.SetString("user_name", "OLD");
    const std::string path = dir / "slot0.profile";
    ASSERT_TRUE(old.Save(path));
    std::ifstream in(path, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // The temporary file cannot be made.
    std::filesystem::create_directory(path + ".tmp");
    Profile changed;
    EXPECT_FALSE(changed.Save(path));
    std::filesystem::remove(path + ".tmp");

    // Too large to be read back: refused rather than written.
    Kivo::Buffer huge;
    huge.SetData(std::vector<uint8_t>(kMaxProfileFileSize).data(), int(kMaxProfileFileSize));
    changed.SetBuffer("town_info", &huge);
    EXPECT_FALSE(changed.Save(path));

    std::ifstream again(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), before);
    EXPECT_FALSE(Profile().Save(dir / "no/such/folder/slot0.profile"));
}

// Interrupting a save at one step of the file replacement: the step with
// this index is failed, or the process is killed there.
enum class Interrupt { Fail, Kill };
int gStepsSeen = 0;
int gInterruptAt = -1;
Interrupt gInterrupt = Interrupt::Fail;

bool InterruptStep(platform::ReplaceStep)
{
    if (gStepsSeen++ != gInterruptAt)
        return true;
    if (gInterrupt == Interrupt::Kill)
        kill(getpid(), SIGKILL);
    return false;
}

struct StepHook {
    StepHook(int at, Interrupt how)
    {
        gStepsSeen = 0;
        gInterruptAt = at;
        gInterrupt = how;
        platform::SetReplaceStepHook(InterruptStep);
    }
    ~StepHook() { platform::SetReplaceStepHook(nullptr); }
};

// A player's profile large enough that its file goes out in several writes.
void FillProfile(Profile& p, const std::string& name, uint8_t seed)
{
    p.SetString("user_name", name);
    p.SetInt("score_total", seed * 1000);
    Kivo::Buffer town;
    for (int i = 0; i < 140000; ++i)
        town.WriteByte(uint8_t(i * seed));
    p.SetBuffer("town_info", &town);
}

// Killed or failed at every step of a save (the opening of the temporary
// file, each write, the flush, the close, the rename and the folder flush),
// the slot file afterwards loads whole as the old profile until the rename
// and as the new one after it, never as neither; the next save succeeds.
TEST(ProfileFile, SaveInterruptedAtAnyStepLeavesTheOldOrTheNewProfile)
{
    testsupport::TempDir dir;
    const std::string path = dir / "slot0.profile";
    Profile old, newer;
    FillProfile(old, "OLD", 3);
    FillProfile(newer, "NEW", 5);
    const std::string oldDump = Dump(old), newDump = Dump(newer);

    // The steps of one whole save of the new profile, in order.
    static std::vector<platform::ReplaceStep> sequence;
    sequence.clear();
    platform::SetReplaceStepHook([](platform::ReplaceStep step) {
        sequence.push_back(step);
        return true;
    });
    ASSERT_TRUE(newer.Save(path));
    platform::SetReplaceStepHook(nullptr);
    // Open, at least three writes, flush, close, rename, folder flush.
    ASSERT_GE(sequence.size(), 8u);
    ASSERT_EQ(sequence.back(), platform::ReplaceStep::SyncFolder);

    ASSERT_TRUE(old.Save(path));
    std::ifstream in(path, std::ios::binary);
    const std::string oldFile((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    for (int at = 0; at < int(sequence.size()); ++at) {
        // Only an interruption after the rename may leave the new profile.
        const bool renamed = sequence[size_t(at)] == platform::ReplaceStep::SyncFolder;
        for (Interrupt how : { Interrupt::Fail, Interrupt::Kill }) {
            SCOPED_TRACE(testing::Message() << (how == Interrupt::Kill ? "killed" : "failed") << " at step " << at);
            std::ofstream(path, std::ios::binary | std::ios::trunc) << oldFile;
            if (how == Interrupt::Fail) {
                StepHook hook(at, how);
                testing::internal::CaptureStderr();
                const bool saved = newer.Save(path);
                const std::string err = testing::internal::GetCapturedStderr();
                // A folder that cannot be flushed does not undo the save.
                EXPECT_EQ(saved, renamed);
                // Said once for a run of failed saves, not at every one.
                EXPECT_EQ(err.find("Profile not saved: cannot write " + path) != std::string::npos, at == 0) << err;
                EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
            } else {
                const pid_t child = fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    StepHook hook(at, how);
                    newer.Save(path);
                    _exit(0); // not killed: the step was never reached
                }
                int status = 0;
                ASSERT_EQ(waitpid(child, &status, 0), child);
                ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            }
            Profile loaded;
            Clear(loaded);
            ASSERT_TRUE(loaded.Load(path));
            EXPECT_EQ(Dump(loaded), renamed ? newDump : oldDump);
        }
    }
    // A temporary file left by a killed save is no obstacle to the next.
    ASSERT_TRUE(newer.Save(path));
    Profile loaded;
    Clear(loaded);
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_EQ(Dump(loaded), newDump);
}

} // namespace
