// The tools' command lines: help, wrong flags and arguments the tool cannot
// use, each with its exit code and what it prints where.
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>

using testsupport::TempDir;

namespace {

// What one run of a tool gave: its exit code (or 128 plus the signal number when a signal ended
// it) and the whole text it wrote to standard output and to standard error.
struct Outcome {
    int code = -1;
    std::string out, err;
};

// Reads the file in binary mode, so line ends come back exactly as the tool wrote them; a file
// that cannot be opened gives an empty string.
std::string Slurp(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Runs the tool through the shell and sends each stream to its own file in a fresh temporary
// folder. The arguments are pasted in unquoted, so the shell splits them at spaces: one string can
// carry several arguments, and "" gives none.
Outcome RunTool(const std::string& exe, const std::string& args)
{
    TempDir io;
    Outcome r;
    const int status = std::system((exe + " " + args + " >" + io / "out" + " 2>" + io / "err").c_str());
    // A normal exit gives its own status. A run ended by a signal is mapped as a shell does it:
    // SIGSEGV (11) gives 139, which matches none of the expected codes 0, 1 or 2.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = Slurp(io / "out");
    r.err = Slurp(io / "err");
    return r;
}

// match3sim is run from MATCH3SIM_EXE; every other tool is found by its name under TOOLS_DIR.
std::string Tool(const std::string& name)
{
    return name == "match3sim" ? std::string(MATCH3SIM_EXE) : std::string(TOOLS_DIR) + "/" + name;
}

// For each of the six tools, --help must exit 0 and print the usage first on standard output with
// nothing on standard error. An unknown flag must exit 2, print nothing on standard output, and
// put the complaint on standard error with the usage line right after it.
TEST(ToolCommandLines, HelpSucceedsAndAWrongFlagIsAUsageError)
{
    for (const char* name : { "datacheck", "pakbuild", "datagen", "datagen_audio", "pyropack", "match3sim" }) {
        SCOPED_TRACE(name);
        // The trailing space keeps one tool's usage from matching another's: "usage: datagen " is
        // not a prefix of "usage: datagen_audio ...".
        const std::string usage = std::string("usage: ") + name + " ";
        Outcome help = RunTool(Tool(name), "--help");
        EXPECT_EQ(help.code, 0);
        // rfind(x, 0) can only match at position 0, so comparing its result with 0 tests whether
        // the text starts with x.
        EXPECT_EQ(help.out.rfind(usage, 0), 0u) << help.out;
        EXPECT_EQ(help.err, "");

        Outcome wrong = RunTool(Tool(name), "--no-such-flag");
        EXPECT_EQ(wrong.code, 2);
        EXPECT_EQ(wrong.out, "");
        // The complaint's line and the usage are joined with no gap, so nothing may be printed
        // between them.
        EXPECT_EQ(wrong.err.rfind(std::string(name) + ": unknown option --no-such-flag\n" + usage, 0), 0u)
            << wrong.err;
    }
}

// Every refusal names the argument or says what is missing, then gives the
// usage; a number out of range says so, with the range.
TEST(ToolCommandLines, EachToolNamesWhatItRefuses)
{
    // `says` is only the start of the message after "TOOL: ". For example, "--seed 4294967296: out
    // of range, the seed" leaves the rest of that sentence unchecked.
    struct Case {
        const char* tool;
        const char* args;
        const char* says;
    } cases[] = {
        { "pakbuild", "-x out.pak a", "unknown option -x" },
        { "pakbuild", "out.pak a -C", "-C needs a value" },
        { "pakbuild", "-C .", "no OUTPUT.pak given" },
        { "pakbuild", "out.pak", "no PATH to pack" },
        { "datagen", "--bogus", "unknown option --bogus" },
        { "datagen", "xml src", "a step, SOURCE and OUTPUT are needed" },
        { "datagen", "xml src out more", "unexpected argument more" },
        { "datagen", "bake src out", "unknown step bake" },
        { "datagen_audio", "music", "a step and OUTPUT are needed" },
        { "datagen_audio", "drums out", "unknown step drums" },
        { "pyropack", "a.pyro -e b.xml", "unknown option -e" },
        { "datacheck", "--rule", "--rule needs a rule's name" },
        { "datacheck", "a b", "unexpected argument b" },
        { "datacheck", "", "no FOLDER given" },
        // None of these reaches the data: a folder that cannot be read would
        // end the run with 1.
        { "match3sim", "--data /nonexistent --seed abc",
          "--seed abc: the seed is a whole number from 0 to 4294967295" },
        { "match3sim", "--data /nonexistent --seed 12x", "--seed 12x: the seed is a whole number" },
        { "match3sim", "--data /nonexistent --seed -1", "--seed -1: out of range, the seed is from 0 to 4294967295" },
        { "match3sim", "--data /nonexistent --seed 4294967296", "--seed 4294967296: out of range, the seed" },
        { "match3sim", "--data /nonexistent --level abc", "--level abc: the level is a whole number from 1 up" },
        { "match3sim", "--data /nonexistent --level 1.5", "--level 1.5: the level is a whole number from 1 up" },
        { "match3sim", "--data /nonexistent --level -", "--level -: the level is a whole number from 1 up" },
        { "match3sim", "--data /nonexistent --level 0", "--level 0: out of range, the level is from 1 up" },
        { "match3sim", "--data /nonexistent --level -5", "--level -5: out of range, the level is from 1 up" },
        { "match3sim", "--data /nonexistent --level -99999999999999999999", "--level -99999999999999999999: out of" },
        { "match3sim", "--data /nonexistent --mode foo", "--mode foo: the mode is swap, group or chain" },
        { "match3sim", "--data /nonexistent --move-limit x",
          "--move-limit x: the move limit is a whole number from 1 to 2147483647" },
        { "match3sim", "--data /nonexistent --move-limit 0",
          "--move-limit 0: out of range, the move limit is from 1 to 2147483647" },
        { "match3sim", "--data /nonexistent --move-limit 2147483648",
          "--move-limit 2147483648: out of range, the move limit" },
        // Above the levels the generated data set holds.
        { "match3sim", "--level 41", "--level 41: out of range, the level is from 1 to 40" },
        { "match3sim", "--level 99999999999", "--level 99999999999: out of range, the level is from 1 to 40" },
        { "match3sim", "--level 99999999999999999999", "--level 99999999999999999999: out of range" },
        { "match3sim", "--moves --level", "--level needs a value" },
        { "match3sim", "--board extra", "unknown argument extra" },
        { "match3sim", "--bored", "unknown option --bored" },
    };
    // Each case must exit 2 and print nothing on standard output. Standard error must begin with
    // "TOOL: says" and hold a later usage line, searched for as "\nusage: TOOL " so that it must
    // start a line.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.args);
        Outcome r = RunTool(Tool(c.tool), c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind(std::string(c.tool) + ": " + c.says, 0), 0u) << r.err;
        EXPECT_NE(r.err.find(std::string("\nusage: ") + c.tool + " "), std::string::npos) << r.err;
    }
}

// An unknown --rule is a usage error that names the bad rule and lists the known rules, each
// indented two spaces on its own line; three of the names are checked. Empty standard output shows
// no rule was run.
TEST(ToolCommandLines, DatacheckNamesTheRulesForAnUnknownOne)
{
    Outcome r = RunTool(Tool("datacheck"), std::string("--rule BOGUS ") + DATACHECK_FIXTURES + "/music");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("no rule named BOGUS"), std::string::npos) << r.err;
    for (const char* rule : { "manifests_parse", "music", "decode" })
        EXPECT_NE(r.err.find(std::string("  ") + rule + "\n"), std::string::npos) << rule;
    EXPECT_EQ(r.out, "") << "no rule ran";
}

