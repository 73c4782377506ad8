/*
 * Builds each chart as one SVG string. A chart function first works out its height, since the
 * opening tag needs it, then finds the largest value for the scale, and appends grid, bars and
 * text in painting order, later shapes covering earlier ones. The small helpers escape the text
 * they are given, so callers pass names and tips raw; escaping them beforehand would show entities
 * to the reader. SvgOpen leaves the svg element open, and each chart closes it on return.
 */
#include "app/report_charts.h"

#include <algorithm>
#include <cstdio>

#include "app/report_words.h"

namespace app::reporting {

namespace {

namespace es = engine::services;

std::string Px(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// In viewBox units, not screen pixels: no width or height is set on the svg element, so the
// drawing scales with the space it gets.
constexpr double kChartWidth = 760;

// Where a chart's bars go across its width: their names at the left, the figures right of the
// longest bar.
struct Plot {
    // The defaults leave 760 - 70 - 120 = 570 units for the bars; charts with longer figures raise
    // the second margin.
    double names = 70;
    double figures = 120;

    double Width() const { return kChartWidth - names - figures; }
    double X(double share) const { return names + Width() * share; }
    // A bar of `value` on a scale up to `most`; one that is not zero stays visible.
    double BarWidth(double value, double most) const {
        // Also keeps the division below from a zero scale. On 570 units, 500 of 1000 gives 285,
        // while 1 of 1000 would give 0.57 and is raised to 2.
        if (value <= 0 || most <= 0) return 0;
        return std::max(2.0, Width() * value / most);
    }
};

std::string SvgOpen(double height, const std::string& label) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + Px(kChartWidth) + " " + Px(height) +
           "\" role=\"img\" aria-label=\"" + Html(label) + "\">\n";
}

// Light vertical lines dividing the bars' width into `parts`.
std::string Grid(const Plot& plot, double top, double bottom, int64_t parts) {
    std::string out;
    // Both edges get a line, so four parts draw five lines. The caller must pass at least one
    // part, because the share divides by it.
    for (int64_t q = 0; q <= parts; ++q) {
        double x = plot.X(static_cast<double>(q) / static_cast<double>(parts));
        out += "<line class=\"grid\" x1=\"" + Px(x) + "\" y1=\"" + Px(top) + "\" x2=\"" + Px(x) + "\" y2=\"" +
               Px(bottom) + "\"/>\n";
    }
    return out;
}

// The colour goes into the attribute as it is, so it must be a constant of the code, not stored
// text. The title element is what browsers show as a tooltip.
std::string Bar(double x, double y, double width, double height, const std::string& colour,
                const std::string& tip) {
    return "<rect x=\"" + Px(x) + "\" y=\"" + Px(y) + "\" width=\"" + Px(width) + "\" height=\"" +
           Px(height) + "\" rx=\"3\" fill=\"" + colour + "\"><title>" + Html(tip) + "</title></rect>\n";
}

// y is the baseline of the text, not its top; with alignEnd, x is its right edge.
std::string SvgText(double x, double y, const std::string& cls, const std::string& text,
                    bool alignEnd = false) {
    return "<text class=\"" + cls + "\" x=\"" + Px(x) + "\" y=\"" + Px(y) + "\"" +
           (alignEnd ? " text-anchor=\"end\"" : "") + ">" + Html(text) + "</text>\n";
}

// The step of a time scale that reaches `most` seconds in at most five steps of a round length.
int64_t TimeStep(int64_t most) {
    // For 200 seconds, 30 reaches only 150, so the step is 60. Past five days no listed step is
    // enough, and a fifth of the time, rounded up, is used.
    for (int64_t step : {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 18000, 36000, 86400})
        if (most <= step * 5) return step;
    return (most + 4) / 5;
}

}  // namespace

std::string Html(std::string_view stored) {
    std::string out;
    // Each character is looked at once, so the ampersand of an entity just written is not escaped
    // again. Quotes are replaced too because the result also goes inside attributes, such as the
    // chart's aria-label.
    for (char c : es::PrintableText(stored)) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string Legend(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string out = "<p class=\"legend\">";
    for (const auto& [name, colour] : entries)
        out += "<span><i style=\"background:" + colour + "\"></i>" + Html(name) + "</span>";
    return out + "</p>\n";
}

std::string LevelBars(const std::vector<const LevelReport*>& levels, const std::vector<Series>& series,
                      const std::string& label) {
    const double barHeight = 11, barGap = 3, groupGap = 18, top = 6;
    // There is one gap fewer than bars: four series take 4 * 14 - 3 = 53 units. The height below
    // drops the gap after the last group in the same way.
    double group = static_cast<double>(series.size()) * (barHeight + barGap) - barGap;
    double height = top * 2 + static_cast<double>(levels.size()) * (group + groupGap) - groupGap;
    // One scale serves all levels and series, so bars can be compared across groups. If every
    // value is zero, the bars have no width and only the figures show.
    int64_t most = 0;
    for (const LevelReport* l : levels)
        for (const Series& s : series) most = std::max(most, (*l).*s.value);
    const Plot plot;
    std::string out = SvgOpen(height, label) + Grid(plot, 0, height, 4);
    for (size_t i = 0; i < levels.size(); ++i) {
        const LevelReport& l = *levels[i];
        double y = top + static_cast<double>(i) * (group + groupGap);
        // Half the group's height centres the name beside its bars; the extra 4 lowers the
        // baseline so that the letters look centred.
        out += SvgText(plot.names - 12, y + group / 2 + 4, "level", LevelName(l), true);
        for (size_t k = 0; k < series.size(); ++k) {
            int64_t value = l.*series[k].value;
            double by = y + static_cast<double>(k) * (barHeight + barGap);
            double w = plot.BarWidth(static_cast<double>(value), static_cast<double>(most));
            out += Bar(plot.names, by, w, barHeight, series[k].colour,
                       "Level " + LevelName(l) + ": " + Count(value) + " " + series[k].name);
            out += SvgText(plot.names + w + 6, by + barHeight - 1.5, "value", Count(value));
        }
    }
    return out + "</svg>\n";
}

std::string TimeBars(const std::vector<const LevelReport*>& levels) {
    const double row = 26, barHeight = 14, top = 6, axis = 22;
    double height = top + static_cast<double>(levels.size()) * row + axis;
    // Starting at 1 keeps at least one part on the scale even if every win took zero seconds; with
    // none, Grid would divide by zero.
    int64_t longest = 1;
    for (const LevelReport* l : levels) longest = std::max(longest, Percentile90(*l));
    // The scale ends on a whole step: a longest time of 200 gives step 60, four parts and an end
    // at 240, so grid lines fall on round times.
    int64_t step = TimeStep(longest), parts = (longest + step - 1) / step, most = parts * step;
    const Plot plot{.figures = 220};
    std::string out = SvgOpen(height, "Time to win per level") + Grid(plot, 0, height - axis, parts);
    for (size_t i = 0; i < levels.size(); ++i) {
        const LevelReport& l = *levels[i];
        double y = top + static_cast<double>(i) * row;
        int64_t median = Median(l), p90 = Percentile90(l);
        double wide = plot.BarWidth(static_cast<double>(p90), static_cast<double>(most));
        double narrow = plot.BarWidth(static_cast<double>(median), static_cast<double>(most));
        std::string wins = Plural(static_cast<int64_t>(l.winSeconds.size()), "win", "wins");
        out += SvgText(plot.names - 12, y + barHeight - 2, "level", LevelName(l), true);
        out += Bar(plot.names, y, wide, barHeight, kPercentileColour,
                   "Level " + LevelName(l) + ": 90% of " + wins + " within " + Duration(p90));
        // Must come after the percentile bar, which starts at the same x and would otherwise cover
        // it.
        out += Bar(plot.names, y, narrow, barHeight, kMedianColour,
                   "Level " + LevelName(l) + ": median " + Duration(median) + " of " + wins);
        // A zero time has no bar, but its figure starts where that of the shortest visible bar
        // would.
        out += SvgText(plot.names + std::max(wide, 2.0) + 6, y + barHeight - 2, "value",
                       Duration(median) + " · 90% " + Duration(p90));
    }
    // The scale below, a label under every grid line.
    for (int64_t q = 0; q <= parts; ++q) {
        double x = plot.X(static_cast<double>(q) / static_cast<double>(parts));
        // The first label starts at its line instead of being centred on it, which keeps it out of
        // the names' column.
        out += "<text class=\"axis\" x=\"" + Px(x) + "\" y=\"" + Px(height - 6) + "\" text-anchor=\"" +
               (q == 0 ? "start" : "middle") + "\">" + Html(Duration(q * step)) + "</text>\n";
    }
    return out + "</svg>\n";
}

std::string AdBars(const std::vector<AdReport>& ads, int decimals) {
    const double row = 46, barHeight = 16, nameHeight = 18, top = 4;
    const Plot plot{.names = 0, .figures = 220};
    // The last row needs no space below its bar, so 46 - 18 - 16 = 12 is taken off: two ads give 8
    // + 92 - 12 = 88.
    double height = top * 2 + static_cast<double>(ads.size()) * row - (row - nameHeight - barHeight);
    double most = 0;
    for (const auto& a : ads) most = std::max(most, a.revenue);
    std::string out = SvgOpen(height, "Ad revenue by format and placement");
    for (size_t i = 0; i < ads.size(); ++i) {
        const AdReport& a = ads[i];
        double y = top + static_cast<double>(i) * row;
        // Bars are relative to the highest revenue, which fills the 540 units left here; an entry
        // without revenue keeps its name and figures but gets no bar.
        double w = plot.BarWidth(a.revenue, most);
        std::string name = FormatName(a.format) + (a.placement.empty() ? "" : " · " + a.placement);
        std::string figures =
            "$" + Dollars(a.revenue, decimals) + " · " + Plural(a.impressions, "impression", "impressions");
        out += SvgText(0, y + 13, "level", name);
        out += Bar(0, y + nameHeight, w, barHeight, kRevenueColour, name + ": " + figures);
        out += SvgText(w + 6, y + nameHeight + barHeight - 3, "value", figures);
    }
    return out + "</svg>\n";
}

}  // namespace app::reporting
