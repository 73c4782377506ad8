// The events database: runs, queries and their formats, a database killed with its process, a
// damaged database, and secrets that never reach the file.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "engine/store/kv_store.h"
#include "services_fixture.h"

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

}  // namespace
}  // namespace services_test
