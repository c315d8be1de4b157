#include "platform/vcl/core/canvas.h"

#include <algorithm>
#include <cstring>

namespace Graphics {

void TCanvas::Draw(int x, int y, const TBitmap& source)
{
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + source.Width(), target_->Width());
    const int bottom = std::min(y + source.Height(), target_->Height());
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
    const int w = target_->Width();
    const int h = target_->Height();
    auto invert = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h || ((x + y) & 1) != 0)
            return;
        auto* p = static_cast<std::uint8_t*>(target_->ScanLine(y)) + 4 * static_cast<std::size_t>(x);
        p[0] = static_cast<std::uint8_t>(~p[0]);
        p[1] = static_cast<std::uint8_t>(~p[1]);
        p[2] = static_cast<std::uint8_t>(~p[2]);
    };
    const int left = rect.left, top = rect.top, right = rect.right - 1, bottom = rect.bottom - 1;
    if (right < left || bottom < top) {
        changed();
        return;
    }
    // Top and bottom rows, then the columns between them: every outline pixel is visited once, also
    // when the rectangle is one pixel wide or high.
    for (int x = std::max(left, -1); x <= std::min(right, w); ++x) {
        invert(x, top);
        if (bottom != top)
            invert(x, bottom);
    }
    for (int y = std::max(top + 1, -1); y <= std::min(bottom - 1, h); ++y) {
        invert(left, y);
        if (right != left)
            invert(right, y);
    }
    changed();
}

} // namespace Graphics
