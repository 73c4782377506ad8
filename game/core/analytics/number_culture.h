#pragma once
// How numbers are written into the texts the services receive: in the device's culture (its
// locale's decimal separator) or in the invariant one ('.').

#include <string>

namespace game {

struct NumberCulture {
    char decimalSeparator = '.';

    // The device's: the decimal separator of the user's locale (LC_ALL, LC_NUMERIC or LANG), and
    // '.' when none is set or the one named is not installed. Read once per run.
    static const NumberCulture& Current();
    static NumberCulture Invariant() { return {}; }

    // The shortest text that reads back as the same number, with this culture's decimal
    // separator: "0.0015", "1234.5", and for an exponent of -5 and below (or of 15 and more, 7 and
    // more for a float) "1E-05", "1.5E-07".
    std::string Format(double value) const;
    std::string Format(float value) const;
};

}  // namespace game
