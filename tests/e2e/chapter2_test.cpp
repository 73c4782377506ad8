// End to end: the second chapter. Every level is searched by `trinkit solve`: it can be won, has
// no dead end, its shortest win is no longer than its design notes say, and its hand-written loss
// ends on a move the solver knows loses. Then every script plays its level headless through
// `trinkit`, checking the saved record: a win moves the player on (from the last level to the
// first chapter's eleventh), a loss counts a fail and leaves the progress where it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/trinkit_runner.h"
#include "engine/testing/testing.h"

namespace et = engine::testing;

namespace {

using e2e::Quote;

constexpr int kLevels = 10;

const std::filesystem::path kScripts = std::filesystem::path(TRINKIT_TEST_DATA) / "chapter2";

// The steps each level's notes give ("## N. Title" ... "- Steps: K"), by level from 1.
std::map<int, int> StepsInNotes() {
    std::ifstream in(std::filesystem::path(TRINKIT_SOURCE_CONTENT) / "templates/levels/chapter2/LEVELS.md");
    std::map<int, int> steps;
    const std::regex heading(R"(^## (\d+)\. )"), count(R"(^- Steps: (\d+))");
    int level = 0;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, heading)) level = std::stoi(m[1]);
        if (level > 0 && std::regex_search(line, m, count)) steps[level] = std::stoi(m[1]);
    }
    return steps;
}

// The last tap or drag of a script in the solver's words: "tap X", "drag X onto Y".
std::string LastMove(const std::filesystem::path& script) {
    std::ifstream in(script);
    std::string last;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string command, from, to;
        words >> command >> from >> to;
        if (command == "tap-object") last = "tap " + from;
        if (command == "drag-object") last = "drag " + from + " onto " + to;
    }
    return last;
}

// The moves that `trinkit solve` reports as losing: "  loses: MOVE (after: ...)".
std::vector<std::string> LosingMoves(const std::string& report) {
    std::vector<std::string> moves;
    std::istringstream lines(report);
    const std::string tag = "  loses: ";
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(tag)) continue;
        std::string move = line.substr(tag.size());
        move = move.substr(0, move.find(" (after: "));
        moves.push_back(move);
    }
    return moves;
}

class ChapterTwoSolved : public ::testing::TestWithParam<int> {};

TEST_P(ChapterTwoSolved, CanBeWonWithinItsStepsAndItsLossIsOneTheSolverKnows) {
    const int level = GetParam();
    const std::string name = "2-" + std::to_string(level);
    std::map<int, int> notes = StepsInNotes();
    ASSERT_TRUE(notes.contains(level)) << "LEVELS.md gives no steps for level " << level;

    e2e::Result r = e2e::RunTrinkit("solve " + name);
    EXPECT_EQ(r.code, 0) << r.output;  // winnable, no dead end
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.output, m, std::regex("Level " + name + R"(: winnable in (\d+) action)")))
        << r.output;
    EXPECT_LE(std::stoi(m[1]), notes[level]) << r.output;
    EXPECT_EQ(r.output.find("  dead end after: "), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("the search stopped at its limits"), std::string::npos) << r.output;
    // Nothing goes wrong while the solver plays.
    EXPECT_EQ(r.output.find("  while playing: "), std::string::npos) << r.output;

    const std::filesystem::path loss = kScripts / ("level_" + std::to_string(level) + "_lose.txt");
    std::vector<std::string> losing = LosingMoves(r.output);
    if (!std::filesystem::exists(loss)) {
        EXPECT_EQ(losing, std::vector<std::string>{}) << "a level that can be lost has a loss script";
        return;
    }
    std::string move = LastMove(loss);
    EXPECT_NE(std::find(losing.begin(), losing.end(), move), losing.end())
        << move << " is not among " << ::testing::PrintToString(losing);
}

INSTANTIATE_TEST_SUITE_P(Levels, ChapterTwoSolved, ::testing::Range(1, kLevels + 1),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return "level_" + std::to_string(param.param);
                         });

// --- the scripts, played ------------------------------------------------------------------

struct Play {
    std::string script;  // below tests/data/chapter2/
    int level;           // index from 0: Chapter 2/Level_{level + 1}
    bool wins;
};

void PrintTo(const Play& p, std::ostream* os) {
    *os << p.script;
}

