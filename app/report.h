#pragma once
// `trinkit report`: what players did, read from the events database of a data folder (events.db):
// the level funnel (starts, completions, losses and skips per level), the time a win takes,
// the hints bought, ad impressions and revenue by format and placement, and the number of runs.
// It prints tables on the terminal and writes one HTML page that needs nothing else: charts in
// inline SVG, no script, nothing fetched.
//
// Each figure comes from the events that carry it. The level events (level_start, level_complete
// with its time played, level_fail) and the rewarded-ad events are analytics, which only a
// shipped run records; attribution ("af_level_achieved_C_L", a pass of the furthest level) and
// the ad-revenue reports are recorded by every run, development runs too. So a database of
// development runs still gives the first passes and the ads, and the report says what is absent.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/services/event_store.h"

namespace app {

// One level; chapter and level are counted from 1, as a player reads them.
struct LevelReport {
    int chapter = 0;
    int level = 0;
    // From analytics.
    int64_t starts = 0;
    int64_t completes = 0;  // won; a lost level skipped through the lose popup counts as a skip
    int64_t fails = 0;
    int64_t skips = 0;
    std::vector<int64_t> winSeconds;  // the time played of each win, in whole seconds, sorted
    int64_t hints = 0;                // hints bought with a rewarded ad while the level was played
    // From attribution: passes of the furthest level reached so far.
    int64_t firstPasses = 0;

    friend bool operator==(const LevelReport&, const LevelReport&) = default;
};

// Paid impressions of one ad format at one placement.
struct AdReport {
    std::string format;     // as the ad reported it: "BANNER", "MREC", "INTER", "REWARDED"
    std::string placement;  // empty when the impression names none
    int64_t impressions = 0;
    double revenue = 0;  // US dollars

    friend bool operator==(const AdReport&, const AdReport&) = default;
};

struct PlayReport {
    int64_t events = 0;
    std::string firstTime, lastTime;  // of the oldest and the newest event
    // Runs that recorded events, and how many of them recorded events of each service.
    int64_t runs = 0;
    int64_t analyticsRuns = 0, attributionRuns = 0, revenueRuns = 0;
    std::vector<LevelReport> levels;  // by chapter, then level
    // From the ad-revenue reports; from the analytics ad_impression events when there are none.
    std::vector<AdReport> ads;  // by revenue, the highest first
    bool adsFromRevenueReports = true;
    // Events whose parameters could not be read; they are left out of every figure.
    int64_t unreadable = 0;

    bool HasAnalytics() const { return analyticsRuns > 0; }
};

// The figures of `rows`, oldest first (as QueryEvents gives them).
PlayReport BuildPlayReport(const std::vector<engine::services::StoredEvent>& rows);

// The figures as tables, for the terminal.
std::string ReportText(const PlayReport& report);
// The figures as a page; `source` names the database and `made` says when the page was made.
std::string ReportPage(const PlayReport& report, const std::string& source, const std::string& made);

// Gets the arguments after "report"; returns the exit code (2 for a usage error, 1 when there is
// nothing to report or the page cannot be written).
int RunReport(const std::vector<std::string>& args);

}  // namespace app
