/*
 * Converts between numbers and text in the toolkit's fixed format. StrToInt parses by hand with a
 * range check after each digit. StrToFloat first matches the whole text against its grammar, then
 * lets strtold_l read it under a cached "C" locale. FloatToStr takes the digits and exponent from
 * printf's %e form and lays them out in plain or exponent notation.
 */
#include "platform/vcl/core/sysutils.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace Sysutils {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Digits from `at`; returns how many were read.
std::size_t skipDigits(std::string_view text, std::size_t& at)
{
    std::size_t start = at;
    while (at < text.size() && isDigit(text[at]))
        ++at;
    return at - start;
}

// The "C" locale, so that the point is the decimal separator whatever the program's locale is.
locale_t cLocale()
{
    // Made once and kept for the program's life; strtold_l takes a locale object instead of the
    // global locale.
    static locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

} // namespace

std::int32_t StrToInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Empty text, blanks only, or a lone sign.
    if (i == text.size())
        throw EConvertError();
    // One beyond INT32_MAX is allowed for the negative side only.
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i]))
            throw EConvertError();
        // Checked after each digit, so value stays at most 10 times the limit plus 9 and the
        // 64-bit sum cannot overflow; "-2147483648" reaches exactly the negative limit.
        value = value * 10 + std::uint64_t(text[i] - '0');
        if (value > limit)
            throw EConvertError();
    }
    // Negating in 64 bits lets 2147483648 become INT32_MIN without overflow.
    return negative ? std::int32_t(-std::int64_t(value)) : std::int32_t(value);
}

long double StrToFloat(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size() && isBlank(text[begin]))
        ++begin;
    std::size_t end = text.size();
    while (end > begin && isBlank(text[end - 1]))
        --end;
    const std::string_view number = text.substr(begin, end - begin);

    std::size_t i = 0;
    if (i < number.size() && (number[i] == '+' || number[i] == '-'))
        ++i;
    std::size_t digits = skipDigits(number, i);
    if (i < number.size() && number[i] == '.') {
        ++i;
        digits += skipDigits(number, i);
    }
    // A lone point or a sign with no digits is refused.
    if (digits == 0)
        throw EConvertError();
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        if (i < number.size() && (number[i] == '+' || number[i] == '-'))
            ++i;
        if (skipDigits(number, i) == 0)
            throw EConvertError();
    }
    // Anything left over, such as trailing letters or a second point, fails.
    if (i != number.size())
        throw EConvertError();

    // strtold_l needs a terminated string, which a string_view does not give.
    const std::string copy(number);
    const long double value = strtold_l(copy.c_str(), nullptr, cLocale());
    // Overflow to infinity is refused; an underflowing value is finite and passes.
    if (!std::isfinite(value))
        throw EConvertError();
    return value;
}

std::string FloatToStr(long double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";

    // 15 significant digits, correctly rounded: d.dddddddddddddde[+-]x.
    char buffer[64];
    // Gives one digit, a point, 14 digits and the exponent: 1.5e-7 prints as 1.50000000000000e-07.
    std::snprintf(buffer, sizeof buffer, "%.14Le", value);
    std::string_view s(buffer);
    std::string sign;
    if (s.front() == '-') {
        sign = "-";
        s.remove_prefix(1);
    }
    const std::size_t e = s.find('e');
    std::string digits;
    for (char c : s.substr(0, e))
        if (isDigit(c))
            digits += c;
    // Trailing zeros are dropped, so 1.5e-7 leaves digits "15".
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    // The number of digits before the decimal point.
    const int exponent = std::atoi(std::string(s.substr(e + 1)).c_str()) + 1;

    std::string out = sign;
    // 1.5e-7 gives exponent -6, below -3, hence "1.5E-7"; 1e20 gives 21, hence "1E20".
    if (exponent > 15 || exponent < -3) {
        out += digits[0];
        if (digits.size() > 1)
            out.append(".").append(digits, 1);
        out.append("E").append(std::to_string(exponent - 1));
    } else if (exponent <= 0) {
        // 0.00015 gives exponent -3: "0.", three zeros, then "15".
        out.append("0.").append(std::size_t(-exponent), '0').append(digits);
    } else if (std::size_t(exponent) >= digits.size()) {
        // 1200 has digits "12" and exponent 4, so two zeros are appended.
        out.append(digits).append(std::size_t(exponent) - digits.size(), '0');
    } else {
        // 12.5 has digits "125" and exponent 2, split into "12" and "5".
        out.append(digits, 0, std::size_t(exponent)).append(".").append(digits, std::size_t(exponent));
    }
    return out;
}

} // namespace Sysutils
