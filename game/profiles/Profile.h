#pragma once
// A player's profile: named strings, integers and byte blobs kept between
// runs (name, game type, scores, stored games, the town, hint masks). Keys
// are compared bytewise.
#include "framework/core/Buffer.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

class Profile {
public:
    // The values of a new player, with the game reset.
    Profile();
    virtual ~Profile() = default;
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    std::string GetString(const std::string& key) const;
    void SetString(const std::string& key, const std::string& value);
    // 0 when the key is missing.
    int32_t GetInt(const std::string& key) const;
    int32_t GetIntOr(const std::string& key, int32_t defaultValue) const;
    void SetInt(const std::string& key, int32_t value);
    // The stored blob itself, rewound to its start; null when missing.
    Kivo::Buffer* GetBuffer(const std::string& key);
    // Stores a copy of the blob's bytes (an empty blob for null), replacing
    // the one under the key; the blob may be the one stored there.
    void SetBuffer(const std::string& key, const Kivo::Buffer* blob);
    // Empties the stored games, the game's progress and the town, and zeroes
    // the level, the colour set and the scores.
    void ResetGame();

    // The slot file (ProfileFile.h). Save replaces the file only once the
    // whole new one is on disk; Load changes nothing unless the whole file
    // is sound, gives the game type, progress type and level found out of
    // their range the values of a new player, and a score out of its range
    // its nearest bound.
    bool Save(const std::string& path) const;
    bool Load(const std::string& path);
    // Load from the whole file's bytes, with the same checks and limits.
    bool LoadBytes(const uint8_t* data, size_t size);

    std::map<std::string, std::string> strings;
    std::map<std::string, int32_t> ints;
    std::map<std::string, std::unique_ptr<Kivo::Buffer>> blobs;
};

// Scores ("score_total", the level's "score_level_" values) run from 0 to
// the largest figure that every score panel shows whole and exactly. The
// narrowest panel is the upgrade screen's: its number starts 37 pixels into
// a panel that ends at the screen's right edge 100 pixels on, at scale 0.8.
// The gold font's digits stand 11 pixels apart and their outline and shadow
// reach 3 pixels further, so six digits end 7 pixels inside the panel and
// seven run a pixel past the screen. Six digits also lie below 2^24, up to
// which the floats that the panels count in hold every whole number, and
// below 2^20, where a float's steps are at most 1/16 of a point, so that
// even the slowest count moves.
constexpr int32_t kMaxScore = 999999;
// The sum of scores, held at 0 and kMaxScore: every addition to a score goes
// through here, so that none wraps.
int32_t AddScores(std::initializer_list<int32_t> scores);
// A score counted up in floating point by a panel, as the whole number to
// show, within 0 and kMaxScore.
int32_t ShownScore(float counted);

// Says on stderr why a profile was not saved: once for a run of failed
// saves, until one succeeds.
void TellProfileNotSaved(const std::string& why);
