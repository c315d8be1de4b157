/*
 * Checks the quarter turns and the left-right mirror of 32-bit bitmaps, through RotateBitmap with
 * a mode code of 1 to 4 and through RotateGraphics on PMemBitmap handles. A 3 x 2 table fixes the
 * mapping of each code. A 70 x 45 picture filled by FillDistinct checks that mapping pixel by
 * pixel. Round trips must give the source back, a bitmap may be both source and destination, and
 * bad codes, one pixel and empty pictures each get a case. Rows flattens a picture so whole
 * pictures compare in one expectation.
 */
#include "filters/Rotategraphics.h"

#include "platform/win32/exceptions.h"
#include "support/distinct_pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using Graphics::TBitmap;

namespace {


// Reads top to bottom and left to right, each pixel as its full 32-bit value with the spare byte
// included, which is the order the expected tables are written in.
std::vector<std::uint32_t> Rows(TBitmap& b)
{
    std::vector<std::uint32_t> v;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            v.push_back(PixelAt(b, x, y));
    return v;
}

} // namespace

TEST(Rotate, ThreeByTwoFollowsTheTableForEveryCode)
{
    // a b c / d e f, with distinct spare bytes
    const std::uint32_t a = 0x01020304, b = 0x11121314, c = 0x21222324, d = 0x31323334, e = 0x41424344,
                        f = 0xF1F2F3F4;
    TBitmap src(3, 2);
    PixelAt(src, 0, 0) = a, PixelAt(src, 1, 0) = b, PixelAt(src, 2, 0) = c;
    PixelAt(src, 0, 1) = d, PixelAt(src, 1, 1) = e, PixelAt(src, 2, 1) = f;
    struct Case {
        char mode;
        int w, h;
        std::vector<std::uint32_t> rows;
    };
    // From the table: code 1 turns anticlockwise (c reaches the top left), 2 turns half round, 3
    // turns clockwise (d reaches the top left), and 4 mirrors left to right. Codes 1 and 3 swap
    // width and height.
    const Case cases[] = {
        {1, 2, 3, {c, f, b, e, a, d}},
        {2, 3, 2, {f, e, d, c, b, a}},
        {3, 2, 3, {d, a, e, b, f, c}},
        {4, 3, 2, {c, b, a, f, e, d}},
    };
    for (const Case& k : cases) {
        TBitmap dst(5, 7); // another size beforehand: the result's size replaces it
        RotateBitmap(src, dst, k.mode);
        EXPECT_EQ(dst.Width(), k.w) << int(k.mode);
        EXPECT_EQ(dst.Height(), k.h) << int(k.mode);
        EXPECT_EQ(Rows(dst), k.rows) << int(k.mode);
    }
}

TEST(Rotate, LargePictureMatchesTheMappingAcrossTileEdges)
{
    TBitmap src;
    FillDistinct(src, 70, 45);
    const int W1 = 69, H1 = 44;
    for (char mode = 1; mode <= 4; ++mode) {
        TBitmap dst;
        RotateBitmap(src, dst, mode);
        // The loops stop at the first mismatch, so each mode reports one result instead of 3150.
        bool same = true;
        for (int y = 0; y < 45 && same; ++y)
            for (int x = 0; x < 70 && same; ++x) {
                // Destination of source (x, y) for each mode. For example, with mode 1, (0, 0)
                // goes to column 0, row 69, the bottom left; with mode 3 it goes to column 44, row
                // 0.
                int row = mode == 1 ? W1 - x : mode == 2 ? H1 - y : mode == 3 ? x : y;
                int col = mode == 1 ? y : mode == 2 ? W1 - x : mode == 3 ? H1 - y : W1 - x;
                same = PixelAt(dst, col, row) == PixelAt(src, x, y);
            }
        EXPECT_TRUE(same) << int(mode);
    }
}

TEST(Rotate, InversePairsAndFourQuarterTurnsGiveTheSourceBack)
{
    TBitmap src;
    FillDistinct(src, 37, 33);
    const auto original = Rows(src);
    // 1 then 3, 3 then 1, two half turns, two mirrors, and four equal quarter turns each come back
    // to the start. The odd, unequal sides 37 x 33 make a swapped width or height show.
    const std::vector<std::vector<char>> sequences = {{1, 3}, {3, 1}, {2, 2}, {4, 4}, {1, 1, 1, 1}, {3, 3, 3, 3}};
    for (const auto& seq : sequences) {
        TBitmap a, b;
        a.Assign(src);
        for (char mode : seq) {
            RotateBitmap(a, b, mode);
            // Copies the step's result back into a, so the next mode reads it while b is reused as
            // the destination.
            a.Assign(b);
        }
        EXPECT_EQ(a.Width(), 37);
        EXPECT_EQ(Rows(a), original) << int(seq[0]) << " x" << seq.size();
    }
}

TEST(Rotate, SameBitmapAsSourceAndDestination)
{
    TBitmap src, expected;
    FillDistinct(src, 9, 4);
    for (char mode = 1; mode <= 4; ++mode) {
        RotateBitmap(src, expected, mode);
        TBitmap b;
        b.Assign(src);
        // The result must equal the one written into a separate bitmap, including the changed size
        // for codes 1 and 3.
        RotateBitmap(b, b, mode);
        EXPECT_EQ(b.Width(), expected.Width());
        EXPECT_EQ(Rows(b), Rows(expected)) << int(mode);
    }
}

TEST(Rotate, UnknownCodeIsRefusedAndTheDestinationKept)
{
    TBitmap src, dst;
    FillDistinct(src, 4, 3);
    FillDistinct(dst, 2, 2);
    const auto before = Rows(dst);
    // 0, 5 and -1 lie outside 1 to 4. Each throws, and the destination keeps its 2 x 2 size and
    // pixels, so it is not touched before the code is refused.
    for (char mode : {char(0), char(5), char(-1)}) {
        EXPECT_THROW(RotateBitmap(src, dst, mode), _TK::ALogicError);
        EXPECT_EQ(dst.Width(), 2);
        EXPECT_EQ(Rows(dst), before);
    }
}

TEST(Rotate, OnePixelAndEmptyPictures)
{
    TBitmap one(1, 1), dst;
    PixelAt(one, 0, 0) = 0xDEADBEEF;
    for (char mode = 1; mode <= 4; ++mode) {
        RotateBitmap(one, dst, mode);
        ASSERT_EQ(dst.Width(), 1);
        EXPECT_EQ(PixelAt(dst, 0, 0), 0xDEADBEEFu);
    }
    TBitmap empty;
    // An empty source does not throw, and it turns the 1 x 1 destination left from the loop into
    // an empty one.
    RotateBitmap(empty, dst, 1);
    EXPECT_TRUE(dst.Empty());
}

TEST(Rotate, StoreBitmapsThroughTheirHandles)
{
    PMemBitmap src = CreateMemBitmap(), dst = CreateMemBitmap();
    FillDistinct(*src, 5, 3);
    RotateGraphics(src, dst, 3);
    ASSERT_EQ(dst->Width(), 3);
    ASSERT_EQ(dst->Height(), 5);
    EXPECT_EQ(PixelAt(*dst, 0, 0), PixelAt(*src, 0, 2)); // the bottom-left pixel lands at the top-left
    EXPECT_EQ(dst->PixelFormat(), Graphics::pf32bit);
    RotateGraphics(dst, dst, 1); // back, in place
    // Code 1 undoes code 3, so the picture turned back in place equals the source.
    EXPECT_EQ(Rows(*dst), Rows(*src));
}
