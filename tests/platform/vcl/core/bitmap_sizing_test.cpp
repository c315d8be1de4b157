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

// Reshaping for a drawing that covers the whole bitmap: the memory stays where the byte size does (a
// quarter turn), a larger size takes new memory, and a size beyond the limit leaves the bitmap untouched.
TEST(BitmapSizing, ReshapeKeepsTheMemoryOfTheSameByteSize)
{
    Graphics::TBitmap b(600, 400);
    static_cast<std::uint32_t*>(b.ScanLine(399))[599] = 0x123456;
    const std::uint8_t* memory = b.Bits();
    b.Reshape(400, 600);
    EXPECT_EQ(b.Width(), 400);
    EXPECT_EQ(b.Height(), 600);
    EXPECT_EQ(b.Bits(), memory);

    Graphics::SetPixelLimit(300000);
    EXPECT_THROW(b.Reshape(600, 600), std::bad_alloc);
    Graphics::SetPixelLimit(Graphics::kDefaultPixelLimit);
    EXPECT_EQ(b.Width(), 400);
    EXPECT_EQ(b.Bits(), memory);
    EXPECT_EQ(static_cast<std::uint32_t*>(b.ScanLine(599))[399], 0x123456u);

    b.Reshape(700, 700);
    EXPECT_EQ(b.Width(), 700);
    EXPECT_EQ(b.ByteSize(), 700u * 700u * 4u);
    b.ScanLine(699);
    b.Reshape(0, 5);
    EXPECT_TRUE(b.Empty());
}
