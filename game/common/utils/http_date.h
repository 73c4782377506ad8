#pragma once
// Dates as web servers send them in their "date" header: "Wed, 21 Oct 2015 07:28:00 GMT"
// (always in GMT, with English day and month names).

#include <cstdint>
#include <optional>
#include <string_view>

namespace game {

// Seconds since 1970-01-01 00:00:00 UTC, or nothing for text that is not such a date (a day
// that its month does not have, a day name that is not the date's, a time past 23:59:60, a zone
// other than GMT, anything extra).
std::optional<int64_t> ParseHttpDate(std::string_view text);

}  // namespace game
