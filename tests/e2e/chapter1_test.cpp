// End to end: every level of the first chapter played headless through `trinkit` with an input
// script, checking the saved record after quit. Winning advances the progress; a wrong move
// loses and counts a fail. Levels 11 and 12 are played by a player who has finished every
// chapter, for whom they open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/trinkit_runner.h"
#include "engine/store/kv_store.h"
#include "engine/testing/testing.h"

namespace et = engine::testing;

namespace {

using e2e::Quote;

constexpr int kChapterOneLevels = 12;
constexpr int kOpenFromTheStart = 10;
// The chapters as the game declares them once its second chapter is there.
const std::vector<int> kLevelAmount = {kChapterOneLevels, 10};

struct Play {
    std::string script;  // below tests/data/chapter1/
    int level;           // index from 0: Chapter 1/Level_{level + 1}
    bool wins;
};

void PrintTo(const Play& p, std::ostream* os) {
    *os << p.script;
}

class ChapterOne : public ::testing::TestWithParam<Play> {
  protected:
    void SetUp() override {
        // The game's core; while it declares only the first chapter's first ten levels (the second
        // chapter, after which the last two open, is not there yet), an overlay declares both
        // chapters. No level of the second chapter is played here.
        std::ifstream in(std::filesystem::path(TRINKIT_SOURCE_CONTENT) / "templates" / "Core.json");
        nlohmann::json core = nlohmann::json::parse(in, nullptr, false);
        ASSERT_TRUE(core.is_object());
        nlohmann::json* config = nullptr;
        for (auto& c : core["components"])
            if (c["type"] == "ConfigManager") config = &c;
        ASSERT_TRUE(config);
        levelAmount_ = (*config)["LevelAmount"].get<std::vector<int>>();
        ASSERT_FALSE(levelAmount_.empty());
        if (levelAmount_[0] >= kChapterOneLevels) {
            ASSERT_GE(levelAmount_.size(), 2u);
            return;
        }
        levelAmount_ = kLevelAmount;
        (*config)["LevelAmount"] = levelAmount_;
        std::filesystem::path overlay = dir_.Path() / "content";
        std::filesystem::create_directories(overlay / "templates");
        std::ofstream(overlay / "templates" / "Core.json") << core.dump();
        contentArg_ = " --content " + Quote(overlay);
    }

    int Chapters() const { return static_cast<int>(levelAmount_.size()); }

    // Plays the script on a player for whom the level is open and returns the saved record.
    nlohmann::json PlayLevel(const Play& p) {
        auto data = dir_.Path() / "data";
        std::string dd = " --data-dir " + Quote(data);
        nlohmann::json record = {{"SelectedChapterIndex", 0},
                                 {"SelectedLevelIndex", p.level},
                                 {"CurrentChapter1LevelIndex", p.level}};
        if (p.level < kOpenFromTheStart) {
            record["CurrentChapterIndex"] = 0;
            record["CurrentLevelIndex"] = p.level;
        } else {
            // Every chapter passed: the current level stays on the last level of the last one.
            record["IsDoneChapter2"] = true;
            record["CurrentChapterIndex"] = Chapters() - 1;
            record["CurrentLevelIndex"] = levelAmount_.back() - 1;
        }
        EXPECT_EQ(e2e::RunTrinkit("prefs set GameData '" + record.dump() + "'" + dd).code, 0);
        std::string script = std::string(TRINKIT_TEST_DATA) + "/chapter1/" + p.script;
        e2e::Result r =
            e2e::RunTrinkit("--headless --dev --scene Game --script " + Quote(script) + contentArg_ + dd);
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_EQ(e2e::ErrorLines(r.output), "") << r.output;
        std::string error;
        auto store = engine::KeyValueStore::Open(data / "prefs.db", &error);
        if (!store) {
            ADD_FAILURE() << error;
            return {};
        }
        return nlohmann::json::parse(store->GetString("GameData"), nullptr, false);
    }

    et::TempDir dir_;
    std::vector<int> levelAmount_;
    std::string contentArg_;
};

TEST_P(ChapterOne, TheScriptEndsTheLevelAsDesigned) {
    const Play& p = GetParam();
    nlohmann::json record = PlayLevel(p);
    ASSERT_TRUE(record.is_object()) << record.dump();
    const bool later = p.level >= kOpenFromTheStart;
    if (!p.wins) {
        // A loss counts a fail and leaves the progress where it was.
        EXPECT_EQ(record["FailCount"], 1);
        EXPECT_EQ(record["SelectedChapterIndex"], 0);
        EXPECT_EQ(record["SelectedLevelIndex"], p.level);
        EXPECT_EQ(record["CurrentChapterIndex"], later ? Chapters() - 1 : 0);
        EXPECT_EQ(record["IsDoneChapter2"], later);
        return;
    }
    EXPECT_EQ(record["FailCount"], 0);
    if (p.level < kOpenFromTheStart - 1) {
        EXPECT_EQ(record["CurrentLevelIndex"], p.level + 1);
        EXPECT_EQ(record["SelectedLevelIndex"], p.level + 1);
        EXPECT_EQ(record["CurrentChapter1LevelIndex"], p.level + 1);
        EXPECT_EQ(record["IsDoneChapter2"], false);
    } else if (p.level == kOpenFromTheStart - 1) {
        // On to the second chapter.
        EXPECT_EQ(record["IsDoneChapter2"], false);
        EXPECT_EQ(record["CurrentChapterIndex"], 1);
        EXPECT_EQ(record["CurrentLevelIndex"], 0);
        EXPECT_EQ(record["SelectedChapterIndex"], 1);
        EXPECT_EQ(record["SelectedLevelIndex"], 0);
    } else {
        // Levels 11 and 12 lead on through the first chapter, then to the second; the current
        // level stays where the player finished. The 12th passed, the whole chapter shows passed.
        EXPECT_EQ(record["IsDoneChapter2"], true);
        EXPECT_EQ(record["CurrentChapterIndex"], Chapters() - 1);
        const bool last = p.level == kChapterOneLevels - 1;
        EXPECT_EQ(record["SelectedChapterIndex"], last ? 1 : 0);
        EXPECT_EQ(record["SelectedLevelIndex"], last ? 0 : p.level + 1);
        EXPECT_EQ(record["CurrentChapter1LevelIndex"], p.level + 1);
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
                      Play{"level_10_win.txt", 9, true}, Play{"level_10_lose.txt", 9, false},
                      Play{"level_11_win.txt", 10, true}, Play{"level_12_win.txt", 11, true},
                      Play{"level_12_lose.txt", 11, false}),
    [](const ::testing::TestParamInfo<Play>& param) {
        return param.param.script.substr(0, param.param.script.size() - 4);  // without ".txt"
    });

}  // namespace
