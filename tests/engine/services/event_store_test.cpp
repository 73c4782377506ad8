// The events database: runs, queries and their formats, a database killed with its process, a
// damaged database, one that cannot take events for a while, what the reader says of a database
// against what the next run does with it, texts and parameters that cannot be shown as they are,
// and secrets that never reach the file.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string_view>

#include "engine/store/kv_store.h"
#include "engine/store/sqlite.h"
#include "faulty_disk.h"
#include "services_fixture.h"
#include "support/printable.h"

namespace services_test {
namespace {

namespace fs = std::filesystem;
using es::EventQuery;
using es::EventQueryResult;
using es::EventRuns;

// Raise records through the running service, and Query reads the same file back through the
// separate query function. Recording passes through a writer thread, so a test steps a frame after
// raising events and lets Query flush before it reads.
class Events : public ServicesTest {
protected:
    fs::path File() { return H().DataDir() / "events.db"; }
    EventQueryResult Query(EventQuery q = {}) {
        Services().Events().Flush();
        return es::QueryEvents(File(), q);
    }
    // The default is an empty object and not null, so an event without parameters is stored as {}.
    // The ordered type keeps the parameters in the order given.
    void Raise(const std::string& service, const std::string& name, nlohmann::ordered_json params = nlohmann::ordered_json::object()) {
        Services().Events().Record(service, name, std::move(params));
    }
};

// Each row becomes one string, such as "1:analytics:level_start", so a comparison covers run,
// service, name and row order together.
std::vector<std::string> Names(const EventQueryResult& r) {
    std::vector<std::string> out;
    for (const auto& row : r.rows) out.push_back(std::to_string(row.run) + ":" + row.service + ":" + row.name);
    return out;
}

TEST_F(Events, EachRunKeepsItsEventsUnderItsNumber) {
    // Before anything is recorded the answer is Missing, which is distinct from an Ok with no
    // rows.
    EXPECT_EQ(es::QueryEvents(File(), {}).status, EventQueryResult::Status::Missing);
    Raise("analytics", "level_start", {{"chapter", "1"}});
    Raise("attribution", "af_level_achieved_0_0");
    Step();
    // The restart keeps the data directory, so the same database goes on with run 2.
    H().Restart();
    Raise("analytics", "level_complete");
    Raise("ad-revenue", "ad_revenue");
    Step();
    Services().Events().Flush();
    EXPECT_EQ(Services().Events().Run(), 2);

    EventQuery all;
    // A query without this setting returns the latest run only, as the unfiltered Query() below
    // shows with its two rows of run 2.
    all.runs = EventRuns::All;
    auto r = Query(all);
    ASSERT_EQ(r.status, EventQueryResult::Status::Ok) << r.message;
    EXPECT_EQ(Names(r), (std::vector<std::string>{"1:analytics:level_start", "1:attribution:af_level_achieved_0_0",
                                                  "2:analytics:level_complete", "2:ad-revenue:ad_revenue"}));
    EXPECT_EQ(Names(Query()), (std::vector<std::string>{"2:analytics:level_complete", "2:ad-revenue:ad_revenue"}));
    EventQuery byService = all;
    byService.service = "analytics";
    EXPECT_EQ(Names(Query(byService)), (std::vector<std::string>{"1:analytics:level_start", "2:analytics:level_complete"}));
    EventQuery byName = all;
    byName.name = "level_start";
    EXPECT_EQ(Names(Query(byName)), (std::vector<std::string>{"1:analytics:level_start"}));
    // A filter is a value, never SQL.
    EventQuery sly = all;
    sly.service = "x' OR '1'='1";
    EXPECT_TRUE(Query(sly).rows.empty());
    // Written counts the events of the current run: 2, although the database now holds 4.
    EXPECT_EQ(Services().Events().Written(), 2);
}

TEST_F(Events, TheTimeIsTheLocalTimeOfTheEvent) {
    auto before = engine::DateTime::LocalNow();
    Raise("analytics", "e");
    Step();
    auto rows = Query().rows;
    auto after = engine::DateTime::LocalNow();
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].time.size(), 23u);  // "2024-05-01 14:03:27.512"
    // The first 19 characters are the time to the second; the other four are the point and the
    // milliseconds.
    std::string seconds = rows[0].time.substr(0, 19);
    // The event lies between the two clock readings, which may fall in different seconds.
    // Comparing as text works because the fields have fixed widths and run from year to second.
    EXPECT_TRUE(seconds == before.ToString() || seconds == after.ToString() ||
                (before.ToString() < seconds && seconds < after.ToString()))
        << rows[0].time;
}

