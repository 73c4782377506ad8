#include "game/gameplay/level_progress.h"

#include <limits>

#include "engine/core/guard.h"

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

// Rule A: the current level itself was passed (so `played` is the current level).
void PassCurrent(GameData& d, LevelPosition played, std::vector<int32_t> counts, LevelPassEvents& events) {
    engine::At(counts, 0) = kFirstChapterLevels;
    switch (StepOn(d.CurrentChapterIndex, d.CurrentLevelIndex, counts)) {
        case Advance::WithinChapter:
            if (d.CurrentChapterIndex == 0) CountUp(d.CurrentChapter1LevelIndex);
            break;
        case Advance::NextChapter:
            break;
        case Advance::None:
            d.IsDoneChapter2 = true;
            break;
    }
    events.achieved = played;
    events.checkpoint = LevelPosition{d.SelectedChapterIndex, d.SelectedLevelIndex};
    d.SelectedChapterIndex = d.CurrentChapterIndex;
    d.SelectedLevelIndex = d.CurrentLevelIndex;
    // A player who has just finished the last chapter goes on with the first chapter's 11th level.
    if (d.IsDoneChapter2 && d.CurrentChapter1LevelIndex == kFirstChapterLevels - 1) {
        d.SelectedChapterIndex = 0;
        d.SelectedLevelIndex = kFirstChapterLevels;
        d.CurrentChapter1LevelIndex = kFirstChapterLevels;
    }
}

// Rule B: a replay, or a level chosen ahead of the current one; only the selection moves.
void PassOther(GameData& d, std::vector<int32_t> counts) {
    if (!d.IsDoneChapter2) engine::At(counts, 0) = kFirstChapterLevels;
    if (d.SelectedChapterIndex >= d.CurrentChapterIndex && d.SelectedLevelIndex >= d.CurrentLevelIndex)
        return;
    if (StepOn(d.SelectedChapterIndex, d.SelectedLevelIndex, counts) == Advance::WithinChapter &&
        d.SelectedChapterIndex == 0)
        CountUp(d.CurrentChapter1LevelIndex);
}

}  // namespace

LevelPassEvents Pass(GameData& data, LevelPosition played, std::vector<int32_t> levelAmount,
                     int32_t timePlayed) {
    LevelPassEvents events;
    data.FailCount = 0;
    events.completed = {data.SelectedChapterIndex, data.SelectedLevelIndex};
    events.timePlayed = timePlayed;
    if (played == LevelPosition{data.CurrentChapterIndex, data.CurrentLevelIndex})
        PassCurrent(data, played, std::move(levelAmount), events);
    else
        PassOther(data, std::move(levelAmount));
    return events;
}

int32_t Fail(GameData& data) {
    CountUp(data.FailCount);
    return data.FailCount;
}

}  // namespace game::LevelProgress
