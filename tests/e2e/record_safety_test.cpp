// End to end: the saved record is never lost or locked away by `trinkit` itself. One run at a
// time uses a data folder, a save that fails ends the run with an error and a non-zero exit, a
// store that cannot be read is never written, and a damaged record still plays.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "e2e/trinkit_runner.h"
#include "engine/content/files.h"
#include "engine/platform/file_lock.h"
#include "engine/store/kv_store.h"
#include "engine/testing/testing.h"
#include "helpers/helper_process.h"
#include "support/read_only_folder.h"

namespace et = engine::testing;

namespace {

using e2e::Quote;
using e2e::Result;

// Each test gets a fresh temporary folder. `Run` goes through the program, while `Saved` opens the
// store directly, so what was written is checked without relying on the program's own reading of
// it.
class RecordSafety : public ::testing::Test {
  protected:
    Result Run(const std::string& args) { return e2e::RunTrinkit(args + " --data-dir " + Quote(data)); }
    std::optional<std::string> Saved(const std::string& key) {
        std::string error;
        auto store = engine::KeyValueStore::Open(data / "prefs.db", &error);
        EXPECT_TRUE(store) << error;
        // An empty result means either that the key is absent or that the store did not open; the
        // second case has already failed the test above.
        return store ? store->Get(key) : std::nullopt;
    }
    std::string FileText(const std::filesystem::path& file) {
        std::string text;
        EXPECT_TRUE(engine::ReadWholeFile(file, text)) << file;
        return text;
    }