// The writer thread opens the database and reports on it, but its lines reach the log from the
// main thread at a frame's end, never in the middle of what the game logs in a frame.
TEST(EventsLog, TheWritersLinesAreWrittenAtTheNextFrameEnd) {
    // The directory and the log capture are declared before the store, so they are destroyed after
    // it and outlast its writer thread.
    engine::testing::TempDir dir;
    engine::LogCapture log;
    es::EventStore store(dir.Path() / "events.db");
    store.Record("analytics", "level_start", nlohmann::ordered_json::object());
    store.EndFrame();
    // The writer works in real time, so the loop sleeps rather than steps frames. It gives up
    // after 5000 tries, about five seconds, and the assertion below then fails.
    for (int i = 0; i < 5000 && store.Written() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(store.Written(), 1);
    // The event has been written, so the database is already open, yet its line is still held back
    // for the next EndFrame.
    EXPECT_FALSE(log.ContainsSubstring("Events are recorded in a new database"));
    store.EndFrame();
    EXPECT_TRUE(log.ContainsSubstring("Events are recorded in a new database"));
}

TEST(EventFormats, TableJsonAndCsv) {
    std::vector<es::StoredEvent> rows = {
        {1, "2024-05-01 14:03:27.512", 3, "analytics", "level_start", R"({"chapter":"1","level":"2"})"},
        {2, "2024-05-01 14:03:28.000", 3, "attribution", "odd, \"name\"", "{}"},
    };
    // A column is as wide as its longest cell plus two spaces: "attribution" has 11 characters, so
    // the next column starts 13 further on. The last column is not padded.
    EXPECT_EQ(es::FormatEvents(rows, es::EventFormat::Table),
              "id  time                     run  service      name         parameters\n"
              "1   2024-05-01 14:03:27.512  3    analytics    level_start  {\"chapter\":\"1\",\"level\":\"2\"}\n"
              "2   2024-05-01 14:03:28.000  3    attribution  odd, \"name\"  {}\n");
    // A field with a comma or a quote is put in quotes and its own quotes are doubled; {} has
    // neither and stays bare.
    EXPECT_EQ(es::FormatEvents(rows, es::EventFormat::Csv),
              "id,time,run,service,name,parameters\n"
              "1,2024-05-01 14:03:27.512,3,analytics,level_start,\"{\"\"chapter\"\":\"\"1\"\",\"\"level\"\":\"\"2\"\"}\"\n"
              "2,2024-05-01 14:03:28.000,3,attribution,\"odd, \"\"name\"\"\",{}\n");
    auto json = nlohmann::ordered_json::parse(es::FormatEvents(rows, es::EventFormat::Json));
    ASSERT_EQ(json.size(), 2u);
    EXPECT_EQ(json[0]["parameters"].dump(), R"({"chapter":"1","level":"2"})");  // in their order
    EXPECT_EQ(json[1]["name"], "odd, \"name\"");
    EXPECT_EQ(json[1]["run"], 3);
    EXPECT_EQ(es::FormatEvents({}, es::EventFormat::Json), "[]\n");
}

// A database that cannot be read is kept aside and a new one started; the saved record is not
// touched. The reading side only reports it.
TEST_F(Events, ADamagedDatabaseIsKeptAsideAndStartedAfresh) {
    H().GetEngine().Prefs().Set("GameData", "{\"level\":3}");
    ASSERT_TRUE(H().GetEngine().Prefs().Save());
    const std::string garbage(8192, 'x');
    // The temporary stream closes at the end of the statement, so the garbage is on disk before
    // the query opens the file.
    std::ofstream(File(), std::ios::binary) << garbage;
    EventQuery all;
    all.runs = EventRuns::All;
    auto damaged = es::QueryEvents(File(), all);
    EXPECT_EQ(damaged.status, EventQueryResult::Status::Damaged);
    EXPECT_NE(damaged.message.find("events.db"), std::string::npos);

    Raise("analytics", "after_damage");
    Step();
    auto r = Query(all);
    ASSERT_EQ(r.status, EventQueryResult::Status::Ok) << r.message;
    // The new database numbers its runs from 1 again.
    EXPECT_EQ(Names(r), (std::vector<std::string>{"1:analytics:after_damage"}));
    EXPECT_TRUE(H().Log().ContainsSubstring("is damaged"));
    std::string kept;
    // Reading with >> stops at white space; the garbage has none, so the whole file lands in one
    // string.
    std::ifstream(H().DataDir() / "events.db.damaged", std::ios::binary) >> kept;
    EXPECT_EQ(kept, garbage);

    // Again, with a file cut short in the middle of its pages: kept as the next name.
    H().Restart();
    std::string whole;
    {
        std::ifstream in(File(), std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    // SQLite could restore good pages from a leftover write-ahead log and so undo the damage made
    // below. Removing a file that does not exist is no error.
    fs::remove(H().DataDir() / "events.db-wal");
    fs::remove(H().DataDir() / "events.db-shm");
    // The first 100 bytes are the SQLite file header. It stays intact and zeros follow, so the
    // file looks like a database at its start but has no usable pages.
    std::ofstream(File(), std::ios::binary | std::ios::trunc) << whole.substr(0, 100) + std::string(4000, '\0');
    Raise("analytics", "second");
    Step();
    EXPECT_EQ(Names(Query(all)), (std::vector<std::string>{"1:analytics:second"}));
    EXPECT_TRUE(fs::exists(H().DataDir() / "events.db.damaged-2"));

    std::string error;
    auto prefs = engine::KeyValueStore::Open(H().DataDir() / "prefs.db", &error);
    ASSERT_TRUE(prefs) << error;
    EXPECT_EQ(prefs->GetString("GameData"), "{\"level\":3}");
}

// Whatever a secret is, the database holds its label in its place.
TEST_F(Events, SecretsAreReplacedByTheirLabels) {
    const std::string& unit = es::BuildSettings::Get().bannerAdUnitId;
    Services().Events().AddSecret("secret-value", "test secret");
    // The label replaces just the secret part of a string, at any depth shown here: "a
    // secret-value b" becomes "a [test secret] b". The banner unit needs no AddSecret call in this
    // test.
    Raise("analytics", "ad_impression", {{"ad_unit_name", unit}, {"nested", {{"deep", "a secret-value b"}}}});
    Raise("analytics", "name_with_" + unit);
    Step();
    auto rows = Query().rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].parameters, R"({"ad_unit_name":"[banner ad unit]","nested":{"deep":"a [test secret] b"}})");
    EXPECT_EQ(rows[1].name, "name_with_[banner ad unit]");
}

// An event raised a second before the process is killed is in the database, which stays sound.
TEST(EventsKilled, AnEventRaisedASecondBeforeAKillIsKept) {
    engine::testing::TempDir dir;
    std::string helper = std::string(TRINKIT_HELPER_DIR) + "/events_until_killed";
    // The rounds share one directory, so each new process must open the database that the killed
    // one left behind and take the next run number.
    for (int round = 1; round <= 3; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The helper's stdout is the pipe's writing end.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::string dataDir = dir.Path().string();
        // The argument array needs writable char pointers, which is why both strings are non-const
        // and passed through data().
        char* argv[] = {helper.data(), dataDir.data(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // The parent must give up its copy of the writing end, or the read below would wait for
        // ever if the helper died without writing.
        close(fds[1]);
        char marker = 0;
        ASSERT_EQ(read(fds[0], &marker, 1), 1);  // the marker's frame has ended
        sleep(1);
        // SIGKILL cannot be caught, so the helper has no chance to flush or close anything.
        kill(pid, SIGKILL);
        // The reading end stays open until after the kill; if closed earlier, a further write by
        // the helper could end it with SIGPIPE.
        close(fds[0]);
        int status = 0;
        // Waiting makes sure the process is gone before the database is read, and leaves no
        // zombie.
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the helper ended on its own: " << status;

        EventQuery q;
        q.name = "marker";
        auto r = es::QueryEvents(dir.Path() / "events.db", q);
        ASSERT_EQ(r.status, EventQueryResult::Status::Ok) << r.message;
        // The query covers only the latest run, so there is one marker in every round and not one
        // more each time.
        ASSERT_EQ(r.rows.size(), 1u) << "round " << round;
        EXPECT_EQ(r.rows[0].run, round);
        EXPECT_EQ(r.rows[0].parameters, R"({"frame":"10"})");
        q.name = "filler";
        EXPECT_GT(es::QueryEvents(dir.Path() / "events.db", q).rows.size(), 20u);
    }
}

// ---- a database that cannot take events for a while ----------------------------------------------

// Runs SQL on the file through a connection of its own.
void Sql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(engine::sqlite::Exec(db, sql.c_str()), "") << sql;
    sqlite3_close(db);
}

// A run of one event, which makes the database if it is not there.
void RunWithOneEvent(const fs::path& file, const std::string& name) {
    es::EventStore store(file);
    store.Record("analytics", name, nlohmann::ordered_json::object());
    store.Flush();
}

std::vector<std::string> EventNames(const fs::path& file, EventRuns runs = EventRuns::All) {
    auto r = es::QueryEvents(file, {.runs = runs});
    EXPECT_EQ(r.status, EventQueryResult::Status::Ok) << r.message;
    return Names(r);
}

// While the database cannot take a run's events, they wait in memory and are tried again at the
// next frames; the log says once why they are not stored, and the file stays where it is. Once it
// can, they are stored in their order under the run's number; a run that ends before that says how
// many it could not store.
TEST(EventsUnstored, EventsWaitWhileTheDatabaseCannotTakeThemAndAreStoredWhenItCan) {
    FaultyDisk disk;
    sqlite3* other = nullptr;  // another process's connection
    struct Fault {
        const char* what;
        std::function<void(const fs::path&)> begin;
        std::function<void()> end;
    };
    const Fault faults[] = {
        {"another process holds the write lock",
         [&](const fs::path& file) {
             ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
             ASSERT_EQ(engine::sqlite::Exec(other, "BEGIN IMMEDIATE"), "");
         },
         [&] {
             engine::sqlite::Exec(other, "ROLLBACK");
             sqlite3_close(other);
         }},
        {"the file is read-only", [&](const fs::path&) { disk.ReadOnly(true); }, [&] { disk.ReadOnly(false); }},
        {"the disk is full", [&](const fs::path&) { disk.Full(true); }, [&] { disk.Full(false); }},
        {"the disk is full after a reader ran",
         [&](const fs::path& file) {
             EXPECT_EQ(es::QueryEvents(file, {}).status, EventQueryResult::Status::Ok);
             disk.Full(true);
         },
         [&] { disk.Full(false); }},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.what);
        engine::testing::TempDir dir;
        const fs::path file = dir.Path() / "events.db";
        RunWithOneEvent(file, "earlier");
        engine::LogCapture log;
        {
            fault.begin(file);
            es::EventStore store(file, std::chrono::milliseconds(50));
            store.Record("analytics", "first", nlohmann::ordered_json::object());
            store.Flush();
            store.Record("analytics", "second", nlohmann::ordered_json::object());
            store.Flush();
            EXPECT_EQ(store.Written(), 0);
            int said = 0;
            for (const auto& e : log.Entries())
                said += e.level == engine::LogLevel::Error &&
                        e.text.starts_with("Events are not being stored in " + file.string() + " (");
            EXPECT_EQ(said, 1) << "said once";
            EXPECT_FALSE(fs::exists(dir.Path() / "events.db.damaged"));
            fault.end();
            store.Record("analytics", "third", nlohmann::ordered_json::object());
            store.Flush();
            EXPECT_EQ(store.Written(), 3);
            EXPECT_EQ(store.Run(), 2);
            EXPECT_TRUE(log.ContainsSubstring("Events are stored in " + file.string() + " again (3 had waited)"));
        }
        EXPECT_EQ(EventNames(file), (std::vector<std::string>{"1:analytics:earlier", "2:analytics:first",
                                                               "2:analytics:second", "2:analytics:third"}));
        EXPECT_FALSE(log.ContainsSubstring("could not be stored"));

        // A run that ends while it lasts.
        {
            fault.begin(file);
            es::EventStore store(file, std::chrono::milliseconds(50));
            store.Record("analytics", "lost", nlohmann::ordered_json::object());
            store.EndFrame();
            store.Record("analytics", "lost too", nlohmann::ordered_json::object());
        }
        fault.end();
        EXPECT_TRUE(log.ContainsSubstring("2 events of this run could not be stored in " + file.string()));
        EXPECT_EQ(EventNames(file).size(), 4u);
        EXPECT_FALSE(fs::exists(dir.Path() / "events.db.damaged"));
    }
}

// A symbolic link in the events database's place is not written through: the run keeps its events
// as for a database it cannot open, and neither the link nor what it points to is touched.
TEST(EventsUnstored, ASymbolicLinkInTheDatabasesPlaceIsNotWrittenThrough) {
    engine::testing::TempDir dir;
    const fs::path target = dir.Path() / "elsewhere.db";
    RunWithOneEvent(target, "earlier");
    const fs::path file = dir.Path() / "events.db";
    fs::create_symlink(target, file);
    const auto before = fs::file_size(target);
    engine::LogCapture log;
    {
        es::EventStore store(file, std::chrono::milliseconds(50));
        store.Record("analytics", "first", nlohmann::ordered_json::object());
        store.Flush();
        EXPECT_EQ(store.Written(), 0);
    }
    EXPECT_TRUE(log.ContainsSubstring("Events are not being stored in " + file.string()));
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(fs::file_size(target), before);
    EXPECT_EQ(EventNames(target), (std::vector<std::string>{"1:analytics:earlier"}));
    EXPECT_FALSE(fs::exists(dir.Path() / "events.db.damaged"));
}

// ---- what the reader says of a database, and what the next run does ------------------------------

// The reader calls a database damaged only when the next run sets it aside, and says so; anything
// else it reads (a database without tables yet holds no events) or says why it cannot.
TEST(EventsReading, WhatTheReaderSaysOfADatabaseIsWhatTheNextRunDoesWithIt) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        EventQueryResult::Status status;
    };
    using Status = EventQueryResult::Status;
    const Case cases[] = {
        {"a sound database", [](const fs::path& f) { RunWithOneEvent(f, "before"); }, Status::Ok},
        {"an empty file (a first run stopped as it made it)", [](const fs::path& f) { std::ofstream{f}; },
         Status::Ok},
        {"a database without tables yet (stopped a little later)",
         [](const fs::path& f) { Sql(f, "PRAGMA journal_mode=WAL"); }, Status::Ok},
        {"not a database", [](const fs::path& f) { std::ofstream(f, std::ios::binary) << std::string(8192, 'x'); },
         Status::Damaged},
        {"events of another shape", [](const fs::path& f) { Sql(f, "CREATE TABLE events(id INTEGER, what TEXT)"); },
         Status::Damaged},
        {"runs of another shape", [](const fs::path& f) { Sql(f, "CREATE TABLE runs(number TEXT)"); },
         Status::Damaged},
        {"an index that has the events' name",
         [](const fs::path& f) { Sql(f, "CREATE TABLE t(x); CREATE INDEX events ON t(x)"); }, Status::Damaged},
        {"cut short in its pages",
         [](const fs::path& f) {
             {
                 es::EventStore store(f);
                 for (int i = 0; i < 50; ++i)
                     store.Record("analytics", std::string(300, 'a'), nlohmann::ordered_json::object());
             }
             Sql(f, "PRAGMA wal_checkpoint(TRUNCATE)");
             fs::resize_file(f, fs::file_size(f) / 2);
         },
         Status::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::testing::TempDir dir;
        const fs::path file = dir.Path() / "events.db";
        c.make(file);
        EventQueryResult read = es::QueryEvents(file, {.runs = EventRuns::All});
        EXPECT_EQ(read.status, c.status) << read.message;
        if (c.status == Status::Damaged) {
            EXPECT_NE(read.message.find("it is damaged"), std::string::npos) << read.message;
            EXPECT_NE(read.message.find("the next run keeps it beside as events.db.damaged and starts a new one"),
                      std::string::npos)
                << read.message;
            EXPECT_TRUE(read.rows.empty());
        }
        RunWithOneEvent(file, "next");
        EXPECT_EQ(fs::exists(dir.Path() / "events.db.damaged"), c.status == Status::Damaged);
        std::vector<std::string> names = EventNames(file, EventRuns::Last);
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0].substr(names[0].find(':')), ":analytics:next");
    }
}

