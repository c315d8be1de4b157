#include "filters/Rotategraphics.h"

#include "lib/exceptions.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

using Pixel = std::uint32_t;
using Graphics::TBitmap;

// Square tiles for the quarter turns: a tile's source rows and destination rows stay in the cache while
// the column-wise side of the copy walks them.
constexpr int kTile = 32;

// Codes 1 and 3: source (x, y) goes to destination row W1 - x, column y (left) or row x, column H1 - y
// (right). Base addresses and strides are held in locals: the pixel stores could otherwise alias the
// bitmaps' size fields and force reloads in the inner loop.
template <bool Left>
void QuarterTurn(const TBitmap& s, TBitmap& d)
{
    const int w = s.Width();
    const int h = s.Height();
    const Pixel* const in = reinterpret_cast<const Pixel*>(s.Bits());
    Pixel* const out = reinterpret_cast<Pixel*>(d.Bits());
    const std::ptrdiff_t inStride = w;  // pixels per source row
    const std::ptrdiff_t outStride = h; // pixels per destination row
    for (int ty = 0; ty < h; ty += kTile) {
        const int ey = std::min(ty + kTile, h);
        for (int tx = 0; tx < w; tx += kTile) {
            const int ex = std::min(tx + kTile, w);
            for (int x = tx; x < ex; ++x) {
                const Pixel* column = in + x;
                if constexpr (Left) {
                    Pixel* row = out + (w - 1 - x) * outStride;
                    for (int y = ty; y < ey; ++y)
                        row[y] = column[y * inStride];
                } else {
                    Pixel* row = out + x * outStride + (h - 1);
                    for (int y = ty; y < ey; ++y)
                        row[-y] = column[y * inStride];
                }
            }
        }
    }
}

// Codes 2 and 4: each row reversed, into the mirrored row (half turn) or the same row (mirror).
template <bool Half>
void Reverse(const TBitmap& s, TBitmap& d)
{
    const int w = s.Width();
    const int h = s.Height();
    const Pixel* const in = reinterpret_cast<const Pixel*>(s.Bits());
    Pixel* const out = reinterpret_cast<Pixel*>(d.Bits());
    for (std::ptrdiff_t y = 0; y < h; ++y) {
        const Pixel* from = in + y * w;
        std::reverse_copy(from, from + w, out + (Half ? h - 1 - y : y) * w);
    }
}

} // namespace

void RotateBitmap(const TBitmap& source, TBitmap& destination, char mode)
{
    if (mode < Rotation::TurnLeft || mode > Rotation::MirrorLeftRight)
        throw _TK::ALogicError();
    if (&source == &destination) {
        // The destination's resize would free the rows being read: turn a copy instead.
        TBitmap copy;
        copy.Assign(source);
        RotateBitmap(copy, destination, mode);
        return;
    }
    const int w = source.Width();
    const int h = source.Height();
    const bool quarter = mode == Rotation::TurnLeft || mode == Rotation::TurnRight;
    destination.SetHeight(quarter ? w : h);
    destination.SetWidth(quarter ? h : w);
    if (w == 0 || h == 0)
        return;
    switch (mode) {
    case Rotation::TurnLeft:
        QuarterTurn<true>(source, destination);
        break;
    case Rotation::TurnHalf:
        Reverse<true>(source, destination);
        break;
    case Rotation::TurnRight:
        QuarterTurn<false>(source, destination);
        break;
    default:
        Reverse<false>(source, destination);
        break;
    }
}
