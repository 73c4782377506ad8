// End to end: the `trinkit` binary on a fresh data folder, driven by input scripts.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <string>

#include "e2e/trinkit_runner.h"
#include "engine/store/kv_store.h"
#include "engine/testing/testing.h"

namespace et = engine::testing;

namespace {

using e2e::Quote;
using e2e::Result;
// Waits for the program to end and gives back its exit code with its output. Tests that must act
// on a run while it is going start an e2e::BackgroundRun instead.
e2e::Result RunTk(const std::string& args) { return e2e::RunTrinkit(args); }

// The store is opened directly once the process has ended, so this checks what reached the disk
// and does not depend on the prefs command.
TEST(Trinkit, AHeadlessDevRunSavesTheRecordWhenItsScriptEnds) {
    et::TempDir dir;
    auto data = dir.Path() / "data";
    // The script has no quit command: the run has to end by itself after the last line.
    auto script = dir.Write("play.txt", "# a short run\nwait 0.5\npause\nresume\nfocus off\nfocus on\nframes 3\n");
    Result r = RunTk("--headless --dev --data-dir " + Quote(data) + " --script " + Quote(script));
    ASSERT_EQ(r.code, 0) << r.output;
    std::string error;
    auto store = engine::KeyValueStore::Open(data / "prefs.db", &error);
    ASSERT_TRUE(store) << error;
    // The whole text is compared, so adding a field, reordering fields or changing a default such
    // as HintAmount 1 fails here. The data folder starts out absent, so these are a new player's
    // values.
    EXPECT_EQ(store->GetString("GameData"),
              R"({"IsDoneChapter2":false,"CurrentChapterIndex":0,"CurrentLevelIndex":0,"SelectedChapterIndex":0,)"
              R"("SelectedLevelIndex":0,"CurrentChapter1LevelIndex":0,"FailCount":0,"IsAudioEnabled":true,)"
              R"("IsVibrationEnabled":true,"HintAmount":1})");
    EXPECT_TRUE(std::filesystem::exists(data / "trinkit.log"));
}

TEST(Trinkit, PrefsCommandSetsUpAStateThatARunKeeps) {
    et::TempDir dir;
    std::string dd = " --data-dir " + Quote(dir.Path());
    // The single quotes keep the JSON, with its double quotes, as one argument. The record names
    // just two fields, with values that differ from the defaults 0 and 1, so a run that started
    // afresh would be noticed.
    ASSERT_EQ(RunTk("prefs set GameData '{\"CurrentLevelIndex\":3,\"HintAmount\":5}'" + dd).code, 0);
    Result got = RunTk("prefs get GameData" + dd);
    EXPECT_EQ(got.output, "{\"CurrentLevelIndex\":3,\"HintAmount\":5}\n");
    ASSERT_EQ(RunTk("--headless --dev --frames 5" + dd).code, 0);
    got = RunTk("prefs get GameData" + dd);
    // Each pair is searched for on its own, since the run may write the record back with its other
    // fields added.
    EXPECT_NE(got.output.find("\"CurrentLevelIndex\":3"), std::string::npos) << got.output;
    EXPECT_NE(got.output.find("\"HintAmount\":5"), std::string::npos);
    ASSERT_EQ(RunTk("prefs set Other x" + dd).code, 0);
    EXPECT_EQ(RunTk("prefs list" + dd).output.find("Other\tx"), RunTk("prefs list" + dd).output.find("Other"));
    EXPECT_EQ(RunTk("prefs delete Other" + dd).code, 0);
    // A missing key gives exit code 1, which sets it apart from the 2 that a wrong command line
    // gives.
    Result missing = RunTk("prefs get Other" + dd);
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.output.find("there is no key 'Other'"), std::string::npos);
}

TEST(Trinkit, WrongCommandLinesAndScriptsSayWhatIsWrong) {
    et::TempDir dir;
    std::string dd = " --data-dir " + Quote(dir.Path());
    // The script files in this table are all written while it is built, before the first run, so
    // each needs a name of its own: with a shared name every case would run the last text.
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
        // A script that is no file, or one endless file, is a usage error rather than an abort.
        {"--headless --script /" + dd, 2, "cannot read the script \"/\": it is a folder"},
        {"--headless --script /dev/zero" + dd, 2, "cannot read the script \"/dev/zero\": it is larger than 1 MiB"},
        {"--headless --frames 99999999999999999999" + dd, 2, "--frames is at most a day of frames (5184000)"},
        {"--headless --script " + Quote(dir.Write("c.txt", "frames 1\nwait 1e308\n")) + dd, 2,
         "line 2: wait: 1e308 seconds is longer than a day (86400)"},
    };
    for (const auto& c : cases) {
        Result r = RunTk(c.args);
        // EXPECT rather than ASSERT, so one wrong case does not hide the ones after it; the
        // arguments in the message tell which case failed.
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    }
    EXPECT_EQ(RunTk("--help").code, 0);
}