// What the reader of a folder that cannot be written gets, in a child process of a user who
// cannot write it (nobody, when the tests run as root): its status and message.
std::pair<EventQueryResult::Status, std::string> ReadAsOneWhoCannotWrite(const fs::path& file) {
    int fds[2];
    if (pipe(fds) != 0) return {EventQueryResult::Status::Ok, "no pipe"};
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        EventQueryResult r = es::QueryEvents(file, {.runs = EventRuns::All});
        std::string out = std::to_string(static_cast<int>(r.status)) + " " + std::to_string(r.rows.size()) + " " +
                          r.message;
        ssize_t written = write(fds[1], out.data(), out.size());
        _exit(written == static_cast<ssize_t>(out.size()) ? 0 : 4);
    }
    close(fds[1]);
    std::string text;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {EventQueryResult::Status::Ok, "the child failed"};
    size_t space = text.find(' ');
    return {static_cast<EventQueryResult::Status>(std::stoi(text.substr(0, space))), text.substr(space + 1)};
}

TEST(EventsReading, InAFolderThatCannotBeWrittenASoundDatabaseIsReadAndWhatCannotBeIsSaid) {
    using Status = EventQueryResult::Status;
    engine::testing::TempDir dir;
    fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    auto folder = [&](const std::string& name) {
        fs::path f = dir.Path() / name;
        fs::create_directory(f);
        return f / "events.db";
    };
    auto lock = [](const fs::path& file) {
        for (const auto& entry : fs::directory_iterator(file.parent_path()))
            fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                                fs::perms::group_exec | fs::perms::others_read |
                                                fs::perms::others_exec);
    };
    // Closed as a run closes it: everything is in the file.
    fs::path sound = folder("sound");
    RunWithOneEvent(sound, "a");
    lock(sound);
    auto [soundStatus, soundSays] = ReadAsOneWhoCannotWrite(sound);
    EXPECT_EQ(soundStatus, Status::Ok) << soundSays;
    EXPECT_EQ(soundSays, "1 ") << "its one row";

    // Copied while a run had it open: its last events are in its write-ahead log.
    fs::path open = folder("open");
    {
        fs::path live = dir.Path() / "live.db";
        RunWithOneEvent(live, "a");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(live.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(engine::sqlite::Exec(db, "PRAGMA wal_autocheckpoint=0; INSERT INTO events(time, run, service, "
                                           "name, parameters) VALUES ('t', 1, 'analytics', 'b', '{}')"),
                  "");
        fs::copy_file(live, open);
        fs::copy_file(fs::path(live.string() + "-wal"), fs::path(open.string() + "-wal"));
        sqlite3_close(db);
    }
    lock(open);
    auto [openStatus, openSays] = ReadAsOneWhoCannotWrite(open);
    EXPECT_EQ(openStatus, Status::Unreadable) << openSays;
    EXPECT_NE(openSays.find("its folder cannot be written, and its last events, in events.db-wal, cannot be read"),
              std::string::npos)
        << openSays;
    EXPECT_EQ(openSays.find("damaged"), std::string::npos) << openSays;

    // Damaged, where no run can set it aside.
    fs::path damaged = folder("damaged");
    std::ofstream(damaged, std::ios::binary) << std::string(8192, 'x');
    lock(damaged);
    auto [damagedStatus, damagedSays] = ReadAsOneWhoCannotWrite(damaged);
    EXPECT_EQ(damagedStatus, Status::Damaged) << damagedSays;
    EXPECT_NE(damagedSays.find("it stays as it is, for its folder cannot be written"), std::string::npos)
        << damagedSays;
    EXPECT_EQ(damagedSays.find("the next run"), std::string::npos) << damagedSays;

    for (const auto& entry : fs::directory_iterator(dir.Path())) fs::permissions(entry.path(), fs::perms::owner_all);
}

