// End to end: the `trinkit` binary on a fresh data folder, driven by input scripts.
#include <gtest/gtest.h>

#include <string>

#include "e2e/trinkit_runner.h"
#include "engine/kv_store.h"
#include "engine/testing.h"

namespace et = engine::testing;

namespace {

using e2e::Quote;
using e2e::Result;
e2e::Result RunTk(const std::string& args) { return e2e::RunTrinkit(args); }

TEST(Trinkit, AHeadlessDevRunSavesTheRecordWhenItsScriptEnds) {
    et::TempDir dir;
    auto data = dir.Path() / "data";
    auto script = dir.Write("play.txt", "# a short run\nwait 0.5\npause\nresume\nfocus off\nfocus on\nframes 3\n");
    Result r = RunTk("--headless --dev --data-dir " + Quote(data) + " --script " + Quote(script));
    ASSERT_EQ(r.code, 0) << r.output;
    std::string error;
    auto store = engine::KeyValueStore::Open(data / "prefs.db", &error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->GetString("GameData"),
              R"({"IsDoneChapter2":false,"CurrentChapterIndex":0,"CurrentLevelIndex":0,"SelectedChapterIndex":0,)"
              R"("SelectedLevelIndex":0,"CurrentChapter1LevelIndex":0,"FailCount":0,"IsAudioEnabled":true,)"
              R"("IsVibrationEnabled":true,"HintAmount":1})");
    EXPECT_TRUE(std::filesystem::exists(data / "trinkit.log"));
}

TEST(Trinkit, PrefsCommandSetsUpAStateThatARunKeeps) {
    et::TempDir dir;
    std::string dd = " --data-dir " + Quote(dir.Path());
    ASSERT_EQ(RunTk("prefs set GameData '{\"CurrentLevelIndex\":3,\"HintAmount\":5}'" + dd).code, 0);
    Result got = RunTk("prefs get GameData" + dd);
    EXPECT_EQ(got.output, "{\"CurrentLevelIndex\":3,\"HintAmount\":5}\n");
    ASSERT_EQ(RunTk("--headless --dev --frames 5" + dd).code, 0);
    got = RunTk("prefs get GameData" + dd);
    EXPECT_NE(got.output.find("\"CurrentLevelIndex\":3"), std::string::npos) << got.output;
    EXPECT_NE(got.output.find("\"HintAmount\":5"), std::string::npos);
    ASSERT_EQ(RunTk("prefs set Other x" + dd).code, 0);
    EXPECT_EQ(RunTk("prefs list" + dd).output.find("Other\tx"), RunTk("prefs list" + dd).output.find("Other"));
    EXPECT_EQ(RunTk("prefs delete Other" + dd).code, 0);
    Result missing = RunTk("prefs get Other" + dd);
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.output.find("there is no key 'Other'"), std::string::npos);
}

TEST(Trinkit, WrongCommandLinesAndScriptsSayWhatIsWrong) {
    et::TempDir dir;
    std::string dd = " --data-dir " + Quote(dir.Path());
    struct Case {
        std::string args;
        int code;
        std::string says;
    } cases[] = {
        {"--frames many" + dd, 2, "--frames needs a whole number of frames, not 'many'"},
        {"--wobble" + dd, 2, "unknown option: --wobble"},
        {"--scene Game" + dd, 2, "--scene is for development runs: add --dev"},
        {"--data-dir", 2, "--data-dir needs a value"},
        {"prefs fetch x" + dd, 2, "prefs needs one of: list, get KEY, set KEY VALUE, delete KEY"},
        {"--headless --dev --scene Nowhere" + dd, 1, "the scene 'Nowhere' cannot be started"},
        {"--headless --script " + Quote(dir.Write("a.txt", "wait 1\njump 3\n")) + dd, 2, "line 2: unknown command 'jump'"},
        {"--headless --script " + Quote(dir.Write("b.txt", "# ok\n\nwait soon\n")) + dd, 2,
         "line 3: wait needs a number of seconds (usage: wait SECONDS)"},
        {"--headless --script " + Quote(dir.Path() / "none.txt") + dd, 2, "cannot read the script"},
        {"--headless --font " + Quote(dir.Path() / "none.ttf") + dd, 2, "the font file"},
    };
    for (const auto& c : cases) {
        Result r = RunTk(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    }
    EXPECT_EQ(RunTk("--help").code, 0);
}

}  // namespace
