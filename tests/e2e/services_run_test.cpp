// The services seen from the command line: a run's --services file and a designer's copy of
// services.json, and `trinkit events` reading what runs recorded.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "e2e/trinkit_runner.h"
#include "engine/platform/file_lock.h"
#include "engine/services/event_store.h"
#include "engine/store/kv_store.h"
#include "engine/store/sqlite.h"
#include "engine/testing/testing.h"

namespace {

namespace es = engine::services;
namespace et = engine::testing;
using e2e::Quote;
using e2e::Result;

// Each test drives the built `trinkit` binary through a shell and judges it by its exit code and
// by stdout and stderr merged into one text. The services tests hand it settings files; the events
// tests first write a database in this process with EventStore, then read it back through `trinkit
// events`. Folders are temporary and belong to one test, so no state passes between tests. Paths
// go through Quote because the shell splits the arguments.
Result RunTk(const std::string& args) { return e2e::RunTrinkit(args); }

TEST(ServicesFile, ErrorsNameTheFileAndThePlaceAndStopTheRunBeforeItStarts) {
    et::TempDir dir;
    // The runs of this test share one data folder, and those that must fail come first:
    // trinkit.log is taken as the sign of a started run, so a log left by an earlier good run
    // would fail the check.
    auto data = dir.Path() / "data";
    struct Case {
        std::string text;
        // Follows the file's path directly in the expected message, hence the leading colon.
        std::string says;
    };
    // One mistake for each depth: a value out of range, an entry of a list (counted from 0, so
    // fill[1] is "nofill"), and a text that does not parse at all.
    const Case cases[] = {
        {R"({"mediation": {"rewarded": {"loadLatency": -1}}})", ": mediation.rewarded.loadLatency: must be 0 or more"},
        {R"({"mediation": {"banner": {"fill": ["ok", "nofill"]}}})", ": mediation.banner.fill[1]: expected one of"},
        {"{ not json", ": is not valid JSON"},
    };
    for (const Case& c : cases) {
        auto file = dir.Write("tester.json", c.text);
        Result r = RunTk("--headless --data-dir " + Quote(data) + " --services " + Quote(file) + " --frames 1");
        EXPECT_EQ(r.code, 2) << c.text << "\n" << r.output;
        // Path and place are searched as one string, so the message must read ".../tester.json:
        // mediation.rewarded.loadLatency: must be 0 or more" without a break.
        EXPECT_NE(r.output.find(file.string() + c.says), std::string::npos) << c.text << "\n" << r.output;
        EXPECT_FALSE(std::filesystem::exists(data / "trinkit.log")) << "the run started: " << c.text;
    }
    Result missing = RunTk("--headless --data-dir " + Quote(data) + " --services " + Quote(dir.Path() / "none.json"));
    EXPECT_EQ(missing.code, 2) << missing.output;
    EXPECT_NE(missing.output.find("none.json\" does not exist"), std::string::npos) << missing.output;

    auto good = dir.Write("good.json", R"({"type": "ServiceSettings", "mediation": {"countryCode": "FR"}})");
    Result ok = RunTk("--headless --verbose --data-dir " + Quote(data) + " --services " + Quote(good) + " --frames 2");
    EXPECT_EQ(ok.code, 0) << ok.output;
    EXPECT_NE(ok.output.find("The local services follow " + good.string()), std::string::npos) << ok.output;
}

// A wrong value in the content folder's copy is reported but does not stop the run: the code is 0
// here, where a bad --services file gives 2. The complaint about "France" is also the proof that
// this copy was read.
TEST(ServicesFile, ADesignersCopyInTheContentFolderIsTheOneRead) {
    et::TempDir content, data;
    content.Write("services.json", R"({"type": "ServiceSettings", "mediation": {"countryCode": "France"}})");
    Result r = RunTk("--headless --data-dir " + Quote(data.Path()) + " --content " + Quote(content.Path()) + " --frames 2");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("services.json: mediation.countryCode: must be 2 capital letters"), std::string::npos)
        << r.output;
}

// Two runs' events: the first recorded level_start and an attribution event, the second two events.
class EventsCommand : public ::testing::Test {
protected:
    EventsCommand() {
        {
            // The inner scope closes this store before the next one opens the same file. Each
            // opening counts as a new run, so these two events belong to run 1 and the two below
            // to run 2.
            es::EventStore first(File());
            first.Record("analytics", "level_start", {{"chapter", "1"}, {"level", "2"}});
            first.Record("attribution", "af_level_achieved", {{"af_level", "2"}});
        }
        es::EventStore second(File());
        second.Record("analytics", "level_start", {{"chapter", "1"}, {"level", "3"}});
        // The comma and the quotes in the note are there for the CSV test, which has to see both
        // escaped.
        second.Record("ad-revenue", "applovin_max", {{"revenue", 0.004}, {"note", "a, \"quoted\" text"}});
    }
    std::filesystem::path File() const { return data.Path() / "events.db"; }
    Result Events(const std::string& args) { return RunTk("events --data-dir " + Quote(data.Path()) + " " + args); }

