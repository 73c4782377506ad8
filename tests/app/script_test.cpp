// Input scripts: what a script file may be, values that do not fit what they drive, and the frames
// that a script's commands take when it is played a frame at a time.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "app/harness_context.h"
#include "app/options.h"
#include "app/script.h"
#include "e2e/trinkit_runner.h"
#include "engine/testing/testing.h"

namespace app {
namespace {

// Checks the limits on what a script or the command line may ask for, and on which files can be
// read as a script. The first three tests feed text straight to the parsers, pairing values at a
// ceiling with values just past it, and compare the error wording. The last one works on real
// paths in a temporary folder, including a named pipe that a forked child fills while the test
// reads it.
TEST(ScriptValues, ThoseThatDoNotFitAreRefusedWithTheirLineAndThoseAtTheCeilingAreKept) {
    ScriptCommands commands = ScriptCommands::Standard();
    struct Case {
        std::string line;
        std::string says;  // empty: the line is good
    } cases[] = {
        {"wait 1e308", "wait: 1e308 seconds is longer than a day (86400)"},
        {"wait 86400.5", "wait: 86400.5 seconds is longer than a day"},
        {"wait 86400", ""},
        {"frames 99999999999999999999", "frames: 99999999999999999999 is more than a day of frames (5184000)"},
        {"frames 9223372036854775807", "is more than a day of frames"},
        {"frames 5184001", "is more than a day of frames"},
        {"frames 5184000", ""},
        {"size 4294967297 100", "size: a side is at most 8192 pixels"},
        {"size 100 99999999999999999999", "size: a side is at most 8192 pixels"},
        {"size 8193 100", "size: a side is at most 8192 pixels"},
        {"size 8192 8192", ""},
        {"drag 0 0 1 1 1e308", "drag: 1e308 seconds is longer than a day"},
        {"drag-object a b 1e300", "drag-object: 1e300 seconds is longer than a day"},
        {"drag-object a b soon", "drag-object: 'soon' is not a number"},
    };
    // The oversized numbers fail in different ways if narrowed: 4294967297 is 2^32 + 1 and would
    // become 1 in 32 bits, 9223372036854775807 is the largest signed 64-bit value, and
    // 99999999999999999999 does not fit 64 bits at all.
    for (const auto& c : cases) {
        std::vector<ScriptLine> script;
        std::string error;
        bool good = ParseScript("frames 1\n" + c.line + "\n", commands, script, error);
        EXPECT_EQ(good, c.says.empty()) << c.line << ": " << error;
        if (c.says.empty()) continue;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << c.line << ": " << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.line << ": " << error;
    }
}

TEST(ScriptValues, TheFrameLimitOfTheCommandLineHasTheSameCeiling) {
    // The ceiling is 86400 seconds at 60 frames each: 5184000.
    EXPECT_EQ(*ParseCommandLine({"--frames", "5184000"}).options.frames, 5184000);
    for (const char* n : {"5184001", "99999999999999999999"})
        EXPECT_EQ(ParseCommandLine({"--frames", n}).error,
                  std::string("--frames is at most a day of frames (5184000), not ") + n);
    EXPECT_EQ(ParseCommandLine({"--frames", "-3"}).error, "--frames needs a whole number of frames, not '-3'");
}

TEST(ScriptValues, TheScreenSizeOfTheCommandLineHasTheScriptsCeiling) {
    auto ok = ParseCommandLine({"--size", "1080x2400"});
    EXPECT_EQ(ok.error, "");
    EXPECT_EQ(ok.options.width, 1080);
    EXPECT_EQ(ok.options.height, 2400);
    // "0x10" is no hexadecimal number here: it splits at the x into width 0 and height 10, and 0
    // is below the minimum of 1.
    for (const char* v : {"1080", "x2400", "0x10", "8193x10", "10x-5", "99999999999999999999x1", "axb"})
        EXPECT_EQ(ParseCommandLine({"--size", v}).error,
                  std::string("--size needs a width and height in pixels, each from 1 to 8192 (1080x2400), not '") +
                      v + "'");
}

TEST(ScriptFiles, AFolderAnEndlessDeviceAndAnOversizedFileAreRefusedAndAPipeIsRead) {
    engine::testing::TempDir dir;
    // Exactly at the limit, and one byte over it in the next file.
    auto exact = dir.Write("exact.txt", std::string(kMaxScriptBytes, '\n'));
    auto over = dir.Write("over.txt", std::string(kMaxScriptBytes + 1, '\n'));
    auto fifo = dir.Path() / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::filesystem::path file;
        std::string says;  // empty: it reads
    } cases[] = {
        {dir.Path(), "it is a folder"},
        {"/dev/zero", "it is larger than 1 MiB"},
        {over, "it is larger than 1 MiB"},
        {dir.Path() / "none.txt", "No such file or directory"},
        {exact, ""},
    };
    for (const auto& c : cases) {
        std::string text, error;
        bool read = ReadScriptFile(c.file, text, error);
        EXPECT_EQ(read, c.says.empty()) << c.file << ": " << error;
        if (c.says.empty()) {
            EXPECT_EQ(text.size(), kMaxScriptBytes);
            continue;
        }
        EXPECT_EQ(error, "cannot read the script \"" + c.file.string() + "\": " + c.says);
    }
    // A pipe has no size to ask for: it is read to its end.
    pid_t writer = fork();
    // Opening a pipe for writing blocks until someone opens it for reading, so the writer needs a
    // process of its own.
    if (writer == 0) {
        FILE* out = std::fopen(fifo.c_str(), "w");
        std::fputs("wait 1\n", out);
        // Closing flushes the buffered line, which _exit would not do, and gives the reader its
        // end of file.
        std::fclose(out);
        // Leaves without returning into the test runner, which would otherwise carry on in the
        // child too.
        _exit(0);
    }
    std::string text, error;
    EXPECT_TRUE(ReadScriptFile(fifo, text, error)) << error;
    EXPECT_EQ(text, "wait 1\n");
    // Reaps the child so that no zombie process stays behind.
    waitpid(writer, nullptr, 0);
}

// Every command takes the frames it always took, a frame at a time as a browser calls the page:
// the headless run, the window and the page all play scripts this way, and the level scripts'
// timing (a tap's two frames, a drag's frames of real time) depends on it.
TEST(ScriptRunner, EachCommandTakesItsFramesAndTheRunsEndStopsTheScript) {
    ScriptCommands commands = ScriptCommands::Standard();
    struct Case {
        std::string script;
        long long frames;
        std::optional<long long> limit = {};  // the run ends after so many frames
    } cases[] = {
        {"", 0},
        {"frames 3", 3},
        {"frames 0\nwait 0", 0},
        {"wait 0.5", 30},
        {"tap 5 5", 2},
        // The press's frame, a move a frame while less than 0.1 s has passed, the release's frame.
        {"drag 0 0 10 10 0.1", 7},
        {"press 1 1\nframes 1\nrelease 1 1\ntap 2 2\nframes 1", 4},
        {"frames 2\nquit\nframes 5", 2},
        {"tap 5 5\nframes 9", 1, 1},
        {"drag 0 0 10 10 1\nframes 9", 4, 4},
    };
    for (const auto& c : cases) {
        std::vector<ScriptLine> script;
        std::string error;
        ASSERT_TRUE(ParseScript(c.script, commands, script, error)) << c.script << ": " << error;
        engine::testing::HarnessOptions o;
        o.openStore = false;
        engine::testing::Harness h(o);
        HarnessContext ctx(h, c.limit);
        ScriptRunner runner(script, commands, ctx);
        long long asked = 0;
        while (runner.Advance()) {
            ++asked;
            if (!ctx.RunFrame()) break;
        }
        EXPECT_EQ(ctx.Frames(), c.frames) << c.script;
        EXPECT_EQ(asked, c.limit ? c.frames + 1 : c.frames) << c.script;
        // Over, the script asks for nothing more, however often it is asked.
        EXPECT_FALSE(runner.Advance()) << c.script;
        EXPECT_EQ(ctx.Frames(), c.frames) << c.script;
    }
}

// The chapter's level scripts, played headless, take the frames that their commands add up to
// (the counts that the runs took before scripts were played a frame at a time) and end the level.
TEST(ScriptRunner, ALevelScriptTakesTheFramesItsCommandsAddUpTo) {
    struct Case {
        std::string script;
        std::string level;
        int frames;  // frames 4, then the move, then the wait
    } cases[] = {
        {"level_1_win.txt", "1-1", 4 + 2 + 120},
        {"level_3_lose.txt", "1-3", 4 + 25 + 150},
    };
    for (const auto& c : cases) {
        engine::testing::TempDir dir;
        e2e::Result r = e2e::RunTrinkit("--headless --dev --stats --level " + c.level + " --script " +
                                        e2e::Quote(std::string(TRINKIT_TEST_DATA) + "/chapter1/" + c.script) +
                                        " --data-dir " + e2e::Quote(dir.Path()));
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_NE(r.output.find("frames: " + std::to_string(c.frames) + "\n"), std::string::npos) << r.output;
    }
}

}  // namespace
}  // namespace app
