// The fixed-point texts of the dialogs' labels.
#include "ui/adjust/AdjustDialog.h"

#include <gtest/gtest.h>

namespace {

TEST(FixedText, RoundsHalfAwayFromZeroOnEighteenDigits)
{
    struct Case {
        long double value;
        int digits;
        const char* text;
    } cases[] = {
        // 7 of 2000 pixels: 0.35 in extended precision is 0.35 to 18 digits, so it rounds up (the nearest
        // double, 0.34999999999999997..., would round down).
        {7.0L * 100 / 2000, 1, "0.4"},
        {1234.0L * 100 / 2000, 1, "61.7"},
        {0.25L, 1, "0.3"},
        {99.96L, 1, "100.0"},
        {255.0L, 1, "255.0"},
        {0.0L, 1, "0.0"},
        {-0.04L, 1, "0.0"},
        {-152.0L, 1, "-152.0"},
        {-126.7095L, 1, "-126.7"},
        {static_cast<long double>(100) * 0.01, 2, "1.00"},
        {static_cast<long double>(5) * 0.01, 2, "0.05"},
        {0.5L, 3, "0.500"},
        {0.0004L, 3, "0.000"},
        {0.0005L, 3, "0.001"},
        {9.96L, 1, "10.0"},
        {0.04L, 0, "0"},
        {2.5L, 0, "3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToStrFixed(c.value, c.digits).toStdString(), c.text) << static_cast<double>(c.value);
}

} // namespace
