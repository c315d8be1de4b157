/*
 * Checks that growing a bitmap keeps old pixels at the same x,y and zero-fills the new area, that
 * a row index outside the bitmap throws, and that Assign carries over the pixel format, colour
 * table and pixel bytes.
 */
#include "platform/vcl/core/bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

using Graphics::TBitmap;

TEST(Bitmap, ResizeKeepsTopLeftAndClearsTheRest)
{
    TBitmap b(3, 2);
    static_cast<std::uint32_t*>(b.ScanLine(0))[0] = 0x11223344;
    static_cast<std::uint32_t*>(b.ScanLine(1))[2] = 0x55667788;
    // The row stride grows from 12 to 4096 bytes, so old rows must be moved to their new offsets,
    // not just copied as one block.
    b.SetSize(1024, 1024); // large enough for the huge-page mapping
    EXPECT_EQ(static_cast<std::uint32_t*>(b.ScanLine(0))[0], 0x11223344u);
    EXPECT_EQ(static_cast<std::uint32_t*>(b.ScanLine(1))[2], 0x55667788u);
    EXPECT_EQ(static_cast<std::uint32_t*>(b.ScanLine(1023))[1023], 0u);
    // 1024 pixels × 4 bytes = 4096.
    EXPECT_EQ(b.RowBytes(), 4096u);
}

TEST(Bitmap, ScanLineOutsideThrowsAndAssignCopies)
{
    TBitmap a(2, 2);
    EXPECT_THROW(a.ScanLine(2), std::out_of_range);
    EXPECT_THROW(a.ScanLine(-1), std::out_of_range);
    a.SetPixelFormat(Graphics::pf8bit);
    a.SetColorTable({1, 2, 3});
    static_cast<std::uint8_t*>(a.ScanLine(1))[7] = 9;
    TBitmap b;
    b.Assign(a);
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(b.PixelFormat(), Graphics::pf8bit);
    EXPECT_EQ(b.ColorTable().size(), 3u);
    EXPECT_EQ(static_cast<std::uint8_t*>(b.ScanLine(1))[7], 9);
}
