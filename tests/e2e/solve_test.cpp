// End to end: `trinkit solve` on a level of the game and on small levels that cannot be won or
// strand the player; the script it writes wins when `trinkit` plays it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "e2e/trinkit_runner.h"
#include "engine/store/kv_store.h"
#include "engine/testing/testing.h"

namespace {

using e2e::Quote;
using e2e::Result;

// The tests run `trinkit solve` and read its report and exit code: 0 when the level can be won and
// has no dead end, 1 when it fails that or its script cannot be written, 2 for wrong arguments.
// The first test also plays the written script in the game and checks the saved progress. Levels
// that fail on purpose come from this content folder, given with --content; the other tests solve
// the game's own levels.
const std::string kFixtures = std::string(TRINKIT_TEST_DATA) + "/solve";

// A plain substring search. Expected texts that end in a line break pin the end of the line; those
// that end in "(" stop before the figures in the brackets.
bool Has(const Result& r, const std::string& text) {
    return r.output.find(text) != std::string::npos;
}

TEST(Solve, ALevelOfTheGameIsWonByTheScriptItWrites) {
    engine::testing::TempDir dir;
    // The folder "wins" does not exist yet; the command has to make it.
    Result r = e2e::RunTrinkit("solve 1-3 --script-dir " + Quote(dir.Path() / "wins"));
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(Has(r, "Level 1-3: winnable in 1 action (")) << r.output;
    EXPECT_TRUE(Has(r, "  shortest win: drag Level_3/can onto Level_3/pot\n")) << r.output;
    EXPECT_TRUE(Has(r, "  loses: drag Level_3/poison onto Level_3/pot\n")) << r.output;
    EXPECT_TRUE(Has(r, "solve: 1 level can be won and has no dead end (")) << r.output;
    auto script = dir.Path() / "wins" / "level_1-3_win.txt";
    EXPECT_TRUE(Has(r, "  script: " + script.string() + "\n")) << r.output;
    EXPECT_NE(e2e::ReadText(script).find("drag-object Level_3/can Level_3/pot 0.2\n"), std::string::npos)
        << e2e::ReadText(script);

    // Played on a player who has reached the level, it passes it.
    auto data = dir.Path() / "data";
    std::string dd = " --data-dir " + Quote(data);
    // The saved indexes count from 0, so 2 stands for level 1-3. Without this record the script
    // would not meet the level it was written for.
    ASSERT_EQ(e2e::RunTrinkit("prefs set GameData '{\"CurrentLevelIndex\":2,\"SelectedLevelIndex\":2,"
                              "\"CurrentChapter1LevelIndex\":2}'" + dd)
                  .code,
              0);
    Result played = e2e::RunTrinkit("--headless --dev --scene Game --script " + Quote(script) + dd);
    EXPECT_EQ(played.code, 0) << played.output;
    std::string error;
    auto store = engine::KeyValueStore::Open(data / "prefs.db", &error);
    ASSERT_TRUE(store) << error;
    auto record = nlohmann::json::parse(store->GetString("GameData"));
    // Passing the level moves the index from 2 to 3, and a FailCount of 0 shows that no attempt
    // was lost on the way.
    EXPECT_EQ(record["CurrentLevelIndex"], 3) << record.dump();
    EXPECT_EQ(record["FailCount"], 0) << record.dump();
}

TEST(Solve, ALevelThatStrandsThePlayerOrCannotBeWonFails) {
    // Being winnable is not enough: one move that leaves the player stuck makes the code 1.
    Result stranded = e2e::RunTrinkit("solve --content " + Quote(kFixtures) + " 1-1");
    EXPECT_EQ(stranded.code, 1) << stranded.output;
    EXPECT_TRUE(Has(stranded, "Level 1-1: winnable in 1 action, with 1 DEAD END (")) << stranded.output;
    EXPECT_TRUE(Has(stranded, "  dead end after: drag DeadEnd/key onto DeadEnd/bin\n")) << stranded.output;
    EXPECT_TRUE(Has(stranded, "solve: 1 of 1 level cannot be won or has a dead end: 1-1 (")) << stranded.output;

    Result unwinnable = e2e::RunTrinkit("solve --content " + Quote(kFixtures) + " 1-2");
    EXPECT_EQ(unwinnable.code, 1) << unwinnable.output;
    EXPECT_TRUE(Has(unwinnable, "Level 1-2: CANNOT BE WON (")) << unwinnable.output;
    EXPECT_TRUE(Has(unwinnable, "  no move ever acted on: OutOfReach/plug, OutOfReach/socket\n")) << unwinnable.output;
    // The limit of 2 actions ends the search early, and the report then tells how near the deepest
    // states came: 1 of the chest's 2 conditions.
    Result short_ = e2e::RunTrinkit("solve --content " + Quote(kFixtures) + " 1-4 --max-actions 2");
    EXPECT_TRUE(Has(short_, "  short at the deepest states (2 actions in): Tray/chest has 1 of 2 conditions met\n"))
        << short_.output;

    // The name is well formed, so a level that does not exist gives code 1 and not the usage error
    // 2. The report names the file it looked for, chapter 7 and level 1.
    Result missing = e2e::RunTrinkit("solve 7-1");
    EXPECT_EQ(missing.code, 1) << missing.output;
    EXPECT_TRUE(Has(missing, "Level 7-1: does not start\n")) << missing.output;
    EXPECT_TRUE(Has(missing, "resources/Chapter 7/Level_1.json")) << missing.output;
}

// A script folder that cannot be written fails the run, whatever the levels say.
TEST(Solve, AScriptFolderThatCannotBeWrittenFails) {
    engine::testing::TempDir dir;
    // A plain file in the place of the parent folder stops the creation of "wins" for any user,
    // which permission bits would not do for a superuser.
    dir.Write("taken", "a file where the folder would go");
    Result r = e2e::RunTrinkit("solve 1-1 --script-dir " + Quote(dir.Path() / "taken" / "wins"));
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_TRUE(Has(r, "  the script could not be written to ")) << r.output;
    EXPECT_TRUE(Has(r, "trinkit: solve: 1 script could not be written to ")) << r.output;
}

// A level that takes longer than a second shows its progress on a terminal only: through a pipe
// the output is the report alone.
TEST(Solve, OutputThatIsNotATerminalGetsNoProgressLine) {
    // RunTrinkit reads through a pipe, which is what makes the output something other than a
    // terminal here.
    Result r = e2e::RunTrinkit("solve 2-10");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_FALSE(Has(r, "searching:")) << r.output;
    EXPECT_FALSE(Has(r, "\r")) << r.output;
    // The report has to be the very first thing printed, with nothing ahead of it.
    EXPECT_EQ(r.output.rfind("Level 2-10: winnable in 10 actions (", 0), 0u) << r.output;
}

TEST(Solve, BadArgumentsAreUsageErrors) {
    struct Case {
        std::string args;
        std::string says;
    } cases[] = {
        {"0-1", "a level is named C-L, chapter and level counted from 1 (1-4), not '0-1'"},
        {"1-", "not '1-'"},
        {"one-two", "not 'one-two'"},
        {"1-2 1-3", "one level at a time (or all): '1-3' is one too many"},
        {"--max-actions 0", "--max-actions needs a whole number from 1 to 1000, not '0'"},
        {"--max-actions", "--max-actions needs a value"},
        {"--wobble", "unknown option: --wobble"},
        {"--content /nonexistent/folder", "does not exist"},
    };
    for (const auto& c : cases) {
        Result r = e2e::RunTrinkit("solve " + c.args);
        // Each of these is refused as a usage error with code 2, never with the 1 of a level that
        // fails.
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
        EXPECT_TRUE(Has(r, c.says)) << c.args << "\n" << r.output;
    }
    // Asking for help without naming a level is not an error.
    EXPECT_EQ(e2e::RunTrinkit("solve --help").code, 0);
}

}  // namespace
