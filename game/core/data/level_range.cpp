/*
 * Checks the level positions of a record against the number of levels in each chapter and corrects
 * those outside. LastLevel gives the highest index of a chapter, InRange tests a position with it,
 * and BringIntoConfiguredLevels repairs the current position first, because the selected one falls
 * back on it. Each correction adds a line of text for the caller to log.
 */
#include "game/core/data/level_range.h"

#include <algorithm>

namespace game {

namespace {

// The last level index of `chapter` that the record may point at. A chapter that declares no levels
// still offers index 0, so that a position brought into range is always found in range again.
int32_t LastLevel(const std::vector<int32_t>& levelAmount, size_t chapter, bool isDoneChapter2) {
    // With 15 levels in chapter 0 the last index is 9 while isDoneChapter2 is false and 14
    // afterwards; a count of 0 is raised to 1 and gives index 0.
    int32_t count = levelAmount[chapter];
    if (chapter == 0 && !isDoneChapter2) count = std::min(count, kFirstChapterLevels);
    return std::max(count, 1) - 1;
}

// The chapter is tested before LastLevel uses it as an index into levelAmount, so the order of the
// conditions matters.
bool InRange(const std::vector<int32_t>& levelAmount, int32_t chapter, int32_t level, bool isDoneChapter2) {
    return chapter >= 0 && static_cast<size_t>(chapter) < levelAmount.size() && level >= 0 &&
           level <= LastLevel(levelAmount, static_cast<size_t>(chapter), isDoneChapter2);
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
        // For the amounts {15, 20}, chapter 5, level 30 becomes chapter 1, level 19, and chapter
        // -1, level 4 becomes chapter 0, level 4.
        auto chapter = static_cast<int32_t>(std::clamp<int64_t>(d.CurrentChapterIndex, 0, lastChapter));
        // The limit is that of the corrected chapter, as the recorded one may not exist.
        int32_t level = std::clamp(d.CurrentLevelIndex, 0,
                                   LastLevel(levelAmount, static_cast<size_t>(chapter), d.IsDoneChapter2));
        // The text is built before the assignments below, while the record still has the old
        // position.
        changes.push_back(prefix + "current level (" + Position(d.CurrentChapterIndex, d.CurrentLevelIndex) + ")" +
                          outside + "it becomes " + Position(chapter, level));
        d.CurrentChapterIndex = chapter;
        d.CurrentLevelIndex = level;
    }
    // By now the current position is in range, so it can stand in for a bad selection.
    if (!InRange(levelAmount, d.SelectedChapterIndex, d.SelectedLevelIndex, d.IsDoneChapter2)) {
        changes.push_back(prefix + "selected level (" + Position(d.SelectedChapterIndex, d.SelectedLevelIndex) +
                          ")" + outside + "the current level (" +
                          Position(d.CurrentChapterIndex, d.CurrentLevelIndex) + ") is selected instead");
        d.SelectedChapterIndex = d.CurrentChapterIndex;
        d.SelectedLevelIndex = d.CurrentLevelIndex;
    }
    // Only the lower bound is checked here; a large value stays as it is.
    if (d.CurrentChapter1LevelIndex < 0) {
        changes.push_back(prefix + "CurrentChapter1LevelIndex " + std::to_string(d.CurrentChapter1LevelIndex) +
                          " is below 0; it becomes 0");
        d.CurrentChapter1LevelIndex = 0;
    }
    return changes;
}

}  // namespace game