// A level that cannot be loaded gives its error alone, no result.
TEST(ToolCommandLines, Match3simGivesTheErrorOfALevelItCannotLoad)
{
    // Each case pairs the arguments with the whole expected text on standard error.
    const struct {
        const char* args;
        std::string says;
    } unloaded[] = {
        { "--data /nonexistent", "match3sim: level not loaded: cannot read /nonexistent/main.pak\n" },
        // Without a data set there are no levels to check the number against.
        { "--data /nonexistent --level 41", "match3sim: level not loaded: cannot read /nonexistent/main.pak\n" },
    };
    // These command lines are accepted, so the exit code is 1 and not 2. Standard error must equal
    // the one error line exactly, with no usage after it. Without --data, the same --level 41 is
    // refused with exit 2 in the earlier test.
    for (const auto& c : unloaded) {
        SCOPED_TRACE(c.args);
        Outcome r = RunTool(Tool("match3sim"), c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.says);
    }
}

// The levels are those the data set holds, as many as its setting
// set_level_files says: the last is played, the one after it is refused.
TEST(ToolCommandLines, Match3simTakesTheLevelsItsDataSetHolds)
{
    // On the default data set, level 40 is played. With a move limit of 1 the run ends unwon, so
    // here exit 1 means a finished but lost run, and standard error stays empty.
    Outcome last = RunTool(Tool("match3sim"), "--level 40 --move-limit 1");
    EXPECT_EQ(last.code, 1);
    EXPECT_EQ(last.out.rfind("level 40 mode 1 seed 1: move limit\n", 0), 0u) << last.out;
    EXPECT_EQ(last.err, "");

    // A data set holding only a settings file that sets set_level_files to 2. pakbuild packs it
    // into main.pak, and -C makes "properties" relative to the temporary folder. ASSERT stops the
    // test here because the later runs need that archive.
    TempDir two;
    two.Write("properties/gamesets.xml", "<Properties><Integer id=\"set_level_files\">2</Integer></Properties>");
    ASSERT_EQ(RunTool(Tool("pakbuild"), "-C " + two.Path() + " " + two / "main.pak properties").code, 0);
    // Level 2 lies within the range the setting gives, so it passes the command-line check. It
    // then fails to load with exit 1, because no level file was packed.
    Outcome second = RunTool(Tool("match3sim"), "--data " + two.Path() + " --level 2");
    EXPECT_EQ(second.code, 1);
    EXPECT_EQ(second.err, "match3sim: level not loaded: no level002 in " + two / "main.pak\n");
    // Level 3 is one past the 2 levels and is refused with exit 2 and the range "1 to 2". Here
    // --level comes before --data, so the range must still be taken from the data set named after
    // it.
    Outcome third = RunTool(Tool("match3sim"), "--level 3 --data " + two.Path());
    EXPECT_EQ(third.code, 2);
    EXPECT_EQ(third.out, "");
    EXPECT_EQ(third.err.rfind("match3sim: --level 3: out of range, the level is from 1 to 2\nusage: match3sim ", 0), 0u)
        << third.err;
}

