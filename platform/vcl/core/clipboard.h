// The system clipboard as the picture code sees it: bitmaps only. The desktop (Qt) installs the backend
// that reaches the real clipboard; without one the clipboard holds no bitmap and takes none.
#pragma once

#include "platform/vcl/core/bitmap.h"

namespace Vcl {

class TClipboardBackend {
public:
    virtual ~TClipboardBackend() = default;
    // True when the clipboard offers a picture: asks the system (under X, a round trip to the server and
    // the clipboard's owner). Called when the backend is installed and at each change it reports.
    virtual bool HasBitmap() = 0;
    // Replaces the bitmap's size and pixels by a copy of the clipboard's picture as 32-bit pixels (blue,
    // green, red, spare). False when there is none or it cannot be read; std::bad_alloc for memory.
    virtual bool GetBitmap(Graphics::TBitmap& bitmap) = 0;
    // Empties the clipboard and puts a copy of the bitmap on it as its only item. False on failure.
    virtual bool SetBitmap(const Graphics::TBitmap& bitmap) = 0;
};

// Installs the backend (not owned; nullptr: none) and takes its state. Returns the one it replaces.
TClipboardBackend* SetClipboardBackend(TClipboardBackend* backend);

// The backend calls this whenever the clipboard's content changed, by this program or another: the state
// is taken here, once a change, so that ClipboardHasBitmap asks the system nothing (the commands' enabling
// reads it every time the program waits for events).
void ClipboardChanged();

// Whether the clipboard offered a picture at the last change.
bool ClipboardHasBitmap();
bool GetClipboardBitmap(Graphics::TBitmap& bitmap);
bool SetClipboardBitmap(const Graphics::TBitmap& bitmap);

} // namespace Vcl
