// End to end: a level made for the test is lost and then won through `trinkit` headless with
// input scripts, and the record saved at quit shows the fail count and the progress.
#include <gtest/gtest.h>

#include <string>

#include "e2e/trinkit_runner.h"
#include "engine/store/kv_store.h"
#include "engine/testing/testing.h"

namespace {

class GameplayRun : public ::testing::Test {
  protected:
    // Plays the game scene on the test levels with the script, then reads the saved record.
    std::string Play(const std::string& script) {
        auto file = dir.Write("play.txt", script);
        e2e::Result r = e2e::RunTrinkit(
            "--headless --dev --scene Game --data-dir " + e2e::Quote(dir.Path() / "data") + " --content " +
            e2e::Quote(TRINKIT_TEST_DATA "/gameplay") + " --script " + e2e::Quote(file));
        EXPECT_EQ(r.code, 0) << r.output;
        output = r.output;
        std::string error;
        auto store = engine::KeyValueStore::Open(dir.Path() / "data" / "prefs.db", &error);
        if (!store) return "no store: " + error;
        return store->GetString("GameData");
    }

    engine::testing::TempDir dir;
    std::string output;
};

TEST_F(GameplayRun, ALostLevelCountsTheFailAndAWonLevelMovesTheProgressOn) {
    std::string lost = Play("frames 5\ntap-object KeyAndDoor/bomb\nwait 0.5\nquit\n");
    EXPECT_EQ(
        lost,
        R"({"IsDoneChapter2":false,"CurrentChapterIndex":0,"CurrentLevelIndex":0,"SelectedChapterIndex":0,)"
        R"("SelectedLevelIndex":0,"CurrentChapter1LevelIndex":0,"FailCount":1,"IsAudioEnabled":true,)"
        R"("IsVibrationEnabled":true,"HintAmount":1})")
        << output;

    std::string won = Play("frames 5\ndrag-object KeyAndDoor/key KeyAndDoor/door 0.4\nwait 1\nquit\n");
    EXPECT_EQ(
        won,
        R"({"IsDoneChapter2":false,"CurrentChapterIndex":0,"CurrentLevelIndex":1,"SelectedChapterIndex":0,)"
        R"("SelectedLevelIndex":1,"CurrentChapter1LevelIndex":1,"FailCount":0,"IsAudioEnabled":true,)"
        R"("IsVibrationEnabled":true,"HintAmount":1})")
        << output;
}

}  // namespace
