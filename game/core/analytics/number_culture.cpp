/*
 * Writes floating-point numbers with the fewest digits that read back as the same value. Both
 * Format overloads lead to one template, which splits the scientific output of to_chars into sign,
 * digits and exponent and lays them out again with the chosen separator. The overloads differ in
 * the number type and in the exponent where scientific form begins.
 */
#include "game/core/analytics/number_culture.h"

#include <array>
#include <charconv>
#include <cmath>
#include <locale>
#include <string_view>

namespace game {

namespace {

// The shortest digits that read back as the same number, written as fixed-point text unless
// the exponent is -5 or below or reaches `scientificFrom` (15 for a double, 7 for a float), where it
// becomes "1.5E-07".
template <class F>
std::string Shortest(F value, int scientificFrom, char separator) {
    // These are handled first because to_chars writes them without an exponent, which the parsing
    // below relies on.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    std::array<char, 64> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific);
    if (ec != std::errc()) return "NaN";
    std::string_view text(buf.data(), static_cast<size_t>(end - buf.data()));
    std::string out;
    if (text.front() == '-') {
        out += '-';
        text.remove_prefix(1);
    }
    size_t e = text.find('e');
    std::string digits;
    // 1234.5 arrives as "1.2345e+03" and leaves the digits "12345" with exponent 3.
    for (char c : text.substr(0, e))
        if (c != '.') digits += c;
    int exponent = 0;
    // from_chars accepts a minus sign but no plus, so a plus is stepped over by hand.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    // The sign is already in the output, so negative zero gives "-0".
    if (digits == "0") return out + "0";
    if (exponent < -4 || exponent >= scientificFrom) {
        out += digits[0];
        if (digits.size() > 1) out += separator + digits.substr(1);
        std::string power = std::to_string(exponent < 0 ? -exponent : exponent);
        return out + (exponent < 0 ? "E-" : "E+") + (power.size() < 2 ? "0" : "") + power;
    }
    // 0.0015 has the digits "15" and exponent -3, so two zeros follow the separator.
    if (exponent < 0)
        return out + "0" + separator + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    auto whole = static_cast<size_t>(exponent) + 1;
    // 1200 has the digits "12" and four whole places, so two zeros are added; 1234.5 is split
    // after its fourth digit instead.
    if (digits.size() <= whole) return out + digits + std::string(whole - digits.size(), '0');
    return out + digits.substr(0, whole) + separator + digits.substr(whole);
}

char UserDecimalSeparator() {
    try {
        std::locale user("");
        return std::use_facet<std::numpunct<char>>(user).decimal_point();
    } catch (const std::exception&) {
        return '.';  // the locale named by the environment is not installed
    }
}

}  // namespace

const NumberCulture& NumberCulture::Current() {
    static const NumberCulture current{UserDecimalSeparator()};
    return current;
}

std::string NumberCulture::Format(double value) const {
    return Shortest(value, 15, decimalSeparator);
}
std::string NumberCulture::Format(float value) const {
    // Ten million has exponent 7: as a float it becomes "1E+07", as a double "10000000".
    return Shortest(value, 7, decimalSeparator);
}

}  // namespace game
