/*
 * Parses a fixed-format HTTP date strictly and turns it into Unix seconds. A small reader consumes
 * the text piece by piece, then the time ranges, the calendar date and the weekday are checked in
 * turn. A failure at any stage gives an empty result, with no partial value.
 */
#include "game/common/utils/http_date.h"

#include <array>
#include <chrono>

namespace game {

namespace {

// The order matters: an entry's index plus one must be its ISO weekday number, Monday = 1 to
// Sunday = 7.
constexpr std::array<std::string_view, 7> kDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Reads the text from the front, one expected piece at a time.
class Reader {
  public:
    explicit Reader(std::string_view text) : rest_(text) {}

    // Consumes the text only on a match, which lets Name try one entry after another from the same
    // position. Text shorter than `expected` simply compares unequal.
    bool Literal(std::string_view expected) {
        if (rest_.substr(0, expected.size()) != expected) return false;
        rest_.remove_prefix(expected.size());
        return true;
    }
    // Exactly `count` digits.
    bool Digits(int count, int& out) {
        // On failure the text is not consumed, but `out` may already hold part of a number, so it
        // counts only when the result is true.
        if (rest_.size() < static_cast<size_t>(count)) return false;
        out = 0;
        for (int i = 0; i < count; ++i) {
            char c = rest_[static_cast<size_t>(i)];
            if (c < '0' || c > '9') return false;
            out = out * 10 + (c - '0');
        }
        rest_.remove_prefix(static_cast<size_t>(count));
        return true;
    }
    // One of `names`; `index` is its place in the list.
    template <size_t N>
    bool Name(const std::array<std::string_view, N>& names, int& index) {
        for (size_t i = 0; i < N; ++i)
            if (Literal(names[i])) {
                index = static_cast<int>(i);
                return true;
            }
        return false;
    }
    bool AtEnd() const { return rest_.empty(); }

  private:
    std::string_view rest_;
};

}  // namespace

std::optional<int64_t> ParseHttpDate(std::string_view text) {
    Reader r(text);
    int weekday = 0, day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    // The && chain runs left to right and stops at the first mismatch, so the order of the calls
    // is the format itself. AtEnd comes last to refuse trailing text.
    bool read = r.Name(kDays, weekday) && r.Literal(", ") && r.Digits(2, day) && r.Literal(" ") &&
                r.Name(kMonths, month) && r.Literal(" ") && r.Digits(4, year) && r.Literal(" ") &&
                r.Digits(2, hour) && r.Literal(":") && r.Digits(2, minute) && r.Literal(":") &&
                r.Digits(2, second) && r.Literal(" GMT") && r.AtEnd();
    if (!read || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    // `month` is an index from 0, while the calendar counts from 1: "Oct" is index 9 and becomes
    // month 10.
    std::chrono::year_month_day date{std::chrono::year(year),
                                     std::chrono::month(static_cast<unsigned>(month + 1)),
                                     std::chrono::day(static_cast<unsigned>(day))};
    // Two digits can still name a day that does not exist, such as 00 or 30 Feb. This must be
    // refused before the conversion to sys_days, which would otherwise yield some other date.
    if (!date.ok()) return std::nullopt;
    // The day's name must be the date's own.
    if (std::chrono::weekday(std::chrono::sys_days(date)).iso_encoding() !=
        static_cast<unsigned>(weekday + 1))
        return std::nullopt;
    // A leap second (:60) is read as the first second of the next minute.
    auto seconds = std::chrono::sys_days(date).time_since_epoch() + std::chrono::hours(hour) +
                   std::chrono::minutes(minute) + std::chrono::seconds(second);
    // "Thu, 01 Jan 1970 23:59:60 GMT" gives 0 days + 82800 + 3540 + 60 = 86400, the same as
    // midnight of 2 January. Dates before 1970 come out negative.
    return std::chrono::duration_cast<std::chrono::seconds>(seconds).count();
}

}  // namespace game
