// match3sim: plays a level of the data set headless and prints the moves,
// the score, the bonuses used, how it ended and a checksum of the final
// field.
//
//   match3sim [--data DIR] [--level N] [--mode swap|group|chain] [--seed S]
//             [--no-bonuses] [--moves] [--board] [--move-limit N]
//
// The levels are those the data set holds, from 1 to its setting
// set_level_files. The exit code is 0 when the level was won, 1 otherwise,
// 2 on bad usage.
// A level that cannot be loaded prints only its error, on stderr, and exits
// with 1.
#include "tools/Usage.h"
#include "tools/match3sim/Sim.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

int ParseMode(const char* text)
{
    if (!std::strcmp(text, "swap") || !std::strcmp(text, "1"))
        return 1;
    if (!std::strcmp(text, "group") || !std::strcmp(text, "2"))
        return 2;
    if (!std::strcmp(text, "chain") || !std::strcmp(text, "3"))
        return 3;
    return 0;
}

// Says what is wrong with `text` as a whole decimal number from `low` to
// `high`, or from `low` up with no `high`: "" when nothing is.
std::string WrongNumber(const std::string& text, long long low, std::optional<long long> high, const char* what)
{
    const size_t sign = !text.empty() && text[0] == '-';
    const bool whole = text.size() > sign &&
                       std::all_of(text.begin() + sign, text.end(), [](char c) { return c >= '0' && c <= '9'; });
    const std::string range = "from " + std::to_string(low) + (high ? " to " + std::to_string(*high) : " up");
    if (!whole)
        return std::string(what) + " is a whole number " + range;
    // Wider than every option: a number beyond it is out of a range with a
    // high end, and of any range when it is negative.
    long long n = 0;
    const bool read = std::from_chars(text.data(), text.data() + text.size(), n).ec == std::errc();
    if (read ? n < low || (high && n > *high) : sign || high)
        return "out of range, " + std::string(what) + " is " + range;
    return "";
}

// Reads `text`, a whole decimal number from `low` to `high`, into `out`;
// otherwise says what is wrong with it: "" when nothing is.
template <class T>
std::string ReadNumber(const std::string& text, T low, T high, const char* what, T& out)
{
    std::string wrong = WrongNumber(text, low, high, what);
    long long n = 0;
    if (wrong.empty() && std::from_chars(text.data(), text.data() + text.size(), n).ec == std::errc())
        out = static_cast<T>(n);
    return wrong;
}

} // namespace

int main(int argc, char** argv)
{
    const tools::Usage usage("match3sim", "[--data DIR] [--level N] [--mode swap|group|chain] [--seed S]\n"
                                          "                 [--no-bonuses] [--moves] [--board] [--move-limit N]\n");
    if (usage.Help(argc, argv))
        return 0;
    std::string data = MATCH3SIM_DATA_DIR;
    match3sim::Options options;
    bool board = false;
    // The level's high end, the data set's last level, is checked once the
    // data set is read.
    std::string level;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takesValue = arg == "--data" || arg == "--level" || arg == "--mode" || arg == "--seed" ||
                                arg == "--move-limit";
        if (takesValue && i + 1 == argc)
            return usage.Error(arg + " needs a value");
        const std::string value = takesValue ? argv[++i] : "";
        std::string wrong;
        if (arg == "--data")
            data = value;
        else if (arg == "--level") {
            level = value;
            wrong = WrongNumber(value, 1, std::nullopt, "the level");
        } else if (arg == "--mode") {
            options.mode = ParseMode(value.c_str());
            if (options.mode == 0)
                wrong = "the mode is swap, group or chain (or 1, 2, 3)";
        } else if (arg == "--seed")
            wrong = ReadNumber<uint32_t>(value, 0, UINT32_MAX, "the seed", options.seed);
        else if (arg == "--move-limit")
            wrong = ReadNumber(value, 1, INT_MAX, "the move limit", options.moveLimit);
        else if (arg == "--no-bonuses")
            options.useBonuses = false;
        else if (arg == "--moves")
            options.logMoves = true;
        else if (arg == "--board")
            board = true;
        else
            return usage.Error((arg.size() > 1 && arg[0] == '-' ? "unknown option " : "unknown argument ") + arg);
        if (!wrong.empty())
            return usage.Error(arg + " " + value + ": " + wrong);
    }
    // A data set that cannot be read has no levels to check against; the
    // run says why.
    const int levels = level.empty() ? 0 : match3sim::LevelCount(data);
    if (levels > 0) {
        const std::string wrong = ReadNumber(level, 1, levels, "the level", options.level);
        if (!wrong.empty())
            return usage.Error("--level " + level + ": " + wrong);
    }
    match3sim::Result r = match3sim::PlayLevel(data, options);
    // A level that could not be loaded was never played: no result.
    if (!r.loaded) {
        std::fprintf(stderr, "match3sim: %s\n", r.end.c_str());
        return 1;
    }
    for (const std::string& line : r.log)
        std::printf("%s\n", line.c_str());
    static const char* kBonusNames[7] = { "shuffle", "lightning", "energy", "none", "bomb", "row", "magnet" };
    std::printf("level %d mode %d seed %u: %s\n", options.level, options.mode, options.seed, r.end.c_str());
    std::printf("moves %d ticks %d\n", r.moves, r.ticks);
    std::printf("score bricks %d bonus %d combo %d\n", r.scoreBricks, r.scoreBonus, r.scoreCombo);
    std::printf("bonuses %d:", r.totalBonuses);
    for (int k = 0; k < 7; ++k)
        if (r.bonusesUsed[k])
            std::printf(" %s %d", kBonusNames[k], r.bonusesUsed[k]);
    std::printf("\nchecksum %08x\n", r.checksum);
    if (board)
        for (const std::string& row : r.board)
            std::printf("%s\n", row.c_str());
    return r.won ? 0 : 1;
}
