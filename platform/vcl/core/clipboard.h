// The system clipboard as the picture code sees it: bitmaps only. The desktop (Qt) installs the backend
// that reaches the real clipboard; without one the clipboard holds no bitmap and takes none.
#pragma once

#include "platform/vcl/core/bitmap.h"

namespace Vcl {

class TClipboardBackend {
public:
    virtual ~TClipboardBackend() = default;
    // True when the clipboard offers a picture.
    virtual bool HasBitmap() = 0;
    // Replaces the bitmap's size and pixels by a copy of the clipboard's picture as 32-bit pixels (blue,
    // green, red, spare). False when there is none or it cannot be read; std::bad_alloc for memory.
    virtual bool GetBitmap(Graphics::TBitmap& bitmap) = 0;
    // Empties the clipboard and puts a copy of the bitmap on it as its only item. False on failure.
    virtual bool SetBitmap(const Graphics::TBitmap& bitmap) = 0;
};

// Installs the backend (not owned; nullptr: none). Returns the one it replaces.
TClipboardBackend* SetClipboardBackend(TClipboardBackend* backend);

bool ClipboardHasBitmap();
bool GetClipboardBitmap(Graphics::TBitmap& bitmap);
bool SetClipboardBitmap(const Graphics::TBitmap& bitmap);

} // namespace Vcl
