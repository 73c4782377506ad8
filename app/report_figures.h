#pragma once
// The figures of `trinkit report` (PlayReport) and how the events' rows are read into them: which
// event counts where, and the events whose parameters cannot be read.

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

namespace reporting {

// The hint button's rewarded ads carry this placement.
inline constexpr const char* kHintPlacement = "button_hint";

}  // namespace reporting

}  // namespace app
