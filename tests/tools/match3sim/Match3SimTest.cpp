/*
 * Plays levels through match3sim::PlayLevel on the data set in KIVO_DATA_DIR. Every level must be
 * won in every mode within a move limit. Fixed seeds must repeat the same checksum and move count.
 * A missing level or archive must be reported with its cause. Play without bonuses must still win.
 */
#include "tools/match3sim/Sim.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

// The parameter is (level, mode).
class EveryLevel : public ::testing::TestWithParam<std::tuple<int, int>> {};

// Each level of the data set is played to its end in each mode; a run that
// needs more moves than the limit has stalled.
TEST_P(EveryLevel, IsWon)
{
    match3sim::Options options;
    options.level = std::get<0>(GetParam());
    options.mode = std::get<1>(GetParam());
    // Gives each run its own fixed seed: level 12 in mode 2 gets 86.
    options.seed = static_cast<uint32_t>(options.level * 7 + options.mode);
    options.moveLimit = 600;
    match3sim::Result r = match3sim::PlayLevel(KIVO_DATA_DIR, options);
    ASSERT_TRUE(r.loaded);
    EXPECT_TRUE(r.won) << r.end << " after " << r.moves << " moves";
    EXPECT_GT(r.scoreBricks, 0);
}

// Modes 1 to 3 pick a name; index 0 is never used. For example, (5, 3) gives "level5_chain".
std::string RunName(const ::testing::TestParamInfo<std::tuple<int, int>>& info)
{
    static const char* kModes[] = { "", "swap", "group", "chain" };
    return "level" + std::to_string(std::get<0>(info.param)) + "_" + kModes[std::get<1>(info.param)];
}

// Range(1, 41) gives levels 1 to 40, so there are 120 runs with the three modes.
INSTANTIATE_TEST_SUITE_P(DataSet, EveryLevel, ::testing::Combine(::testing::Range(1, 41), ::testing::Values(1, 2, 3)),
                         RunName);

TEST(Match3Sim, RunsRepeatExactly)
{
    struct Case {
        int level, mode;
        uint32_t seed, checksum;
        int moves;
    };
    // The checksum and move count are pinned, so any change to play or to the random sequence
    // shows up here.
    const Case cases[] = {
        { 1, 1, 7, 0x578942a4u, 44 },
        { 12, 2, 3, 0x20b9bcddu, 93 },
        { 27, 3, 99, 0xb422831au, 133 },
    };
    for (const Case& c : cases) {
        match3sim::Options options;
        options.level = c.level;
        options.mode = c.mode;
        options.seed = c.seed;
        match3sim::Result r = match3sim::PlayLevel(KIVO_DATA_DIR, options);
        EXPECT_TRUE(r.won) << c.level;
        EXPECT_EQ(r.checksum, c.checksum) << c.level;
        EXPECT_EQ(r.moves, c.moves) << c.level;
    }
}

TEST(Match3Sim, MissingLevelIsNeverWon)
{
    match3sim::Options options;
    options.level = 999;
    match3sim::Result r = match3sim::PlayLevel(KIVO_DATA_DIR, options);
    EXPECT_FALSE(r.loaded);
    EXPECT_FALSE(r.won);
    EXPECT_EQ(r.end, std::string("level not loaded: no level999 in ") + KIVO_DATA_DIR + "/main.pak");
    // Default options with a folder that does not exist report the archive that could not be read.
    r = match3sim::PlayLevel("/nonexistent", match3sim::Options());
    EXPECT_FALSE(r.won);
    EXPECT_EQ(r.end, "level not loaded: cannot read /nonexistent/main.pak");
}

TEST(Match3Sim, WithoutBonusesToo)
{
    match3sim::Options options;
    options.level = 30;
    options.mode = 1;
    options.useBonuses = false;
    options.logMoves = true;
    match3sim::Result r = match3sim::PlayLevel(KIVO_DATA_DIR, options);
    EXPECT_TRUE(r.won) << r.end;
    // With useBonuses off no bonus is used, and logMoves records one log entry per move.
    EXPECT_EQ(r.totalBonuses, 0);
    EXPECT_EQ(static_cast<int>(r.log.size()), r.moves);
}

} // namespace
