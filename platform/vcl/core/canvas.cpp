/*
 * Draws on the 32-bit rows of the target bitmap. Every operation clips to the target, writes
 * pixels as blue, green, red and a spare byte, and then calls changed, so OnChange fires once per
 * operation. SetPixel and LineTo share plot, which clips a single pixel but does not notify. The
 * pen position set by MoveTo and LineTo persists between calls. InvertFocusRect takes any window
 * of a picture, given by its origin and row stride, so the same dotted outline can be inverted on
 * part of a picture.
 */
#include "platform/vcl/core/canvas.h"

#include <algorithm>
#include <cstring>

namespace Graphics {

void TCanvas::Draw(int x, int y, const TBitmap& source)
{
    // Computes the source's visible part in target coordinates. For x = -3, a 10-wide source and a
    // 5-wide target, left is 0, right is min(7, 5) = 5, and copying starts at source column left -
    // x = 3.
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + source.Width(), target_->Width());
    const int bottom = std::min(y + source.Height(), target_->Height());
    // A source wholly outside the target copies nothing, yet OnChange still fires below.
    if (left < right && top < bottom) {
        const std::size_t bytes = static_cast<std::size_t>(right - left) * 4;
        for (int row = top; row < bottom; ++row)
            std::memcpy(static_cast<std::uint8_t*>(target_->ScanLine(row)) + 4 * static_cast<std::size_t>(left),
                        static_cast<const std::uint8_t*>(source.ScanLine(row - y)) +
                            4 * static_cast<std::size_t>(left - x),
                        bytes);
    }
    changed();
}

void TCanvas::FillRect(const RECT& rect, std::uint32_t color)
{
    const int left = std::max<int>(rect.left, 0);
    const int top = std::max<int>(rect.top, 0);
    const int right = std::min<int>(rect.right, target_->Width());
    const int bottom = std::min<int>(rect.bottom, target_->Height());
    // Splits 0x00BBGGRR into memory order blue, green, red, spare: 0x00112233 gives the bytes
    // 0x11, 0x22, 0x33, 0.
    const std::uint8_t pixel[4] = {static_cast<std::uint8_t>(color >> 16), static_cast<std::uint8_t>(color >> 8),
                                   static_cast<std::uint8_t>(color), 0};
    for (int row = top; row < bottom; ++row) {
        auto* p = static_cast<std::uint8_t*>(target_->ScanLine(row));
        for (int col = left; col < right; ++col)
            std::memcpy(p + 4 * static_cast<std::size_t>(col), pixel, 4);
    }
    changed();
}

void TCanvas::plot(int x, int y, std::uint32_t color)
{
    // Points outside the bitmap are dropped, which is how LineTo clips lines that leave it.
    if (x < 0 || y < 0 || x >= target_->Width() || y >= target_->Height())
        return;
    auto* p = static_cast<std::uint8_t*>(target_->ScanLine(y)) + 4 * static_cast<std::size_t>(x);
    p[0] = static_cast<std::uint8_t>(color >> 16);
    p[1] = static_cast<std::uint8_t>(color >> 8);
    p[2] = static_cast<std::uint8_t>(color);
    p[3] = 0;
}

void TCanvas::SetPixel(int x, int y, std::uint32_t color)
{
    plot(x, y, color);
    changed();
}

void TCanvas::MoveTo(int x, int y)
{
    penX_ = x;
    penY_ = y;
}

void TCanvas::LineTo(int x, int y)
{
    // Bresenham's walk from the pen's position; the end point itself is not drawn.
    int px = penX_, py = penY_;
    const int dx = x > px ? x - px : px - x;
    // dy is kept negative (minus the distance), so err = dx + dy weighs both axes. The two tests
    // below then step x, y or both.
    const int dy = y > py ? py - y : y - py;
    const int sx = px < x ? 1 : -1;
    const int sy = py < y ? 1 : -1;
    int err = dx + dy;
    while (px != x || py != y) {
        plot(px, py, PenColor);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            px += sx;
        }
        if (e2 <= dx) {
            err += dx;
            py += sy;
        }
    }
    penX_ = x;
    penY_ = y;
    changed();
}

void TCanvas::DrawFocusRect(const RECT& rect)
{
    // The window is the whole bitmap with origin (0, 0), so rectangle and window coordinates
    // coincide.
    InvertFocusRect(target_->Bits(), static_cast<std::ptrdiff_t>(target_->RowBytes()), 0, 0, target_->Width(),
                    target_->Height(), rect);
    changed();
}

namespace {

// Blue, green and red inverted; the spare byte is left alone.
void invertPixel(std::uint8_t* p)
{
    p[0] = static_cast<std::uint8_t>(~p[0]);
    p[1] = static_cast<std::uint8_t>(~p[1]);
    p[2] = static_cast<std::uint8_t>(~p[2]);
}

} // namespace

void InvertFocusRect(std::uint8_t* bits, std::ptrdiff_t rowBytes, int left, int top, int width, int height,
                     const RECT& rect)
{
    // Right and bottom become inclusive. An empty rectangle (right <= left or bottom <= top)
    // inverts nothing.
    const int l = rect.left, t = rect.top, r = rect.right - 1, b = rect.bottom - 1;
    if (r < l || b < t || width <= 0 || height <= 0)
        return;
    const int x0 = left, x1 = left + width - 1, y0 = top, y1 = top + height - 1;
    auto at = [&](int x, int y) {
        return bits + static_cast<std::ptrdiff_t>(y - top) * rowBytes + 4 * static_cast<std::ptrdiff_t>(x - left);
    };
    // Only pixels whose x + y is even: the start of a row's run is moved to the next even sum.
    auto row = [&](int y) {
        if (y < y0 || y > y1)
            return;
        int from = std::max(l, x0);
        // Adds one when from + y is odd: on row 3, a run starting at x = 2 begins at x = 3 (sum
        // 6).
        from += (from + y) & 1;
        for (int x = from; x <= std::min(r, x1); x += 2)
            invertPixel(at(x, y));
    };
    auto column = [&](int x) {
        if (x < x0 || x > x1)
            return;
        // Starts below the top row and stops above the bottom row, which row already inverted. A
        // corner inverted twice would be restored.
        int from = std::max(t + 1, y0);
        from += (from + x) & 1;
        for (int y = from; y <= std::min(b - 1, y1); y += 2)
            invertPixel(at(x, y));
    };
    // Top and bottom rows, then the columns between them: every outline pixel is visited once, also
    // when the rectangle is one pixel wide or high.
    row(t);
    if (b != t)
        row(b);
    column(l);
    if (r != l)
        column(r);
}

} // namespace Graphics
