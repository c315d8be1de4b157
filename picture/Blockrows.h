// The three-row pass of ExecuteBlockOperation3 for operations that take a whole row at a time: the same
// Begin, sizing, row buffers, mirrored loads, rotation and failure handling, with one call of
// operation.Row(current, next, out, width) per row instead of one call per pixel. Row must give the
// results of the per-pixel operation at columns 0 .. width - 1 in order.
#pragma once

#include "picture/Blockoperation.h"

template <class T, class Op>
bool ExecuteBlockRows3(PMemBitmap source, PMemBitmap destination, Op& operation)
{
    try {
        if (!operation.Op::Begin(source->Width(), source->Height()))
            return false;
        AScanLines sourceRows, destinationRows;
        GetScanLines(source, sourceRows);
        BlockDetail::SizeLike(*destination, *source);
        GetScanLines(destination, destinationRows);
        const int height = source->Height();
        const unsigned w = static_cast<unsigned>(source->Width());
        const std::size_t length = std::size_t(w) + 2;
        TRowVector<T> a(length, T()), b(length, T()), c(length, T());
        if (height <= 0 || w == 0)
            return true;
        // Rows 1 and H - 2 stand for rows -1 and H; a picture of one row mirrors onto itself.
        const std::size_t mirrorTop = static_cast<std::size_t>(MirrorIndex(-1, height));
        const std::size_t mirrorBottom = static_cast<std::size_t>(MirrorIndex(height, height));
        LoadBlockRow(sourceRows[mirrorTop], b, w, 1);
        LoadBlockRow(sourceRows[0], c, w, 1);
        for (int y = 0; y < height - 1; ++y) {
            RotateRows(a, b, c);
            LoadBlockRow(sourceRows[static_cast<std::size_t>(y) + 1], c, w, 1);
            operation.Op::Row(b.begin() + 1, c.begin() + 1, destinationRows[static_cast<std::size_t>(y)], w);
        }
        RotateRows(a, b, c);
        LoadBlockRow(sourceRows[mirrorBottom], c, w, 1);
        operation.Op::Row(b.begin() + 1, c.begin() + 1, destinationRows[static_cast<std::size_t>(height) - 1], w);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