TEST(Trinkit, TheHelpListsEveryCommand) {
    Result help = RunTk("--help");
    ASSERT_EQ(help.code, 0);
    for (const char* command : {"prefs", "check-content", "events", "solve"}) {
        // The two spaces before and the one after tie the match to a line of the command list, so
        // a longer command name that begins the same way does not count.
        EXPECT_NE(help.output.find(std::string("  trinkit ") + command + " "), std::string::npos)
            << command << "\n" << help.output;
        EXPECT_EQ(RunTk(std::string(command) + " --help").code, 0) << command;
    }
}

TEST(Trinkit, AScriptWithNoCommandsEndsTheRunAsAnyScriptDoes) {
    et::TempDir dir;
    for (const char* text : {"", "# nothing to do yet\n\n   \n"}) {
        auto data = dir.Path() / "data";
        // Without this the record saved in the first pass would still be there in the second, and
        // the HasKey check would pass whatever the second run did.
        std::filesystem::remove_all(data);
        auto script = dir.Write("empty.txt", text);
        // In the game scene the record is loaded before the first frame, so the quit saves it.
        e2e::BackgroundRun run("--headless --dev --scene Game --data-dir " + Quote(data) + " --script " +
                                   Quote(script),
                               dir.Path() / "out.txt");
        // The wait has a limit because the failure looked for here is a run that goes on after its
        // script is used up.
        Result r = run.Wait(60);
        EXPECT_EQ(r.code, 0) << "script '" << text << "'\n" << r.output;
        std::string error;
        auto store = engine::KeyValueStore::Open(data / "prefs.db", &error);
        ASSERT_TRUE(store) << error;
        EXPECT_TRUE(store->HasKey("GameData")) << "script '" << text << "'";
    }
}

// A window on SDL's offscreen video driver, which needs no display. The system's OpenGL driver
// that it loads keeps memory to the end of the process, which a leak check would report as ours.
std::vector<std::string> OffscreenWindow() {
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    std::string asan = getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "";
    // The leak setting is added to the options already set, with a colon only when there are some:
    // "a=1" becomes "a=1:detect_leaks=0", and no options give just "detect_leaks=0". The list goes
    // to the child run, so this process keeps its own environment.
    return {"SDL_VIDEODRIVER=offscreen", "ASAN_OPTIONS=" + asan + (asan.empty() ? "" : ":") + "detect_leaks=0"};
}

// The order of steps matters: wait until signals are caught, wait until the record is loaded, send
// the signal, wait for the end, and only then open the store.
TEST(Trinkit, CtrlCAndSigtermEndARunNormallySoTheRecordIsSaved) {
    struct Case {
        bool window;
        int signal;
    } cases[] = {{false, SIGINT}, {false, SIGTERM}, {true, SIGINT}, {true, SIGTERM}};
    // Each case has a new folder, so neither the log text waited for nor the saved record can come
    // from an earlier case.
    for (const auto& c : cases) {
        et::TempDir dir;
        auto data = dir.Path() / "data";
        const std::string what =
            std::string(c.window ? "window" : "headless") + " run, signal " + std::to_string(c.signal);
        e2e::BackgroundRun run("--dev --data-dir " + Quote(data) + (c.window ? "" : " --headless"),
                               dir.Path() / "out.txt", c.window ? OffscreenWindow() : std::vector<std::string>{});
        // The log file is opened once the run catches signals; a window run then says how it draws.
        auto started = e2e::WaitForText(data / "trinkit.log",
                                        c.window ? std::vector<std::string>{"Drawing with the", "running headless"}
                                                 : std::vector<std::string>{""},
                                        30);
        ASSERT_TRUE(started) << what << "\n" << run.Wait(0).output;
        // The wait gives back which of the texts it found, which tells a real window from a
        // fallback. Skipping leaves the whole test, not just this case, so the headless cases
        // stand first in the table and have been checked by then.
        if (*started == "running headless") GTEST_SKIP() << "no window here: " << e2e::ReadText(data / "trinkit.log");
        // The boot has loaded the record once it starts the ad services; a signal before that
        // would end a run that has no record to save yet.
        ASSERT_TRUE(e2e::WaitForText(data / "trinkit.log", {"Initialize AdMob"}, 30))
            << what << "\n" << run.Wait(0).output;
        run.Signal(c.signal);
        Result r = run.Wait(30);
        // Code 0 is the point: the default action of either signal would kill the process, and it
        // would not exit with 0.
        EXPECT_EQ(r.code, 0) << what << "\n" << r.output;
        std::string error;
        auto store = engine::KeyValueStore::Open(data / "prefs.db", &error);
        ASSERT_TRUE(store) << what << ": " << error;
        EXPECT_TRUE(store->HasKey("GameData")) << what;
    }
}

