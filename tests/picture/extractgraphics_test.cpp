#include "picture/Extractgraphics.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(ExtractGraphics, ClampsTheRectangleAndCopiesAllFourBytes)
{
    constexpr int W = 100, H = 30;
    PMemBitmap src = CreateMemBitmap();
    src->SetSize(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            static_cast<std::uint32_t*>(src->ScanLine(y))[x] = 0xA5000000u | std::uint32_t(y) << 8 | std::uint32_t(x);
    const struct {
        int left, top, width, height;  // asked
        int l, t, w, h;                // copied
    } cases[] = {
        {0, 0, W, H, 0, 0, W, H},              // the whole picture
        {-5, -3, 20, 10, 0, 0, 20, 10},        // negative edges keep the requested size
        {150, 2, 20, 5, W - 1, 2, 1, 5},       // a left edge beyond the picture: the last column
        {3, 40, 5, 5, 3, H - 1, 5, 1},         // likewise the top edge
        {90, 25, 50, 50, 90, 25, 10, 5},       // cut at the right and bottom
        {4, 4, 0, 6, 4, 4, 0, 6},              // zero width
        {4, 4, -7, -1, 4, 4, 0, 0},            // negative sizes
        {10, 10, 0x7FFFFFFF, 0x7FFFFFFF, 10, 10, W - 10, H - 10},
    };
    for (const auto& c : cases) {
        PMemBitmap dst = CreateMemBitmap();
        ExtractGraphics(src, dst, c.left, c.top, c.width, c.height);
        ASSERT_EQ(dst->Width(), c.w) << c.left << "," << c.top;
        ASSERT_EQ(dst->Height(), c.h) << c.left << "," << c.top;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                ASSERT_EQ(static_cast<std::uint32_t*>(dst->ScanLine(y))[x],
                          static_cast<std::uint32_t*>(src->ScanLine(c.t + y))[c.l + x]);
    }
    // An empty source gives an empty rectangle.
    PMemBitmap empty = CreateMemBitmap(), dst = CreateMemBitmap();
    ExtractGraphics(empty, dst, 5, 5, 10, 10);
    EXPECT_EQ(dst->Width(), 0);
    EXPECT_EQ(dst->Height(), 0);
}

} // namespace
