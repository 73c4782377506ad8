/*
 * Turns a duration into text in two steps: the span is cut into days, hours, minutes and seconds,
 * then the time format picks its values, the first being a total that absorbs the larger units
 * left out. The colon style pads and joins these values, the short style adds a unit letter to
 * each. The conversion to seconds goes through floating point instead and rounds where the text
 * truncates: 1.6 s is shown as 1 but converts to 2.
 */
#include "game/common/utils/time_span_extensions.h"

#include <vector>

#include "engine/core/log.h"
#include "game/common/utils/primitive_extensions.h"

namespace game {

namespace {

// The parts of a span, each truncated toward zero and carrying the span's sign.
struct Parts {
    int32_t days, hours, minutes, seconds;
};

// Division and remainder both keep the sign of the ticks, so -90 s gives minutes -1 and seconds
// -30. The days fit in 32 bits, as 64-bit ticks cover less than 11 million days.
Parts PartsOf(TimeSpan span) {
    int64_t ticks = span.count();
    constexpr int64_t second = 10'000'000, minute = 60 * second, hour = 60 * minute, day = 24 * hour;
    return {static_cast<int32_t>(ticks / day), static_cast<int32_t>(ticks / hour % 24),
            static_cast<int32_t>(ticks / minute % 60), static_cast<int32_t>(ticks / second % 60)};
}

// Totals wrap around in 32 bits, as the composite formats expect them.
int32_t Wrap32(int64_t v) {
    return static_cast<int32_t>(v);
}

// The values a format shows, in order.
std::optional<std::vector<int32_t>> ValuesOf(const Parts& p, TimeFormat format) {
    // Each total builds on the one before: 1 day, 2 h, 3 min and 4 s give 26 hours, 1563 minutes
    // and 93784 seconds. Wrapping at each step ends in the same 32 bits as wrapping once at the
    // end.
    int32_t totalHours = Wrap32(int64_t{p.days} * 24 + p.hours);
    int32_t totalMinutes = Wrap32(int64_t{totalHours} * 60 + p.minutes);
    int32_t totalSeconds = Wrap32(int64_t{totalMinutes} * 60 + p.seconds);
    switch (format) {
        case TimeFormat::S:
            return std::vector{totalSeconds};
        case TimeFormat::MS:
            return std::vector{totalMinutes, p.seconds};
        case TimeFormat::HM:
            return std::vector{totalHours, p.minutes};
        case TimeFormat::HMS:
            return std::vector{totalHours, p.minutes, p.seconds};
        case TimeFormat::DH:
            return std::vector{p.days, p.hours};
        case TimeFormat::DHM:
            return std::vector{p.days, p.hours, p.minutes};
        case TimeFormat::DHMS:
            return std::vector{p.days, p.hours, p.minutes, p.seconds};
        case TimeFormat::None:
            break;
    }
    // Reached for None and for numbers outside the enum; the caller turns it into the error.
    return std::nullopt;
}

// The unit letters of the short style, one per value.
const char* UnitsOf(TimeFormat format) {
    switch (format) {
        case TimeFormat::S:
            return "s";
        case TimeFormat::MS:
            return "ms";
        case TimeFormat::HM:
            return "hm";
        case TimeFormat::HMS:
            return "hms";
        case TimeFormat::DH:
            return "dh";
        case TimeFormat::DHM:
            return "dhm";
        case TimeFormat::DHMS:
            return "dhms";
        case TimeFormat::None:
            break;
    }
    return "";
}

// At least `digits` digits, zero-padded on the left; a minus sign stays in front of them.
std::string Padded(int32_t v, size_t digits) {
    // Widened before the negation, because the magnitude of -2147483648 does not fit in 32 bits.
    int64_t magnitude = v < 0 ? -int64_t{v} : int64_t{v};
    std::string s = std::to_string(magnitude);
    if (s.size() < digits) s.insert(0, digits - s.size(), '0');
    return v < 0 ? "-" + s : s;
}

std::string ToStringColonFormat(const std::vector<int32_t>& values) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) out += (i ? ":" : "") + Padded(values[i], 2);
    return out;
}

std::string ToStringShortFormat(const std::vector<int32_t>& values, const char* units) {
    std::string out;
    // Indexing the letters by value relies on UnitsOf and ValuesOf agreeing on order and count for
    // each format: {1, 2} with "hm" gives "1h 2m".
    for (size_t i = 0; i < values.size(); ++i) out += (i ? " " : "") + Padded(values[i], 1) + units[i];
    return out;
}

}  // namespace

std::optional<std::string> TimeSpanExtensions::ToString(TimeSpan timeSpan, StringFormat stringFormat,
                                                        TimeFormat timeFormat) {
    std::optional<std::vector<int32_t>> values = ValuesOf(PartsOf(timeSpan), timeFormat);
    // Unknown string formats are refused here, so whatever is not Colon below must be Short.
    if (!values || (stringFormat != StringFormat::Colon && stringFormat != StringFormat::Short)) {
        engine::log::Error("Invalid format");
        return std::nullopt;
    }
    if (stringFormat == StringFormat::Colon) return ToStringColonFormat(*values);
    return ToStringShortFormat(*values, UnitsOf(timeFormat));
}

bool TimeSpanExtensions::TryConvertToSeconds(TimeSpan timeSpan, int32_t& seconds) {
    double total = std::chrono::duration<double>(timeSpan).count();
    if (PrimitiveExtensions::TryConvertToInt32(total, seconds)) return true;
    engine::log::Error("Convert TimeSpan to seconds (int32) failed");
    seconds = 0;
    return false;
}

}  // namespace game
