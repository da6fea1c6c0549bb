/*
 * Tests a Win32-style HKEY_CURRENT_USER registry kept either in memory or in a text file,
 * $XDG_CONFIG_HOME/kivo/registry.ini. The file is written by platform::WriteRegistryFile and
 * parsed by platform::ReadRegistryFile. UseMemoryRegistry(true) turns to the memory store and
 * UseMemoryRegistry(false) reads the file again, so each file test first points XDG_CONFIG_HOME at
 * a temporary folder and restores it at the end. Outside a batch a change reaches the file at
 * once; inside platform::RegistryBatch scopes it waits for the outermost to end. Save failures and
 * damaged files are reported on stderr once, and end-of-process behaviour is checked in forked
 * children whose stderr goes to a file.
 */
#include "platform/Backend.h"
#include "platform/WindowSystem.h"
#include "platform/win32/Registry.h"
#include "platform/win32/RegistryFile.h"
#include "tests/support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// SetUp and TearDown both turn to the memory store, so no test starts on a file-backed store left
// by another. The first test relies on finding none of its keys.
class Registry : public ::testing::Test {
protected:
    void SetUp() override { platform::UseMemoryRegistry(true); }
    void TearDown() override { platform::UseMemoryRegistry(true); }

    // Creates or opens the key with all access, records a failure when the call does not succeed,
    // and returns the key (null on failure) for the caller to close.
    static HKEY Create(const char* path)
    {
        HKEY key = nullptr;
        DWORD disposition = 0;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, const_cast<LPSTR>("Key"), REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
        return key;
    }
};