// For each step, a source folder that does not exist must exit 1 and name the first thing the step
// needs. The xml step needs the properties folder and the pack step needs config.xml. The output
// folder must not be created.
TEST(ToolCommandLines, DatagenChecksItsSourceBeforeWriting)
{
    TempDir dir;
    struct Case {
        const char* step;
        std::string missing;
    } cases[] = {
        { "xml", dir / "none/properties" },
        { "pack", dir / "none/config.xml" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        Outcome r = RunTool(Tool("datagen"), std::string(c.step) + " " + dir / "none" + " " + dir / "out");
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.missing + " is missing"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "out")) << "nothing is written";
    }
    // Once properties exists, the xml step reports the next missing input, levels.txt.
    dir.Write("src/properties/a.xml", "<a/>");
    Outcome r = RunTool(Tool("datagen"), "xml " + dir / "src" + " " + dir / "out");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(dir / "src/levels.txt is missing"), std::string::npos) << r.err;
}

// Each malformed file sits in a subfolder beside a well-formed one. The error must name the bad
// file as "path:LINE: ". Neither its copy under out/tree nor xml.stamp may be written.
TEST(ToolCommandLines, DatagenRefusesAMalformedXmlFileOrSettingsFileWithItsLine)
{
    struct Case {
        const char* text;
        int line;
    } cases[] = {
        { "<a>\n  <b>\n  </c>\n</a>\n", 3 },                // end tag of another element
        { "<a>\n  <b x=\"1/>\n</a>\n", 2 },                 // quote never closed
        { "<a>\n\n  <b y=\"2\" y=\"3\"/>\n</a>\n", 3 },     // attribute given twice
        { "<a>\n  <b/>\n", 3 },                               // never closed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TempDir dir;
        // An empty levels.txt passes the levels check, so only the XML is at fault.
        dir.Write("src/levels.txt", "");
        dir.Write("src/properties/good.xml", "<a/>\n");
        dir.Write("src/properties/sub/bad.xml", c.text);
        Outcome r = RunTool(Tool("datagen"), "xml " + dir / "src" + " " + dir / "out");
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(dir / "src/properties/sub/bad.xml:" + std::to_string(c.line) + ": "), std::string::npos)
            << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "out/tree/properties/sub/bad.xml"));
        EXPECT_FALSE(std::filesystem::exists(dir / "out/xml.stamp"));
    }

    // The game's settings file is checked as well before the archives are
    // packed: a malformed one would start the game on its defaults.
    TempDir dir;
    dir.Write("src/config.xml", "<settings>\n  <bool name=\"sound\" val=\"true\">\n</settings>\n");
    // A ready tree under out gives the pack step something to pack, so the test shows that the bad
    // settings file alone stops it before config.xml, main.pak or pack.stamp is written.
    dir.Write("out/tree/properties/a.xml", "<a/>");
    Outcome r = RunTool(Tool("datagen"), "pack " + dir / "src" + " " + dir / "out");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(dir / "src/config.xml:3: "), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out/config.xml"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out/main.pak"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out/pack.stamp"));
}

} // namespace
