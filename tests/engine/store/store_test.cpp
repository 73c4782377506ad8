// The key/value store, the record serializer, the lock between processes and the engine's own files:
// what reaches the device, when, in what form, and what happens when it cannot.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <tuple>

#include "engine/content/files.h"
#include "engine/platform/file_lock.h"
#include "engine/platform/own_file.h"
#include "engine/content/record_json.h"
#include "engine/store/kv_store.h"
#include "engine/testing/testing.h"
#include "helpers/helper_process.h"
#include "support/read_only_folder.h"

using namespace engine;
namespace et = engine::testing;

namespace {

// Two of the defaults, hints 1 and sound true, are not zero, so a field left at its default can be
// told from one that was cleared.
struct Record {
    bool done = false;
    int32_t level = 0;
    int32_t hints = 1;
    bool sound = true;
    bool operator==(const Record&) const = default;
};
// Registered while the program's statics are set up, before any test runs. The order of the fields
// here is the order in which the JSON writer is expected to put them.
static TypeRegistration<Record> recordType("TestRecord", [](auto& t) {
    t.Field("done", &Record::done);
    t.Field("level", &Record::level);
    t.Field("hints", &Record::hints);
    t.Field("sound", &Record::sound);
});

TEST(KeyValueStore, ChangesReachTheFileOnlyWhenSaved) {
    et::TempDir dir;
    auto file = dir.Path() / "prefs.db";
    std::string error;
    {
        auto s = KeyValueStore::Open(file, &error);
        ASSERT_TRUE(s) << error;
        s->Set("a", "1");
        s->Set("b", "two words\nand a line");
        EXPECT_TRUE(s->HasKey("a"));
        ASSERT_TRUE(s->Save());
        // Neither this change nor the delete is followed by a Save, so closing the store at the
        // end of the block must drop both.
        s->Set("a", "changed but not saved");
        s->Delete("b");
    }
    auto s = KeyValueStore::Open(file, &error);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetString("a"), "1");
    EXPECT_EQ(s->GetString("b"), "two words\nand a line");
    s->Delete("b");
    s->Set("c", "3");
    ASSERT_TRUE(s->Save());
    // The store is closed before it is opened again, so what is read next comes from the file and
    // not from the old object's memory.
    s.reset();
    s = KeyValueStore::Open(file, &error);
    EXPECT_FALSE(s->HasKey("b"));
    // The whole list is compared, which also shows that the deleted "b" left no empty entry
    // behind.
    EXPECT_EQ(s->Entries(), (std::vector<std::pair<std::string, std::string>>{{"a", "1"}, {"c", "3"}}));
}

TEST(KeyValueStore, AFileThatIsNotAStoreIsRefusedAndLeftAlone) {
    et::TempDir dir;
    auto file = dir.Write("prefs.db", "this is not a database, but somebody's file");
    std::string error;
    // A refused open must return nothing, name the file in the error and leave its bytes
    // untouched, since it may be somebody's own.
    EXPECT_FALSE(KeyValueStore::Open(file, &error));
    EXPECT_NE(error.find("prefs.db"), std::string::npos);
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "this is not a database, but somebody's file");
}

// Another process in the middle of a write: the save waits its while, fails, is counted, and keeps
// the changes for the next save.
TEST(KeyValueStore, ASaveThatAnotherProcessBlocksFailsAndIsKeptForARetry) {
    et::TempDir dir;
    auto file = dir.Path() / "prefs.db";
    std::string error;
    auto s = KeyValueStore::Open(file, &error);
    ASSERT_TRUE(s) << error;
    EXPECT_TRUE(s->OnDevice());
    s->Set("a", "1");
    ASSERT_TRUE(s->Save());
    LogCapture log;
    {
        helpers::HelperProcess holder("hold_store", {file.string()});
        // The helper has to hold the store before the save is tried, or the save could slip in
        // first and succeed.
        ASSERT_TRUE(holder.Ready());
        s->Set("a", "2");
        EXPECT_FALSE(s->Save());
        EXPECT_EQ(s->FailedSaves(), 1);
        EXPECT_TRUE(s->HasUnsavedChanges());
        EXPECT_TRUE(log.ContainsSubstring("failed: database is locked"));
    }
    // No Set comes between the failed save and this one, so it can only write the "2" that was
    // kept. The count of failures stays at 1: a later success does not reset it.
    EXPECT_TRUE(s->Save());
    EXPECT_EQ(s->FailedSaves(), 1);
    EXPECT_FALSE(s->HasUnsavedChanges());
    EXPECT_EQ(KeyValueStore::Open(file, &error)->GetString("a"), "2");
    // A store made without a file lives in memory only.
    EXPECT_FALSE(KeyValueStore().OnDevice());
}

