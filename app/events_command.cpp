/*
 * Turns the command line into a query and an output format, runs the query on the event store of
 * the data folder and prints the rows. Parse stops at the first mistake and returns it as text,
 * which RunEvents prints with the usage before it returns 2. Rows go to standard output and
 * remarks about the store to standard error, so that piped JSON or CSV stays readable by a
 * program.
 */
#include "app/events_command.h"

#include <algorithm>
#include <iostream>

#include "app/options.h"
#include "engine/services/event_store.h"

namespace app {

namespace {

namespace es = engine::services;

constexpr const char* kUsage =
    "usage: trinkit events [--data-dir DIR] [--service SERVICE] [--name NAME] [--run last|all] [--json|--csv]\n"
    "\n"
    "Lists the events that runs recorded in DIR/events.db, oldest first: by default those of the last\n"
    "run that recorded any, as a table. A byte that is not UTF-8, and a control character, is shown as\n"
    "\\xNN (in JSON, only the bytes that are not UTF-8: JSON has escapes of its own for the others).\n"
    "\n"
    "  --service SERVICE  only analytics, user-property, attribution or ad-revenue events\n"
    "  --name NAME        only events of this name\n"
    "  --run last|all     the last run's events (the default) or every run's\n"
    "  --json, --csv      a JSON array of objects, or CSV with a header line\n";

// `--service` has to equal one of these exactly. The usage text and the error in Parse spell out
// the same list by hand, so a change here has to be made there too.
constexpr const char* kServices[] = {"analytics", "user-property", "attribution", "ad-revenue"};

struct EventsOptions {
    // Empty stands for "not given"; RunEvents then puts the default folder in.
    std::filesystem::path dataDir;
    es::EventQuery query;
    es::EventFormat format = es::EventFormat::Table;
    bool help = false;
};

// Empty when the line is good, else what is wrong with it.
std::string Parse(const std::vector<std::string>& args, EventsOptions& o) {
    bool formatGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves `i` past it, so the loop does not read it as an
        // option. A value that is empty or starts with two dashes is refused: `--name --json` is
        // reported as a missing value, not taken as an event named `--json`. `out` is left as it
        // was on failure.
        auto value = [&](std::string& out) -> std::string {
            if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].rfind("--", 0) == 0)
                return a + " needs a value";
            out = args[++i];
            return {};
        };
        std::string v, why;
        if (a == "--help" || a == "-h") {
            // Reading goes on after this, so a mistake later in the line still wins over the help
            // and returns 2.
            o.help = true;
        } else if (a == "--data-dir") {
            if (!(why = value(v)).empty()) return why;
            o.dataDir = v;
        } else if (a == "--service") {
            if (!(why = value(o.query.service)).empty()) return why;
            if (std::find(std::begin(kServices), std::end(kServices), o.query.service) == std::end(kServices))
                return "--service is one of analytics, user-property, attribution, ad-revenue, not '" +
                       o.query.service + "'";
        } else if (a == "--name") {
            if (!(why = value(o.query.name)).empty()) return why;
        } else if (a == "--run") {
            if (!(why = value(v)).empty()) return why;
            if (v != "last" && v != "all") return "--run is last or all, not '" + v + "'";
            o.query.runs = v == "all" ? es::EventRuns::All : es::EventRuns::Last;
        } else if (a == "--json" || a == "--csv") {
            // Refuses a second format even if it is the same one. The options that take a value
            // may be repeated, and the last one counts.
            if (formatGiven) return "give one of --json and --csv";
            formatGiven = true;
            o.format = a == "--json" ? es::EventFormat::Json : es::EventFormat::Csv;
        } else {
            return "unknown option for events: " + a;
        }
    }
    return {};
}

}  // namespace

int RunEvents(const std::vector<std::string>& args) {
    EventsOptions o;
    if (std::string why = Parse(args, o); !why.empty()) {
        std::cerr << "trinkit: " << why << "\n\n" << kUsage;
        return 2;
    }
    if (o.help) {
        std::cout << kUsage;
        return 0;
    }
    if (o.dataDir.empty()) o.dataDir = DefaultDataDir();
    // Only read, so no lock: a run that holds the folder goes on writing, and this shows what it
    // has committed so far.
    es::EventQueryResult result = es::QueryEvents(o.dataDir / es::kEventsFileName, o.query);
    using Status = es::EventQueryResult::Status;
    // Ends before any output, so even with `--json` nothing is written to standard output; the
    // exit code tells this from an empty result.
    if (result.status == Status::Damaged || result.status == Status::Unreadable) {
        std::cerr << "trinkit: " << result.message << "\n";
        return 1;
    }
    // A missing store is not a failure: the message goes to standard error, the exit code stays 0,
    // and JSON or CSV still gets its empty form below.
    if (result.status == Status::Missing) std::cerr << "trinkit: " << result.message << "\n";
    // A machine-readable format always gives its empty form, so that a pipe reads no rows rather than nothing.
    if (result.status == Status::Ok || o.format != es::EventFormat::Table)
        std::cout << es::FormatEvents(result.rows, o.format);
    // A remark, not an error: the events it counts are among the rows printed above, and the exit
    // code stays 0.
    if (result.unreadable > 0)
        std::cerr << "trinkit: " << result.unreadable << (result.unreadable == 1 ? " event has" : " events have")
                  << " parameters that cannot be read (not a JSON object, or nested deeper than "
                  << es::kMostParameterDepth << " levels); they are shown as their text\n";
    return 0;
}

}  // namespace app
