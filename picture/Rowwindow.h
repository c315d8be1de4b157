// Row buffers of the row-window frames: a picture row converted into colour values with mirrored margins.
// Header-only: the picture store's three-row driver and the filters both build on it.
#pragma once

#include "lib/Containers.h"
#include "picture/Acolor.h"

#include <cstddef>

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

// Converts the W pixels of a row into elements m .. m + W - 1 of a buffer of count elements and fills the
// margins by mirroring about the first and the last pixel (the edge pixel is not repeated): element m - k is
// pixel k, element m + W - 1 + k is pixel W - 1 - k, up to the buffer's end; on a row too short for that,
// the mirrored index is limited to the row.
template <class T>
void LoadRowMirrored(const ABaseColor* row, T* buffer, std::size_t count, unsigned width, unsigned margin)
{
    if (width == 0)
        return;
    T* at = buffer + margin;
    for (unsigned x = 0; x < width; ++x)
        at[x] = T(row[x]);
    const int w = static_cast<int>(width);
    for (unsigned k = 1; k <= margin; ++k)
        buffer[margin - k] = at[MirrorIndex(-static_cast<int>(k), w)];
    const std::size_t last = std::size_t(margin) + width - 1;
    for (std::size_t k = 1; last + k < count; ++k)
        buffer[last + k] = at[MirrorIndex(w - 1 + static_cast<int>(k), w)];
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

// Turns a ring of row buffers by one: previous takes current, current takes next, next takes the old
// previous. Only the buffers' storage is exchanged; no element is copied.
template <class T>
void RotateRows(TRowVector<T>& previous, TRowVector<T>& current, TRowVector<T>& next) noexcept
{
    previous.Swap(current);
    current.Swap(next);
}