// Reading what was saved needs nothing written: not in a folder that cannot be written, and not for
// a file that is not there. A store opened so never writes.
TEST(KeyValueStore, AStoreOpenedForReadingReadsWhereNothingCanBeWritten) {
    et::TempDir dir;
    auto folder = dir.Path() / "data";
    auto file = folder / "prefs.db";
    std::string error;
    {
        auto s = KeyValueStore::Open(file, &error);
        ASSERT_TRUE(s) << error;
        s->Set("a", "1");
        ASSERT_TRUE(s->Save());
    }
    {
        testsupport::ReadOnlyFolder readOnly(folder);
        if (!readOnly.Made()) GTEST_SKIP() << "this file system cannot make a folder that root cannot write";
        EXPECT_FALSE(KeyValueStore::Open(file, &error)) << "the folder is not read-only after all";
        auto s = KeyValueStore::Open(file, &error, KeyValueStore::Access::ReadOnly);
        ASSERT_TRUE(s) << error;
        EXPECT_EQ(s->Entries(), (std::vector<std::pair<std::string, std::string>>{{"a", "1"}}));
        // Twice: the first read's try may leave an empty log behind.
        s = KeyValueStore::Open(file, &error, KeyValueStore::Access::ReadOnly);
        ASSERT_TRUE(s) << error;
        EXPECT_EQ(s->GetString("a"), "1");
        LogCapture log;
        s->Set("a", "2");
        EXPECT_FALSE(s->Save());
        EXPECT_TRUE(log.ContainsSubstring("the store was opened for reading only"));
    }
    EXPECT_EQ(KeyValueStore::Open(file, &error, KeyValueStore::Access::ReadOnly)->GetString("a"), "1");

    auto none = dir.Path() / "none" / "prefs.db";
    auto s = KeyValueStore::Open(none, &error, KeyValueStore::Access::ReadOnly);
    ASSERT_TRUE(s) << error;
    EXPECT_TRUE(s->Entries().empty());
    EXPECT_FALSE(std::filesystem::exists(none.parent_path())) << "a read created the folder";
}

TEST(FileLock, OneHolderAtATimeAndARefusalNamesTheHolder) {
    et::TempDir dir;
    auto file = dir.Path() / "app.lock";
    std::string detail;
    {
        FileLock first;
        ASSERT_EQ(first.Take(file, detail), FileLock::Outcome::Taken) << detail;
        EXPECT_TRUE(first.Held());
        FileLock second;  // another open of the file conflicts as another process's would
        EXPECT_EQ(second.Take(file, detail), FileLock::Outcome::HeldElsewhere);
        EXPECT_EQ(detail, std::to_string(getpid()));
        EXPECT_FALSE(second.Held());
    }
    std::string left;
    ASSERT_TRUE(ReadWholeFile(file, left));
    EXPECT_EQ(left.find_first_not_of(" \n"), std::string::npos) << "the id goes with the lock: " << left;
    FileLock again;
    EXPECT_EQ(again.Take(file, detail), FileLock::Outcome::Taken) << "released with its holder";
    struct Case {
        std::filesystem::path file;
        const char* why;
    } failures[] = {
        {dir.Path() / "missing" / "app.lock", "No such file or directory"},
        {dir.Path(), "Is a directory"},
    };
    for (const auto& c : failures) {
        FileLock lock;
        EXPECT_EQ(lock.Take(c.file, detail), FileLock::Outcome::Failed) << c.file;
        EXPECT_EQ(detail, c.why);
    }
}

