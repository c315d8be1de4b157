// Resizing of 32-bit pictures: the high-quality separable resampler (rows, then columns; growing along
// Akima curves on luminance and colour difference, shrinking by weighted windows) and the quick
// nearest-neighbour stretch.
#pragma once

#include "picture/Adib.h"
#include "platform/vcl/core/bitmap.h"

#include <cstddef>
#include <cstdint>

// Weight of a shrinking window at the distance t from its centre in half-widths: 1 - t^2 + t^4 / 2.
double ReductionWeight(double t);

// Resamples the source into the destination, which must already have the target size width x height.
// A side under 1, an empty source or a destination of another size raises _TK::ALogicError; a side of 1
// takes the middle of the line.
void ResampleBitmap(Graphics::TBitmap* source, Graphics::TBitmap* destination, unsigned width, unsigned height);

// Sets the destination's width, then its height, and resamples the source into it. Sides under 1 raise
// _TK::ALogicError before the destination is touched; source and destination may be the same bitmap.
void ResizeBitmap(Graphics::TBitmap& source, Graphics::TBitmap& destination, int width, int height);
void ResizeGraphics(PMemBitmap source, PMemBitmap destination, int width, int height);

// Nearest-neighbour stretch of a block of 32-bit pixels (strides in bytes): destination pixel (x, y) takes
// the source pixel under its centre, column (2x + 1) * sourceWidth / (2 * destinationWidth) and the same for
// rows, all four bytes. It makes no colour that the source lacks, so pictures of a palette mode stay in
// their palette. Nothing is drawn when a size is not positive.
void StretchNearest(const std::uint8_t* source, std::ptrdiff_t sourceStride, int sourceWidth, int sourceHeight,
                    std::uint8_t* destination, std::ptrdiff_t destinationStride, int destinationWidth,
                    int destinationHeight);

// The quick resize: sets the destination's width, then its height, and stretches the whole source into
// it. Sides under 1 raise _TK::ALogicError; source and destination may be the same bitmap.
void ResizeBitmapFast(const Graphics::TBitmap& source, Graphics::TBitmap& destination, int width, int height);
void ResizeGraphicsFast(PMemBitmap source, PMemBitmap destination, int width, int height);
