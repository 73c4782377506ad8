// The progress rules: passing, skipping and losing levels, as one table of cases.
#include "game/gameplay/level_progress.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/guard.h"
#include "game/core/data/game_data.h"
#include "game/gameplay/level_config.h"

using game::GameData;
using game::LevelPassEvents;
using game::LevelPosition;
namespace LevelProgress = game::LevelProgress;

namespace {

// A table row's shorthand for the parts of GameData that a pass moves. Rows fill it by position:
// current, selected, the first chapter's progress, then the done flag, which is false when left
// out. Swapping the two positions here would still compile and would change what the rows say.
struct Record {
    LevelPosition current;
    LevelPosition selected;
    // Becomes CurrentChapter1LevelIndex, which counts from zero and is separate from the current
    // position, since that may already be in a later chapter. A value equal to the chapter's
    // length, such as 20 of 20, marks the whole chapter passed.
    int32_t chapter1 = 0;
    bool done = false;
};

// Expands a row into a whole GameData, leaving the other fields at their defaults. Expected
// records are built the same way and compared as whole objects, so a test need not list the fields
// one by one.
GameData Make(const Record& r, int32_t failCount = 0) {
    GameData d;
    d.IsDoneChapter2 = r.done;
    d.CurrentChapterIndex = r.current.chapter;
    d.CurrentLevelIndex = r.current.level;
    d.SelectedChapterIndex = r.selected.chapter;
    d.SelectedLevelIndex = r.selected.level;
    d.CurrentChapter1LevelIndex = r.chapter1;
    d.FailCount = failCount;
    return d;
}

// Positions count from zero, so {0, 19} is the first chapter's last level and {1, 14} the
// second's.
const std::vector<int32_t> kTwoChapters{20, 15};

// One pass: the record before, the level played, the record after. The played level equals the
// selected one in the rows below, as in real play. The levels per chapter stand last so that rows
// using the usual two chapters can leave them out.
struct PassCase {
    std::string name;
    Record before;
    LevelPosition played;
    Record after;
    bool currentPassed;  // rule A: af_level_achieved and level_checkpoint are raised
    std::vector<int32_t> levelAmount = kTwoChapters;
};

// Rule A applies in the rows where the played level is the current one, and rule B in the others,
// which leave the current position where it was. For example, with {0, 5} current, passing {0, 2}
// selects {0, 3} and moves the first chapter's progress from 5 to 6, but {0, 5} stays current.
TEST(LevelProgress, PassesFollowRulesAAndB) {
    const PassCase cases[] = {
        {"first level of a fresh record", {{0, 0}, {0, 0}, 0}, {0, 0}, {{0, 1}, {0, 1}, 1}, true},
        {"10th level: the first chapter counts 10", {{0, 9}, {0, 9}, 9}, {0, 9}, {{1, 0}, {1, 0}, 9}, true},
        {"last level of the last chapter sends to the 11th of the first",
         {{1, 14}, {1, 14}, 9},
         {1, 14},
         {{1, 14}, {0, 10}, 10, true},
         true},
        {"11th level afterwards: rule B, the first chapter counts 20",
         {{1, 14}, {0, 10}, 10, true},
         {0, 10},
         {{1, 14}, {0, 11}, 11, true},
         false},
        {"20th level of the first chapter selects the next chapter and marks the first chapter passed",
         {{1, 14}, {0, 19}, 19, true},
         {0, 19},
         {{1, 14}, {1, 0}, 20, true},
         false},
        {"replay behind the current level", {{0, 5}, {0, 2}, 5}, {0, 2}, {{0, 5}, {0, 3}, 6}, false},
        {"replay of a later chapter's level", {{1, 5}, {1, 2}, 9}, {1, 2}, {{1, 5}, {1, 3}, 9}, false},
        {"replay of the last level once done: rule A, nothing advances",
         {{1, 14}, {1, 14}, 10, true},
         {1, 14},
         {{1, 14}, {1, 14}, 10, true},
         true},
        {"a level ahead of the current one selects the one after it",
         {{0, 5}, {0, 7}, 5},
         {0, 7},
         {{0, 5}, {0, 8}, 6},
         false},
        {"a second-chapter level chosen from the first chapter",
         {{0, 5}, {1, 7}, 5},
         {1, 7},
         {{0, 5}, {1, 8}, 5},
         false},
        {"the last chapter's last level chosen ahead: the current level is next",
         {{0, 5}, {1, 14}, 5},
         {1, 14},
         {{0, 5}, {0, 5}, 5},
         false},
        // Replays move the first chapter's progress on, but never past its 10th level until the
        // last chapter is done, nor past its last level after.
        {"replay with the first chapter's progress at its 10th level",
         {{1, 3}, {0, 4}, 9},
         {0, 4},
         {{1, 3}, {0, 5}, 9},
         false},
        {"the current level passed with the first chapter's progress at its 10th level",
         {{0, 5}, {0, 5}, 9},
         {0, 5},
         {{0, 6}, {0, 6}, 9},
         true},
        {"replay once done with the first chapter's progress at its last level",
         {{1, 14}, {0, 12}, 19, true},
         {0, 12},
         {{1, 14}, {0, 13}, 19, true},
         false},
        {"rule B before the last chapter is done: 10th level leaves the first chapter",
         {{1, 3}, {0, 9}, 9},
         {0, 9},
         {{1, 3}, {1, 0}, 9},
         false},
        {"rule B after it is done: 10th level goes on to the 11th",
         {{1, 14}, {0, 9}, 12, true},
         {0, 9},
         {{1, 14}, {0, 10}, 13, true},
         false},
        {"rule A counts 10 whatever IsDoneChapter2 says",
         {{0, 9}, {0, 9}, 9, true},
         {0, 9},
         {{1, 0}, {0, 10}, 10, true},
         true},
        {"a single chapter: its 10th level finishes the game",
         {{0, 9}, {0, 9}, 9},
         {0, 9},
         {{0, 9}, {0, 10}, 10, true},
         true,
         {15}},
        {"a single chapter of 10 levels has no 11th to send to",
         {{0, 9}, {0, 9}, 9},
         {0, 9},
         {{0, 9}, {0, 9}, 9, true},
         true,
         {10}},
        {"a single chapter once done: its levels after the 10th lie ahead of the current one",
         {{0, 9}, {0, 12}, 12, true},
         {0, 12},
         {{0, 9}, {0, 13}, 13, true},
         false,
         {15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from three losses makes the comparison with a fail count of 0 below prove that
        // each pass resets it.
        GameData d = Make(c.before, 3);
        LevelPassEvents events = LevelProgress::Pass(d, c.played, c.levelAmount, 42);
        EXPECT_EQ(d, Make(c.after, 0));
        // The events carry the selection as it was before the pass, since Pass has already moved
        // the one in the record, and hand back the 42 given as its last argument.
        LevelPassEvents expected{c.before.selected, 42, std::nullopt, std::nullopt};
        if (c.currentPassed) {
            expected.achieved = c.played;
            expected.checkpoint = c.before.selected;
        }
        EXPECT_EQ(events, expected);
    }
}

// Plays a fresh record through without replays, so that each pass starts from the state the
// previous one left, which the single-step table cannot show.
TEST(LevelProgress, PassingEveryLevelInOrderReachesTheFirstChaptersEleventhLevel) {
    GameData d;
    // Reads the selection anew at each call. Pass moves it in the same record, so repeated calls
    // walk along the path the rules choose.
    auto playSelected = [&] {
        LevelPosition played{d.SelectedChapterIndex, d.SelectedLevelIndex};
        return LevelProgress::Pass(d, played, kTwoChapters, 1);
    };
    // Ten passes leave the first chapter, which counts as 10 levels for now, and 14 more reach the
    // second chapter's last level without passing it. The assertion stops at the first pass that
    // falls under rule B, as later positions would then mean nothing.
    for (int i = 0; i < 10 + 14; ++i) {
        LevelPassEvents e = playSelected();
        ASSERT_TRUE(e.achieved) << i;
    }
    // The first chapter's progress is still 9: its 10th pass led to the next chapter instead of
    // raising it.
    EXPECT_EQ(d, Make({{1, 14}, {1, 14}, 9}));
    LevelPassEvents last = playSelected();
    EXPECT_EQ(last.achieved, (LevelPosition{1, 14}));
    EXPECT_EQ(d, Make({{1, 14}, {0, 10}, 10, true}));
    // The current position stays at {1, 14} while indices 10 to 19 are played, so these passes
    // raise neither event. Progress climbs from 10 to 20, the chapter's full length.
    for (int level = 10; level < 20; ++level) {
        LevelPassEvents e = playSelected();
        EXPECT_FALSE(e.achieved);
        EXPECT_FALSE(e.checkpoint);
    }
    EXPECT_EQ(d, Make({{1, 14}, {1, 0}, 20, true}));
}

// The game's own chapters: first-chapter levels replayed from the second chapter, then the second
// chapter played to its end, which sends the player on to the first chapter's 11th level; its
// 12th, the last, passed marks the whole first chapter passed.
TEST(LevelProgress, ReplaysOnTheWayStillLeadFromTheLastChapterToTheFirstChaptersEleventhLevel) {
    // The second chapter is now the shorter one and the first has only two levels after its 10th,
    // so the expected positions cannot come from the 20 and 15 used elsewhere.
    const std::vector<int32_t> levelAmount{12, 10};
    GameData d = Make({{1, 0}, {0, 7}, 9});
    auto playSelected = [&] {
        return LevelProgress::Pass(d, {d.SelectedChapterIndex, d.SelectedLevelIndex}, levelAmount, 1);
    };
    // Replays indices 7, 8 and 9. The last one selects {1, 0} rather than index 10, because the
    // last chapter is not done, and progress is held at 9 throughout.
    for (int replay = 7; replay < 10; ++replay) playSelected();
    EXPECT_EQ(d, Make({{1, 0}, {1, 0}, 9}));
    for (int level = 0; level < 10; ++level) EXPECT_TRUE(playSelected().achieved) << level;
    EXPECT_EQ(d, Make({{1, 9}, {0, 10}, 10, true}));
    playSelected();
    EXPECT_EQ(d, Make({{1, 9}, {0, 11}, 11, true}));
    // Index 11 is the last of 12 levels, so the selection goes back to the second chapter and
    // progress becomes 12.
    playSelected();
    EXPECT_EQ(d, Make({{1, 9}, {1, 0}, 12, true}));
}

// Fail returns the count it has just stored. The final 1 shows that counting starts over after a
// pass.
TEST(LevelProgress, LossesCountUpAndAPassResetsThem) {
    GameData d;
    EXPECT_EQ(LevelProgress::Fail(d), 1);
    EXPECT_EQ(LevelProgress::Fail(d), 2);
    EXPECT_EQ(d.FailCount, 2);
    LevelProgress::Pass(d, {0, 0}, kTwoChapters, 0);
    EXPECT_EQ(d.FailCount, 0);
    EXPECT_EQ(LevelProgress::Fail(d), 1);
}

// A damaged record or a designer's value can sit at the very top of the 32-bit range: counters stop
// there, and the level path counts one past it.
TEST(LevelProgress, ValuesAtTheIntegerLimitsStayDefined) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // The empty braces are a Record of zeros. One more loss must leave the count at the maximum,
    // because signed overflow is undefined in C++.
    GameData lost = Make({}, kMax);
    EXPECT_EQ(LevelProgress::Fail(lost), kMax);
    EXPECT_EQ(lost.FailCount, kMax);

    // The first two rows expect a progress already at the maximum to be neither raised nor pulled
    // back to the chapter's length. In the third, subtracting one from the chapter's count in 32
    // bits would overflow; the chapter is still finished by its level 0, and the selection stays
    // there because a first chapter of 10 levels has no 11th.
    struct Case {
        std::string name;
        Record before;
        LevelPosition played;
        Record after;
        std::vector<int32_t> levelAmount = kTwoChapters;
    } cases[] = {
        {"rule A inside the first chapter", {{0, 3}, {0, 3}, kMax}, {0, 3}, {{0, 4}, {0, 4}, kMax}},
        {"rule B inside the first chapter", {{0, 5}, {0, 2}, kMax}, {0, 2}, {{0, 5}, {0, 3}, kMax}},
        {"a chapter whose count is the smallest integer", {{1, 0}, {1, 0}, 4}, {1, 0}, {{1, 0}, {1, 0}, 4, true},
         {10, kMin}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameData d = Make(c.before);
        LevelProgress::Pass(d, c.played, c.levelAmount, 0);
        EXPECT_EQ(d, Make(c.after));
    }

    // Paths add one to each index, and the maximum plus one, 2147483648, fits only a type wider
    // than 32 bits. Negative indices are formatted, not rejected: -1 gives Level_0.
    EXPECT_EQ(game::LevelConfig::ResourcePath(kMax, kMax), "Chapter 2147483648/Level_2147483648");
    EXPECT_EQ(game::LevelConfig::ResourcePath(kMin, -1), "Chapter -2147483647/Level_0");
}

// With two chapters the valid chapter indices are 0 and 1, and an empty list has none, so even a
// fresh record fails there. The rows cover both rules, since each has to look up a chapter's
// length.
TEST(LevelProgress, ChapterIndicesOutsideTheLevelAmountAreIndexErrors) {
    struct Case {
        std::string name;
        Record before;
        LevelPosition played;
        std::vector<int32_t> levelAmount;
    } cases[] = {
        {"rule A, played chapter beyond the list", {{2, 0}, {2, 0}}, {2, 0}, kTwoChapters},
        {"rule B, selected chapter beyond the list", {{0, 5}, {3, 0}}, {3, 0}, kTwoChapters},
        {"rule B, negative selected chapter", {{0, 5}, {-1, 0}}, {-1, 0}, kTwoChapters},
        {"no chapters at all", {{0, 0}, {0, 0}}, {0, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameData d = Make(c.before);
        EXPECT_THROW(LevelProgress::Pass(d, c.played, c.levelAmount, 0), engine::IndexError);
    }
}

}  // namespace
