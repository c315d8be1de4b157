// The five-row window frame: runs an operation that sees each pixel with the two rows above and the two
// rows below it, through a ring of five rows of doubles with two mirrored margin elements on each side.
// Like the three-row frame, the driver is a template over the concrete operation class and calls it by
// qualified name, so no per-pixel call goes through the virtual table; and a run that runs out of memory
// ends with false, which the entry functions raise as std::bad_alloc (RaiseIfStopped).
#pragma once

#include "picture/Rowwindow.h"
#include "picture/Acolor.h"
#include "picture/Blockoperation.h"

// An operation on a pixel with the rows y - 2 .. y + 2; each pointer addresses the current column of its
// row, and columns -2 .. +2 are readable.
template <class T>
class TBlockOperation5 {
public:
    virtual bool Begin(int /*width*/, int /*height*/) { return true; }
    virtual ABaseColor operator()(const T* row0, const T* row1, const T* row2, const T* row3, const T* row4) = 0;

protected:
    ~TBlockOperation5() = default;
};

// The row body: sizes the destination like the source (height first, then width) and writes every pixel,
// row 0 first, each row from the left. Row y sees the source rows y - 2 .. y + 2 mirrored about the edge
// rows without repeating them: row 0 sees 2, 1, 0, 1, 2 and row H - 1 sees H - 3, H - 2, H - 1, H - 2,
// H - 3. Pictures lower than the window have their mirrored rows limited to the picture.
template <class Op>
bool RunBlockOperation5(PMemBitmap source, PMemBitmap destination, Op& operation)
{
    auto row = [&](TRowRing<AColorRGB, 2>& ring, ABaseColor* out, int width) {
        const AColorRGB* p0 = ring.Row(0);
        const AColorRGB* p1 = ring.Row(1);
        const AColorRGB* p2 = ring.Row(2);
        const AColorRGB* p3 = ring.Row(3);
        const AColorRGB* p4 = ring.Row(4);
        for (int x = 0; x < width; ++x)
            out[x] = operation.Op::operator()(p0 + x, p1 + x, p2 + x, p3 + x, p4 + x);
    };
    return RunRingRows<AColorRGB, 2>(source, destination, row, BandUseOf<Op>() == ABandUse::Shared);
}

// The driver: Begin with the source's size (false: the destination is not touched), then the row body.
template <class Op>
bool ExecuteBlockOperation5(PMemBitmap source, PMemBitmap destination, Op& operation)
{
    return BlockDetail::BeginThenRun(source, operation,
                                     [&] { return RunBlockOperation5(source, destination, operation); });
}
