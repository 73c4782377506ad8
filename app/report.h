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

#include <string>
#include <vector>

// The parts, each in a file of its own: the figures and how events are read into them, the
// terminal's tables, the page (and its charts, app/report_charts.h).
#include "app/report_figures.h"
#include "app/report_page.h"
#include "app/report_text.h"

namespace app {

// Gets the arguments after "report"; returns the exit code (2 for a usage error, 1 when there is
// nothing to report or the page cannot be written).
int RunReport(const std::vector<std::string>& args);

}  // namespace app