class ChapterTwo : public ::testing::TestWithParam<Play> {
  protected:
    // Plays the script on a player who has finished the first chapter's ten levels and reached
    // the level, and returns the record saved at the quit, as `trinkit prefs get` shows it.
    nlohmann::json PlayLevel(const Play& p) {
        std::string dd = " --data-dir " + Quote(dir_.Path() / "data");
        nlohmann::json record = {{"CurrentChapterIndex", 1},
                                 {"CurrentLevelIndex", p.level},
                                 {"SelectedChapterIndex", 1},
                                 {"SelectedLevelIndex", p.level},
                                 {"CurrentChapter1LevelIndex", 9}};
        EXPECT_EQ(e2e::RunTrinkit("prefs set GameData '" + record.dump() + "'" + dd).code, 0);
        e2e::Result r =
            e2e::RunTrinkit("--headless --dev --scene Game --script " + Quote(kScripts / p.script) + dd);
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;  // nothing goes wrong on the way
        e2e::Result saved = e2e::RunTrinkit("prefs get GameData" + dd);
        EXPECT_EQ(saved.code, 0) << saved.output;
        return nlohmann::json::parse(saved.output, nullptr, false);
    }

    et::TempDir dir_;
};

TEST_P(ChapterTwo, TheScriptEndsTheLevelAsDesigned) {
    const Play& p = GetParam();
    nlohmann::json record = PlayLevel(p);
    ASSERT_TRUE(record.is_object()) << record.dump();
    EXPECT_EQ(record["FailCount"], p.wins ? 0 : 1);
    if (!p.wins || p.level < kLevels - 1) {
        const int next = p.wins ? p.level + 1 : p.level;
        EXPECT_EQ(record["IsDoneChapter2"], false);
        EXPECT_EQ(record["CurrentChapterIndex"], 1);
        EXPECT_EQ(record["CurrentLevelIndex"], next);
        EXPECT_EQ(record["SelectedChapterIndex"], 1);
        EXPECT_EQ(record["SelectedLevelIndex"], next);
        EXPECT_EQ(record["CurrentChapter1LevelIndex"], 9);
        return;
    }
    // The last level of the last chapter: done, and on to the first chapter's eleventh level.
    EXPECT_EQ(record["IsDoneChapter2"], true);
    EXPECT_EQ(record["CurrentChapterIndex"], 1);
    EXPECT_EQ(record["CurrentLevelIndex"], kLevels - 1);
    EXPECT_EQ(record["SelectedChapterIndex"], 0);
    EXPECT_EQ(record["SelectedLevelIndex"], 10);
    EXPECT_EQ(record["CurrentChapter1LevelIndex"], 10);
}

// Every script of the folder, by level, the win before the loss.
std::vector<Play> Scripts() {
    std::vector<Play> plays;
    const std::regex name(R"(level_(\d+)_(win|lose)\.txt)");
    for (const auto& entry : std::filesystem::directory_iterator(kScripts)) {
        std::string file = entry.path().filename().string();
        std::smatch m;
        if (std::regex_match(file, m, name)) plays.push_back({file, std::stoi(m[1]) - 1, m[2] == "win"});
    }
    std::sort(plays.begin(), plays.end(), [](const Play& a, const Play& b) {
        return a.level != b.level ? a.level < b.level : a.wins > b.wins;
    });
    return plays;
}

INSTANTIATE_TEST_SUITE_P(Levels, ChapterTwo, ::testing::ValuesIn(Scripts()),
                         [](const ::testing::TestParamInfo<Play>& param) {
                             return param.param.script.substr(
                                 0, param.param.script.size() - 4);  // without ".txt"
                         });

// Each level has its win, and the folder holds nothing but the levels' scripts.
TEST(ChapterTwoScripts, EveryLevelHasAWinScript) {
    std::vector<Play> plays = Scripts();
    for (int level = 0; level < kLevels; ++level)
        EXPECT_TRUE(std::any_of(plays.begin(), plays.end(),
                                [&](const Play& p) { return p.level == level && p.wins; }))
            << "no level_" << level + 1 << "_win.txt";
    EXPECT_EQ(plays.size(), static_cast<size_t>(std::distance(std::filesystem::directory_iterator(kScripts),
                                                              std::filesystem::directory_iterator())));
}

}  // namespace
