/*
 * Holds the wording and arithmetic that the page and the terminal text share, so that both state
 * the same figures in the same way. The functions keep no state and read a finished report, whose
 * win times are already sorted. The strings they return are plain text: escaping for HTML or the
 * terminal is left to the caller, which matters for FormatName, as it can return a label taken
 * from the stored events.
 */
#include "app/report_words.h"

#include <cstdio>

#include "app/frame_stats.h"
#include "engine/services/ad_screen.h"

namespace app::reporting {

namespace es = engine::services;

std::string Count(int64_t n) {
    return std::to_string(n);
}

std::string LevelName(const LevelReport& l) {
    return std::to_string(l.chapter) + "-" + std::to_string(l.level);
}

// At most two units, and a second unit of zero is dropped: 125 gives "2 min 5 s" and 120 gives "2
// min". From an hour up the seconds are cut, not rounded: 3725 gives "1 h 2 min".
std::string Duration(int64_t seconds) {
    if (seconds < 60) return std::to_string(seconds) + " s";
    if (seconds < 3600) {
        std::string text = std::to_string(seconds / 60) + " min";
        return seconds % 60 ? text + " " + std::to_string(seconds % 60) + " s" : text;
    }
    std::string text = std::to_string(seconds / 3600) + " h";
    return (seconds / 60) % 60 ? text + " " + std::to_string((seconds / 60) % 60) + " min" : text;
}

std::string Dollars(double amount, int decimals) {
    char text[64];
    // The buffer bounds the result: snprintf cuts a longer number at 63 characters instead of
    // writing past the end.
    std::snprintf(text, sizeof text, "%.*f", decimals, amount);
    return text;
}

std::string FormatName(const std::string& label) {
    for (es::AdFormat f :
         {es::AdFormat::Interstitial, es::AdFormat::Rewarded, es::AdFormat::Banner, es::AdFormat::MRec})
        if (label == es::AdFormatLabel(f)) {
            std::string words = es::AdFormatWords(f);
            // Shifts the first letter from lower to upper case, which relies on the words starting
            // with a lower-case ASCII letter.
            words[0] = static_cast<char>(words[0] - 'a' + 'A');
            return words;
        }
    // An unknown format keeps its own label, so its revenue stays identifiable in the tables.
    return label.empty() ? "(no format)" : label;
}

// Relies on sorted win times. The callers check for at least one win before asking for this or the
// 90th percentile.
int64_t Median(const LevelReport& l) {
    return NearestRank(l.winSeconds, 0.5);
}
int64_t Percentile90(const LevelReport& l) {
    return NearestRank(l.winSeconds, 0.9);
}

// The field is a pointer to member, so one loop serves every counter: &LevelReport::starts adds up
// the starts. No levels give 0.
int64_t Sum(const PlayReport& r, int64_t LevelReport::*field) {
    int64_t total = 0;
    for (const auto& l : r.levels) total += l.*field;
    return total;
}

// `r.ads` holds the impressions of one source, revenue reports or analytics, so an impression
// recorded by both is not added twice.
int64_t TotalImpressions(const PlayReport& r) {
    int64_t total = 0;
    for (const auto& a : r.ads) total += a.impressions;
    return total;
}

double TotalRevenue(const PlayReport& r) {
    double total = 0;
    for (const auto& a : r.ads) total += a.revenue;
    return total;
}

// Small totals need the extra digits, since a single impression may earn a fraction of a cent: a
// total of 99.5 gives 4 decimals, 100 gives 2.
int Decimals(const PlayReport& r) {
    return TotalRevenue(r) < 100 ? 4 : 2;
}

std::string Plural(int64_t n, const std::string& one, const std::string& many) {
    return Count(n) + " " + (n == 1 ? one : many);
}

std::string SourcesSentence(const PlayReport& r) {
    // Not negative: a run counted for analytics is also counted among all runs.
    int64_t without = r.runs - r.analyticsRuns;
    // Must come before the test for zero: with no runs at all `without` is 0 too, and the sentence
    // would claim a full record.
    if (!r.HasAnalytics())
        return "No analytics events: only a shipped run records them (not a run with --dev, nor a "
               "development build). Starts, losses, skips, times and hints are absent; the levels show "
               "the first passes that attribution records in every run.";
    if (without == 0) return "Every run recorded analytics, attribution and ad-revenue events.";
    return without == 1 ? "1 run recorded no analytics events (a development run, or analytics was not "
                          "available): it counts only in the first passes and the ads."
                        : Count(without) +
                              " runs recorded no analytics events (development runs, or analytics was "
                              "not available): they count only in the first passes and the ads.";
}

std::string AdsSourceSentence(const PlayReport& r) {
    return r.adsFromRevenueReports
               ? "From the ad-revenue reports, which every run records."
               : "From the analytics ad_impression events (there are no ad-revenue reports).";
}

}  // namespace app::reporting
