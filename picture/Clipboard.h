// Pictures to and from the system clipboard, as bitmaps only.
#pragma once

#include "picture/Adib.h"

// Fills the destination (made by the caller) with the clipboard's bitmap at its own size as 32-bit pixels
// with spare 0. _TK::ALogicError when the clipboard holds no bitmap, the bitmap is under 8 x 8 pixels or
// cannot be read; std::bad_alloc passes on. After a failure the destination may hold part of the work.
void PasteFromClipboard(PMemBitmap& destination);

// Replaces whatever the clipboard held by a copy of the bitmap. Any failure is std::bad_alloc.
void CopyToClipboard(PMemBitmap& source);
