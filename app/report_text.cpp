/*
 * Lays the report out as plain text: a summary, then a table of levels and a table of ads.
 * ReportText collects a table's cells as rows of strings and hands them over complete to Columns,
 * which needs every row before it can set a width. Cells go in raw, because Columns makes them
 * printable; text placed outside a table is made printable where it is joined.
 */
#include "app/report_text.h"

#include <algorithm>

#include "app/report_words.h"

namespace app {

using namespace reporting;

namespace {

namespace es = engine::services;

// Rows of cells as aligned columns: the first `textColumns` to the left, the numbers to the right.
std::string Columns(const std::vector<std::vector<std::string>>& rows, size_t textColumns) {
    // First pass: the widest cell of each column, measured on the printable form because that is
    // what gets written. Measuring the raw text would misalign a cell whose characters are
    // replaced.
    std::vector<size_t> width;
    for (const auto& row : rows)
        for (size_t i = 0; i < row.size(); ++i) {
            // Rows may differ in length. The index rises by one at a time, so adding a single
            // column is enough to reach it.
            if (width.size() <= i) width.push_back(0);
            width[i] = std::max(width[i], es::TextColumns(es::PrintableText(row[i])));
        }
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) {
            // What the database holds is shown as text, never as the terminal's control sequences.
            std::string cell = es::PrintableText(row[i]);
            // Cannot go below zero: the width is the maximum over these same cells, measured the
            // same way.
            std::string pad(width[i] - es::TextColumns(cell), ' ');
            line += i < textColumns ? cell + pad : pad + cell;
            // The gap goes between cells only; padding left at the end of a line is trimmed below.
            if (i + 1 < row.size()) line += "  ";
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += "  " + line + "\n";
    }
    return out;
}

}  // namespace

std::string ReportText(const PlayReport& r) {
    std::string out = Plural(r.runs, "run", "runs") + " (app starts), " +
                      Plural(r.events, "event", "events") + ", from " + es::PrintableText(r.firstTime.substr(0, 19)) +
                      " to " + es::PrintableText(r.lastTime.substr(0, 19)) + "\n";
    out += "Runs with events of analytics " + Count(r.analyticsRuns) + ", attribution " +
           Count(r.attributionRuns) + ", ad revenue " + Count(r.revenueRuns) + "\n";
    // Printed even when analytics is complete, unlike on the page, which shows this sentence only
    // when some run lacks it.
    out += SourcesSentence(r) + "\n";
    if (r.unreadable > 0)
        out += Plural(r.unreadable, "event", "events") + " could not be read and " +
               (r.unreadable == 1 ? "is" : "are") + " left out.\n";

    out += "\nLevels\n";
    if (r.levels.empty()) {
        out += "  No level was played.\n";
    } else if (!r.HasAnalytics()) {
        std::vector<std::vector<std::string>> rows{{"level", "first passes"}};
        for (const auto& l : r.levels) rows.push_back({LevelName(l), Count(l.firstPasses)});
        out += Columns(rows, 1);
    } else {
        std::vector<std::vector<std::string>> rows{{"level", "starts", "completed", "failed", "skipped",
                                                    "first passes", "median win", "90% win", "hints"}};
        for (const auto& l : r.levels) {
            // Median and percentile are asked for only when there is a win; a dash keeps the
            // column filled and cannot be mistaken for a time of 0 s.
            bool won = !l.winSeconds.empty();
            rows.push_back({LevelName(l), Count(l.starts), Count(l.completes), Count(l.fails), Count(l.skips),
                            Count(l.firstPasses), won ? Duration(Median(l)) : "-",
                            won ? Duration(Percentile90(l)) : "-", Count(l.hints)});
        }
        out += Columns(rows, 1);
        out +=
            "  (a win's time is the time played from the level's start; hints are those bought with a\n"
            "  rewarded ad: a hint from the stock sends no event)\n";
    }

    out += "\nAds\n";
    if (r.ads.empty()) {
        out += "  No paid ad impression.\n";
    } else {
        std::vector<std::vector<std::string>> rows{{"format", "placement", "impressions", "revenue (USD)"}};
        for (const auto& a : r.ads)
            rows.push_back({FormatName(a.format), a.placement.empty() ? "-" : a.placement,
                            Count(a.impressions), Dollars(a.revenue, Decimals(r))});
        // The empty placement holds its column, so the totals land under impressions and revenue.
        // Rows and total share one precision, which keeps the decimal points in line.
        rows.push_back({"total", "", Count(TotalImpressions(r)), Dollars(TotalRevenue(r), Decimals(r))});
        out += Columns(rows, 2);
        out += "  " + AdsSourceSentence(r) + "\n";
    }
    return out;
}

}  // namespace app
