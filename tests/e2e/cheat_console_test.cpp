// End to end: the cheat console through `trinkit`, headless, with input scripts. A development
// run drags the console's button to an edge, opens the panel, types a chapter and a level on its
// keypad and jumps there: the saved record differs from the one before only in its selection, and
// the game scene plays the chosen level. A shipped run has no console to aim at.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "e2e/trinkit_runner.h"
#include "engine/testing/testing.h"

namespace fs = std::filesystem;

namespace {

using e2e::Quote;

class CheatConsoleRun : public ::testing::Test {
  protected:
    e2e::Result Run(const std::string& args, const std::string& script) {
        fs::path file = dir.Write("script.txt", script);
        return e2e::RunTrinkit("--headless " + args + " --script " + Quote(file) + dd);
    }
    nlohmann::json Record() {
        e2e::Result r = e2e::RunTrinkit("prefs get GameData" + dd);
        return nlohmann::json::parse(r.output, nullptr, false);
    }
    engine::testing::TempDir dir;
    fs::path data = dir.Path() / "data";
    std::string dd = " --data-dir " + Quote(data);
};

TEST_F(CheatConsoleRun, ADevelopmentRunJumpsToTheTypedLevelAndTheRecordChangesOnlyItsSelection) {
    const std::string before =
        R"({"IsDoneChapter2":false,"CurrentChapterIndex":0,"CurrentLevelIndex":6,"SelectedChapterIndex":0,)"
        R"("SelectedLevelIndex":6,"CurrentChapter1LevelIndex":6,"FailCount":3,"IsAudioEnabled":false,)"
        R"("IsVibrationEnabled":true,"HintAmount":2})";
    ASSERT_EQ(e2e::RunTrinkit("prefs set GameData '" + before + "'" + dd).code, 0);
    const char* script = R"(wait 1
# The button waits at the top centre; dropped on the left half, it snaps to the left edge.
drag 540 1850 200 1000 0.3
wait 0.5
tap-object DevTools/CheatConsole/Button
wait 0.3
tap-object DevTools/CheatConsole/Panel/Card/Jump/Chapter
tap-object DevTools/CheatConsole/Panel/Card/Keypad/Key1
tap-object DevTools/CheatConsole/Panel/Card/Jump/Level
tap-object DevTools/CheatConsole/Panel/Card/Keypad/Key4
shot panel.png
tap-object DevTools/CheatConsole/Panel/Card/Jump/Go
wait 2
# Only there once the fourth level plays.
tap-object Level_4
shot level-4.png
quit
)";
    e2e::Result r = Run("--dev --scene Game", script);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
    nlohmann::json expected = nlohmann::json::parse(before);
    expected["SelectedLevelIndex"] = 3;
    EXPECT_EQ(Record(), expected);
    EXPECT_TRUE(fs::exists(data / "panel.png"));
    EXPECT_TRUE(fs::exists(data / "level-4.png"));
}

TEST_F(CheatConsoleRun, AShippedRunHasNoConsole) {
    e2e::Result r =
        Run("", "network on\nwait 5\ntap-object DevTools/CheatConsole/Button\ntap-object Level_1/lamp\nwait 2\nquit\n");
    ASSERT_EQ(r.code, 0) << r.output;
    const std::string missing = "[error] tap-object: there is no object 'DevTools/CheatConsole/Button'\n";
    size_t error = r.output.find("[error]");
    ASSERT_NE(error, std::string::npos) << r.output;
    EXPECT_EQ(error, r.output.find(missing)) << r.output;
    EXPECT_EQ(r.output.find("[error]", error + 1), std::string::npos) << "no other error: " << r.output;
    // The boot took the new player into the first level all the same, and it was won.
    EXPECT_EQ(Record()["CurrentLevelIndex"], 1);
}

}  // namespace
