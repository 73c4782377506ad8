#pragma once
// The report on the terminal: its figures as tables of aligned columns, with what the database
// holds shown as text, never as the terminal's control sequences.

#include <string>

#include "app/report_figures.h"

namespace app {

// The figures as tables, for the terminal.
std::string ReportText(const PlayReport& report);

}  // namespace app
