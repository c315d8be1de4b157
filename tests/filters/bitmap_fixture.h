// Moving small test pictures in and out of bitmaps.
#pragma once

#include "filters/reference_filters.h"
#include "picture/Blockoperation.h"

#include <cstring>

namespace fixture {

inline PMemBitmap NewBitmap(int w, int h)
{
    return PMemBitmap(new Graphics::TBitmap(w, h));
}

// Copies each row of p.px, four bytes a pixel, into that row's ScanLine. Sizes are cast to size_t
// before multiplying.
inline PMemBitmap ToBitmap(const reference::Picture& p)
{
    PMemBitmap b = NewBitmap(p.w, p.h);
    for (int y = 0; y < p.h; ++y)
        std::memcpy(b->ScanLine(y), &p.px[static_cast<std::size_t>(y) * p.w], static_cast<std::size_t>(p.w) * 4);
    return b;
}

// Sized from the bitmap's Width and Height, then filled row by row like ToBitmap, with the copy
// running the other way.
inline reference::Picture FromBitmap(const PMemBitmap& b)
{
    reference::Picture p(b->Width(), b->Height());
    for (int y = 0; y < p.h; ++y)
        std::memcpy(&p.px[static_cast<std::size_t>(y) * p.w], b->ScanLine(y), static_cast<std::size_t>(p.w) * 4);
    return p;
}

} // namespace fixture
