// A bitmap's 32-bit pixels for the tests of the geometric filters, which move pixels whole: every pixel of
// a filled bitmap differs from the others in all four bytes, the spare byte included, so that a pixel
// taken from the wrong place or a byte dropped shows.
#pragma once

#include "platform/vcl/core/bitmap.h"

#include <cstdint>

inline std::uint32_t& PixelAt(Graphics::TBitmap& b, int x, int y)
{
    return static_cast<std::uint32_t*>(b.ScanLine(y))[x];
}

inline void FillDistinct(Graphics::TBitmap& b, int w, int h)
{
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            PixelAt(b, x, y) = 0xA0000000u ^ static_cast<std::uint32_t>(y * 7919 + x * 104729 + 1) * 2654435761u;
}
