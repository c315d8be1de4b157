#include "platform/vcl/core/clipboard.h"

namespace Vcl {

namespace {
TClipboardBackend* backend = nullptr;
} // namespace

TClipboardBackend* SetClipboardBackend(TClipboardBackend* b)
{
    TClipboardBackend* old = backend;
    backend = b;
    return old;
}

bool ClipboardHasBitmap()
{
    return backend && backend->HasBitmap();
}

bool GetClipboardBitmap(Graphics::TBitmap& bitmap)
{
    return backend && backend->GetBitmap(bitmap);
}

bool SetClipboardBitmap(const Graphics::TBitmap& bitmap)
{
    return backend && backend->SetBitmap(bitmap);
}

} // namespace Vcl
