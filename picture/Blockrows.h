// The three-row pass of ExecuteBlockOperation3 for operations that take a whole row at a time: the same
// Begin, row tables, ring of mirrored rows and failure handling, with one call of
// operation.Row(current, next, out, width) per row instead of one call per pixel. Row must give the
// results of the per-pixel operation at columns 0 .. width - 1 in order.
#pragma once

#include "picture/Blockoperation.h"

template <class T, class Op>
bool ExecuteBlockRows3(PMemBitmap source, PMemBitmap destination, Op& operation)
{
    return BlockDetail::BeginThenRun(source, operation, [&] {
        const APassRows rows(source, destination);
        if (rows.Empty())
            return true;
        const unsigned w = static_cast<unsigned>(rows.width);
        TRowRing<T, 1> ring(rows.source, w);
        for (int y = 0; y < rows.height; ++y) {
            ring.Advance(y);
            operation.Op::Row(ring.Row(1), ring.Row(2), rows.destination[static_cast<std::size_t>(y)], w);
        }
        return true;
    });
}
