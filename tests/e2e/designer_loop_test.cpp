// End to end: the designer's loop through `trinkit`: one field of the record set from the command
// line, a development run started at a level, and a run that loads its level again when a file of
// the designer's folder changes.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "e2e/trinkit_runner.h"
#include "engine/testing/testing.h"

namespace {

using e2e::Quote;
using e2e::Result;

class DesignerLoop : public ::testing::Test {
  protected:
    Result Run(const std::string& args) { return e2e::RunTrinkit(args + " --data-dir " + Quote(data())); }
    nlohmann::json Record() {
        Result r = Run("prefs get GameData");
        EXPECT_EQ(r.code, 0) << r.output;
        return nlohmann::json::parse(r.output, nullptr, false);
    }
    std::filesystem::path data() const { return dir.Path() / "data"; }

    engine::testing::TempDir dir;
};

TEST_F(DesignerLoop, SetFieldChangesOneFieldOfTheRecord) {
    ASSERT_EQ(Run("prefs set-field GameData CurrentLevelIndex 4").code, 0);
    ASSERT_EQ(Run("prefs set-field GameData HintAmount 7").code, 0);
    nlohmann::json record = Record();
    EXPECT_EQ(record["CurrentLevelIndex"], 4);
    EXPECT_EQ(record["HintAmount"], 7);
    EXPECT_EQ(record["IsAudioEnabled"], true);

    // What the next run would not read as it is, and what is no text, are refused as usage errors
    // and change nothing.
    const std::string before = Run("prefs get GameData").output;
    struct Case {
        std::string value, says;
    } wrong[] = {
        {"HintAmount lots", "'lots' is not a value for GameData.HintAmount"},
        {"SelectedLevelIndex -7", "'-7' is not a value for GameData.SelectedLevelIndex: the next run would not keep it"},
        {"SelectedLevelIndex 2147483647", "'2147483647' is not a value for GameData.SelectedLevelIndex"},
        {"FailCount \"$(printf '\\377')\"", "the value for GameData.FailCount is not text"},
    };
    for (const Case& c : wrong) {
        Result r = Run("prefs set-field GameData " + c.value);
        EXPECT_EQ(r.code, 2) << c.value << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.value << "\n" << r.output;
        EXPECT_EQ(Run("prefs get GameData").output, before);
    }
    EXPECT_EQ(Run("prefs set-field GameData HintAmount").code, 2);
}

TEST_F(DesignerLoop, LevelStartsTheGameSceneThereAndTheRecordKeepsItsOtherFields) {
    ASSERT_EQ(Run("prefs set-field GameData CurrentLevelIndex 4").code, 0);
    ASSERT_EQ(Run("prefs set-field GameData HintAmount 7").code, 0);
    // The third level's hand-written win, played on the level chosen on the command line.
    Result r = Run("--headless --dev --level 1-3 --script " +
                   Quote(std::string(TRINKIT_TEST_DATA) + "/chapter1/level_3_win.txt"));
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("[info] The game scene plays level 1-3\n"), std::string::npos) << r.output;
    nlohmann::json record = Record();
    // A replay of a level behind the current one moves the selection on to the next.
    EXPECT_EQ(record["SelectedLevelIndex"], 3) << record.dump();
    EXPECT_EQ(record["CurrentLevelIndex"], 4) << record.dump();
    EXPECT_EQ(record["HintAmount"], 7) << record.dump();
}

TEST_F(DesignerLoop, LevelIsForDevelopmentRunsOfLevelsThatExist) {
    struct Case {
        std::string args;
        std::string says;
    } cases[] = {
        {"--headless --level 1-3", "--level is for development runs: add --dev"},
        {"--headless --watch", "--watch is for development runs: add --dev"},
        {"--headless --dev --level 1-3 --scene Home", "--level starts the game scene; it does not go with --scene Home"},
        {"--headless --dev --level 0-3", "--level needs a level named C-L, chapter and level counted from 1 (1-4), "
                                         "not '0-3'"},
        {"--headless --dev --level 1-13", "there is no level 1-13: no content folder has resources/Chapter "
                                          "1/Level_13.json"},
    };
    for (const auto& c : cases) {
        Result r = Run(c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    }
    EXPECT_FALSE(std::filesystem::exists(data() / "prefs.db"));  // nothing was played, nothing written
}

TEST_F(DesignerLoop, WatchLoadsTheLevelAgainWhenAFileOfTheFolderChanges) {
    auto overlay = dir.Path() / "mine";
    std::filesystem::create_directories(overlay);
    auto out = dir.Path() / "out.txt";
    e2e::BackgroundRun run("--headless --dev --watch --level 1-1 --content " + Quote(overlay) + " --data-dir " +
                               Quote(data()),
                           out);
    ASSERT_TRUE(e2e::WaitForText(out, {"The game scene plays level 1-1"}, 30)) << e2e::ReadText(out);

    // A broken copy of the level: loading it again says what is wrong with it.
    std::ifstream original(std::string(TRINKIT_SOURCE_CONTENT) + "/templates/levels/chapter1/Level_1.json");
    std::string text((std::istreambuf_iterator<char>(original)), std::istreambuf_iterator<char>());
    const std::string lamp = "sprites/chapter1/l1/lamp.svg";
    ASSERT_NE(text.find(lamp), std::string::npos);
    text.replace(text.find(lamp), lamp.size(), "sprites/chapter1/l1/lantern.svg");
    std::filesystem::create_directories(overlay / "templates/levels/chapter1");
    std::ofstream(overlay / "templates/levels/chapter1/Level_1.json") << text;

    const std::string changed =
        "[info] Content changed: " + (overlay / "templates/levels/chapter1/Level_1.json").string() +
        "; loading the scene 'Game' again";
    // The file may come in time for the first load too; what counts is the load after the change.
    const std::string broken = "there is no asset 'sprites/chapter1/l1/lantern.svg'";
    auto loadedAgain = [&] {
        std::string now = e2e::ReadText(out);
        size_t at = now.find(changed);
        return at != std::string::npos && now.find(broken, at) != std::string::npos;
    };
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!loadedAgain() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(loadedAgain()) << e2e::ReadText(out);
    run.Signal(SIGTERM);
    Result r = run.Wait(30);
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(Record()["SelectedLevelIndex"], 0);
}

}  // namespace
