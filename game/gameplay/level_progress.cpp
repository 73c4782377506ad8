#include "game/gameplay/level_progress.h"

#include "engine/guard.h"

namespace game::LevelProgress {

namespace {

enum class Advance { WithinChapter, NextChapter, None };

// Moves a position one level on: within its chapter, else to the next chapter's first level;
// the last level of the last chapter stays.
Advance StepOn(int32_t& chapter, int32_t& level, const std::vector<int32_t>& counts) {
    if (level < engine::At(counts, chapter) - 1) {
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
            if (d.CurrentChapterIndex == 0) d.CurrentChapter1LevelIndex += 1;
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
        d.CurrentChapter1LevelIndex += 1;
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
    data.FailCount += 1;
    return data.FailCount;
}

}  // namespace game::LevelProgress
