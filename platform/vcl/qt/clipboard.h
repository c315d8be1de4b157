// The clipboard backend over Qt's clipboard: pictures only, exchanged as QImage.
#pragma once

#include "platform/vcl/core/clipboard.h"

class TQtClipboard : public Vcl::TClipboardBackend {
public:
    bool HasBitmap() override;
    // The picture's colour bytes as they stand (no blending over a background), converted from any
    // format Qt offers, palette pictures included.
    bool GetBitmap(Graphics::TBitmap& bitmap) override;
    // An opaque 32-bit picture of the bitmap's colours.
    bool SetBitmap(const Graphics::TBitmap& bitmap) override;
};

// Installs one TQtClipboard as the program's clipboard and passes Qt's notices of its changes on to
// Vcl::ClipboardChanged (needs a QGuiApplication).
void InstallQtClipboard();
