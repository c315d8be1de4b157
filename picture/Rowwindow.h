// Row buffers of the row-window frames: a picture row converted into colour values with mirrored margins,
// the ring of such rows that slides down the picture, and the row tables of a pass from a source into a
// destination. Header-only: the picture store's row drivers and the filters' frames all build on it.
#pragma once

#include "lib/Containers.h"
#include "lib/Rowbands.h"
#include "picture/Acolor.h"
#include "picture/Adib.h"

#include <algorithm>
#include <cstddef>
#include <new>

// One row buffer of colour values.
template <class T>
using TRowVector = _TK::_CVec<T, _TK::_CAl<T>>;

// Index i of a line of n elements mirrored about its first and last element without repeating them
// (-1 is 1, n is n - 2), then limited to the line, so that a line shorter than the window never sends a
// margin outside it.
inline int MirrorIndex(int i, int n)
{
    if (i < 0)
        i = -i;
    if (i > n - 1)
        i = 2 * (n - 1) - i;
    return i < 0 ? 0 : (i > n - 1 ? n - 1 : i);
}

// Fills the margins of a buffer of count elements whose elements margin .. margin + width - 1 hold a row
// (width at least 1), mirroring about the first and the last element without repeating them: element
// margin - k is element margin + k, element margin + width - 1 + k is element margin + width - 1 - k, up to
// the buffer's end; on a row too short for that, the mirrored index is limited to the row.
template <class T>
void MirrorMargins(T* buffer, std::size_t count, unsigned width, unsigned margin)
{
    T* at = buffer + margin;
    const int w = static_cast<int>(width);
    for (unsigned k = 1; k <= margin; ++k)
        buffer[margin - k] = at[MirrorIndex(-static_cast<int>(k), w)];
    const std::size_t last = std::size_t(margin) + width - 1;
    for (std::size_t k = 1; last + k < count; ++k)
        buffer[last + k] = at[MirrorIndex(w - 1 + static_cast<int>(k), w)];
}

// Converts the width pixels of a row into elements margin .. margin + width - 1 of a buffer of count
// elements and fills its margins as MirrorMargins does.
template <class T>
void LoadRowMirrored(const ABaseColor* row, T* buffer, std::size_t count, unsigned width, unsigned margin)
{
    if (width == 0)
        return;
    T* at = buffer + margin;
    for (unsigned x = 0; x < width; ++x)
        at[x] = T(row[x]);
    MirrorMargins(buffer, count, width, margin);
}

// The row loader of the RGB frames: blue, green and red bytes as doubles, spare ignored.
inline void LoadRowRGB(const ABaseColor* row, TRowVector<AColorRGB>& buffer, unsigned width, unsigned margin)
{
    LoadRowMirrored(row, buffer.begin(), buffer.size(), width, margin);
}

// The loader the row-window bodies call for their element type; found by argument lookup, so an element
// type with a loader of its own adds an overload beside its type.
template <class T>
void LoadBlockRow(const ABaseColor* row, TRowVector<T>& buffer, unsigned width, unsigned margin)
{
    LoadRowMirrored(row, buffer.begin(), buffer.size(), width, margin);
}

inline void LoadBlockRow(const ABaseColor* row, TRowVector<AColorRGB>& buffer, unsigned width, unsigned margin)
{
    LoadRowRGB(row, buffer, width, margin);
}

// The window of 2 * Radius + 1 source rows around the row being worked out, each converted (LoadBlockRow)
// into a buffer with Radius mirrored margin elements on either side. Rows above and below the picture are
// the rows mirrored about its edge rows without repeating them, limited to the picture (MirrorIndex).
// Moving down a row turns the ring by exchanging the buffers' storage and converts only the row that comes
// in, so every source row is converted once; what an operation writes into a held row stays there while
// the row is in the window.
template <class T, int Radius>
class TRowRing {
public:
    static constexpr int kRows = 2 * Radius + 1;

    // For the source rows of a picture of at least one row of width >= 1 pixels: holds rows first -
    // Radius .. first + Radius - 1, ready for Advance(first).
    TRowRing(const AScanLines& source, unsigned width, int first = 0)
        : source_(source), width_(width), height_(static_cast<int>(source.size()))
    {
        const std::size_t length = std::size_t(width) + 2 * Radius;
        for (TRowVector<T>& row : rows_)
            row = TRowVector<T>(length, T());
        for (int i = 1; i < kRows; ++i)
            Load(i, first + i - 1 - Radius);
    }

    // Moves the window down to row y, from row y - 1 (or from the start for row 0): rows y - Radius ..
    // y + Radius.
    void Advance(int y)
    {
        for (int i = 0; i + 1 < kRows; ++i)
            rows_[i].Swap(rows_[i + 1]);
        Load(kRows - 1, y + Radius);
    }

    // Row i of the window (0 the top one, y - Radius) at column 0: columns -Radius .. width - 1 + Radius
    // are there.
    T* Row(int i) { return rows_[i].begin() + Radius; }

private:
    void Load(int i, int y)
    {
        LoadBlockRow(source_[static_cast<std::size_t>(MirrorIndex(y, height_))], rows_[i], width_, Radius);
    }

    const AScanLines& source_;
    unsigned width_;
    int height_;
    TRowVector<T> rows_[kRows];
};

// The row tables of a pass from a source into a destination. The source's table is taken first; then the
// destination takes the source's height, then its width (its pixel format stays as made), and its table is
// taken.
struct APassRows {
    APassRows(const PMemBitmap& sourceBitmap, const PMemBitmap& destinationBitmap)
    {
        GetScanLines(sourceBitmap, source);
        destinationBitmap->SetHeight(sourceBitmap->Height());
        destinationBitmap->SetWidth(sourceBitmap->Width());
        GetScanLines(destinationBitmap, destination);
        height = sourceBitmap->Height();
        width = sourceBitmap->Width();
    }

    // No pixel to work out.
    bool Empty() const { return height <= 0 || width <= 0; }

    AScanLines source;
    AScanLines destination;
    int height = 0;
    int width = 0;
};

// Pixels a band of rows holds at least, so that waking a thread for it pays.
inline constexpr int kRowBandPixels = 1 << 12;

// The least height of a band of rows of that width.
inline int RowBandRows(int width)
{
    return std::max(1, kRowBandPixels / std::max(1, width));
}

// The ring driver of the row-window frames: sizes the destination like the source (APassRows) and runs
// body(ring, out, width) for every row y with the ring advanced to row y, out row y of the destination
// and width the source's width. One pass runs the rows top first; banded, the rows are split into bands
// (lib/Rowbands.h) each with a ring of its own that starts with the rows above the band, so the body is
// called from several threads at once and must neither keep state between rows nor write into the ring.
// Running out of memory gives false.
template <class T, int Radius, class Body>
bool RunRingRows(const PMemBitmap& source, const PMemBitmap& destination, Body body, bool banded = false)
{
    try {
        const APassRows rows(source, destination);
        if (rows.Empty())
            return true;
        auto band = [&](int y0, int y1) {
            try {
                TRowRing<T, Radius> ring(rows.source, static_cast<unsigned>(rows.width), y0);
                for (int y = y0; y < y1; ++y) {
                    ring.Advance(y);
                    body(ring, rows.destination[static_cast<std::size_t>(y)], rows.width);
                }
                return true;
            } catch (const std::bad_alloc&) {
                return false;
            }
        };
        if (!banded)
            return band(0, rows.height);
        return _TK::RunRowBands(rows.height, RowBandRows(rows.width), band);
    } catch (const std::bad_alloc&) {
        return false;
    }
}
