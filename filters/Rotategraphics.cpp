#include "filters/Rotategraphics.h"

#include "lib/Rowbands.h"
#include "picture/Rowwindow.h"
#include "platform/win32/exceptions.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <emmintrin.h>

namespace {

using Pixel = std::uint32_t;
using Graphics::TBitmap;

// Square tiles for the quarter turns: a tile's source rows and destination rows stay in the cache while
// the column-wise side of the copy walks them.
constexpr int kTile = 32;

// Codes 1 and 3: source (x, y) goes to destination row W1 - x, column y (left) or row x, column H1 - y
// (right). The picture is walked in square tiles that stay in the cache, and inside a tile in blocks of
// 4 x 4 pixels turned in registers; the strips of the right and bottom edges that do not fill a block are
// copied one pixel at a time.
template <bool Left>
void QuarterTurnPixel(const Pixel* in, Pixel* out, std::ptrdiff_t w, std::ptrdiff_t h, std::ptrdiff_t x,
                      std::ptrdiff_t y)
{
    if constexpr (Left)
        out[(w - 1 - x) * h + y] = in[y * w + x];
    else
        out[x * h + (h - 1 - y)] = in[y * w + x];
}

// Source rows y0 .. y1 - 1 of a quarter turn, y0 a multiple of kTile: the tiles inside them, then the
// pixels of their edge strips.
template <bool Left>
void QuarterTurnRows(const TBitmap& s, TBitmap& d, std::ptrdiff_t y0, std::ptrdiff_t y1)
{
    // Base addresses and sizes in locals: the pixel stores could otherwise alias the bitmaps' fields.
    const std::ptrdiff_t w = s.Width();
    const std::ptrdiff_t h = s.Height();
    const Pixel* const in = reinterpret_cast<const Pixel*>(s.Bits());
    Pixel* const out = reinterpret_cast<Pixel*>(d.Bits());
    const std::ptrdiff_t w4 = w & ~std::ptrdiff_t(3), h4 = h & ~std::ptrdiff_t(3);
    const std::ptrdiff_t tileEnd = std::min(y1, h4);
    for (std::ptrdiff_t ty = y0; ty < tileEnd; ty += kTile) {
        const std::ptrdiff_t ey = std::min(ty + kTile, tileEnd);
        for (std::ptrdiff_t tx = 0; tx < w4; tx += kTile) {
            const std::ptrdiff_t ex = std::min(tx + kTile, w4);
            for (std::ptrdiff_t y = ty; y < ey; y += 4) {
                for (std::ptrdiff_t x = tx; x < ex; x += 4) {
                    const Pixel* p = in + y * w + x;
                    __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                    __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + w));
                    __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * w));
                    __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3 * w));
                    // Transpose: c[j] holds column x + j of rows y .. y + 3.
                    const __m128i t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpacklo_epi32(r2, r3);
                    const __m128i t2 = _mm_unpackhi_epi32(r0, r1), t3 = _mm_unpackhi_epi32(r2, r3);
                    __m128i c[4] = {_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1),
                                    _mm_unpacklo_epi64(t2, t3), _mm_unpackhi_epi64(t2, t3)};
                    for (std::ptrdiff_t j = 0; j < 4; ++j) {
                        if constexpr (Left) {
                            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (w - 1 - x - j) * h + y), c[j]);
                        } else {
                            const __m128i reversed = _mm_shuffle_epi32(c[j], _MM_SHUFFLE(0, 1, 2, 3));
                            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (x + j) * h + (h - 4 - y)), reversed);
                        }
                    }
                }
            }
        }
    }
    for (std::ptrdiff_t y = y0; y < y1; ++y)
        for (std::ptrdiff_t x = (y < h4 ? w4 : 0); x < w; ++x)
            QuarterTurnPixel<Left>(in, out, w, h, x, y);
}

// Bands of whole tile rows: each band writes its own columns of the destination.
template <bool Left>
void QuarterTurn(const TBitmap& s, TBitmap& d)
{
    const int h = s.Height();
    const int tileRows = (h + kTile - 1) / kTile;
    const int minTileRows = std::max(1, RowBandRows(s.Width()) / kTile);
    _TK::RunRowBands(tileRows, minTileRows, [&](int t0, int t1) {
        QuarterTurnRows<Left>(s, d, std::ptrdiff_t(t0) * kTile, std::min<std::ptrdiff_t>(std::ptrdiff_t(t1) * kTile, h));
        return true;
    });
}

// Codes 2 and 4: each row reversed, into the mirrored row (half turn) or the same row (mirror).
template <bool Half>
void Reverse(const TBitmap& s, TBitmap& d)
{
    const int w = s.Width();
    const int h = s.Height();
    const Pixel* const in = reinterpret_cast<const Pixel*>(s.Bits());
    Pixel* const out = reinterpret_cast<Pixel*>(d.Bits());
    _TK::RunRowBands(h, RowBandRows(w), [&](int y0, int y1) {
        for (std::ptrdiff_t y = y0; y < y1; ++y) {
            const Pixel* from = in + y * w;
            std::reverse_copy(from, from + w, out + (Half ? h - 1 - y : y) * w);
        }
        return true;
    });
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
    destination.Reshape(quarter ? h : w, quarter ? w : h); // every pixel is written below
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

void RotateGraphics(PMemBitmap source, PMemBitmap destination, char mode)
{
    RotateBitmap(*source, *destination, mode);
}
