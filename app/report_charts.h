#pragma once
// The report page's charts, drawn as inline SVG: bars per level, the time to win, the ads'
// revenue; the colour of each figure; and the escaping of stored text that the page shares.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/report_figures.h"

namespace app::reporting {

// Text for the page: what the database holds is written as text, never as markup, and as
// characters that HTML and XML take (valid UTF-8, no control characters).
std::string Html(std::string_view stored);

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

// A line of coloured squares with their names.
std::string Legend(const std::vector<std::pair<std::string, std::string>>& entries);
// One group of bars per level, one bar per series.
std::string LevelBars(const std::vector<const LevelReport*>& levels, const std::vector<Series>& series,
                      const std::string& label);
// Per level that was won: the 90th percentile as a light bar, the median over it.
std::string TimeBars(const std::vector<const LevelReport*>& levels);
// A bar per format and placement, named above it (a placement may be long).
std::string AdBars(const std::vector<AdReport>& ads, int decimals);

}  // namespace app::reporting
