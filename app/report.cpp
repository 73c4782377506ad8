/*
 * Turns the events stored in a data folder into tables on the terminal and an HTML page. RunReport
 * settles the options, queries the database once and builds one PlayReport that both outputs
 * share, so their figures agree. The tables are printed before the page is written, so a failed
 * write still leaves them on the terminal. Parse and WritePage return an empty string for success
 * and the reason otherwise, which RunReport turns into exit code 2 or 1.
 */
#include "app/report.h"

#include <ctime>
#include <filesystem>
#include <iostream>

#include "app/options.h"
#include "engine/platform/new_file.h"

namespace app {

namespace {

namespace es = engine::services;
namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: trinkit report [--data-dir DIR] [--out FILE.html]\n"
    "\n"
    "Reads what runs recorded in DIR/events.db and prints, per level, the starts, completions,\n"
    "losses and skips, the time a win takes (median and 90th percentile) and the hints bought with\n"
    "an ad; the paid ad impressions and their revenue by format and placement; and the number of\n"
    "runs. Writes the same as a page with charts, which opens in any browser without a network.\n"
    "\n"
    "  --out FILE.html  where the page goes (default: DIR/report.html)\n";

struct ReportOptions {
    fs::path dataDir;
    fs::path out;
    bool help = false;
};

// Empty when the line is good, else what is wrong with it.
std::string Parse(const std::vector<std::string>& args, ReportOptions& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument by advancing the loop's own i, so the loop then steps past it. A
        // following word that starts with "--" counts as a missing value: "--out --help" is an
        // error, not a page named "--help".
        auto value = [&](fs::path& into) -> std::string {
            if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].rfind("--", 0) == 0)
                return a + " needs a value";
            into = args[++i];
            return {};
        };
        if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad option later in the line still wins over the
            // help.
            o.help = true;
        } else if (a == "--data-dir" || a == "--out") {
            if (std::string why = value(a == "--out" ? o.out : o.dataDir); !why.empty()) return why;
        } else {
            return "unknown option for report: " + a;
        }
    }
    return {};
}

std::string Now() {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &t);
    return text;
}

// Writes the page whole or not at all: to a file made new beside it first ("<page>.part", or
// "<page>.part-2" and on while that name is taken, by a report stopped before it was done or one
// writing at the same time; never through a symlink), then in its place.
std::string WritePage(const fs::path& out, const std::string& page) {
    std::error_code ec;
    // A path that does not exist yet gives false here and passes. Checking first means no part
    // file is made for a target that is a folder.
    if (fs::is_directory(out, ec)) return out.string() + " is a folder";
    for (int n = 1; n <= 100; ++n) {
        fs::path part = out;
        // The suffix is appended to the whole path, so the part file shares the page's folder and
        // the rename stays within one directory.
        part += n == 1 ? std::string(".part") : ".part-" + std::to_string(n);
        std::string why;
        switch (engine::platform::WriteNewFile(part, page, why)) {
            case engine::platform::NewFileOutcome::Taken:
                // Continues the for loop with the next number; any other outcome returns at once.
                continue;
            case engine::platform::NewFileOutcome::Failed:
                return "cannot write " + part.string() + " (" + why + ")";
            case engine::platform::NewFileOutcome::Written:
                fs::rename(part, out, ec);
                if (!ec) return {};
                fs::remove(part, ec);
                return "cannot write " + out.string() + " (" + ec.message() + ")";
        }
    }
    return "cannot write " + out.string() + ".part: a hundred files of that name are in the way";
}

}  // namespace

int RunReport(const std::vector<std::string>& args) {
    ReportOptions o;
    if (std::string why = Parse(args, o); !why.empty()) {
        std::cerr << "trinkit: " << why << "\n\n" << kUsage;
        return 2;
    }
    if (o.help) {
        std::cout << kUsage;
        return 0;
    }
    // The folder must be settled before the page, whose default lies inside it: "--data-dir d"
    // alone gives d/report.html.
    if (o.dataDir.empty()) o.dataDir = DefaultDataDir();
    if (o.out.empty()) o.out = o.dataDir / "report.html";
    fs::path database = o.dataDir / es::kEventsFileName;
    std::error_code ec;
    // Compares the files themselves, not their spelling, so a link or a relative path to the
    // database is caught too. Without this the final rename could put the page in the database's
    // place.
    if (fs::exists(o.out, ec) && fs::equivalent(o.out, database, ec)) {
        std::cerr << "trinkit: --out names the events database itself; give the page another name\n";
        return 2;
    }
    // Only read, so it works while a run holds the folder (it reports what is committed so far).
    es::EventQueryResult result = es::QueryEvents(database, {.runs = es::EventRuns::All});
    using Status = es::EventQueryResult::Status;
    if (result.status != Status::Ok) {
        std::cerr << "trinkit: " << result.message << "; no report is written\n";
        return 1;
    }
    if (result.rows.empty()) {
        std::cerr << "trinkit: " << database.string()
                  << ": the events database holds no events yet; no report is written\n";
        return 1;
    }
    PlayReport report = BuildPlayReport(result.rows);
    std::cout << ReportText(report);
    // With an error code, absolute() gives an empty path on failure; the page then names the
    // database as it was given.
    std::string source = fs::absolute(database, ec).string();
    if (std::string why =
            WritePage(o.out, ReportPage(report, source.empty() ? database.string() : source, Now()));
        !why.empty()) {
        std::cerr << "trinkit: the page is not written: " << why << "\n";
        return 1;
    }
    std::cout << "\nThe page: " << o.out.string() << "\n";
    return 0;
}

}  // namespace app