// ---- texts and parameters that cannot be shown as they are ---------------------------------------

TEST(EventFormats, TextsThatAreNotUtf8AndControlCharactersAreShownEscapedInEveryFormat) {
    struct Case {
        std::string stored, printable;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"d\xc3\xa9j\xc3\xa0 \xe2\x82\xac \xf0\x9f\x8e\xb2", "d\xc3\xa9j\xc3\xa0 \xe2\x82\xac \xf0\x9f\x8e\xb2"},
        {"a\xff" "b\xfe", "a\\xffb\\xfe"},
        {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {"tab\tline\nreturn\r", "tab\\x09line\\x0areturn\\x0d"},
        {"del\x7f c1\xc2\x9b" "31m", "del\\x7f c1\\xc2\\x9b31m"},
        {"cut \xe2\x82", "cut \\xe2\\x82"},
        {"overlong \xc0\xaf surrogate \xed\xa0\x80", "overlong \\xc0\\xaf surrogate \\xed\\xa0\\x80"},
        {std::string("nul\0end", 7), "nul\\x00end"},
    };
    for (const Case& c : cases) EXPECT_EQ(es::PrintableText(c.stored), c.printable) << c.printable;
    EXPECT_EQ(es::Utf8Text("a\xff\x1b\xc2\x85"), "a\\xff\x1b\xc2\x85") << "in JSON, only what is not UTF-8";

    std::vector<es::StoredEvent> rows;
    for (const Case& c : cases) {
        // Parameters as the writer stores them where the text is UTF-8; as bytes where it is not.
        bool utf8 = es::Utf8Text(c.stored) == c.stored;
        std::string parameters = utf8 ? nlohmann::ordered_json{{"text", c.stored}}.dump() : R"({"text":")" + c.stored + R"("})";
        rows.push_back({static_cast<int64_t>(rows.size()) + 1, c.stored, 1, c.stored, c.stored, parameters});
    }
    for (es::EventFormat format : {es::EventFormat::Table, es::EventFormat::Csv, es::EventFormat::Json}) {
        std::string text = es::FormatEvents(rows, format);
        EXPECT_TRUE(testtext::Printable(text)) << text;
        if (format == es::EventFormat::Json) continue;
        for (const Case& c : cases) EXPECT_NE(text.find(c.printable), std::string::npos) << c.printable << "\n" << text;
    }
    // The table's columns line up by characters, not bytes: the parameters begin under their name.
    std::istringstream lines(es::FormatEvents({rows[0], rows[1]}, es::EventFormat::Table));
    std::vector<size_t> at;
    for (std::string line; std::getline(lines, line);)
        at.push_back(es::TextColumns(line.substr(0, line.find(at.empty() ? "parameters" : "{"))));
    EXPECT_EQ(at, (std::vector<size_t>(3, at[0])));

    // JSON keeps each text as it is where it can: control characters in JSON's escapes, which read
    // back as themselves.
    auto json = nlohmann::ordered_json::parse(es::FormatEvents(rows, es::EventFormat::Json));
    EXPECT_EQ(json[1]["name"], cases[1].stored);
    EXPECT_EQ(json[3]["service"], cases[3].stored);
    EXPECT_EQ(json[3]["parameters"]["text"], cases[3].stored);
    EXPECT_EQ(json[5]["time"], cases[5].stored);
    EXPECT_EQ(json[2]["name"], "a\\xffb\\xfe");
    EXPECT_EQ(json[2]["parameters"], R"({"text":"a\xffb\xfe"})") << "parameters that cannot be read, as their text";
}

