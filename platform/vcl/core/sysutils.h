// The toolkit's conversions between numbers and texts, as its dialogs read and write them: whole texts
// only, ASCII digits, the point as decimal separator whatever the locale says.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace Sysutils {

// A text that is no number of the asked kind.
class EConvertError : public std::exception {
public:
    const char* what() const noexcept override { return "EConvertError"; }
};

// Leading blanks, an optional sign and decimal digits up to the end, inside the signed 32-bit range.
std::int32_t StrToInt(std::string_view text);

// Blanks around an optional sign, digits with an optional decimal point (at least one digit) and an
// optional exponent ("e" or "E", optional sign, digits), read in extended precision. A value beyond the
// extended range is refused, as is any text that spells no number ("nan", "inf").
long double StrToFloat(std::string_view text);

// The general format with 15 significant digits: no trailing zeros, no point for a whole number, the
// exponent form ("1.5E-7", "1E20") only below 0.0001 or past 15 digits before the point.
std::string FloatToStr(long double value);

} // namespace Sysutils
