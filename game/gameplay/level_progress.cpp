#include "game/gameplay/level_progress.h"

#include "engine/guard.h"

namespace game::LevelProgress {

namespace {

// Rule A: the current level itself was passed.
void PassCurrent(GameData& d, LevelPosition played, std::vector<int32_t> counts, LevelPassEvents& events) {
    engine::At(counts, 0) = kFirstChapterLevels;
    const auto chapters = static_cast<int32_t>(counts.size());
    if (played.level < engine::At(counts, played.chapter) - 1) {
        d.CurrentLevelIndex += 1;
        if (d.CurrentChapterIndex == 0) d.CurrentChapter1LevelIndex += 1;
    } else if (played.chapter < chapters - 1) {
        d.CurrentChapterIndex += 1;
        d.CurrentLevelIndex = 0;
    } else if (!d.IsDoneChapter2) {
        d.IsDoneChapter2 = true;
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
    if (d.SelectedChapterIndex >= d.CurrentChapterIndex && d.SelectedLevelIndex >= d.CurrentLevelIndex) return;
    const auto chapters = static_cast<int32_t>(counts.size());
    if (d.SelectedLevelIndex < engine::At(counts, d.SelectedChapterIndex) - 1) {
        d.SelectedLevelIndex += 1;
        if (d.SelectedChapterIndex == 0) d.CurrentChapter1LevelIndex += 1;
    } else if (d.SelectedChapterIndex < chapters - 1) {
        d.SelectedChapterIndex += 1;
        d.SelectedLevelIndex = 0;
    }
}

}  // namespace

LevelPassEvents Pass(GameData& data, LevelPosition played, std::vector<int32_t> levelAmount, int32_t timePlayed) {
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
