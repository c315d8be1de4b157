/*
 * Copies a rectangle of a 32-bit picture, after clamping it to the source, row by row into a
 * destination resized to it.
 */
#include "picture/Extractgraphics.h"

#include <algorithm>
#include <cstring>

void ExtractGraphics(const PMemBitmap& source, const PMemBitmap& destination, int left, int top, int width,
                     int height)
{
    const int W = source->Width(), H = source->Height();
    // Upper bound first: on an empty source this leaves 0 and a copy of nothing.
    left = std::max(0, std::min(left, W - 1));
    top = std::max(0, std::min(top, H - 1));
    width = std::max(0, std::min(width, W - left));
    height = std::max(0, std::min(height, H - top));
    destination->SetWidth(width);
    destination->SetHeight(height);
    if (width == 0)
        return;
    // Each pixel is four bytes, so a rectangle row starts left * 4 bytes into its source row: left
    // 3 and width 10 copy bytes 12 .. 51.
    const std::size_t bytes = std::size_t(width) * 4;
    for (int r = 0; r < height; ++r)
        std::memcpy(destination->ScanLine(r), static_cast<const std::uint8_t*>(source->ScanLine(top + r)) + left * 4,
                    bytes);
}
