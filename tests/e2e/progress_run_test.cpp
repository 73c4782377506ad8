// End to end: where the game goes on after a level, over many levels in one run, headless through
// `trinkit` with the chapters' own win scripts (tests/data/chapter1, chapter2) put one after the
// other: the win popup's next button between them, its replay button, levels chosen from the
// chapter list. Interstitials do not fill in these runs, so each button goes on at once. A
// script's move aimed at an object that is not there is an error line, so a level that is not the
// one expected shows as an error; each run is judged by those lines and by the record it saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/trinkit_runner.h"
#include "engine/testing/testing.h"

namespace fs = std::filesystem;

namespace {

using e2e::kContinue;
using e2e::kNext;
using e2e::Quote;

constexpr const char* kReplay = "wait 1\ntap-object GameCanvas/Popups/PopupWin/Card/Restart\nwait 2\n";

// A level's win script, to be followed by more.
std::string Win(int chapter, int level) {
    std::string moves = e2e::WinMoves(chapter, level);
    EXPECT_FALSE(moves.empty()) << chapter << "-" << level;
    return moves;
}

class ProgressRun : public ::testing::Test {
  protected:
    // Sets the record, then plays `script` in the game scene on the level it selects.
    e2e::Result Play(const nlohmann::json& record, const std::string& script) {
        EXPECT_EQ(e2e::RunTrinkit("prefs set GameData '" + record.dump() + "'" + dd).code, 0);
        fs::path services = dir.Write("services.json", R"({"mediation": {"interstitial": {"fill": 0}}})");
        fs::path file = dir.Write("script.txt", script + "quit\n");
        e2e::Result r = e2e::RunTrinkit("--headless --dev --scene Game --services " + Quote(services) +
                                        " --script " + Quote(file) + dd);
        EXPECT_EQ(r.code, 0) << r.output;
        return r;
    }
    nlohmann::json Record() {
        e2e::Result r = e2e::RunTrinkit("prefs get GameData" + dd);
        return nlohmann::json::parse(r.output, nullptr, false);
    }
    // The record's progress: done, current, selected and the first chapter's own current level.
    static std::vector<int> Progress(const nlohmann::json& r) {
        return {r["IsDoneChapter2"].get<bool>() ? 1 : 0,
                r["CurrentChapterIndex"],
                r["CurrentLevelIndex"],
                r["SelectedChapterIndex"],
                r["SelectedLevelIndex"],
                r["CurrentChapter1LevelIndex"]};
    }
    engine::testing::TempDir dir;
    fs::path data = dir.Path() / "data";
    std::string dd = " --data-dir " + Quote(data);
};

// A player in the second chapter replays the first chapter's 8th to 10th levels, plays the second
// chapter to its end and presses next: the first chapter's 11th level, which is then won.
TEST_F(ProgressRun, ReplaysOnTheWayThenTheEndOfTheSecondChapterGoOnToTheFirstChaptersEleventhLevel) {
    std::string script;
    for (int level = 8; level <= 10; ++level) script += Win(1, level) + kNext;
    script += kContinue;
    for (int level = 1; level <= 10; ++level) script += Win(2, level) + kNext;
    script += kContinue;
    script += Win(1, 11);
    e2e::Result r = Play({{"CurrentChapterIndex", 1},
                          {"CurrentLevelIndex", 0},
                          {"SelectedChapterIndex", 0},
                          {"SelectedLevelIndex", 7},
                          {"CurrentChapter1LevelIndex", 9}},
                         script);
    EXPECT_EQ(e2e::ErrorLines(r.output), "");
    // Done, and 1-11 won: the 12th is selected.
    EXPECT_EQ(Progress(Record()), (std::vector<int>{1, 1, 9, 0, 11, 11}));
}

// Once the game is done, the first chapter's 12th and last level won: every level of the chapter
// shows as passed from then on, and next goes on to the second chapter.
TEST_F(ProgressRun, WinningTheFirstChaptersLastLevelMarksItPassed) {
    e2e::Result r = Play({{"IsDoneChapter2", true},
                          {"CurrentChapterIndex", 1},
                          {"CurrentLevelIndex", 9},
                          {"SelectedChapterIndex", 0},
                          {"SelectedLevelIndex", 11},
                          {"CurrentChapter1LevelIndex", 11}},
                         Win(1, 12) + kNext + kContinue + Win(2, 1));
    EXPECT_EQ(e2e::ErrorLines(r.output), "");
    EXPECT_EQ(Progress(Record()), (std::vector<int>{1, 1, 9, 1, 1, 12}));
}

// A second-chapter level chosen while the player is still in the first chapter, won: next plays
// the level after it, and the player's own progress stays.
TEST_F(ProgressRun, NextAfterALevelChosenAheadPlaysTheLevelAfterIt) {
    e2e::Result r = Play({{"CurrentLevelIndex", 5},
                          {"SelectedChapterIndex", 1},
                          {"SelectedLevelIndex", 6},
                          {"CurrentChapter1LevelIndex", 5}},
                         Win(2, 7) + kNext + Win(2, 8));
    EXPECT_EQ(e2e::ErrorLines(r.output), "");
    EXPECT_EQ(Progress(Record()), (std::vector<int>{0, 0, 5, 1, 8, 5}));
}

// The win popup's replay plays the level just won, wherever the win moved the selection: after
// the furthest level of a chapter, after the last chapter's end, after a replay of the last level
// once the game is done, and after a level chosen ahead of the current one. The level is then won
// again, which only its own objects allow.
TEST_F(ProgressRun, ReplayAfterAWinPlaysTheLevelThatWasWon) {
    struct Case {
        const char* what;
        nlohmann::json record;
        int chapter, level;  // the level won, from 1
    } cases[] = {
        {"the first chapter's 10th as the furthest",
         {{"CurrentLevelIndex", 9}, {"SelectedLevelIndex", 9}, {"CurrentChapter1LevelIndex", 9}},
         1,
         10},
        {"the last chapter's last as the furthest",
         {{"CurrentChapterIndex", 1},
          {"CurrentLevelIndex", 9},
          {"SelectedChapterIndex", 1},
          {"SelectedLevelIndex", 9},
          {"CurrentChapter1LevelIndex", 9}},
         2,
         10},
        {"the last level again once done",
         {{"IsDoneChapter2", true},
          {"CurrentChapterIndex", 1},
          {"CurrentLevelIndex", 9},
          {"SelectedChapterIndex", 1},
          {"SelectedLevelIndex", 9},
          {"CurrentChapter1LevelIndex", 10}},
         2,
         10},
        {"a second-chapter level chosen from the first chapter",
         {{"CurrentLevelIndex", 5},
          {"SelectedChapterIndex", 1},
          {"SelectedLevelIndex", 6},
          {"CurrentChapter1LevelIndex", 5}},
         2,
         7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::Result r = Play(
            c.record, Win(c.chapter, c.level) + kReplay + Win(c.chapter, c.level) + "wait 1\n" + kReplay);
        EXPECT_EQ(e2e::ErrorLines(r.output), "");
        nlohmann::json record = Record();
        EXPECT_EQ(record["SelectedChapterIndex"], c.chapter - 1);
        EXPECT_EQ(record["SelectedLevelIndex"], c.level - 1);
    }
}

// The cheat console's jump to the first chapter's 4th level, made a moment after the first level's
// lamp was tapped: at some of these moments the level's win comes while the scene is being left.
// The jump lands on its level every time, and a win that came too late counts for nothing.
constexpr const char* kJumpToFourthLevel = R"(tap-object DevTools/CheatConsole/Button
tap-object DevTools/CheatConsole/Panel/Card/Jump/Chapter
tap-object DevTools/CheatConsole/Panel/Card/Keypad/Key1
tap-object DevTools/CheatConsole/Panel/Card/Jump/Level
tap-object DevTools/CheatConsole/Panel/Card/Keypad/Key4
tap-object DevTools/CheatConsole/Panel/Card/Jump/Go
)";

TEST_F(ProgressRun, AJumpDuringAWinningSequenceLandsOnItsLevelAndTheLateWinDoesNotCount) {
    int late = 0;
    for (const char* wait : {"0.4", "0.5", "0.6", "0.7", "0.8"}) {
        SCOPED_TRACE(wait);
        // The console's button goes to the left edge first, out of the lamp's way; Level_4 is
        // there to aim at only once the 4th level plays.
        const std::string lamp = "wait 1\ndrag 540 1850 200 1000 0.3\nwait 0.5\ntap-object Level_1/lamp\n";
        e2e::Result r = Play(nlohmann::json::object(), lamp + "wait " + wait + "\n" + kJumpToFourthLevel +
                                                           "wait 2\ntap-object Level_4\n");
        EXPECT_EQ(e2e::ErrorLines(r.output), "");
        nlohmann::json record = Record();
        EXPECT_EQ(record["SelectedChapterIndex"], 0);
        EXPECT_EQ(record["SelectedLevelIndex"], 3);
        if (r.output.find("[info] The game scene is being left: Win is ignored\n") != std::string::npos) {
            ++late;
            EXPECT_EQ(record["CurrentLevelIndex"], 0);
        }
    }
    EXPECT_GT(late, 0) << "no win came while the scene was being left";
}

}  // namespace
