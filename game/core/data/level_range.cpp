/*
 * Works out which level positions exist under the configured counts and moves a record's positions
 * into them. The range test and the repair both rely on LastPlayableLevel, so a repaired position
 * passes the same test on the next load. The current level is repaired first because the selected
 * level falls back to it.
 */
#include "game/core/data/level_range.h"

#include <algorithm>

#include "engine/core/guard.h"

namespace game {

int32_t LastPlayableLevel(const std::vector<int32_t>& levelAmount, int32_t chapter, bool isDoneChapter2) {
    int32_t count = engine::At(levelAmount, chapter);
    // With 25 levels configured, the last index is 9 while the last chapter is not done and 24
    // afterwards.
    if (chapter == 0 && !isDoneChapter2) count = std::min(count, kFirstChapterLevels);
    // A count of 0 is raised to 1 and gives index 0, so the result is never negative and can serve
    // as the upper bound of a clamp.
    return std::max(count, 1) - 1;
}

int32_t FurthestChapter1Level(const std::vector<int32_t>& levelAmount, bool isDoneChapter2) {
    // With 25 levels this gives 9 before the last chapter is done and 24 + 1 = 25 after it.
    return LastPlayableLevel(levelAmount, 0, isDoneChapter2) + (isDoneChapter2 ? 1 : 0);
}

namespace {

bool InRange(const std::vector<int32_t>& levelAmount, int32_t chapter, int32_t level, bool isDoneChapter2) {
    // The chapter is checked before LastPlayableLevel is called, which would otherwise meet an
    // index error.
    return chapter >= 0 && static_cast<size_t>(chapter) < levelAmount.size() && level >= 0 &&
           level <= LastPlayableLevel(levelAmount, chapter, isDoneChapter2);
}

std::string Position(int32_t chapter, int32_t level) {
    return "chapter " + std::to_string(chapter) + ", level " + std::to_string(level);
}

}  // namespace

std::vector<std::string> BringIntoConfiguredLevels(GameData& d, const std::vector<int32_t>& levelAmount) {
    std::vector<std::string> changes;
    if (levelAmount.empty()) return changes;
    const std::string prefix = "The saved game record's ";
    const std::string outside = " lies outside the levels that can be played; ";
    if (!InRange(levelAmount, d.CurrentChapterIndex, d.CurrentLevelIndex, d.IsDoneChapter2)) {
        auto lastChapter = static_cast<int64_t>(levelAmount.size()) - 1;
        // The empty list has returned above, so the upper bound is at least 0. With counts {25,
        // 8}, chapter 5, level 12 becomes chapter 1, level 7.
        auto chapter = static_cast<int32_t>(std::clamp<int64_t>(d.CurrentChapterIndex, 0, lastChapter));
        int32_t level =
            std::clamp(d.CurrentLevelIndex, 0, LastPlayableLevel(levelAmount, chapter, d.IsDoneChapter2));
        // The line is built before the fields are assigned, so it still quotes the old position.
        changes.push_back(prefix + "current level (" + Position(d.CurrentChapterIndex, d.CurrentLevelIndex) + ")" +
                          outside + "it becomes " + Position(chapter, level));
        d.CurrentChapterIndex = chapter;
        d.CurrentLevelIndex = level;
    }
    if (!InRange(levelAmount, d.SelectedChapterIndex, d.SelectedLevelIndex, d.IsDoneChapter2)) {
        changes.push_back(prefix + "selected level (" + Position(d.SelectedChapterIndex, d.SelectedLevelIndex) +
                          ")" + outside + "the current level (" +
                          Position(d.CurrentChapterIndex, d.CurrentLevelIndex) + ") is selected instead");
        d.SelectedChapterIndex = d.CurrentChapterIndex;
        d.SelectedLevelIndex = d.CurrentLevelIndex;
    }
    // The furthest level is never below 0, so a value raised to 0 here cannot be changed again by
    // the upper check.
    if (d.CurrentChapter1LevelIndex < 0) {
        changes.push_back(prefix + "CurrentChapter1LevelIndex " + std::to_string(d.CurrentChapter1LevelIndex) +
                          " is below 0; it becomes 0");
        d.CurrentChapter1LevelIndex = 0;
    }
    // Further would show first-chapter levels as passed that cannot have been played yet, and keep
    // the end of the last chapter from sending the player on to the first chapter's later levels.
    if (int32_t furthest = FurthestChapter1Level(levelAmount, d.IsDoneChapter2);
        d.CurrentChapter1LevelIndex > furthest) {
        changes.push_back(prefix + "CurrentChapter1LevelIndex " +
                          std::to_string(d.CurrentChapter1LevelIndex) +
                          " lies past the first chapter's levels that can be played; it becomes " +
                          std::to_string(furthest));
        d.CurrentChapter1LevelIndex = furthest;
    }
    return changes;
}

}  // namespace game
