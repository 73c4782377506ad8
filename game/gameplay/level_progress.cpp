#include "game/gameplay/level_progress.h"

#include <limits>

#include "engine/core/guard.h"
#include "game/core/data/level_range.h"

namespace game::LevelProgress {

namespace {

enum class Advance { WithinChapter, NextChapter, None };

// The record's counters stop at the largest value rather than overflow; a damaged record can
// bring one there.
void CountUp(int32_t& counter) {
    if (counter < std::numeric_limits<int32_t>::max()) counter += 1;
}

// Moves a position one level on: within its chapter, else to the next chapter's first level;
// the last level of the last chapter stays.
Advance StepOn(int32_t& chapter, int32_t& level, const std::vector<int32_t>& counts) {
    // In 64 bits: a chapter's count may be any 32-bit value, the smallest included.
    if (int64_t{level} + 1 < engine::At(counts, chapter)) {
        level += 1;
        return Advance::WithinChapter;
    }
    if (chapter < static_cast<int32_t>(counts.size()) - 1) {
        chapter += 1;
        level = 0;
        return Advance::NextChapter;
    }
    return Advance::None;
}

// CurrentChapter1LevelIndex moves one level on, but never past the first chapter's last playable
// level: further, the first chapter would show levels as passed that cannot have been played, and
// the end of the last chapter would no longer send the player on to its later levels.
void GrowChapter1(GameData& d, const std::vector<int32_t>& levelAmount) {
    if (d.CurrentChapter1LevelIndex < LastPlayableLevel(levelAmount, 0, d.IsDoneChapter2))
        d.CurrentChapter1LevelIndex += 1;
}

// Rule A: the current level itself was passed (so `played` is the current level).
void PassCurrent(GameData& d, LevelPosition played, const std::vector<int32_t>& levelAmount,
                 LevelPassEvents& events) {
    std::vector<int32_t> counts = levelAmount;
    engine::At(counts, 0) = kFirstChapterLevels;
    bool finishedNow = false;
    switch (StepOn(d.CurrentChapterIndex, d.CurrentLevelIndex, counts)) {
        case Advance::WithinChapter:
            if (d.CurrentChapterIndex == 0) GrowChapter1(d, levelAmount);
            break;
        case Advance::NextChapter:
            break;
        case Advance::None:
            finishedNow = !d.IsDoneChapter2;
            d.IsDoneChapter2 = true;
            break;
    }
    events.achieved = played;
    events.checkpoint = LevelPosition{d.SelectedChapterIndex, d.SelectedLevelIndex};
    d.SelectedChapterIndex = d.CurrentChapterIndex;
    d.SelectedLevelIndex = d.CurrentLevelIndex;
    // A player who has just finished the last chapter goes on with the first chapter's 11th level,
    // when it has one; so does a player done before whose first chapter stands at its 10th.
    const bool toEleventh =
        finishedNow || (d.IsDoneChapter2 && d.CurrentChapter1LevelIndex == kFirstChapterLevels - 1);
    if (toEleventh && LastPlayableLevel(levelAmount, 0, true) >= kFirstChapterLevels) {
        d.SelectedChapterIndex = 0;
        d.SelectedLevelIndex = kFirstChapterLevels;
        d.CurrentChapter1LevelIndex = kFirstChapterLevels;
    }
}

// Rule B: a replay, or a level chosen ahead of the current one; the level after the one played is
// selected, and the current level stays.
void PassOther(GameData& d, LevelPosition played, const std::vector<int32_t>& levelAmount) {
    std::vector<int32_t> counts = levelAmount;
    if (!d.IsDoneChapter2) engine::At(counts, 0) = kFirstChapterLevels;
    d.SelectedChapterIndex = played.chapter;
    d.SelectedLevelIndex = played.level;
    switch (StepOn(d.SelectedChapterIndex, d.SelectedLevelIndex, counts)) {
        case Advance::WithinChapter:
            if (d.SelectedChapterIndex == 0) GrowChapter1(d, levelAmount);
            break;
        case Advance::NextChapter:
            break;
        case Advance::None:
            // There is no level after the last one: the player goes on from the current level.
            d.SelectedChapterIndex = d.CurrentChapterIndex;
            d.SelectedLevelIndex = d.CurrentLevelIndex;
            break;
    }
    // The first chapter's last level passed: every level of it shows as passed.
    if (d.IsDoneChapter2 && played == LevelPosition{0, LastPlayableLevel(levelAmount, 0, true)})
        d.CurrentChapter1LevelIndex = FurthestChapter1Level(levelAmount, true);
}

}  // namespace

LevelPassEvents Pass(GameData& data, LevelPosition played, const std::vector<int32_t>& levelAmount,
                     int32_t timePlayed) {
    LevelPassEvents events;
    data.FailCount = 0;
    events.completed = {data.SelectedChapterIndex, data.SelectedLevelIndex};
    events.timePlayed = timePlayed;
    if (played == LevelPosition{data.CurrentChapterIndex, data.CurrentLevelIndex})
        PassCurrent(data, played, levelAmount, events);
    else
        PassOther(data, played, levelAmount);
    return events;
}

int32_t Fail(GameData& data) {
    CountUp(data.FailCount);
    return data.FailCount;
}

}  // namespace game::LevelProgress
