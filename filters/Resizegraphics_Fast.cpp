/*
 * Nearest-neighbour resizing of 32-bit bitmaps. ResizeGraphicsFast and ResizeBitmapFast size the
 * destination, and StretchNearest then copies into each destination pixel the four bytes of the
 * source pixel under its centre. Source columns are mapped once into a table, and a row that maps
 * to the same source row as the row before is copied from the destination row just written.
 */
#include "filters/Resizegraphics.h"

#include "platform/win32/exceptions.h"

#include <cstring>
#include <vector>

void StretchNearest(const std::uint8_t* source, std::ptrdiff_t sourceStride, int sourceWidth, int sourceHeight,
                    std::uint8_t* destination, std::ptrdiff_t destinationStride, int destinationWidth,
                    int destinationHeight)
{
    if (sourceWidth <= 0 || sourceHeight <= 0 || destinationWidth <= 0 || destinationHeight <= 0)
        return;
    // Source column of every destination column, made once per call.
    std::vector<int> columns(static_cast<std::size_t>(destinationWidth));
    // The products (2x + 1) * sourceWidth are worked out in 64 bits, so they do not overflow int
    // for wide pictures.
    const long long sw = sourceWidth, dw = destinationWidth;
    for (long long x = 0; x < dw; ++x)
        columns[static_cast<std::size_t>(x)] = static_cast<int>((2 * x + 1) * sw / (2 * dw));
    const long long sh = sourceHeight, dh = destinationHeight;
    const std::size_t rowBytes = static_cast<std::size_t>(destinationWidth) * 4;
    // Starting at -1, which no sy equals, makes sure the first row is read from the source; sy
    // never decreases, so repeated rows always follow one another.
    long long previous = -1;
    const std::uint8_t* previousRow = nullptr;
    for (long long y = 0; y < dh; ++y) {
        const long long sy = (2 * y + 1) * sh / (2 * dh);
        std::uint8_t* out = destination + y * destinationStride;
        if (sy == previous) {
            // Enlarging repeats rows: copy the row just made.
            std::memcpy(out, previousRow, rowBytes);
            continue;
        }
        const std::uint8_t* in = source + sy * sourceStride;
        for (int x = 0; x < destinationWidth; ++x)
            std::memcpy(out + 4 * static_cast<std::size_t>(x), in + 4 * static_cast<std::size_t>(columns[x]), 4);
        previous = sy;
        previousRow = out;
    }
}

void ResizeBitmapFast(const Graphics::TBitmap& source, Graphics::TBitmap& destination, int width, int height)
{
    if (width < 1 || height < 1)
        throw _TK::ALogicError();
    if (&source == &destination) {
        // Resizing the destination would free the pixels being read: stretch a copy instead.
        Graphics::TBitmap copy;
        copy.Assign(source);
        ResizeBitmapFast(copy, destination, width, height);
        return;
    }
    destination.SetWidth(width);
    destination.SetHeight(height);
    StretchNearest(source.Bits(), static_cast<std::ptrdiff_t>(source.RowBytes()), source.Width(), source.Height(),
                   destination.Bits(), static_cast<std::ptrdiff_t>(destination.RowBytes()), width, height);
}

void ResizeGraphicsFast(PMemBitmap source, PMemBitmap destination, int width, int height)
{
    ResizeBitmapFast(*source, *destination, width, height);
}