TEST_F(Registry, TypedValuesRoundTrip)
{
    HKEY missing = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Co\\Game", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);

    HKEY key = Create("SOFTWARE\\Co\\Game\\Test3D");
    DWORD dword = 0x12345678;
    const BYTE blob[] = { 0, 1, 0xFF, '"', '\n' };
    ASSERT_EQ(RegSetValueExA(key, "Dword", 0, REG_DWORD, reinterpret_cast<BYTE*>(&dword), 4), ERROR_SUCCESS);
    // Three bytes with no terminating zero; they are read back below into a zeroed buffer, which
    // ends the string.
    ASSERT_EQ(RegSetValueExA(key, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>("a]b"), 3), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
    RegCloseKey(key);

    // Parents exist once a child was created; names ignore case.
    HKEY parent = nullptr;
    // Creating "...\\Test3D" made each parent on the way. "SOFTWARE\\C" fails because names match
    // whole components, not prefixes.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\co", 0, KEY_READ, &parent), ERROR_SUCCESS);
    RegCloseKey(parent);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\C", 0, KEY_READ, &parent), ERROR_FILE_NOT_FOUND);

    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\CO\\game\\test3d", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0, size = 4, out = 0;
    EXPECT_EQ(RegQueryValueExA(key, "dword", nullptr, &type, reinterpret_cast<BYTE*>(&out), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(out, dword);
    char text[8] = {};
    size = 2;
    // With room for 2 of the 3 bytes the call fails and sets size to the 3 needed, so the next
    // call with that size succeeds.
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, reinterpret_cast<BYTE*>(text), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
    EXPECT_STREQ(text, "a]b");
    EXPECT_EQ(type, REG_SZ);
    // A null data pointer asks only for the size, here the blob's 5 bytes.
    EXPECT_EQ(RegQueryValueExA(key, "Blob", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, sizeof blob);
    // A key opened with KEY_READ refuses both changes.
    EXPECT_EQ(RegSetValueExA(key, "Dword", 0, REG_DWORD, reinterpret_cast<BYTE*>(&dword), 4), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(key, "Dword"), ERROR_ACCESS_DENIED);
    RegCloseKey(key);

    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Co\\Game\\Test3D", 0, KEY_WRITE, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "Dword"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "Dword"), ERROR_FILE_NOT_FOUND);
    // The reverse holds too: a key opened with KEY_WRITE cannot be read.
    EXPECT_EQ(RegQueryValueExA(key, "Dword", nullptr, &type, nullptr, &size), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
}

TEST_F(Registry, FileIsRewrittenWholeAndReadBack)
{
    testsupport::TempDir dir;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    platform::UseMemoryRegistry(false);
    EXPECT_EQ(platform::RegistryFilePath(), dir.Path() + "/kivo/registry.ini");

    // Key names with path-like text stay names inside the one file.
    HKEY key = Create("SOFTWARE\\..\\..\\etc\\[x]\\\"q\"");
    const BYTE blob[] = { 0, 0x80, '\\' };
    DWORD n = 55;
    ASSERT_EQ(RegSetValueExA(key, "MusicVolume", 0, REG_DWORD, reinterpret_cast<BYTE*>(&n), 4), ERROR_SUCCESS);
    // A value name with a line break and '=', and 8 data bytes holding a byte above 0x7F and
    // quotes, test the file's escaping.
    ASSERT_EQ(RegSetValueExA(key, "Name\n=x", 0, REG_SZ, reinterpret_cast<const BYTE*>("caf\xE9 \"1\""), 8), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, blob, 3), ERROR_SUCCESS);
    // Type 7 is kept as a plain number.
    ASSERT_EQ(RegSetValueExA(key, "Other", 0, 7, blob, 2), ERROR_SUCCESS);
    RegCloseKey(key);
    // Writing leaves no temporary file beside the settings file.
    EXPECT_FALSE(std::ifstream(dir.Path() + "/kivo/registry.ini.tmp").good());
    std::ifstream in(dir.Path() + "/kivo/registry.ini");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // 55 is 0x37, written as eight hex digits.
    EXPECT_NE(text.find("\"MusicVolume\"=dword:00000037"), std::string::npos) << text;

    // Reading the file anew means every value below comes from its text.
    platform::UseMemoryRegistry(false); // read the file again
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\..\\..\\etc\\[x]\\\"q\"", 0, KEY_READ, &key), ERROR_SUCCESS);
    struct Row {
        const char* name;
        DWORD type;
        std::string bytes;
    } rows[] = {
        { "MusicVolume", REG_DWORD, std::string("\x37\0\0\0", 4) },
        { "Name\n=x", REG_SZ, "caf\xE9 \"1\"" },
        { "Blob", REG_BINARY, std::string("\0\x80\\", 3) },
        { "Other", 7, std::string("\0\x80", 2) },
    };
    // Each value comes back with its type and exact bytes; the REG_DWORD 55 is the four
    // little-endian bytes 37 00 00 00.
    for (const Row& r : rows) {
        char buf[32];
        DWORD type = 0, size = sizeof buf;
        ASSERT_EQ(RegQueryValueExA(key, r.name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS) << r.name;
        EXPECT_EQ(type, r.type) << r.name;
        EXPECT_EQ(std::string(buf, size), r.bytes) << r.name;
    }
    RegCloseKey(key);

    // A damaged line loses only itself.
    std::ofstream(dir.Path() + "/kivo/registry.ini") << "[\"HKEY_CURRENT_USER\\\\S\"]\n\"A\"=dword:zz\n\"B\"=dword:00000002\n\"C\"=\"open\n";
    // A has "zz" for hex digits and C's quote never closes. Both are dropped, while B between them
    // reads as 2.
    platform::UseMemoryRegistry(false);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "S", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD size = 4, value = 0;
    EXPECT_EQ(RegQueryValueExA(key, "A", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExA(key, "B", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(RegQueryValueExA(key, "C", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);

    // The headless backend keeps the registry in memory.
    std::remove((dir.Path() + "/kivo/registry.ini").c_str());
    platform::UseMemoryRegistry(false);
    ASSERT_TRUE(platform::UseBackend("headless"));
    key = Create("SOFTWARE\\Headless");
    RegCloseKey(key);
    // Creating a key with the headless backend chosen writes no file.
    EXPECT_FALSE(std::ifstream(dir.Path() + "/kivo/registry.ini").good());

    // XDG_CONFIG_HOME is process-wide, so its old value, or its absence, is put back.
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

// Changes in a batch are read back at once and reach the file together as
// the outermost batch ends; a value set to what it holds writes nothing.
TEST_F(Registry, ABatchIsWrittenOnceAtItsEnd)
{
    testsupport::TempDir dir;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    platform::UseMemoryRegistry(false);
    const std::string file = dir.Path() + "/kivo/registry.ini";
    const auto onDisk = [&] {
        std::ifstream in(file);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    const char* const names[] = { "A", "B", "C" };
    HKEY key = nullptr;
    {
        const platform::RegistryBatch outer;
        key = Create("SOFTWARE\\Batch");
        {
            // Nested inside outer: the end of this batch must not write while outer is still open.
            const platform::RegistryBatch inner;
            for (DWORD i = 0; i < 3; ++i) {
                const DWORD value = i + 1;
                ASSERT_EQ(RegSetValueExA(key, names[i], 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
                          ERROR_SUCCESS);
            }
        }
        // The inner batch has ended, yet the file does not exist; the value set in it still reads
        // back from the store.
        EXPECT_FALSE(std::filesystem::exists(file));
        DWORD value = 0, size = 4;
        EXPECT_EQ(RegQueryValueExA(key, "B", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
        EXPECT_EQ(value, 2u);
    }
    // Only after the outer batch ends does the file hold all three values.
    const std::string text = onDisk();
    for (const char* line : { "\"A\"=dword:00000001", "\"B\"=dword:00000002", "\"C\"=dword:00000003" })
        EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));

    std::filesystem::remove(file);
    const DWORD same = 1, changed = 9;
    ASSERT_EQ(RegSetValueExA(key, "A", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&same), 4), ERROR_SUCCESS);
    // With the file removed, setting A to the 1 it already holds writes nothing, so the file stays
    // absent.
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_EQ(RegSetValueExA(key, "A", 0, REG_SZ, reinterpret_cast<const BYTE*>(&same), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "A", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&changed), 4), ERROR_SUCCESS);
    // Outside any batch, a real change reaches the file at once.
    EXPECT_NE(onDisk().find("\"A\"=dword:00000009"), std::string::npos) << onDisk();
    RegCloseKey(key);

    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

} // namespace

namespace {

// The file's bytes read back as the store they were written from, whatever
// bytes its names and values hold; values spelt otherwise (by hand, or in
// another case) read as the store that writes them its own way.
TEST(RegistryFile, BytesReadBackAsTheStoreTheyWereWrittenFrom)
{
    using Keys = platform::RegistryKeys;
    // All 256 byte values, zero and line breaks among them, go into key names, value names and
    // data.
    std::string every;
    for (int c = 0; c < 256; ++c)
        every += static_cast<char>(c);
    const std::string s = "HKEY_CURRENT_USER\\S";
    // The stores are: empty; a key with no values next to one whose name and only value name are
    // empty; every byte in names and data; and a 3-byte REG_DWORD, type 0xFFFFFFFF and REG_NONE,
    // whose sizes and types a reader must not assume.
    const Keys stores[] = {
        {},
        { { "HKEY_CURRENT_USER", {} }, { "", { { "", { REG_SZ, "" } } } } },
        { { s + "\\" + every, { { every, { REG_SZ, every } }, { "B", { REG_BINARY, every } } } } },
        { { s, { { "Short", { REG_DWORD, "abc" } }, { "Last", { 0xFFFFFFFF, "" } }, { "N", { REG_NONE, every } } } } },
    };
    for (const Keys& keys : stores) {
        const std::string text = platform::WriteRegistryFile(keys);
        // Starts true, so the read must clear it.
        bool damaged = true;
        EXPECT_TRUE(platform::ReadRegistryFile(text, &damaged) == keys) << text;
        EXPECT_FALSE(damaged) << text;
    }
    const std::string section = "[\"HKEY_CURRENT_USER\\\\S\"]\n";
    // The file's own form, byte for byte.
    const Keys some = { { s, { { "Blob", { REG_BINARY, "\x01\x02\xff" } }, { "O", { 7, "A" } },
                               { "T\n", { REG_SZ, "a\"\\" } } } } };
    // Traced: REG_BINARY is "hex:" with comma-separated bytes, and another non-string type is
    // "hex(n):", here type 7 with 'A' as 41. In names and strings a line break becomes \x0a, and
    // quotes and backslashes gain a backslash. The section line doubles the key name's backslash.
    EXPECT_EQ(platform::WriteRegistryFile(some),
              "; Registry values of Kivo programs, HKEY_CURRENT_USER\n\n" + section
                  + "\"Blob\"=hex:01,02,ff\n\"O\"=hex(7):41\n\"T\\x0a\"=\"a\\\"\\\\\"\n");
    const struct {
        std::string text;
        Keys keys;
    } spellings[] = {
        { section + "\"A\"=hex(1):61,62\n", { { s, { { "A", { REG_SZ, "ab" } } } } } },
        { section + "\"A\"=hex(4):01,00,00,00\n", { { s, { { "A", { REG_DWORD, std::string("\1\0\0\0", 4) } } } } } },
        { section + "\"A\"=dword:00000001\r\n[\"hkey_current_user\\\\s\"]\n\"a\"=hex:02\n",
          { { s, { { "A", { REG_BINARY, "\2" } } } } } },
    };
    // hex(1) reads as REG_SZ text and hex(4) as REG_DWORD bytes, and "\r\n" ends a line as "\n"
    // does. A section differing only in case is the same key, where "a" replaces the value but the
    // name stays as first spelt.
    for (const auto& spelt : spellings) {
        bool damaged = true;
        EXPECT_TRUE(platform::ReadRegistryFile(spelt.text, &damaged) == spelt.keys) << spelt.text;
        EXPECT_FALSE(damaged) << spelt.text;
    }
}

TEST(RegistryFile, AFolderWhereTheFileShouldBeIsSaidOnce)
{
    testsupport::TempDir dir;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    // A folder where the file should be makes each save fail.
    std::filesystem::create_directories(dir.Path() + "/kivo/registry.ini");
    platform::UseMemoryRegistry(false);
    testing::internal::CaptureStderr();
    // Three writes each try to save and fail, yet stderr must carry the message once.
    for (int attempt = 0; attempt < 3; ++attempt) {
        HKEY key = nullptr;
        DWORD disposition = 0;
        // Every write tries to save; the failure shows in the result too.
        EXPECT_NE(RegCreateKeyExA(HKEY_CURRENT_USER, ("Software\\Test" + std::to_string(attempt)).c_str(), 0,
                      const_cast<LPSTR>("Key"), REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
        if (key)
            RegCloseKey(key);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Settings not saved: cannot write " + dir.Path() + "/kivo/registry.ini"), std::string::npos)
        << err;
    // Searches again past the first match to show there is no second.
    EXPECT_EQ(err.find("Settings not saved", err.find("Settings not saved") + 1), std::string::npos) << err;
    // Back to memory so later tests do not try the folder again.
    platform::UseMemoryRegistry(true);
    old ? setenv("XDG_CONFIG_HOME", saved.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
}

// A settings file with lines that cannot be read keeps what it can, is kept
// aside as registry.ini.bad, and that is said in one line naming the copy;
// what was read is the new settings file at once. A file of our own making
// is left alone.
TEST_F(Registry, ADamagedFileIsKeptAsideAndSaidOnce)
{
    testsupport::TempDir dir;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    const std::string file = dir.Path() + "/kivo/registry.ini";
    const std::string section = "[\"HKEY_CURRENT_USER\\\\S\"]\n";
    struct Case {
        const char* what;
        std::string text;
        bool damaged;
        DWORD b; // the value "B" read back, 0 when missing
    };
    // The cases: 16 bytes of binary that hold no settings; a bad value before a good B; a B before
    // any section, so it has no key; and a file in the program's own form with a comment and a
    // "\r\n" line end.
    const Case cases[] = {
        { "garbage", std::string("\x7f" "ELF\0\x01\x02 garbage\n\xff\xfe", 16), true, 0 },
        { "a bad value among good ones", section + "\"A\"=dword:zz\n\"B\"=dword:00000002\n", true, 2 },
        { "a value outside any section", "\"B\"=dword:00000002\n" + section, true, 0 },
        { "ours", "; comment\n\n" + section + "\"B\"=dword:00000003\r\n", false, 3 },
    };
    for (const Case& c : cases) {
        // A fresh folder each time, so no .bad copy from an earlier case remains.
        std::filesystem::remove_all(dir.Path() + "/kivo");
        std::filesystem::create_directories(dir.Path() + "/kivo");
        std::ofstream(file, std::ios::binary) << c.text;
        platform::UseMemoryRegistry(false);
        testing::internal::CaptureStderr();
        HKEY key = nullptr;
        DWORD value = 0, size = 4;
        // Garbage leaves no key S, so value stays 0.
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "S", 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
            RegQueryValueExA(key, "B", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
            RegCloseKey(key);
        }
        // Read before this case writes anything: a damaged file has already been rewritten from
        // what was read.
        std::ifstream rewritten(file, std::ios::binary);
        const std::string now((std::istreambuf_iterator<char>(rewritten)), std::istreambuf_iterator<char>());
        char b[32];
        // Builds the B line as written; for example 2 gives "\"B\"=dword:00000002".
        std::snprintf(b, sizeof b, "\"B\"=dword:%08x", static_cast<unsigned>(c.b));
        EXPECT_TRUE(rewritten.is_open()) << c.what;
        // For a damaged file the B line is present exactly when B was kept. A clean file, even
        // with its "\r\n", is not rewritten by reading alone.
        if (c.damaged)
            EXPECT_EQ(now.find(b) != std::string::npos, c.b != 0) << c.what << now;
        else
            EXPECT_EQ(now, c.text) << c.what;
        key = Create("Software\\New");
        RegCloseKey(key);
        // The capture spans both the read and the new key's save: one line for a damaged file,
        // nothing for a clean one.
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(value, c.b) << c.what;
        std::ifstream copy(file + ".bad", std::ios::binary);
        const std::string kept((std::istreambuf_iterator<char>(copy)), std::istreambuf_iterator<char>());
        if (c.damaged) {
            EXPECT_EQ(kept, c.text) << c.what;
            EXPECT_EQ(err, "Settings file " + file + " is damaged; kept as " + file + ".bad\n") << c.what;
        } else {
            EXPECT_FALSE(copy.is_open()) << c.what;
            EXPECT_EQ(err, "") << c.what;
        }
        // The new file holds what was read and the new key, and reads clean.
        platform::UseMemoryRegistry(false);
        testing::internal::CaptureStderr();
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\New", 0, KEY_READ, &key), ERROR_SUCCESS) << c.what;
        RegCloseKey(key);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
    }
    platform::UseMemoryRegistry(true);
    old ? setenv("XDG_CONFIG_HOME", saved.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
}

// Settings changed in a batch that cannot be saved are tried once more as
// the process ends, after other function-local statics are gone: a child
// process that exits normally must end cleanly and say so once.
TEST(RegistryFile, AnUnwritableFolderAtExitEndsCleanlyWithOneWarning)
{
    testsupport::TempDir dir;
    // A file named like the settings folder: nothing below it can be made.
    const std::string config = dir.Write("config/kivo", "x");
    const std::string err = dir.Path() + "/stderr.txt";
    // The child does the writing so its exit, with its clean-up, can be watched from here.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("XDG_CONFIG_HOME", (dir.Path() + "/config").c_str(), 1);
        // If stderr cannot go to the file, the child ends with 2, which fails the status check.
        if (!std::freopen(err.c_str(), "w", stderr))
            _exit(2);
        platform::UseMemoryRegistry(false);
        {
            // The batch's end tries the write and fails. Between this failure and the retry at
            // exit, only one line may be said.
            platform::RegistryBatch batch;
            HKEY key = nullptr;
            RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Test", 0, const_cast<LPSTR>("Key"), REG_OPTION_NON_VOLATILE,
                KEY_ALL_ACCESS, nullptr, &key, nullptr);
            const DWORD one = 1;
            RegSetValueExA(key, "Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
            RegCloseKey(key);
        }
        // std::exit, not _exit, so exit's clean-up runs and with it the last try.
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    std::ifstream in(err);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    // The whole of stderr is this one line.
    EXPECT_EQ(said, "Settings not saved: cannot write " + dir.Path() + "/config/kivo/registry.ini (Not a directory)\n");
}

// A process that ends on a lost display skips exit's clean-up, not the last
// try at settings whose write failed: found in a call that returns (the
// program then exits) and in one that cannot (the process ends at once).
TEST(RegistryFile, SettingsNotWrittenAtABatchEndAreWrittenWhenALostDisplayEndsTheProcess)
{
    // Each way runs in a fresh child with a fresh folder.
    for (const bool canReturn : { true, false }) {
        SCOPED_TRACE(canReturn ? "returns" : "cannot return");
        testsupport::TempDir dir;
        const std::string blocker = dir.Write("config/kivo", "x");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setenv("XDG_CONFIG_HOME", (dir.Path() + "/config").c_str(), 1);
            if (!std::freopen((dir.Path() + "/stderr.txt").c_str(), "w", stderr))
                _exit(2);
            platform::UseMemoryRegistry(false);
            {
                platform::RegistryBatch batch;
                HKEY key = nullptr;
                RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Test", 0, const_cast<LPSTR>("Key"),
                    REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
                const DWORD seven = 7;
                RegSetValueExA(key, "Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seven), sizeof seven);
                RegCloseKey(key);
            }
            // The folder can be made now; nothing but the end of the run
            // writes again.
            std::filesystem::remove(blocker);
            // WindowSystemLostNow ends the child here, so the two lines after it never run; with
            // canReturn, WindowSystemLost is reached.
            if (!canReturn)
                platform::WindowSystemLostNow();
            platform::WindowSystemLost();
            std::exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Either way the status is 1 even though std::exit(0) follows, and the file holds the
        // value the batch failed to write, written after the blocker was gone.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        std::ifstream in(dir.Path() + "/config/kivo/registry.ini");
        const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(kept.find("\"Value\"=dword:00000007"), std::string::npos) << kept;
    }
}

} // namespace
