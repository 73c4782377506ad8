#include "app/report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "app/frame_stats.h"
#include "app/options.h"
#include "engine/platform/new_file.h"
#include "engine/services/ad_screen.h"

namespace app {

namespace {

namespace es = engine::services;
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr const char* kUsage =
    "usage: trinkit report [--data-dir DIR] [--out FILE.html]\n"
    "\n"
    "Reads what runs recorded in DIR/events.db and prints, per level, the starts, completions,\n"
    "losses and skips, the time a win takes (median and 90th percentile) and the hints bought with\n"
    "an ad; the paid ad impressions and their revenue by format and placement; and the number of\n"
    "runs. Writes the same as a page with charts, which opens in any browser without a network.\n"
    "\n"
    "  --out FILE.html  where the page goes (default: DIR/report.html)\n";

// The hint button's rewarded ads carry this placement.
constexpr const char* kHintPlacement = "button_hint";
// "af_level_achieved_C_L", with the chapter and level counted from 0.
constexpr std::string_view kAchievedPrefix = "af_level_achieved_";
// Chapter and level numbers past this are not a level of any game; such an event is unreadable.
constexpr int64_t kMostLevels = 1000000;

using LevelKey = std::pair<int, int>;  // chapter, level; from 1

// A whole number written as decimal digits (and nothing else), or nothing.
std::optional<int64_t> Digits(std::string_view text) {
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

// A parameter that holds a whole number of 0 or more: the game sends them as digit text.
std::optional<int64_t> Whole(const Json& params, const char* key) {
    auto it = params.find(key);
    if (it == params.end()) return std::nullopt;
    if (it->is_number_unsigned() && it->get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX))
        return static_cast<int64_t>(it->get<uint64_t>());
    if (it->is_number_integer())
        return it->get<int64_t>() >= 0 ? std::optional(it->get<int64_t>()) : std::nullopt;
    if (it->is_string()) return Digits(it->get_ref<const std::string&>());
    return std::nullopt;
}

std::optional<std::string> Text(const Json& params, const char* key) {
    auto it = params.find(key);
    if (it == params.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// An amount of money: a finite number of 0 or more.
std::optional<double> Amount(const Json& params, const char* key) {
    auto it = params.find(key);
    if (it == params.end() || !it->is_number()) return std::nullopt;
    double v = it->get<double>();
    if (!std::isfinite(v) || v < 0) return std::nullopt;
    return v;
}

std::optional<LevelKey> LevelOf(const Json& params) {
    auto chapter = Whole(params, "chapter"), level = Whole(params, "level");
    if (!chapter || !level || *chapter < 1 || *level < 1 || *chapter > kMostLevels || *level > kMostLevels)
        return std::nullopt;
    return LevelKey{static_cast<int>(*chapter), static_cast<int>(*level)};
}

// The level of an "af_level_achieved_C_L" event; nothing for any other name.
std::optional<LevelKey> AchievedLevel(std::string_view name) {
    if (!name.starts_with(kAchievedPrefix)) return std::nullopt;
    name.remove_prefix(kAchievedPrefix.size());
    size_t split = name.find('_');
    if (split == std::string_view::npos) return std::nullopt;
    auto chapter = Digits(name.substr(0, split)), level = Digits(name.substr(split + 1));
    if (!chapter || !level || *chapter >= kMostLevels || *level >= kMostLevels) return std::nullopt;
    return LevelKey{static_cast<int>(*chapter) + 1, static_cast<int>(*level) + 1};
}

// What one run has told so far, read in the order of its events.
struct RunState {
    std::optional<LevelKey> level;  // the level last started
    bool lost = false;              // that level was lost since it started
    std::string rewardedPlacement;  // of the rewarded ad last shown
};

class Builder {
  public:
    void Add(const es::StoredEvent& row) {
        ++report_.events;
        if (report_.firstTime.empty() || row.time < report_.firstTime) report_.firstTime = row.time;
        report_.lastTime = std::max(report_.lastTime, row.time);
        allRuns_.insert(row.run);
        // Parameters nested too deep are not read (nothing that follows recurses without a limit).
        std::optional<Json> read = es::ReadParameters(row.parameters);
        bool readable = read.has_value();
        const Json params = read ? std::move(*read) : Json::object();
        RunState& run = runs_[row.run];
        if (row.service == "analytics") {
            analyticsRuns_.insert(row.run);
            readable = readable && Analytics(row.name, params, run);
        } else if (row.service == "attribution") {
            attributionRuns_.insert(row.run);
            if (auto key = AchievedLevel(row.name)) ++Level(*key).firstPasses;
        } else if (row.service == "ad-revenue") {
            revenueRuns_.insert(row.run);
            readable = readable && Revenue(row.name, params, run);
        }
        if (!readable) ++report_.unreadable;
    }

    PlayReport Finish() {
        report_.runs = static_cast<int64_t>(allRuns_.size());
        report_.analyticsRuns = static_cast<int64_t>(analyticsRuns_.size());
        report_.attributionRuns = static_cast<int64_t>(attributionRuns_.size());
        report_.revenueRuns = static_cast<int64_t>(revenueRuns_.size());
        for (auto& [key, level] : levels_) {
            std::sort(level.winSeconds.begin(), level.winSeconds.end());
            report_.levels.push_back(std::move(level));
        }
        // Every impression is in both when analytics is recorded; the revenue reports are
        // recorded in every run, so they are the ones counted.
        report_.adsFromRevenueReports = !revenueAds_.empty() || impressionAds_.empty();
        for (auto& [key, ad] : report_.adsFromRevenueReports ? revenueAds_ : impressionAds_)
            report_.ads.push_back(std::move(ad));
        std::stable_sort(report_.ads.begin(), report_.ads.end(),
                         [](const AdReport& a, const AdReport& b) { return a.revenue > b.revenue; });
        return std::move(report_);
    }

  private:
    LevelReport& Level(LevelKey key) {
        LevelReport& level = levels_[key];
        level.chapter = key.first;
        level.level = key.second;
        return level;
    }

    // False when the event's parameters cannot be read.
    bool Analytics(const std::string& name, const Json& params, RunState& run) {
        if (name == "level_start" || name == "level_fail" || name == "level_complete") {
            auto key = LevelOf(params);
            if (!key) return false;
            if (name == "level_start") {
                ++Level(*key).starts;
                run.level = key;
                run.lost = false;
            } else if (name == "level_fail") {
                ++Level(*key).fails;
                run.level = key;
                run.lost = true;
            } else if (run.level == key && run.lost) {
                // A lost level cannot be won any more: passed after the loss, it was skipped from
                // the lose popup (through a rewarded ad, or at once with the ads off).
                ++Level(*key).skips;
                run.lost = false;
            } else {
                auto seconds = Whole(params, "timeplayed");
                if (!seconds) return false;
                LevelReport& level = Level(*key);
                ++level.completes;
                level.winSeconds.push_back(*seconds);
            }
            return true;
        }
        if (name == "ads_reward_show" || name == "ads_reward_complete") {
            auto placement = Text(params, "placement");
            if (!placement) return false;
            if (name == "ads_reward_show")
                run.rewardedPlacement = *placement;
            else if (*placement == kHintPlacement && run.level)
                ++Level(*run.level).hints;
            return true;
        }
        if (name == "ad_impression") {
            auto format = Text(params, "ad_format");
            auto value = Amount(params, "value");
            if (!format || !value) return false;
            AddImpression(impressionAds_, *format, Text(params, "placement").value_or(""), *value, run);
        }
        return true;
    }

    bool Revenue(const std::string& name, const Json& params, RunState& run) {
        if (name != "ad_revenue") return true;
        auto revenue = Amount(params, "revenue");
        auto additional = params.find("additional");
        if (!revenue || additional == params.end() || !additional->is_object()) return false;
        auto format = Text(*additional, "ad_format");
        if (!format) return false;
        AddImpression(revenueAds_, *format, Text(*additional, "placement").value_or(""), *revenue, run);
        return true;
    }

    using Ads = std::map<std::pair<std::string, std::string>, AdReport>;
    static void AddImpression(Ads& ads, const std::string& format, std::string placement, double revenue,
                              const RunState& run) {
        // The game shows its ads without a placement; a rewarded ad's own request says which one
        // it was (the hint, the skip of a lost level), and its impression follows it at once.
        if (placement.empty() && format == es::AdFormatLabel(es::AdFormat::Rewarded))
            placement = run.rewardedPlacement;
        AdReport& ad = ads[{format, placement}];
        ad.format = format;
        ad.placement = placement;
        ++ad.impressions;
        ad.revenue += revenue;
    }

    PlayReport report_;
    std::map<LevelKey, LevelReport> levels_;
    Ads revenueAds_, impressionAds_;
    std::map<int64_t, RunState> runs_;
    std::set<int64_t> allRuns_, analyticsRuns_, attributionRuns_, revenueRuns_;
};

// ---- words and numbers --------------------------------------------------------------------------

std::string Count(int64_t n) {
    return std::to_string(n);
}

std::string LevelName(const LevelReport& l) {
    return std::to_string(l.chapter) + "-" + std::to_string(l.level);
}

// "42 s", "3 min 5 s", "1 h 2 min".
std::string Duration(int64_t seconds) {
    if (seconds < 60) return std::to_string(seconds) + " s";
    if (seconds < 3600) {
        std::string text = std::to_string(seconds / 60) + " min";
        return seconds % 60 ? text + " " + std::to_string(seconds % 60) + " s" : text;
    }
    std::string text = std::to_string(seconds / 3600) + " h";
    return (seconds / 60) % 60 ? text + " " + std::to_string((seconds / 60) % 60) + " min" : text;
}

// Dollars with `decimals` decimals.
std::string Dollars(double amount, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, amount);
    return text;
}

// "Banner", "Medium rectangle", ...: the format's words for the labels the services use.
std::string FormatName(const std::string& label) {
    for (es::AdFormat f :
         {es::AdFormat::Interstitial, es::AdFormat::Rewarded, es::AdFormat::Banner, es::AdFormat::MRec})
        if (label == es::AdFormatLabel(f)) {
            std::string words = es::AdFormatWords(f);
            words[0] = static_cast<char>(words[0] - 'a' + 'A');
            return words;
        }
    return label.empty() ? "(no format)" : label;
}

int64_t Median(const LevelReport& l) {
    return NearestRank(l.winSeconds, 0.5);
}
int64_t Percentile90(const LevelReport& l) {
    return NearestRank(l.winSeconds, 0.9);
}

int64_t Sum(const PlayReport& r, int64_t LevelReport::*field) {
    int64_t total = 0;
    for (const auto& l : r.levels) total += l.*field;
    return total;
}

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

// Decimals for the amounts of a report's tables: an ad pays fractions of a cent, so four while
// the sums are small; cents once they are not.
int Decimals(const PlayReport& r) {
    return TotalRevenue(r) < 100 ? 4 : 2;
}

std::string Plural(int64_t n, const std::string& one, const std::string& many) {
    return Count(n) + " " + (n == 1 ? one : many);
}

// What the runs recorded, in a sentence or two; the same words on the terminal and the page.
std::string SourcesSentence(const PlayReport& r) {
    int64_t without = r.runs - r.analyticsRuns;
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

// ---- the terminal ---------------------------------------------------------------------------------

// Rows of cells as aligned columns: the first `textColumns` to the left, the numbers to the right.
std::string Columns(const std::vector<std::vector<std::string>>& rows, size_t textColumns) {
    std::vector<size_t> width;
    for (const auto& row : rows)
        for (size_t i = 0; i < row.size(); ++i) {
            if (width.size() <= i) width.push_back(0);
            width[i] = std::max(width[i], es::TextColumns(es::PrintableText(row[i])));
        }
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) {
            // What the database holds is shown as text, never as the terminal's control sequences.
            std::string cell = es::PrintableText(row[i]);
            std::string pad(width[i] - es::TextColumns(cell), ' ');
            line += i < textColumns ? cell + pad : pad + cell;
            if (i + 1 < row.size()) line += "  ";
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += "  " + line + "\n";
    }
    return out;
}

}  // namespace

PlayReport BuildPlayReport(const std::vector<es::StoredEvent>& rows) {
    Builder builder;
    for (const auto& row : rows) builder.Add(row);
    return builder.Finish();
}

std::string ReportText(const PlayReport& r) {
    std::string out = Plural(r.runs, "run", "runs") + " (app starts), " +
                      Plural(r.events, "event", "events") + ", from " + es::PrintableText(r.firstTime.substr(0, 19)) +
                      " to " + es::PrintableText(r.lastTime.substr(0, 19)) + "\n";
    out += "Runs with events of analytics " + Count(r.analyticsRuns) + ", attribution " +
           Count(r.attributionRuns) + ", ad revenue " + Count(r.revenueRuns) + "\n";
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
        rows.push_back({"total", "", Count(TotalImpressions(r)), Dollars(TotalRevenue(r), Decimals(r))});
        out += Columns(rows, 2);
        out += "  " + AdsSourceSentence(r) + "\n";
    }
    return out;
}

// ---- the page -------------------------------------------------------------------------------------

namespace {

// Text for the page: what the database holds is written as text, never as markup, and as
// characters that HTML and XML take (valid UTF-8, no control characters).
std::string Html(std::string_view stored) {
    std::string out;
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

std::string Px(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// The page's colours: one per figure, kept apart for readers who do not tell red from green well.
struct Series {
    const char* name;
    const char* colour;
    int64_t LevelReport::*value;
};
constexpr Series kStarts{"Starts", "#5b6cff", &LevelReport::starts};
constexpr Series kCompletes{"Completed", "#22a06b", &LevelReport::completes};
constexpr Series kFails{"Failed", "#e5484d", &LevelReport::fails};
constexpr Series kSkips{"Skipped", "#f5a524", &LevelReport::skips};
constexpr Series kFirstPasses{"First passes", "#8e6cef", &LevelReport::firstPasses};
constexpr Series kHints{"Hints", "#0fa3a3", &LevelReport::hints};
constexpr const char* kMedianColour = "#3b82f6";
constexpr const char* kPercentileColour = "#c7dafc";
constexpr const char* kRevenueColour = "#7c5cff";

constexpr double kChartWidth = 760;

// Where a chart's bars go across its width: their names at the left, the figures right of the
// longest bar.
struct Plot {
    double names = 70;
    double figures = 120;

    double Width() const { return kChartWidth - names - figures; }
    double X(double share) const { return names + Width() * share; }
    // A bar of `value` on a scale up to `most`; one that is not zero stays visible.
    double BarWidth(double value, double most) const {
        if (value <= 0 || most <= 0) return 0;
        return std::max(2.0, Width() * value / most);
    }
};

std::string Legend(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string out = "<p class=\"legend\">";
    for (const auto& [name, colour] : entries)
        out += "<span><i style=\"background:" + colour + "\"></i>" + Html(name) + "</span>";
    return out + "</p>\n";
}

std::string SvgOpen(double height, const std::string& label) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + Px(kChartWidth) + " " + Px(height) +
           "\" role=\"img\" aria-label=\"" + Html(label) + "\">\n";
}

// Light vertical lines dividing the bars' width into `parts`.
std::string Grid(const Plot& plot, double top, double bottom, int64_t parts) {
    std::string out;
    for (int64_t q = 0; q <= parts; ++q) {
        double x = plot.X(static_cast<double>(q) / static_cast<double>(parts));
        out += "<line class=\"grid\" x1=\"" + Px(x) + "\" y1=\"" + Px(top) + "\" x2=\"" + Px(x) + "\" y2=\"" +
               Px(bottom) + "\"/>\n";
    }
    return out;
}

std::string Bar(double x, double y, double width, double height, const std::string& colour,
                const std::string& tip) {
    return "<rect x=\"" + Px(x) + "\" y=\"" + Px(y) + "\" width=\"" + Px(width) + "\" height=\"" +
           Px(height) + "\" rx=\"3\" fill=\"" + colour + "\"><title>" + Html(tip) + "</title></rect>\n";
}

std::string SvgText(double x, double y, const std::string& cls, const std::string& text,
                    bool alignEnd = false) {
    return "<text class=\"" + cls + "\" x=\"" + Px(x) + "\" y=\"" + Px(y) + "\"" +
           (alignEnd ? " text-anchor=\"end\"" : "") + ">" + Html(text) + "</text>\n";
}

// One group of bars per level, one bar per series.
std::string LevelBars(const std::vector<const LevelReport*>& levels, const std::vector<Series>& series,
                      const std::string& label) {
    const double barHeight = 11, barGap = 3, groupGap = 18, top = 6;
    double group = static_cast<double>(series.size()) * (barHeight + barGap) - barGap;
    double height = top * 2 + static_cast<double>(levels.size()) * (group + groupGap) - groupGap;
    int64_t most = 0;
    for (const LevelReport* l : levels)
        for (const Series& s : series) most = std::max(most, (*l).*s.value);
    const Plot plot;
    std::string out = SvgOpen(height, label) + Grid(plot, 0, height, 4);
    for (size_t i = 0; i < levels.size(); ++i) {
        const LevelReport& l = *levels[i];
        double y = top + static_cast<double>(i) * (group + groupGap);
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

// The step of a time scale that reaches `most` seconds in at most five steps of a round length.
int64_t TimeStep(int64_t most) {
    for (int64_t step : {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 18000, 36000, 86400})
        if (most <= step * 5) return step;
    return (most + 4) / 5;
}

// Per level that was won: the 90th percentile as a light bar, the median over it.
std::string TimeBars(const std::vector<const LevelReport*>& levels) {
    const double row = 26, barHeight = 14, top = 6, axis = 22;
    double height = top + static_cast<double>(levels.size()) * row + axis;
    int64_t longest = 1;
    for (const LevelReport* l : levels) longest = std::max(longest, Percentile90(*l));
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
        out += Bar(plot.names, y, narrow, barHeight, kMedianColour,
                   "Level " + LevelName(l) + ": median " + Duration(median) + " of " + wins);
        out += SvgText(plot.names + std::max(wide, 2.0) + 6, y + barHeight - 2, "value",
                       Duration(median) + " · 90% " + Duration(p90));
    }
    // The scale below, a label under every grid line.
    for (int64_t q = 0; q <= parts; ++q) {
        double x = plot.X(static_cast<double>(q) / static_cast<double>(parts));
        out += "<text class=\"axis\" x=\"" + Px(x) + "\" y=\"" + Px(height - 6) + "\" text-anchor=\"" +
               (q == 0 ? "start" : "middle") + "\">" + Html(Duration(q * step)) + "</text>\n";
    }
    return out + "</svg>\n";
}

// A bar per format and placement, named above it (a placement may be long).
std::string AdBars(const std::vector<AdReport>& ads, int decimals) {
    const double row = 46, barHeight = 16, nameHeight = 18, top = 4;
    const Plot plot{.names = 0, .figures = 220};
    double height = top * 2 + static_cast<double>(ads.size()) * row - (row - nameHeight - barHeight);
    double most = 0;
    for (const auto& a : ads) most = std::max(most, a.revenue);
    std::string out = SvgOpen(height, "Ad revenue by format and placement");
    for (size_t i = 0; i < ads.size(); ++i) {
        const AdReport& a = ads[i];
        double y = top + static_cast<double>(i) * row;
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

std::string Card(const std::string& value, const std::string& label) {
    return "<div class=\"card\"><div class=\"value\">" + Html(value) + "</div><div class=\"label\">" +
           Html(label) + "</div></div>\n";
}

std::string Cell(const std::string& text, bool isText = false) {
    return std::string(isText ? "<td class=\"t\">" : "<td>") + Html(text) + "</td>";
}

std::string Head(const std::vector<std::string>& names, size_t textColumns) {
    std::string out = "<thead><tr>";
    for (size_t i = 0; i < names.size(); ++i)
        out += std::string(i < textColumns ? "<th class=\"t\">" : "<th>") + Html(names[i]) + "</th>";
    return out + "</tr></thead>\n";
}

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
    if (r.levels.empty()) return out + "<p class=\"empty\">No level was played.</p>\n</section>\n";
    std::vector<const LevelReport*> levels;
    for (const auto& l : r.levels) levels.push_back(&l);
    std::vector<Series> series = r.HasAnalytics() ? std::vector<Series>{kStarts, kCompletes, kFails, kSkips}
                                                  : std::vector<Series>{kFirstPasses};
    out += r.HasAnalytics()
               ? "<p class=\"note\">How often each level was started, completed, lost, and skipped from the "
                 "lose "
                 "popup after a loss.</p>\n"
               : "<p class=\"note\">Passes of the furthest level reached, from attribution.</p>\n";
    std::vector<std::pair<std::string, std::string>> legend;
    for (const Series& s : series) legend.emplace_back(s.name, s.colour);
    out += Legend(legend) + LevelBars(levels, series, "Level funnel");
    out += "<table>\n";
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
    for (const auto& l : r.levels)
        if (!l.winSeconds.empty()) won.push_back(&l);
    if (won.empty()) return out + "<p class=\"empty\">No level was won.</p>\n</section>\n";
    out += Legend({{"Median", kMedianColour}, {"90th percentile", kPercentileColour}}) + TimeBars(won);
    out += "<table>\n" + Head({"Level", "Wins", "Median", "90th percentile", "Fastest", "Slowest"}, 1) +
           "<tbody>\n";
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
    for (const auto& l : r.levels)
        if (l.starts > 0 || l.hints > 0) levels.push_back(&l);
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
    int decimals = Decimals(r);
    out += AdBars(r.ads, decimals);
    out += "<table>\n" + Head({"Format", "Placement", "Impressions", "Revenue", "Per 1000 impressions"}, 2) +
           "<tbody>\n";
    for (const auto& a : r.ads)
        out += "<tr>" + Cell(FormatName(a.format), true) +
               Cell(a.placement.empty() ? "—" : a.placement, true) + Cell(Count(a.impressions)) +
               Cell("$" + Dollars(a.revenue, decimals)) +
               Cell("$" + Dollars(a.revenue * 1000 / static_cast<double>(a.impressions), 2)) + "</tr>\n";
    int64_t impressions = TotalImpressions(r);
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
    out += "<header>\n<h1>Play report</h1>\n<p class=\"sub\">" + Plural(r.runs, "run", "runs") + " from " +
           Html(r.firstTime.substr(0, 16)) + " to " + Html(r.lastTime.substr(0, 16)) +
           "</p>\n<p class=\"chips\">";
    auto chip = [&](const std::string& name, int64_t runs) {
        out += std::string(runs > 0 ? "<span>" : "<span class=\"off\">") + Html(name) + " · " +
               Plural(runs, "run", "runs") + "</span>";
    };
    chip("Analytics", r.analyticsRuns);
    chip("Attribution", r.attributionRuns);
    chip("Ad revenue", r.revenueRuns);
    out += "</p>\n</header>\n";

    out += "<div class=\"cards\">\n" + Card(Count(r.runs), "Runs (app starts)");
    if (r.HasAnalytics()) {
        out += Card(Count(Sum(r, &LevelReport::starts)), "Levels started") +
               Card(Count(Sum(r, &LevelReport::completes)), "Levels completed") +
               Card(Count(Sum(r, &LevelReport::skips)), "Levels skipped");
    } else {
        out += Card(Count(Sum(r, &LevelReport::firstPasses)), "First passes");
    }
    out += Card(Count(TotalImpressions(r)), "Ad impressions") +
           Card("$" + Dollars(TotalRevenue(r), TotalRevenue(r) >= 1 ? 2 : 4), "Ad revenue") + "</div>\n";

    if (!r.HasAnalytics() || r.analyticsRuns < r.runs)
        out += "<p class=\"notice\">" + Html(SourcesSentence(r)) + "</p>\n";
    if (r.unreadable > 0)
        out += "<p class=\"notice\">" + Plural(r.unreadable, "event", "events") + " could not be read and " +
               (r.unreadable == 1 ? "is" : "are") + " left out.</p>\n";

    out += FunnelPanel(r);
    if (r.HasAnalytics()) out += TimePanel(r) + HintPanel(r);
    out += AdsPanel(r);
    out += "<footer>Made by trinkit report on " + Html(made) + " from " + Html(source) + " · " +
           Plural(r.events, "event", "events") + "</footer>\n</main>\n</body>\n</html>\n";
    return out;
}

// ---- the command ----------------------------------------------------------------------------------

namespace {

struct ReportOptions {
    fs::path dataDir;
    fs::path out;
    bool help = false;
};

// Empty when the line is good, else what is wrong with it.
std::string Parse(const std::vector<std::string>& args, ReportOptions& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](fs::path& into) -> std::string {
            if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].rfind("--", 0) == 0)
                return a + " needs a value";
            into = args[++i];
            return {};
        };
        if (a == "--help" || a == "-h") {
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
    if (fs::is_directory(out, ec)) return out.string() + " is a folder";
    for (int n = 1; n <= 100; ++n) {
        fs::path part = out;
        part += n == 1 ? std::string(".part") : ".part-" + std::to_string(n);
        std::string why;
        switch (engine::platform::WriteNewFile(part, page, why)) {
            case engine::platform::NewFileOutcome::Taken:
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
    if (o.dataDir.empty()) o.dataDir = DefaultDataDir();
    if (o.out.empty()) o.out = o.dataDir / "report.html";
    fs::path database = o.dataDir / es::kEventsFileName;
    std::error_code ec;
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
