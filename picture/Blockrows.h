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
        return RunRingRows<T, 1>(source, destination, [&](TRowRing<T, 1>& ring, ABaseColor* out, int width) {
            operation.Op::Row(ring.Row(1), ring.Row(2), out, static_cast<unsigned>(width));
        });
    });
}