    et::TempDir data;
};

TEST_F(EventsCommand, FiltersByServiceNameAndRunInEachFormat) {
    Result table = Events("");
    ASSERT_EQ(table.code, 0) << table.output;
    // rfind with position 0 can only match at the very start, so a result of 0 means "begins
    // with".
    EXPECT_EQ(table.output.rfind("id  ", 0), 0u) << table.output;  // a header, then the last run only
    EXPECT_NE(table.output.find("{\"chapter\":\"1\",\"level\":\"3\"}"), std::string::npos) << table.output;
    EXPECT_EQ(table.output.find("\"level\":\"2\""), std::string::npos) << table.output;

    Result all = Events("--run all --json");
    ASSERT_EQ(all.code, 0) << all.output;
    // The output includes stderr, so parsing it whole also checks that no message was printed
    // beside the JSON.
    auto rows = nlohmann::json::parse(all.output);
    ASSERT_EQ(rows.size(), 4u);
    // Rows come in the order they were recorded: row 0 is the first event of run 1, row 3 the last
    // of run 2.
    EXPECT_EQ(rows[0]["name"], "level_start");
    EXPECT_EQ(rows[0]["run"], 1);
    EXPECT_EQ(rows[0]["parameters"]["level"], "2");
    EXPECT_EQ(rows[3]["service"], "ad-revenue");
    EXPECT_EQ(rows[3]["run"], 2);

    Result names = Events("--name level_start --run all --json");
    ASSERT_EQ(names.code, 0) << names.output;
    EXPECT_EQ(nlohmann::json::parse(names.output).size(), 2u);

    Result csv = Events("--service ad-revenue --csv");
    ASSERT_EQ(csv.code, 0) << csv.output;
    ASSERT_EQ(csv.output.rfind("id,time,run,service,name,parameters\n", 0), 0u) << csv.output;
    // Two layers of escaping: JSON turns the note's "quoted" into \"quoted\", then CSV doubles
    // each quote, giving \""quoted\"". The id and the time before the run number are left out of
    // the match.
    EXPECT_NE(csv.output.find(",2,ad-revenue,applovin_max,\"{\"\"revenue\"\":0.004,\"\"note\"\":\"\"a, \\\"\"quoted\\\"\" text\"\"}\"\n"),
              std::string::npos)
        << csv.output;
    // The header and one row; the filter keeps the last run's single ad-revenue event.
    EXPECT_EQ(std::count(csv.output.begin(), csv.output.end(), '\n'), 2);

    Result none = Events("--service attribution --json");  // the last run sent none
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(none.output, "[]\n");
}

TEST_F(EventsCommand, ReadsWhileARunHoldsTheDataFolder) {
    engine::FileLock lock;
    std::string detail;
    // The test holds the lock as a run would, until the end of the test, so the command has to
    // read without taking it.
    ASSERT_EQ(lock.Take(data.Path() / "trinkit.lock", detail), engine::FileLock::Outcome::Taken) << detail;
    Result r = Events("--run all --csv");
    EXPECT_EQ(r.code, 0) << r.output;
    // The header and the four events of both runs.
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 5) << r.output;
}

TEST_F(EventsCommand, AMissingOrDamagedDatabaseIsReportedAndNothingIsTouched) {
    et::TempDir fresh;
    Result missing = RunTk("events --json --data-dir " + Quote(fresh.Path()));
    // No database is not a failure: the code is 0 and the list is empty. The output holds the
    // notice as well, so "[]" is searched for rather than compared.
    EXPECT_EQ(missing.code, 0) << missing.output;
    EXPECT_NE(missing.output.find("there is no events database"), std::string::npos) << missing.output;
    EXPECT_NE(missing.output.find("[]"), std::string::npos) << missing.output;
    EXPECT_FALSE(std::filesystem::exists(fresh.Path() / "events.db"));

    std::string error;
    {
        // A neighbour in the same folder, saved and closed before the damage, to show at the end
        // that the damaged events file does not affect it.
        auto prefs = engine::KeyValueStore::Open(data.Path() / "prefs.db", &error);
        ASSERT_TRUE(prefs) << error;
        prefs->Set("GameData", "{\"level\":3}");
        ASSERT_TRUE(prefs->Save());
    }
    // SQLite can take pages from a write-ahead log in place of those in the main file, so a
    // leftover log could hide the damage.
    std::filesystem::remove(data.Path() / "events.db-wal");
    const std::string garbage(8192, 'x');
    { std::ofstream(File(), std::ios::binary | std::ios::trunc) << garbage; }
    Result damaged = Events("");
    EXPECT_EQ(damaged.code, 1) << damaged.output;
    EXPECT_NE(damaged.output.find("the events database cannot be read"), std::string::npos) << damaged.output;
    EXPECT_NE(damaged.output.find("starts a new one"), std::string::npos) << damaged.output;
    EXPECT_EQ(e2e::ReadText(File()), garbage);  // a reader leaves it for the next run to set aside
    auto prefs = engine::KeyValueStore::Open(data.Path() / "prefs.db", &error);
    ASSERT_TRUE(prefs) << error;
    EXPECT_EQ(prefs->GetString("GameData"), "{\"level\":3}");
}