// Parameters nested past a fixed depth are not read: the row is one that cannot be read, shown as
// its text, and nothing recurses into it.
TEST(EventFormats, ParametersNestedTooDeepOrNotAnObjectAreUnreadableRowsShownAsTheirText) {
    auto nested = [](int depth) {
        return R"({"a":)" + std::string(static_cast<size_t>(depth - 1), '[') +
               std::string(static_cast<size_t>(depth - 1), ']') + "}";
    };
    struct Case {
        std::string parameters;
        bool readable;
    };
    const Case cases[] = {
        {R"({"chapter":"1","additional":{"ad_format":"BANNER"}})", true},
        {nested(es::kMostParameterDepth), true},
        {nested(es::kMostParameterDepth + 1), false},
        {nested(200000), false},
        {R"([1, 1])", false},
        {R"("text")", false},
        {R"({"a": )", false},
    };
    engine::testing::TempDir dir;
    const fs::path file = dir.Path() / "events.db";
    RunWithOneEvent(file, "first");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    for (const Case& c : cases) {
        EXPECT_EQ(es::ReadParameters(c.parameters).has_value(), c.readable) << c.parameters.substr(0, 80);
        engine::sqlite::Statement insert(
            db, "INSERT INTO events(time, run, service, name, parameters) VALUES ('t', 1, 'analytics', 'e', ?)");
        insert.Bind(1, c.parameters);
        EXPECT_EQ(insert.Step(), SQLITE_DONE);
    }
    sqlite3_close(db);
    EventQueryResult r = es::QueryEvents(file, {.runs = EventRuns::All});
    ASSERT_EQ(r.status, EventQueryResult::Status::Ok) << r.message;
    ASSERT_EQ(r.rows.size(), std::size(cases) + 1);
    EXPECT_EQ(r.unreadable, 5);
    auto json = nlohmann::ordered_json::parse(es::FormatEvents(r.rows, es::EventFormat::Json));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& shown = json[i + 1]["parameters"];
        EXPECT_EQ(shown.is_object(), cases[i].readable) << i;
        if (!cases[i].readable) {
            EXPECT_EQ(shown, cases[i].parameters) << i;
        }
    }
    EXPECT_NE(es::FormatEvents(r.rows, es::EventFormat::Table).find(nested(200000)), std::string::npos);
}

}  // namespace
}  // namespace services_test