    // Members are initialised in the order they are declared, so `dir` must stay ahead of `data`,
    // whose path is built from it.
    et::TempDir dir;
    std::filesystem::path data = dir.Path() / "data";
};

// Five hints differ from the single hint a default record holds, so a record replaced by defaults
// would show.
constexpr const char* kRecord = R"({"CurrentLevelIndex":3,"SelectedLevelIndex":3,"HintAmount":5})";

TEST_F(RecordSafety, ASecondTrinkitOnTheSameDataFolderIsRefused) {
    ASSERT_EQ(Run(std::string("prefs set GameData '") + kRecord + "'").code, 0);
    {
        // The test process itself holds the lock, which is why the refusals must name `getpid()`.
        // The lock ends with this block, and the run after it depends on that.
        engine::FileLock running;  // what a run in progress holds
        std::string detail;
        ASSERT_EQ(running.Take(data / "trinkit.lock", detail), engine::FileLock::Outcome::Taken) << detail;
        const std::string says = "another trinkit (process " + std::to_string(getpid()) + ") is using the data folder";
        // A game run and both kinds of change must be refused, since each of them could write the
        // record.
        for (const char* args : {"--headless --frames 5", "prefs set GameData '{}'", "prefs delete GameData"}) {
            Result r = Run(args);
            EXPECT_EQ(r.code, 1) << args << "\n" << r.output;
            EXPECT_NE(r.output.find(says), std::string::npos) << args << "\n" << r.output;
        }
        Result read = Run("prefs get GameData");  // reading goes on beside a run
        EXPECT_EQ(read.code, 0) << read.output;
        EXPECT_EQ(read.output, std::string(kRecord) + "\n");
    }
    EXPECT_EQ(Saved("GameData"), std::string(kRecord));
    Result r = Run("--headless --frames 5");
    EXPECT_EQ(r.code, 0) << r.output;
    // Only one field is looked for, because a run that saves writes the record out again with its
    // other fields, so the whole text need not equal `kRecord`.
    EXPECT_NE(Saved("GameData")->find("\"HintAmount\":5"), std::string::npos);
}

TEST_F(RecordSafety, ASaveThatFailsIsAnErrorAndTheExitIsNotZero) {
    ASSERT_EQ(Run(std::string("prefs set GameData '") + kRecord + "'").code, 0);
    Result r;
    {
        // Another process holds the store while the game runs. The block ends before `Saved` opens
        // the same file, and `r` is declared outside it so that the result outlives the helper.
        helpers::HelperProcess writer("hold_store", {(data / "prefs.db").string()});
        ASSERT_TRUE(writer.Ready());
        r = Run("--headless --frames 5");
    }
    // Exit code 3 tells a run that played but could not save from one refused at the start, which
    // gives 1.
    EXPECT_EQ(r.code, 3) << r.output;
    EXPECT_NE(r.output.find("failed: database is locked"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("trinkit: the record could not be saved to"), std::string::npos) << r.output;
    EXPECT_EQ(Saved("GameData"), std::string(kRecord));
}

TEST_F(RecordSafety, AStoreThatCannotBeReadIsNeverWritten) {
    const std::string foreign = "somebody's notes, not a store";
    // Plain text under the store's name is not a database. The full comparison at the end shows
    // that the file was neither replaced nor repaired.
    dir.Write("data/prefs.db", foreign);
    Result r = Run("--headless --frames 5");
    EXPECT_EQ(r.code, 3) << r.output;
    EXPECT_NE(r.output.find("The saved settings cannot be opened"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("this run plays without saving"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("trinkit: this run played without saving"), std::string::npos) << r.output;
    EXPECT_EQ(FileText(data / "prefs.db"), foreign);
}

// A folder whose lock cannot be taken (as in a read-only folder) is not written either.
TEST_F(RecordSafety, ADataFolderThatCannotBeLockedIsNeverWritten) {
    // This change creates the folder, the store and the lock file, so there is a record to protect
    // once locking stops working.
    ASSERT_EQ(Run(std::string("prefs set GameData '") + kRecord + "'").code, 0);
    std::filesystem::remove(data / "trinkit.lock");  // left by the change above, as by every run
    // A folder under the lock's name cannot be opened as a lock file. Unlike removed write
    // permission, this also stops a test run as root.
    std::filesystem::create_directory(data / "trinkit.lock");
    Result r = Run("--headless --frames 5");
    EXPECT_EQ(r.code, 3) << r.output;
    EXPECT_NE(r.output.find("cannot be locked: Is a directory); this run plays without saving"), std::string::npos)
        << r.output;
    // A game run can go on without saving and ends with 3, but a change that cannot be stored has
    // nothing left to do and ends with 1.
    Result change = Run("prefs set GameData '{}'");
    EXPECT_EQ(change.code, 1) << change.output;
    EXPECT_NE(change.output.find("cannot be locked: Is a directory"), std::string::npos) << change.output;
    EXPECT_EQ(Saved("GameData"), std::string(kRecord));
}

TEST_F(RecordSafety, ARecordPointingAtNoLevelStillPlaysAndIsKept) {
    // Three kinds of damage at once: a negative index, the largest 32-bit signed integer, to which
    // not even one can be added without overflow, and a number stored as text.
    const std::string damaged =
        R"({"CurrentChapterIndex":0,"CurrentLevelIndex":-4,"SelectedChapterIndex":2147483647,)"
        R"("SelectedLevelIndex":2147483647,"FailCount":"2"})";
    ASSERT_EQ(Run("prefs set GameData '" + damaged + "'").code, 0);
    Result r = Run("--headless --frames 30");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("Level config is null"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("its original text was kept as \"GameData.damaged\""), std::string::npos) << r.output;
    // The copy must equal the damaged text exactly, so nothing of the player's record is lost by
    // the repair.
    EXPECT_EQ(Saved("GameData.damaged"), damaged);
    // The unusable values fall back to defaults (level -4 becomes 0, the text "2" becomes 0) and
    // the fields that were absent are filled in.
    EXPECT_EQ(Saved("GameData"),
              R"({"IsDoneChapter2":false,"CurrentChapterIndex":0,"CurrentLevelIndex":0,"SelectedChapterIndex":0,)"
              R"("SelectedLevelIndex":0,"CurrentChapter1LevelIndex":0,"FailCount":0,"IsAudioEnabled":true,)"
              R"("IsVibrationEnabled":true,"HintAmount":1})");
    // The next run reads it cleanly and keeps nothing more aside.
    r = Run("--headless --frames 5");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("GameData.damaged"), std::string::npos) << r.output;
    // A numbered second copy would mean that the repaired record had been taken for damaged again.
    EXPECT_FALSE(Saved("GameData.damaged.1"));
}

// Reading the saved settings writes nothing: it works in a folder that cannot be written, and a
// folder that is not there is not made for it.
TEST_F(RecordSafety, ReadingTheSettingsWorksWhereNothingCanBeWritten) {
    ASSERT_EQ(Run(std::string("prefs set GameData '") + kRecord + "'").code, 0);
    {
        testsupport::ReadOnlyFolder readOnly(data);
        if (!readOnly.Made()) GTEST_SKIP() << "this file system cannot make a folder that root cannot write";
        Result get = Run("prefs get GameData");
        EXPECT_EQ(get.code, 0) << get.output;
        EXPECT_EQ(get.output, std::string(kRecord) + "\n");
        Result list = Run("prefs list");
        EXPECT_EQ(list.code, 0) << list.output;
        EXPECT_EQ(list.output, "GameData\t" + std::string(kRecord) + "\n");
        EXPECT_EQ(Run("prefs set GameData '{}'").code, 1);
    }
    EXPECT_EQ(Saved("GameData"), std::string(kRecord));
    const auto nowhere = dir.Path() / "nowhere";
    Result none = e2e::RunTrinkit("prefs get GameData --data-dir " + Quote(nowhere));
    EXPECT_EQ(none.code, 1) << none.output;
    EXPECT_NE(none.output.find("there is no key 'GameData'"), std::string::npos) << none.output;
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

// A value longer than a command line can carry comes from a file, or from the standard input, as
// its bytes are; what cannot be read is a usage error that changes nothing.
TEST_F(RecordSafety, AValueComesFromAFileOrTheStandardInput) {
    const std::string big = std::string(300 * 1024, 'x') + "\n  and the end";
    const auto file = dir.Write("value.txt", big);
    ASSERT_EQ(Run("prefs set Notes --file " + Quote(file)).code, 0);
    EXPECT_EQ(Saved("Notes"), big);
    ASSERT_EQ(Run("prefs set Piped --file - < " + Quote(file)).code, 0);
    EXPECT_EQ(Saved("Piped"), big);
    struct Case {
        std::string args, says;
    } wrong[] = {
        {"prefs set Notes --file " + Quote(dir.Path() / "none.txt"),
         "cannot read the value for Notes from \"" + (dir.Path() / "none.txt").string() + "\": No such file"},
        {"prefs set Notes --file " + Quote(dir.Path()), "it is a folder"},
        {"prefs set Notes --file /dev/zero", "it is larger than 16 MiB"},
        {"prefs set Notes v --file " + Quote(file), "--file gives the value of prefs set KEY --file FILE|-"},
        {"prefs get Notes --file " + Quote(file), "--file gives the value of prefs set KEY --file FILE|-"},
        {"prefs set Notes --file", "--file needs a file, or - for the standard input"},
    };
    for (const Case& c : wrong) {
        Result r = Run(c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    }
    EXPECT_EQ(Saved("Notes"), big);
}

// A symbolic link placed under the name of a file that runs and changes write in the data folder
// (the lock, the log, the store, a screenshot) is never written through: its target stays as it
// was, and the run says which file it left alone.
TEST(DataFolderFiles, AreNeverWrittenThroughASymbolicLink) {
    et::TempDir dir;
    const std::string precious = "somebody's file, not the game's\n";
    const auto target = dir.Write("elsewhere/notes.txt", precious);
    const auto script = dir.Write("shot.txt", "frames 2\nshot shot.png\n");
    struct Case {
        const char* name;
        bool prefsUsesIt;  // a prefs change uses the file too
    } cases[] = {{"trinkit.lock", true}, {"prefs.db", true}, {"trinkit.log", false}, {"shot.png", false}};
    for (const Case& c : cases) {
        et::TempDir data;
        std::filesystem::create_symlink(target, data.Path() / c.name);
        const std::string dd = " --data-dir " + Quote(data.Path());
        for (const std::string& args : {"--headless --script " + Quote(script) + dd, "prefs set Notes x" + dd}) {
            Result r = e2e::RunTrinkit(args);
            const bool uses = args.rfind("prefs", 0) != 0 || c.prefsUsesIt;
            EXPECT_EQ(r.output.find("is a symbolic link, which is not followed") != std::string::npos, uses)
                << c.name << ": " << args << "\n" << r.output;
            std::string text;
            ASSERT_TRUE(engine::ReadWholeFile(target, text));
            EXPECT_EQ(text, precious) << c.name << ": " << args;
        }
    }
}

}  // namespace
