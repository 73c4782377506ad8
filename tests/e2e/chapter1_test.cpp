// End to end: every level of the first chapter played headless through `trinkit` with an input
// script, checking the saved record after quit. Winning advances the progress; a wrong move
// loses and counts a fail.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "e2e/trinkit_runner.h"
#include "engine/store/kv_store.h"
#include "engine/testing/testing.h"

namespace et = engine::testing;

namespace {

using e2e::Quote;

struct Play {
    std::string script;  // below tests/data/chapter1/
    int level;           // index from 0: Chapter 1/Level_{level + 1}
    bool wins;
};

void PrintTo(const Play& p, std::ostream* os) {
    *os << p.script;
}

// The error lines of a run.
std::string Errors(const std::string& output) {
    std::istringstream lines(output);
    std::string out;
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("[error]")) out += line + "\n";
    return out;
}

class ChapterOne : public ::testing::TestWithParam<Play> {
  protected:
    // Plays the script on a player who has reached the level and returns the saved record.
    nlohmann::json PlayLevel(const Play& p) {
        auto data = dir_.Path() / "data";
        std::string dd = " --data-dir " + Quote(data);
        std::string at = std::to_string(p.level);
        std::string record = R"({"CurrentLevelIndex":)" + at + R"(,"SelectedLevelIndex":)" + at +
                             R"(,"CurrentChapter1LevelIndex":)" + at + "}";
        EXPECT_EQ(e2e::RunTrinkit("prefs set GameData '" + record + "'" + dd).code, 0);
        std::string script = std::string(TRINKIT_TEST_DATA) + "/chapter1/" + p.script;
        e2e::Result r = e2e::RunTrinkit("--headless --dev --scene Game --script " + Quote(script) + dd);
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_EQ(Errors(r.output), "") << r.output;
        std::string error;
        auto store = engine::KeyValueStore::Open(data / "prefs.db", &error);
        if (!store) {
            ADD_FAILURE() << error;
            return {};
        }
        return nlohmann::json::parse(store->GetString("GameData"), nullptr, false);
    }

    et::TempDir dir_;
};

TEST_P(ChapterOne, TheScriptEndsTheLevelAsDesigned) {
    const Play& p = GetParam();
    nlohmann::json record = PlayLevel(p);
    ASSERT_TRUE(record.is_object()) << record.dump();
    if (!p.wins) {
        // A loss counts a fail and leaves the progress where it was.
        EXPECT_EQ(record["FailCount"], 1);
        EXPECT_EQ(record["SelectedLevelIndex"], p.level);
        EXPECT_EQ(record["CurrentLevelIndex"], p.level);
        return;
    }
    EXPECT_EQ(record["FailCount"], 0);
    if (p.level < 9) {
        EXPECT_EQ(record["CurrentLevelIndex"], p.level + 1);
        EXPECT_EQ(record["SelectedLevelIndex"], p.level + 1);
        EXPECT_EQ(record["CurrentChapter1LevelIndex"], p.level + 1);
        EXPECT_EQ(record["IsDoneChapter2"], false);
    } else {
        // The last level of the only chapter: the progress keeps the first chapter's later levels.
        EXPECT_EQ(record["IsDoneChapter2"], true);
        EXPECT_EQ(record["CurrentLevelIndex"], 9);
        EXPECT_EQ(record["SelectedLevelIndex"], 10);
        EXPECT_EQ(record["CurrentChapter1LevelIndex"], 10);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ChapterOne,
    ::testing::Values(Play{"level_1_win.txt", 0, true}, Play{"level_2_win.txt", 1, true},
                      Play{"level_3_win.txt", 2, true}, Play{"level_3_lose.txt", 2, false},
                      Play{"level_4_win.txt", 3, true}, Play{"level_5_win.txt", 4, true},
                      Play{"level_5_lose.txt", 4, false}, Play{"level_6_win.txt", 5, true},
                      Play{"level_7_win.txt", 6, true}, Play{"level_8_win.txt", 7, true},
                      Play{"level_9_win.txt", 8, true}, Play{"level_9_lose.txt", 8, false},
                      Play{"level_10_win.txt", 9, true}, Play{"level_10_lose.txt", 9, false}),
    [](const ::testing::TestParamInfo<Play>& param) {
        return param.param.script.substr(0, param.param.script.size() - 4);  // without ".txt"
    });

}  // namespace
