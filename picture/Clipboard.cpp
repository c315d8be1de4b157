#include "picture/Clipboard.h"

#include "platform/win32/exceptions.h"
#include "platform/vcl/core/clipboard.h"

#include <new>

void PasteFromClipboard(PMemBitmap& destination)
{
    try {
        if (!destination || !Vcl::ClipboardHasBitmap())
            throw _TK::ALogicError();
        Graphics::TBitmap& bitmap = *destination;
        if (!Vcl::GetClipboardBitmap(bitmap))
            throw _TK::ALogicError();
        if (bitmap.Width() < 8 || bitmap.Height() < 8)
            throw _TK::ALogicError();
        bitmap.SetHandleType(Graphics::bmDIB);
        bitmap.SetPixelFormat(Graphics::pf32bit);
        // Whatever the clipboard's picture carried in the fourth byte (alpha), a pasted pixel has spare 0:
        // colour counts, palettes and swap files compare all four bytes.
        std::uint8_t* p = bitmap.Bits();
        const std::size_t bytes = bitmap.ByteSize();
        for (std::size_t i = 3; i < bytes; i += 4)
            p[i] = 0;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const _TK::ALogicError&) {
        throw;
    } catch (...) {
        throw _TK::ALogicError();
    }
}

void CopyToClipboard(PMemBitmap& source)
{
    try {
        if (!source || !Vcl::SetClipboardBitmap(*source))
            throw std::bad_alloc();
    } catch (...) {
        throw std::bad_alloc();
    }
}