TEST(Trinkit, APlayersTerminalShowsWarningsAndErrorsAndTheLogFileHasEveryLine) {
    et::TempDir dir;
    // An information line (the screenshot) and an error (an object that is not there).
    auto script = dir.Write("play.txt", "frames 2\nshot first.png\ntap-object Nowhere\nquit\n");
    // The last field says whether the terminal should show information lines as well as warnings
    // and errors.
    struct Case {
        std::string flags;
        bool window;
        bool everything;
    } cases[] = {{"--headless", false, false},
                 {"", true, false},
                 {"--headless --verbose", false, true},
                 {"--headless --dev", false, true}};
    for (const auto& c : cases) {
        // The pointer difference is the case's index, giving data0 to data3. It works only because
        // c is a reference into the array; a copy would have an unrelated address. Separate
        // folders keep each log to a single run.
        auto data = dir.Path() / ("data" + std::to_string(&c - cases));
        e2e::BackgroundRun run(c.flags + " --data-dir " + Quote(data) + " --script " + Quote(script),
                               dir.Path() / "out.txt", c.window ? OffscreenWindow() : std::vector<std::string>{});
        Result r = run.Wait(60);
        // The failed tap-object is logged as an error, yet the script goes on and the run still
        // ends with 0.
        ASSERT_EQ(r.code, 0) << c.flags << "\n" << r.output;
        std::string log = e2e::ReadText(data / "trinkit.log");
        EXPECT_NE(log.find("[info] Screenshot written to"), std::string::npos) << c.flags << "\n" << log;
        EXPECT_NE(r.output.find("[error] tap-object: "), std::string::npos) << c.flags << "\n" << r.output;
        // Comparing two truth values checks both directions: the line must be there when
        // everything is shown and must be absent when it is not.
        EXPECT_EQ(r.output.find("[info] Screenshot written to") != std::string::npos, c.everything)
            << c.flags << "\n" << r.output;
        if (c.everything) continue;
        // Nothing else either: no information line, and none of what an audio driver says when
        // there is no sound card.
        std::istringstream lines(r.output);
        // rfind with position 0 tests only the start of the line. A message that spans several
        // lines would fail here, as its later lines carry no prefix.
        for (std::string line; std::getline(lines, line);)
            EXPECT_TRUE(line.rfind("[warning] ", 0) == 0 || line.rfind("[error] ", 0) == 0)
                << c.flags << ": " << line;
    }
}

TEST(Trinkit, CheckingWithNoContentAtAllIsAProblem) {
    et::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "empty");
    // Two separate situations: a folder that does not exist, and one that exists but holds
    // nothing.
    for (const auto& content : {dir.Path() / "nowhere", dir.Path() / "empty"}) {
        // The child inherits this variable. It is removed right after the run, before the checks,
        // so it does not reach later tests.
        setenv("TRINKIT_CONTENT_DIR", content.c_str(), 1);
        Result r = RunTk("check-content");
        unsetenv("TRINKIT_CONTENT_DIR");
        EXPECT_EQ(r.code, 1) << content << "\n" << r.output;
        EXPECT_NE(r.output.find("check-content: there is no content to check: "), std::string::npos)
            << content << "\n" << r.output;
        EXPECT_NE(r.output.find(content.string()), std::string::npos) << r.output;
    }
}

}  // namespace
