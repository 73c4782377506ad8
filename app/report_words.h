#pragma once
// The words and numbers that the report's terminal tables and its page both print: levels, times,
// dollars, ad formats, the figures summed over a report, and the sentences on where they come from.

#include <cstdint>
#include <string>

#include "app/report_figures.h"

namespace app::reporting {

std::string Count(int64_t n);
// "1-5": chapter and level as a player reads them.
std::string LevelName(const LevelReport& l);
// "42 s", "3 min 5 s", "1 h 2 min".
std::string Duration(int64_t seconds);
// Dollars with `decimals` decimals.
std::string Dollars(double amount, int decimals);
// "Banner", "Medium rectangle", ...: the format's words for the labels the services use.
std::string FormatName(const std::string& label);
// "1 run", "2 runs".
std::string Plural(int64_t n, const std::string& one, const std::string& many);

// Of a level's wins' times.
int64_t Median(const LevelReport& l);
int64_t Percentile90(const LevelReport& l);

// `field` summed over the report's levels.
int64_t Sum(const PlayReport& r, int64_t LevelReport::*field);
int64_t TotalImpressions(const PlayReport& r);
double TotalRevenue(const PlayReport& r);
// Decimals for the amounts of a report's tables: an ad pays fractions of a cent, so four while
// the sums are small; cents once they are not.
int Decimals(const PlayReport& r);

// What the runs recorded, in a sentence or two; the same words on the terminal and the page.
std::string SourcesSentence(const PlayReport& r);
// Where the ads' figures come from.
std::string AdsSourceSentence(const PlayReport& r);

}  // namespace app::reporting
