// Number and text conversions of the toolkit: what the size boxes of the dialogs accept and write.
#include "platform/vcl/core/sysutils.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>

using namespace Sysutils;

// Whole texts only: leading blanks, a sign and leading zeros are taken, but a trailing blank, a
// bare sign, a fraction, an exponent, hex, full-width digits or any value outside the 32-bit
// range, such as 2147483648, must throw EConvertError.
TEST(StrToInt, ReadsWholeDecimalTextsInsideTheRange)
{
    const struct {
        const char* text;
        std::int32_t value;
    } good[] = {{"640", 640},  {"  7", 7},           {"+12", 12},         {"-5", -5},
                {"0", 0},      {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}, {"007", 7}};
    for (const auto& c : good)
        EXPECT_EQ(StrToInt(c.text), c.value) << c.text;

    const char* bad[] = {"", " ", "-", "12.5", "12 ", "1e3", "abc", "2147483648", "-2147483649",
                         "99999999999999999999", "１２", "0x10"};
    for (const char* text : bad)
        EXPECT_THROW(StrToInt(text), EConvertError) << text;
}

// Blanks on both sides are taken and 1e400 still fits a long double; 1e99999 overflows it and is
// refused along with nan, the infinities, hex and a comma for the decimal point.
TEST(StrToFloat, ReadsNumbersAndRefusesWhatIsNoFiniteNumber)
{
    const struct {
        const char* text;
        long double value;
    } good[] = {{"50", 50.0L}, {"12.5", 12.5L}, {" 1e2 ", 100.0L}, {"-0.25", -0.25L},
                {".5", 0.5L},  {"5.", 5.0L},    {"2E-1", 0.2L},    {"1e400", 1e400L}};
    for (const auto& c : good)
        EXPECT_EQ(StrToFloat(c.text), c.value) << c.text;

    const char* bad[] = {"", ".", "-", "e5", "1e", "1e+", "nan", "inf", "-inf", "infinity", "0x10",
                         "12,5", "1 2", "abc", "1e99999"};
    for (const char* text : bad)
        EXPECT_THROW(StrToFloat(text), EConvertError) << text;
}

TEST(StrToFloat, UsesThePointWhateverTheLocaleSays)
{
    // The name is copied into a string because the pointer setlocale returns may be overwritten by
    // the next setlocale call.
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ(StrToFloat("12.5"), 12.5L);
    EXPECT_THROW(StrToFloat("12,5"), EConvertError);
    EXPECT_EQ(FloatToStr(12.5), "12.5");
    std::setlocale(LC_NUMERIC, old.c_str());
}

// Fifteen significant digits, rounded: 100/300*100 gives 33.3333333333333 and 200/300*100 gives
// 66.6666666666667. Values below 1e-4 and from 1e15 up switch to an exponent with a capital E,
// with no plus sign or zero padding.
TEST(FloatToStr, WritesFifteenSignificantDigitsInTheGeneralFormat)
{
    const struct {
        long double value;
        const char* text;
    } cases[] = {
        {50.0, "50"},
        {double(100.0L / 300.0L * 100), "33.3333333333333"},
        {double(200.0L / 300.0L * 100), "66.6666666666667"},
        {12.5, "12.5"},
        {0, "0"},
        {-3.25, "-3.25"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {1.5e-7, "1.5E-7"},
        {123456789012345.0, "123456789012345"},
        {1e14, "100000000000000"},
        {1e15, "1E15"},
        {1e20, "1E20"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value), c.text) << double(c.value);
}
