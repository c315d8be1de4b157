#include "platform/vcl/core/bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>

// Height first, then width, from an empty bitmap: the order in which the picture operations size their
// results. The 0-wide step has no rows to keep.
TEST(BitmapSizing, HeightThenWidthFromEmpty)
{
    Graphics::TBitmap b;
    b.SetHeight(3);
    EXPECT_TRUE(b.Empty());
    b.SetWidth(2);
    ASSERT_EQ(b.Width(), 2);
    ASSERT_EQ(b.Height(), 3);
    EXPECT_EQ(static_cast<std::uint32_t*>(b.ScanLine(2))[1], 0u);
}
