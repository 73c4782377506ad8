#pragma once
// Countdown-style texts of a duration ("01:30", "1h 2m") and its conversion to whole seconds.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace game {

// A signed duration in steps of 100 nanoseconds.
using TimeSpan = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;

enum class StringFormat : int32_t { None = -1, Colon = 0, Short = 1 };

// The fields shown, in order: D days, H hours, M minutes, S seconds.
enum class TimeFormat : int32_t { None = -1, S = 0, MS = 1, HM = 2, HMS = 3, DH = 4, DHM = 5, DHMS = 6 };

class TimeSpanExtensions {
  public:
    // The text, or nothing (with the error "Invalid format") for a format outside the tables.
    static std::optional<std::string> ToString(TimeSpan timeSpan, StringFormat stringFormat,
                                               TimeFormat timeFormat);
    // The span's seconds rounded to a 32-bit integer; false (with two error lines) and 0 when they do not
    // fit.
    static bool TryConvertToSeconds(TimeSpan timeSpan, int32_t& seconds);
};

}  // namespace game
