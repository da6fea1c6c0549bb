// match3sim: plays a level of the data set headless and prints the moves,
// the score, the bonuses used, how it ended and a checksum of the final
// field.
//
//   match3sim [--data DIR] [--level N] [--mode swap|group|chain] [--seed S]
//             [--no-bonuses] [--moves] [--board] [--move-limit N]
//
// The exit code is 0 when the level was won, 1 otherwise, 2 on bad usage.
// A level that cannot be loaded prints only its error, on stderr, and exits
// with 1.
#include "tools/Usage.h"
#include "tools/match3sim/Sim.h"

#include <charconv>
#include <cstdio>
#include <cstring>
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

// A whole decimal number that fits `out`; anything else is refused.
template <class T>
bool ParseNumber(const char* text, T& out)
{
    const char* end = text + std::strlen(text);
    auto [stop, error] = std::from_chars(text, end, out);
    return error == std::errc() && stop == end && stop != text;
}

} // namespace

int main(int argc, char** argv)
{
    const tools::Usage usage("usage: match3sim [--data DIR] [--level N] [--mode swap|group|chain] [--seed S]\n"
                             "                 [--no-bonuses] [--moves] [--board] [--move-limit N]\n");
    if (usage.Help(argc, argv))
        return 0;
    std::string data = MATCH3SIM_DATA_DIR;
    match3sim::Options options;
    bool board = false;
    // Names the argument the tool cannot use and why, then gives the usage.
    auto refuse = [&](const std::string& why) {
        std::fprintf(stderr, "match3sim: %s\n", why.c_str());
        return usage.Error();
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takesValue = arg == "--data" || arg == "--level" || arg == "--mode" || arg == "--seed" ||
                                arg == "--move-limit";
        if (takesValue && i + 1 == argc)
            return refuse(arg + " needs a value");
        const std::string value = takesValue ? argv[++i] : "";
        const std::string given = arg + " " + value + ": ";
        if (arg == "--data")
            data = value;
        else if (arg == "--level") {
            if (!ParseNumber(value.c_str(), options.level) || options.level < 1)
                return refuse(given + "the level is a whole number from 1 up");
        } else if (arg == "--mode") {
            options.mode = ParseMode(value.c_str());
            if (options.mode == 0)
                return refuse(given + "the mode is swap, group or chain (or 1, 2, 3)");
        } else if (arg == "--seed") {
            if (!ParseNumber(value.c_str(), options.seed))
                return refuse(given + "the seed is a whole number from 0 to 4294967295");
        } else if (arg == "--move-limit") {
            if (!ParseNumber(value.c_str(), options.moveLimit) || options.moveLimit < 1)
                return refuse(given + "the move limit is a whole number from 1 up");
        } else if (arg == "--no-bonuses")
            options.useBonuses = false;
        else if (arg == "--moves")
            options.logMoves = true;
        else if (arg == "--board")
            board = true;
        else
            return refuse("unknown argument " + arg);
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