// Rows that no run writes: parameters nested past any limit, texts that are not UTF-8 and that
// hold the terminal's control sequences. Every format shows them, escaped, and says which
// parameters it could not read; an empty file (a first run stopped as it made the database) holds
// no events, and nothing calls it damaged.
TEST_F(EventsCommand, ShowsRowsThatNoRunWritesEscapedAndAnEmptyFileHoldsNoEvents) {
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
        {
            // The row goes in as run 2, the last run, so the listings below show it without --run
            // all. The scope ends the statement before sqlite3_close, which refuses to close a
            // connection with statements still open.
            engine::sqlite::Statement insert(
                db, "INSERT INTO events(time, run, service, name, parameters) VALUES (?, 2, 'analytics', ?, ?)");
            insert.Bind(1, "2026-05-01 10:00:00.000\xff");
            insert.Bind(2, "level\x1b[2J\xfe");
            // The brackets balance, so the text is well-formed JSON and only its depth of 100000
            // arrays is the trouble.
            insert.Bind(3, "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}");
            EXPECT_EQ(insert.Step(), SQLITE_DONE);
        }
        sqlite3_close(db);
    }
    for (const char* format : {"--json", "--csv", ""}) {
        Result r = Events(format);
        // Failure messages are cut to 2000 characters because this row alone carries 200000
        // brackets.
        ASSERT_EQ(r.code, 0) << format << "\n" << r.output.substr(0, 2000);
        EXPECT_NE(r.output.find("1 event has parameters that cannot be read"), std::string::npos) << format;
        EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << format;
        EXPECT_EQ(r.output.find('\xff'), std::string::npos) << format;
    }
    Result json = Events("--json --run all");
    size_t from = json.output.find("[\n"), to = json.output.rfind("]\n");  // without the line on stderr
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << json.output.substr(0, 2000);
    auto rows = nlohmann::json::parse(json.output.substr(from, to + 1 - from));
    ASSERT_EQ(rows.size(), 5u);
    // Parsing gives the escape character back, so the JSON carried it in escaped form. The byte
    // that is not UTF-8 cannot be restored: it became the four characters \xfe.
    EXPECT_EQ(rows[4]["name"], "level\x1b[2J\\xfe");
    EXPECT_EQ(rows[4]["time"], "2026-05-01 10:00:00.000\\xff");
    // Parameters that cannot be read arrive as a string, where readable ones are an object.
    EXPECT_TRUE(rows[4]["parameters"].is_string());

    et::TempDir stopped;
    { std::ofstream(stopped.Path() / "events.db"); }
    Result empty = RunTk("events --json --data-dir " + Quote(stopped.Path()));
    EXPECT_EQ(empty.code, 0) << empty.output;
    // An exact match, so there is no notice on stderr either.
    EXPECT_EQ(empty.output, "[]\n");
}

TEST(EventsCommandLine, WrongArgumentsAreUsageErrors) {
    struct Case {
        const char* args;
        const char* says;
    };
    for (const Case& c : {Case{"--run some", "--run is last or all, not 'some'"},
                          Case{"--service ads", "--service is one of analytics, user-property, attribution, ad-revenue"},
                          Case{"--json --csv", "give one of --json and --csv"}, Case{"--name", "--name needs a value"},
                          Case{"--table", "unknown option for events: --table"}}) {
        Result r = RunTk(std::string("events ") + c.args);
        // Code 2 sets a wrong command line apart from the 1 of a database that cannot be read; the
        // usage text has to come with the specific message.
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find("usage: trinkit events"), std::string::npos) << r.output;
    }
}

}  // namespace
