#pragma once
// The report as one HTML page that needs nothing else: its style, the cards of totals, a panel
// per figure with its chart and table; no script, nothing fetched.

#include <string>

#include "app/report_figures.h"

namespace app {

// The figures as a page; `source` names the database and `made` says when the page was made.
std::string ReportPage(const PlayReport& report, const std::string& source, const std::string& made);

}  // namespace app
