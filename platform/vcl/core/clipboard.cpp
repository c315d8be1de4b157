#include "platform/vcl/core/clipboard.h"

namespace Vcl {

namespace {

TClipboardBackend* backend = nullptr;
bool hasBitmap = false;

// A backend that fails to answer offers nothing to paste; the next change asks again.
void TakeState() noexcept
{
    try {
        hasBitmap = backend && backend->HasBitmap();
    } catch (...) {
        hasBitmap = false;
    }
}

} // namespace

TClipboardBackend* SetClipboardBackend(TClipboardBackend* b)
{
    TClipboardBackend* old = backend;
    backend = b;
    TakeState();
    return old;
}

void ClipboardChanged()
{
    TakeState();
}

bool ClipboardHasBitmap()
{
    return hasBitmap;
}

bool GetClipboardBitmap(Graphics::TBitmap& bitmap)
{
    return backend && backend->GetBitmap(bitmap);
}

bool SetClipboardBitmap(const Graphics::TBitmap& bitmap)
{
    if (!backend || !backend->SetBitmap(bitmap))
        return false;
    // The program's own copy is a picture, whether or not the backend reported the change.
    hasBitmap = true;
    return true;
}

} // namespace Vcl