// What somebody placed under the name of one of the engine's own files is never written through:
// not a symbolic link, not a file of other names, not a pipe or a folder. The file reached stays as
// it was; a plain file is written as asked.
TEST(OwnFile, IsWrittenOnlyAsAPlainFileOfItsOwn) {
    et::TempDir dir;
    const std::string precious = "somebody's file\n";
    auto target = dir.Write("elsewhere/target.txt", precious);
    std::filesystem::create_symlink(target, dir.Path() / "linked");
    std::filesystem::create_hard_link(target, dir.Path() / "hard");
    ASSERT_EQ(::mkfifo((dir.Path() / "pipe").c_str(), 0644), 0);
    std::filesystem::create_directory(dir.Path() / "folder");
    struct Case {
        const char* name;
        const char* why;
    } refused[] = {
        {"linked", "it is a symbolic link, which is not followed"},
        {"hard", "it has other names (hard links), which are not written through"},
        {"pipe", "it is not a plain file"},
        {"folder", "Is a directory"},
    };
    for (const Case& c : refused) {
        for (auto mode : {platform::OwnFileWrite::Append, platform::OwnFileWrite::Replace}) {
            std::string why;
            EXPECT_EQ(platform::OpenOwnFile(dir.Path() / c.name, mode, &why), nullptr) << c.name;
            EXPECT_EQ(why, c.why) << c.name;
        }
        // The run's lock is opened so too: it is not taken, and nothing is written.
        FileLock lock;
        std::string detail;
        EXPECT_EQ(lock.Take(dir.Path() / c.name, detail), FileLock::Outcome::Failed) << c.name;
        EXPECT_EQ(detail, c.why) << c.name;
    }
    std::string text;
    ASSERT_TRUE(ReadWholeFile(target, text));
    EXPECT_EQ(text, precious);

    auto own = dir.Path() / "own.txt";
    for (auto [mode, line, expected] : {std::tuple{platform::OwnFileWrite::Append, "one\n", "one\n"},
                                        std::tuple{platform::OwnFileWrite::Append, "two\n", "one\ntwo\n"},
                                        std::tuple{platform::OwnFileWrite::Replace, "three\n", "three\n"}}) {
        std::FILE* out = platform::OpenOwnFile(own, mode);
        ASSERT_NE(out, nullptr);
        std::fputs(line, out);
        std::fclose(out);
        ASSERT_TRUE(ReadWholeFile(own, text));
        EXPECT_EQ(text, expected);
    }
}

// The lock file is written over, never cut short: the id of its holder goes over its start.
TEST(FileLock, TheLockFileIsNeverCutShort) {
    et::TempDir dir;
    const std::string before(100, '#');
    auto file = dir.Write("app.lock", before);
    std::string text;
    {
        FileLock lock;
        std::string detail;
        ASSERT_EQ(lock.Take(file, detail), FileLock::Outcome::Taken) << detail;
        ASSERT_TRUE(ReadWholeFile(file, text));
        EXPECT_EQ(text.size(), before.size());
        EXPECT_EQ(text.rfind(std::to_string(getpid()) + " ", 0), 0u) << text;
    }
    ASSERT_TRUE(ReadWholeFile(file, text));
    EXPECT_EQ(text, std::string(20, ' ') + "\n" + before.substr(21));
}

// Neither the store nor the files that SQLite keeps beside it are opened through a symbolic link,
// for writing or for reading; the failure says which one it is, and the link's target stays.
TEST(KeyValueStore, IsNeverOpenedThroughASymbolicLink) {
    et::TempDir dir;
    const std::string precious = "somebody's file\n";
    auto target = dir.Write("elsewhere/target.txt", precious);
    for (const char* beside : {"", "-wal", "-shm"}) {
        et::TempDir data;
        auto file = data.Path() / "prefs.db";
        if (*beside) {
            ASSERT_TRUE(KeyValueStore::Open(file, nullptr)) << "a store to begin with";
        }
        std::filesystem::create_symlink(target, file.string() + beside);
        const std::string says = std::string("(prefs.db") + beside + " is a symbolic link, which is not followed)";
        std::string error;
        auto s = KeyValueStore::Open(file, &error);
        EXPECT_FALSE(s) << "prefs.db" << beside;
        EXPECT_NE(error.find(says), std::string::npos) << error;
        // A reader may still read a store whose shared memory it need not make.
        if (!KeyValueStore::Open(file, &error, KeyValueStore::Access::ReadOnly)) {
            EXPECT_NE(error.find(says), std::string::npos) << error;
        }
    }
    std::string text;
    ASSERT_TRUE(ReadWholeFile(target, text));
    EXPECT_EQ(text, precious);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target.parent_path()), {}), 1)
        << "nothing was made beside the link's target";
}

