/*
 * Builds the page as one string by appending pieces in reading order: head and style, header,
 * cards of totals, notices, panels, footer. ReportPage drives this; the panel functions read the
 * report without changing it and return a closed section, so they share no state and can be moved
 * freely. Whether any run recorded analytics decides which cards, table columns and panels appear.
 * Text from the report or the caller is passed through Html() where it enters the markup written
 * here, while fixed markup is joined as it is.
 */
#include "app/report_page.h"

#include "app/report_charts.h"
#include "app/report_words.h"

namespace app {

using namespace reporting;

namespace {

// Takes plain text, not markup: both arguments are escaped here, so text that was already escaped
// would show its entities to the reader.
std::string Card(const std::string& value, const std::string& label) {
    return "<div class=\"card\"><div class=\"value\">" + Html(value) + "</div><div class=\"label\">" +
           Html(label) + "</div></div>\n";
}

// `isText` adds the class that aligns the cell to the left; without it the cell is set to the
// right, as numbers are. The text is escaped here, so callers pass raw values.
std::string Cell(const std::string& text, bool isText = false) {
    return std::string(isText ? "<td class=\"t\">" : "<td>") + Html(text) + "</td>";
}

// The first `textColumns` headings align left. The number must agree with the cells that the rows
// mark as text, or headings and values drift to opposite sides: the ads table passes 2 and marks
// its first two cells.
std::string Head(const std::vector<std::string>& names, size_t textColumns) {
    std::string out = "<thead><tr>";
    for (size_t i = 0; i < names.size(); ++i)
        out += std::string(i < textColumns ? "<th class=\"t\">" : "<th>") + Html(names[i]) + "</th>";
    return out + "</tr></thead>\n";
}

// Joined into the page without Html(), and the raw string ends at the first closing parenthesis
// followed by a double quote, so the rules must not contain that pair. The class names are tied to
// the markup written by the functions below: renaming one here means renaming it there.
constexpr const char* kStyle = R"(
:root { --ink: #1d2333; --muted: #687083; --line: #e8eaf1; --page: #f4f5f9; --card: #ffffff; }
* { box-sizing: border-box; }
body { margin: 0; background: var(--page); color: var(--ink);
  font: 15px/1.5 system-ui, "Segoe UI", "DejaVu Sans", sans-serif; }
main { max-width: 1000px; margin: 0 auto; padding: 36px 24px 48px; }
header h1 { font-size: 30px; line-height: 1.2; margin: 0 0 6px; letter-spacing: -0.01em; }
header .sub { color: var(--muted); margin: 0; }
.chips { margin: 14px 0 0; }
.chips span { display: inline-block; background: #e9ecfb; color: #3a3f8f; border-radius: 999px;
  padding: 2px 12px; margin: 0 6px 6px 0; font-size: 13px; }
.chips span.off { background: #eef0f3; color: var(--muted); }
.cards { display: grid; grid-template-columns: repeat(auto-fit, minmax(135px, 1fr)); gap: 12px; margin: 24px 0 8px; }
.card, .panel { background: var(--card); border-radius: 14px;
  box-shadow: 0 1px 2px rgba(20, 28, 50, 0.06), 0 2px 8px rgba(20, 28, 50, 0.05); }
.card { padding: 14px 18px; }
.card .value { font-size: 26px; font-weight: 650; font-variant-numeric: tabular-nums; }
.card .label { color: var(--muted); font-size: 13px; }
.panel { padding: 22px 24px; margin: 16px 0; }
.panel h2 { font-size: 19px; margin: 0 0 2px; }
.note { color: var(--muted); font-size: 13px; margin: 2px 0 12px; }
.notice { background: #fff6e5; border: 1px solid #f3d9a4; color: #6e4a06; border-radius: 10px;
  padding: 10px 14px; margin: 16px 0; }
.legend { margin: 8px 0 10px; }
.legend span { display: inline-block; margin-right: 16px; font-size: 13px; color: var(--muted); }
.legend i { display: inline-block; width: 11px; height: 11px; border-radius: 3px; margin-right: 6px;
  vertical-align: -1px; }
svg { display: block; width: 100%; height: auto; }
svg .grid { stroke: var(--line); stroke-width: 1; }
svg .level { font-size: 13px; fill: var(--ink); font-weight: 600; }
svg .value { font-size: 12px; fill: var(--muted); }
svg .axis { font-size: 11px; fill: var(--muted); }
table { width: 100%; border-collapse: collapse; font-size: 14px; margin-top: 16px; }
th { text-align: right; font-weight: 600; color: var(--muted); font-size: 12px; text-transform: uppercase;
  letter-spacing: 0.04em; padding: 6px 10px; border-bottom: 1px solid var(--line); }
td { text-align: right; padding: 7px 10px; border-bottom: 1px solid var(--line); font-variant-numeric: tabular-nums; }
th.t, td.t { text-align: left; }
tbody tr:nth-child(even) td { background: #fafbfd; }
tfoot td { font-weight: 650; border-bottom: none; }
.empty { color: var(--muted); font-style: italic; }
footer { color: var(--muted); font-size: 12px; text-align: center; margin-top: 28px; }
)";

std::string FunnelPanel(const PlayReport& r) {
    std::string out = "<section class=\"panel\">\n<h2>Level funnel</h2>\n";
    // An early return has to close the section itself, or the panels that follow would be nested
    // inside this one.
    if (r.levels.empty()) return out + "<p class=\"empty\">No level was played.</p>\n</section>\n";
    // Pointers into `r.levels`, not copies: they hold only while the report lives and its vector
    // is not changed.
    std::vector<const LevelReport*> levels;
    for (const auto& l : r.levels) levels.push_back(&l);
    // Without analytics the starts, completes, fails and skips are all 0, so the chart falls back
    // to the one figure that attribution gives.
    std::vector<Series> series = r.HasAnalytics() ? std::vector<Series>{kStarts, kCompletes, kFails, kSkips}
                                                  : std::vector<Series>{kFirstPasses};
    out += r.HasAnalytics()
               ? "<p class=\"note\">How often each level was started, completed, lost, and skipped from the "
                 "lose "
                 "popup after a loss.</p>\n"
               : "<p class=\"note\">Passes of the furthest level reached, from attribution.</p>\n";
    std::vector<std::pair<std::string, std::string>> legend;
    // The legend is made from the same series as the bars, so a series added above gets its name
    // and colour in both.
    for (const Series& s : series) legend.emplace_back(s.name, s.colour);
    out += Legend(legend) + LevelBars(levels, series, "Level funnel");
    out += "<table>\n";
    // First passes keep a column beside the analytics figures because they are counted from
    // separate events: a run without analytics can still add to them, so they need not match the
    // completed column.
    if (r.HasAnalytics()) {
        out += Head({"Level", "Starts", "Completed", "Failed", "Skipped", "First passes"}, 1) + "<tbody>\n";
        for (const auto& l : r.levels)
            out += "<tr>" + Cell(LevelName(l), true) + Cell(Count(l.starts)) + Cell(Count(l.completes)) +
                   Cell(Count(l.fails)) + Cell(Count(l.skips)) + Cell(Count(l.firstPasses)) + "</tr>\n";
        out += "</tbody>\n<tfoot><tr>" + Cell("All levels", true) +
               Cell(Count(Sum(r, &LevelReport::starts))) + Cell(Count(Sum(r, &LevelReport::completes))) +
               Cell(Count(Sum(r, &LevelReport::fails))) + Cell(Count(Sum(r, &LevelReport::skips))) +
               Cell(Count(Sum(r, &LevelReport::firstPasses))) + "</tr></tfoot>\n";
    } else {
        out += Head({"Level", "First passes"}, 1) + "<tbody>\n";
        for (const auto& l : r.levels)
            out += "<tr>" + Cell(LevelName(l), true) + Cell(Count(l.firstPasses)) + "</tr>\n";
        out += "</tbody>\n";
    }
    out += "</table>\n";
    if (r.HasAnalytics())
        out +=
            "<p class=\"note\">First passes come from attribution, which every run records: passes of the "
            "furthest level reached so far.</p>\n";
    return out + "</section>\n";
}

std::string TimePanel(const PlayReport& r) {
    std::string out =
        "<section class=\"panel\">\n<h2>Time to win</h2>\n"
        "<p class=\"note\">Time played from the level's start to its win, in whole seconds: the "
        "median and the 90th percentile of the wins.</p>\n";
    std::vector<const LevelReport*> won;
    // Only levels with a recorded win go on. The rows below take front() and back() of the win
    // times, which is undefined on an empty vector.
    for (const auto& l : r.levels)
        if (!l.winSeconds.empty()) won.push_back(&l);
    if (won.empty()) return out + "<p class=\"empty\">No level was won.</p>\n</section>\n";
    out += Legend({{"Median", kMedianColour}, {"90th percentile", kPercentileColour}}) + TimeBars(won);
    out += "<table>\n" + Head({"Level", "Wins", "Median", "90th percentile", "Fastest", "Slowest"}, 1) +
           "<tbody>\n";
    // The win times were sorted in ascending order when the report was finished, so the first is
    // the fastest and the last the slowest: wins of 40, 55 and 90 seconds give "40 s" and "1 min
    // 30 s".
    for (const LevelReport* l : won)
        out += "<tr>" + Cell(LevelName(*l), true) + Cell(Count(static_cast<int64_t>(l->winSeconds.size()))) +
               Cell(Duration(Median(*l))) + Cell(Duration(Percentile90(*l))) +
               Cell(Duration(l->winSeconds.front())) + Cell(Duration(l->winSeconds.back())) + "</tr>\n";
    return out + "</tbody>\n</table>\n</section>\n";
}

std::string HintPanel(const PlayReport& r) {
    std::string out =
        "<section class=\"panel\">\n<h2>Hints</h2>\n"
        "<p class=\"note\">Hints bought with a rewarded ad (placement " +
        std::string(kHintPlacement) +
        ") while the level was played. A hint paid from the stock sends no event.</p>\n";
    std::vector<const LevelReport*> levels;
    // Levels known only from attribution are dropped, while a started level without hints stays,
    // so that its zero can be compared. Hints alone also qualify, since a hint is credited to the
    // level last started or failed, and a fail can arrive without a start.
    for (const auto& l : r.levels)
        if (l.starts > 0 || l.hints > 0) levels.push_back(&l);
    // Past this test some level has a hint, so the list given to the chart cannot be empty.
    if (Sum(r, &LevelReport::hints) == 0)
        return out + "<p class=\"empty\">No hint was bought.</p>\n</section>\n";
    return out + LevelBars(levels, {kHints}, "Hints per level") + "</section>\n";
}

std::string AdsPanel(const PlayReport& r) {
    std::string out =
        "<section class=\"panel\">\n<h2>Ads</h2>\n<p class=\"note\">Paid impressions and their "
        "revenue in US dollars, by format and placement. " +
        Html(AdsSourceSentence(r)) +
        " A rewarded ad counts under the placement of the request that showed it.</p>\n";
    if (r.ads.empty()) return out + "<p class=\"empty\">No paid ad impression.</p>\n</section>\n";
    // One precision, chosen from the total, serves the chart, the rows and the footer, so that
    // amounts can be compared digit by digit.
    int decimals = Decimals(r);
    out += AdBars(r.ads, decimals);
    out += "<table>\n" + Head({"Format", "Placement", "Impressions", "Revenue", "Per 1000 impressions"}, 2) +
           "<tbody>\n";
    // Rows keep the order of `r.ads`, highest revenue first. An entry is created by its first
    // impression, so the division never meets a zero; $0.05 over 4 impressions gives 0.05 * 1000 /
    // 4 = $12.50.
    for (const auto& a : r.ads)
        out += "<tr>" + Cell(FormatName(a.format), true) +
               Cell(a.placement.empty() ? "—" : a.placement, true) + Cell(Count(a.impressions)) +
               Cell("$" + Dollars(a.revenue, decimals)) +
               Cell("$" + Dollars(a.revenue * 1000 / static_cast<double>(a.impressions), 2)) + "</tr>\n";
    int64_t impressions = TotalImpressions(r);
    // The footer's rate comes from the totals, not from averaging the rows, which would give a
    // rare placement the weight of a common one: $0.05 over 4 and $0.01 over 16 impressions make
    // $0.06 over 20, or $3.00.
    double revenue = TotalRevenue(r);
    out += "</tbody>\n<tfoot><tr>" + Cell("All ads", true) + Cell("", true) + Cell(Count(impressions)) +
           Cell("$" + Dollars(revenue, decimals)) +
           Cell("$" + Dollars(revenue * 1000 / static_cast<double>(impressions), 2)) + "</tr></tfoot>\n";
    return out + "</table>\n</section>\n";
}

}  // namespace

std::string ReportPage(const PlayReport& r, const std::string& source, const std::string& made) {
    std::string out =
        "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n<meta "
        "charset=\"utf-8\"/>\n"
        // Nothing may load or run: the page is read as it is, anywhere.
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
        "'unsafe-inline'\"/>\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
        "<title>Trinkit play report</title>\n<style>" +
        std::string(kStyle) + "</style>\n</head>\n<body>\n<main>\n";
    // Only the first 16 characters of each time are kept. substr() from 0 accepts a shorter
    // string, so an empty report gives empty times and does not throw.
    out += "<header>\n<h1>Play report</h1>\n<p class=\"sub\">" + Plural(r.runs, "run", "runs") + " from " +
           Html(r.firstTime.substr(0, 16)) + " to " + Html(r.lastTime.substr(0, 16)) +
           "</p>\n<p class=\"chips\">";
    // Appends straight to `out`, so the calls below must stay between the opening and closing tags
    // of the chips paragraph. A service with no runs keeps its chip, greyed.
    auto chip = [&](const std::string& name, int64_t runs) {
        out += std::string(runs > 0 ? "<span>" : "<span class=\"off\">") + Html(name) + " · " +
               Plural(runs, "run", "runs") + "</span>";
    };
    chip("Analytics", r.analyticsRuns);
    chip("Attribution", r.attributionRuns);
    chip("Ad revenue", r.revenueRuns);
    out += "</p>\n</header>\n";

    out += "<div class=\"cards\">\n" + Card(Count(r.runs), "Runs (app starts)");
    // Zeros for starts or skips would read as "nobody played" when they were just not recorded, so
    // other cards are shown without analytics.
    if (r.HasAnalytics()) {
        out += Card(Count(Sum(r, &LevelReport::starts)), "Levels started") +
               Card(Count(Sum(r, &LevelReport::completes)), "Levels completed") +
               Card(Count(Sum(r, &LevelReport::skips)), "Levels skipped");
    } else {
        out += Card(Count(Sum(r, &LevelReport::firstPasses)), "First passes");
    }
    // From one dollar up cents are enough; below that four decimals keep small sums visible:
    // 0.0375 shows as "$0.0375", not "$0.04". The tables use their own, higher limit from
    // Decimals().
    out += Card(Count(TotalImpressions(r)), "Ad impressions") +
           Card("$" + Dollars(TotalRevenue(r), TotalRevenue(r) >= 1 ? 2 : 4), "Ad revenue") + "</div>\n";

    // The second test covers a partial record, such as 3 of 5 runs. The first is still needed for
    // a report with no runs, where 0 < 0 is false.
    if (!r.HasAnalytics() || r.analyticsRuns < r.runs)
        out += "<p class=\"notice\">" + Html(SourcesSentence(r)) + "</p>\n";
    if (r.unreadable > 0)
        out += "<p class=\"notice\">" + Plural(r.unreadable, "event", "events") + " could not be read and " +
               (r.unreadable == 1 ? "is" : "are") + " left out.</p>\n";

    out += FunnelPanel(r);
    // Win times and hints come from analytics alone. Analytics may be present with no readable win
    // or hint, which the two panels handle with their own empty text.
    if (r.HasAnalytics()) out += TimePanel(r) + HintPanel(r);
    out += AdsPanel(r);
    // The event count includes the unreadable ones, as events are counted before their parameters
    // are read.
    out += "<footer>Made by trinkit report on " + Html(made) + " from " + Html(source) + " · " +
           Plural(r.events, "event", "events") + "</footer>\n</main>\n</body>\n</html>\n";
    return out;
}

}  // namespace app
