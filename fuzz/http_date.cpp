// The "date" header of a time server's answer: any text goes through the reader as the header's
// value. Properties:
// - a refused value gives no time at all;
// - an accepted one lies between the years 0000 and 9999, and is the time that the header's own
//   form of it reads as: written back as "Day, DD Mon YYYY hh:mm:ss GMT", it reads as the same time
//   (a leap second, :60, reads as the next minute's first second, so it is written as that).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "game/common/utils/http_date.h"

namespace {

std::string Written(int64_t seconds) {
    using namespace std::chrono;
    const sys_seconds at{std::chrono::seconds(seconds)};
    const sys_days day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss time{at - day};
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02u %s %04d %02d:%02d:%02d GMT", kDays[weekday(day).c_encoding()],
                  static_cast<unsigned>(date.day()), kMonths[static_cast<unsigned>(date.month()) - 1],
                  static_cast<int>(date.year()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::AsText(data, size);
    const std::optional<int64_t> seconds = game::ParseHttpDate(text);
    if (!seconds) return 0;
    // 0000-01-01 00:00:00 and 9999-12-31 23:59:60 (read as 10000-01-01 00:00:00).
    constexpr int64_t kFirst = -62167219200, kLast = 253402300800;
    fuzz::Expect(*seconds >= kFirst && *seconds <= kLast, "an accepted date lies in the years 0000 to 9999", text);
    const std::string again = Written(*seconds);
    if (*seconds == kLast) return 0;  // the leap second at the end of 9999 has no form of its own
    const std::optional<int64_t> reread = game::ParseHttpDate(again);
    fuzz::Expect(reread && *reread == *seconds, "an accepted date, written back (" + again + "), reads the same",
                 text);
    if (text.size() == again.size() && text.substr(23, 2) != "60")
        fuzz::Expect(text == again, "a date without a leap second is read as written", text);
    return 0;
}
