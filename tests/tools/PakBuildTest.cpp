/*
 * Builds archives with the pakbuild program and reads them back through PakInterface, checking
 * each entry's bytes, its stored name and its lookup key, and the command lines pakbuild refuses.
 * ReadEntry opens an entry, reads the size its record gives and closes it again. Records are
 * looked up by an upper-case, backslash-separated key, while fileName keeps the spelling that was
 * packed. PakEntryName, which turns a path into a stored name, is also called directly.
 */
#include "framework/core/PakInterface.h"
#include "tests/support/TempDir.h"
#include "tools/pakbuild/PakWriter.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using testsupport::TempDir;

namespace {

// Gives "<missing>" when the entry cannot be opened, so an absent entry is told apart from an
// empty one. A short read fails the expectation.
std::string ReadEntry(PakInterface& pak, const std::string& name)
{
    PakFileHandle* h = pak.Open(name, "rb");
    if (!h)
        return "<missing>";
    EXPECT_NE(h->record, nullptr) << name;
    std::string out(static_cast<size_t>(h->record ? h->record->size : 0), '\0');
    EXPECT_EQ(pak.Read(out.data(), 1, out.size(), h), out.size());
    pak.Close(h);
    return out;
}

// Gives the raw std::system status, which the tests only compare with 0. The tool's output is
// thrown away.
int RunPakBuild(const std::string& args)
{
    return std::system((std::string(PAKBUILD_EXE) + " " + args + " >/dev/null 2>&1").c_str());
}

TEST(PakBuild, RoundTripFromFolderAndList)
{
    TempDir src;
    // Bytes cycle through 0 to 252, so a block read from the wrong offset comes back with
    // different bytes.
    std::string big(70000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i % 253);
    const std::pair<std::string, std::string> files[] = {
        { "properties/resources.xml", "<ResourceManifest/>" },
        { "images/Title.png", big },
        { "images/sub/empty.bin", "" },
        { "levels/level001.level", std::string(403, '\x7f') },
    };
    for (auto& [name, bytes] : files)
        src.Write(name, bytes);
    // The list mixes CRLF and LF line ends and names one file and one folder, which gives the two
    // entries counted below.
    src.Write("list.txt", "levels/level001.level\r\nimages/sub\n");

    TempDir out;
    ASSERT_EQ(RunPakBuild("-C " + src.Path() + " " + out / "all.pak" + " properties images levels"), 0);
    ASSERT_EQ(RunPakBuild("-C " + src.Path() + " -l " + src / "list.txt " + out / "some.pak"), 0);

    PakInterface all;
    ASSERT_TRUE(all.AddPakFile(out / "all.pak"));
    for (auto& [name, bytes] : files)
        EXPECT_EQ(ReadEntry(all, name), bytes) << name;
    // Keys are upper case with backslashes: "images/sub/empty.bin" is found as
    // "IMAGES\\SUB\\EMPTY.BIN", and an empty file still gets its record.
    EXPECT_EQ(all.Records().count("IMAGES\\SUB\\EMPTY.BIN"), 1u);
    EXPECT_EQ(all.Records().at("IMAGES\\TITLE.PNG").fileName, "images\\Title.png");
    // A nonzero high word shows that a file time was stored.
    EXPECT_NE(all.Records().at("IMAGES\\TITLE.PNG").fileTime.dwHighDateTime, 0u);

    PakInterface some;
    ASSERT_TRUE(some.AddPakFile(out / "some.pak"));
    EXPECT_EQ(some.Records().size(), 3u); // two entries and the archive itself
    EXPECT_EQ(ReadEntry(some, "levels\\level001.level"), files[3].second);

    // A missing input path fails, and so does a command line with no input path at all.
    EXPECT_NE(RunPakBuild(out / "x.pak missing"), 0);
    EXPECT_NE(RunPakBuild(out / "x.pak"), 0);
}

TEST(PakBuild, OwnOutputAndDuplicateNamesAreRefused)
{
    TempDir src;
    src.Write("a/one.txt", "1");
    src.Write("b/two.txt", "2");
    // "." under -C packs the whole folder; the archive written into it, and
    // a previous run's archive there, are never packed.
    ASSERT_EQ(RunPakBuild("-C " + src.Path() + " " + src / "all.pak" + " ."), 0);
    // The second run finds the first run's all.pak inside the folder being packed, and must leave
    // it out as well.
    ASSERT_EQ(RunPakBuild("-C " + src.Path() + " " + src / "all.pak" + " ."), 0);
    PakInterface all;
    ASSERT_TRUE(all.AddPakFile(src / "all.pak"));
    EXPECT_EQ(ReadEntry(all, "a\\one.txt"), "1");
    EXPECT_EQ(ReadEntry(all, "b\\two.txt"), "2");
    EXPECT_EQ(all.Records().count("ALL.PAK"), 0u);

    struct Case {
        const char* name;
        std::string args;
    };
    const Case refused[] = {
        { "output named as an input", "-C " + src.Path() + " " + src / "all.pak" + " all.pak a" },
        { "one file twice", "-C " + src.Path() + " " + src / "x.pak" + " a a/one.txt" },
        { "names differing in case only", "-C " + src.Path() + " " + src / "x.pak" + " a A/one.txt" },
    };
    // Written after the cases are built but before they run, so "a A/one.txt" names two separate
    // files whose names differ only in case.
    src.Write("A/one.txt", "other");
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(RunPakBuild(c.args), 0);
    }
    // None of the refused runs may leave an archive behind.
    EXPECT_FALSE(std::filesystem::exists(src / "x.pak"));
}

TEST(PakBuild, AnUnwritableOutputIsNamedWithTheReason)
{
    TempDir src;
    src.Write("a.txt", "1");
    const std::string messages = src / "stderr.txt";
    ASSERT_NE(std::system((std::string(PAKBUILD_EXE) + " -C " + src.Path() + " /nonexistent-folder/x.pak a.txt 2>" +
                           messages)
                              .c_str()),
              0);
    std::ifstream in(messages);
    std::string line;
    std::getline(in, line);
    // The first line of standard error names the path and gives the system's reason for the
    // failure.
    EXPECT_EQ(line, "pakbuild: cannot write /nonexistent-folder/x.pak (No such file or directory)");
}

// Both slash kinds separate parts, and names are stored with backslashes. An empty part, ".",
// "..", a leading slash or an empty path gives "", which means the name is refused.
TEST(PakBuild, EntryNames)
{
    struct Row {
        const char* path;
        const char* stored;
    } rows[] = {
        { "a/b\\c.txt", "a\\b\\c.txt" },
        { "a//b", "" },
        { "./a", "" },
        { "a/../b", "" },
        { "/abs", "" },
        { "", "" },
    };
    for (const Row& r : rows)
        EXPECT_EQ(pakbuild::PakEntryName(r.path), r.stored) << r.path;
    // 255 characters are kept and 256 give "".
    EXPECT_EQ(pakbuild::PakEntryName(std::string(255, 'n')), std::string(255, 'n'));
    EXPECT_EQ(pakbuild::PakEntryName(std::string(256, 'n')), "");
}

} // namespace
