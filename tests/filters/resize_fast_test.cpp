/*
 * Tests the nearest-neighbour resize: each target pixel copies one source pixel, so doubling
 * repeats each pixel in a 2 x 2 block, an equal size copies, and other sizes use only colours of
 * the source. StretchNearest writes only the target rectangle into a larger canvas. Sides below
 * one throw _TK::ALogicError with the destination left as it was, and a bitmap resized into itself
 * matches a separate destination.
 */
#include "filters/Resizegraphics.h"

#include "platform/win32/exceptions.h"
#include "support/distinct_pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

using Graphics::TBitmap;

TEST(ResizeFast, DoublingDuplicatesEveryPixelExactly)
{
    TBitmap src, dst;
    FillDistinct(src, 5, 3);
    ResizeBitmapFast(src, dst, 10, 6);
    ASSERT_EQ(dst.Width(), 10);
    ASSERT_EQ(dst.Height(), 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(PixelAt(dst, x, y), PixelAt(src, x / 2, y / 2)) << x << "," << y;
}

TEST(ResizeFast, SameSizeCopiesAndOddRatiosMakeNoNewColours)
{
    TBitmap src, dst;
    FillDistinct(src, 7, 5);
    ResizeBitmapFast(src, dst, 7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(PixelAt(dst, x, y), PixelAt(src, x, y));

    // The source's colours, so that every resized pixel can be looked up among them.
    std::set<std::uint32_t> colours;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            colours.insert(PixelAt(src, x, y));
    const int sizes[][2] = {{11, 3}, {3, 11}, {2, 2}, {1, 1}, {13, 9}};
    for (const auto& s : sizes) {
        ResizeBitmapFast(src, dst, s[0], s[1]);
        for (int y = 0; y < s[1]; ++y)
            for (int x = 0; x < s[0]; ++x)
                ASSERT_TRUE(colours.count(PixelAt(dst, x, y))) << s[0] << "x" << s[1];
    }
    // Halving takes the pixel under each target's centre: columns 1 and 3 of 4.
    TBitmap four;
    FillDistinct(four, 4, 1);
    ResizeBitmapFast(four, dst, 2, 1);
    EXPECT_EQ(PixelAt(dst, 0, 0), PixelAt(four, 1, 0));
    EXPECT_EQ(PixelAt(dst, 1, 0), PixelAt(four, 3, 0));
}

TEST(ResizeFast, StretchIntoPartOfAWiderTargetLeavesTheRest)
{
    TBitmap src, canvas(6, 4);
    FillDistinct(src, 2, 2);
    // 8 is the source row stride and the canvas stride comes from RowBytes, so the 4 x 3 result
    // lands in the top-left corner of the 6 x 4 canvas.
    StretchNearest(src.Bits(), 8, 2, 2, canvas.Bits(), static_cast<std::ptrdiff_t>(canvas.RowBytes()), 4, 3);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(PixelAt(canvas, x, y), (x < 4 && y < 3) ? PixelAt(src, x / 2, (2 * y + 1) * 2 / 6) : 0u) << x << "," << y;
}

TEST(ResizeFast, SidesUnderOneAreRefusedAndTheSameBitmapWorks)
{
    TBitmap src, dst;
    FillDistinct(src, 4, 4);
    FillDistinct(dst, 3, 3);
    for (auto s : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-2, 4}}) {
        // A refused size must leave dst at its old 3 x 3 size.
        EXPECT_THROW(ResizeBitmapFast(src, dst, s.first, s.second), _TK::ALogicError);
        EXPECT_EQ(dst.Width(), 3);
    }
    TBitmap expected, b;
    ResizeBitmapFast(src, expected, 8, 2);
    b.Assign(src);
    // Source and destination are one bitmap here; the result must match the run into a separate
    // one.
    ResizeBitmapFast(b, b, 8, 2);
    ASSERT_EQ(b.Width(), 8);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(PixelAt(b, x, 1), PixelAt(expected, x, 1));
}
