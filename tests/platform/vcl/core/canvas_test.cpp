#include "platform/vcl/core/canvas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::uint32_t At(const Graphics::TBitmap& b, int x, int y)
{
    std::uint32_t v;
    std::memcpy(&v, static_cast<const std::uint8_t*>(b.ScanLine(y)) + 4 * x, 4);
    return v;
}

TEST(Canvas, FocusRectInvertsEachOutlinePixelOnceAndUndoesItself)
{
    struct Case {
        RECT rect;
        int inverted; // pixels of the 8 x 6 bitmap changed
    } cases[] = {
        {{1, 1, 6, 5}, 7},    // outline of 14 pixels, those with x + y even
        {{2, 1, 3, 5}, 2},    // one column wide
        {{0, 2, 8, 3}, 4},    // one row high
        {{-1, -1, 9, 7}, 0},  // just outside the bitmap
        {{3, 3, 3, 5}, 0},    // empty
    };
    for (const Case& c : cases) {
        Graphics::TBitmap b(8, 6);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                std::memset(static_cast<std::uint8_t*>(b.ScanLine(y)) + 4 * x, 0x11 * (x + 1), 3);
        Graphics::TBitmap before;
        before.Assign(b);
        Graphics::TCanvas canvas(b);
        int changes = 0;
        canvas.OnChange = [&] { ++changes; };
        canvas.DrawFocusRect(c.rect);
        int inverted = 0;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                if (At(b, x, y) != At(before, x, y)) {
                    EXPECT_EQ(At(b, x, y), At(before, x, y) ^ 0xFFFFFFu);
                    ++inverted;
                }
        EXPECT_EQ(inverted, c.inverted) << c.rect.left << "," << c.rect.top;
        canvas.DrawFocusRect(c.rect);
        EXPECT_EQ(std::memcmp(b.Bits(), before.Bits(), b.ByteSize()), 0);
        EXPECT_EQ(changes, 2);
    }
}

TEST(Canvas, DrawIsClippedToTheTarget)
{
    Graphics::TBitmap target(4, 3);
    Graphics::TBitmap source(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            std::uint32_t v = 0x100 * y + x + 1;
            std::memcpy(static_cast<std::uint8_t*>(source.ScanLine(y)) + 4 * x, &v, 4);
        }
    Graphics::TCanvas canvas(target);
    canvas.Draw(2, -1, source);
    EXPECT_EQ(At(target, 2, 0), 0x101u);
    EXPECT_EQ(At(target, 3, 1), 0x202u);
    EXPECT_EQ(At(target, 1, 0), 0u);
    EXPECT_EQ(At(target, 2, 2), 0u);
}

TEST(Canvas, PenLinesLeaveOutTheirEndPointAndAreClipped)
{
    // Pixels are stored blue, green, red: a pen of 0x00BBGGRR 0x123456 reads back as 0x00563412.
    struct Case {
        int x0, y0, x1, y1;
        const char* rows; // the 5 x 4 bitmap afterwards, '#' for a pen pixel
    } cases[] = {
        {1, 0, 1, 3, ".#...|.#...|.#...|....."},  // down a column, the end row left out
        {1, 3, 1, 0, ".....|.#...|.#...|.#..."},  // up: the start row drawn, the end row not
        {-2, 1, 7, 1, ".....|#####|.....|....."}, // a row beyond both edges, clipped
        {0, 0, 3, 3, "#....|.#...|..#..|....."},  // a diagonal
        {2, 2, 2, 2, ".....|.....|.....|....."},  // no length: nothing
    };
    for (const Case& c : cases) {
        Graphics::TBitmap b(5, 4);
        Graphics::TCanvas canvas(b);
        int changes = 0;
        canvas.OnChange = [&] { ++changes; };
        EXPECT_EQ(canvas.PenColor, 0u);
        EXPECT_EQ(canvas.BrushColor, 0xFFFFFFu);
        canvas.PenColor = 0x123456;
        canvas.MoveTo(c.x0, c.y0);
        canvas.LineTo(c.x1, c.y1);
        std::string seen;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 5; ++x)
                seen += At(b, x, y) == 0x563412u ? '#' : At(b, x, y) == 0 ? '.' : '?';
            seen += '|';
        }
        seen.pop_back();
        EXPECT_EQ(seen, c.rows) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
        EXPECT_EQ(changes, 1);
        canvas.BrushColor = 0x0000FF;
        canvas.FillRect(RECT{4, 3, 9, 9});
        canvas.SetPixel(0, 3, 0xFF0000);
        canvas.SetPixel(5, 0, 0xFF0000); // outside: nothing
        EXPECT_EQ(At(b, 4, 3), 0xFF0000u);
        EXPECT_EQ(At(b, 0, 3), 0x0000FFu);
        EXPECT_EQ(canvas.PenColor, 0x123456u);
    }
}

} // namespace