TEST(RecordJson, WritesCompactlyInFieldOrder) {
    // Each value differs from its field's default, so a field lost on the way out or back would
    // show in the comparison.
    Record r{true, 12, 0, false};
    EXPECT_EQ(RecordToJson(r), R"({"done":true,"level":12,"hints":0,"sound":false})");
    Record back;
    ASSERT_TRUE(RecordFromJson(back, RecordToJson(r)).ok);
    EXPECT_EQ(back, r);
}

TEST(RecordJson, ReadsAnyOrderIgnoresUnknownAndKeepsDefaultsForMissingOrWrong) {
    // Wrong types are not converted: "three" and 2.5 for whole numbers and 1 for a bool give three
    // warnings and leave three defaults. An unknown field gives no warning.
    struct Case {
        const char* text;
        Record expected;
        size_t warnings;
    } cases[] = {
        {R"({"sound":false,"level":3})", {false, 3, 1, false}, 0},
        {R"({"level":3,"extra":{"x":1},"done":true})", {true, 3, 1, true}, 0},
        {R"({"level":"three","hints":2.5,"done":1})", {false, 0, 1, true}, 3},
        {R"({})", {}, 0},
    };
    for (const auto& c : cases) {
        Record r;
        RecordReadResult res = RecordFromJson(r, c.text);
        EXPECT_TRUE(res.ok) << c.text;
        EXPECT_EQ(r, c.expected) << c.text;
        EXPECT_EQ(res.warnings.size(), c.warnings) << c.text;
    }
    for (const char* bad : {"", "[1,2]", "not json", "\"text\"", "{\"level\":"}) {
        // The record starts with values that are not the defaults, so both a partial read and a
        // reset would be noticed.
        Record r{true, 5, 5, false};
        RecordReadResult res = RecordFromJson(r, bad);
        EXPECT_FALSE(res.ok) << bad;
        EXPECT_FALSE(res.error.empty());
        EXPECT_EQ(r, (Record{true, 5, 5, false})) << "nothing is read from " << bad;
    }
}

// A process killed at any moment of a save leaves either the old or the new record.
TEST(KeyValueStore, KilledWhileSavingLeavesTheOldOrTheNewRecord) {
    et::TempDir dir;
    auto file = dir.Path() / "prefs.db";
    std::string helper = std::string(TRINKIT_HELPER_DIR) + "/save_loop";
    // The fixed seed gives the same series of delays on each run, though the moment the kill lands
    // still depends on the machine.
    std::mt19937 rng(12345);
    long long lastSeen = -1;
    int kills = 0;
    // All rounds share one file, so each helper starts from whatever the last kill left behind.
    for (int round = 0; round < 40; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The helper's standard output becomes the pipe, and its first byte tells the parent
            // when to start the delay.
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            execl(helper.c_str(), helper.c_str(), file.c_str(), static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit leaves the child without running the exit
            // handlers or flushing the buffers copied from the test process.
            _exit(127);
        }
        // With the parent's write end closed, a helper that dies early ends the read below with 0
        // bytes instead of leaving it waiting for ever.
        close(fds[1]);
        char first = 0;
        ASSERT_EQ(read(fds[0], &first, 1), 1);  // the helper has finished its first save
        // A wait of 0 to 20 ms spreads the kills over different moments of the helper's saving.
        usleep(std::uniform_int_distribution<int>(0, 20000)(rng));
        kill(pid, SIGKILL);
        close(fds[0]);
        int status = 0;
        // Waits until the process is really gone, so that it no longer holds the file when the
        // store is opened below.
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the helper ended on its own: " << status;
        ++kills;
        std::string error;
        auto s = KeyValueStore::Open(file, &error);
        ASSERT_TRUE(s) << error;
        auto text = s->Get("GameData");
        if (!text) continue;  // killed before its first save
        // With exceptions turned off, broken text gives a discarded value that is not an object,
        // and the assert then prints the text.
        auto j = nlohmann::json::parse(*text, nullptr, false);
        ASSERT_TRUE(j.is_object()) << *text;
        ASSERT_EQ(j["pad"].get<std::string>(), std::string(4000, 'x'));
        long long n = j["n"].get<long long>();
        EXPECT_GE(n, lastSeen);  // never an older record than one already seen
        lastSeen = n;
    }
    EXPECT_EQ(kills, 40);
    // Guards against a run in which each round was skipped for want of a record.
    EXPECT_GT(lastSeen, 0);
}

}  // namespace
