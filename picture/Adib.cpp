/*
 * Makes 32-bit DIB memory bitmaps, reads their row addresses and header, and copies or draws
 * between bitmaps and pictures. Failures in copies and draws come back as std::bad_alloc, except
 * decode errors while drawing.
 */
#include "picture/Adib.h"

#include "platform/win32/exceptions.h"

#include <cstring>
#include <new>

PMemBitmap CreateMemBitmap()
{
    PMemBitmap bitmap(new Graphics::TBitmap());
    bitmap->SetHandleType(Graphics::bmDIB);
    bitmap->SetPixelFormat(Graphics::pf32bit);
    return bitmap;
}

void GetScanLines(PMemBitmap bitmap, AScanLines& lines)
{
    const auto height = static_cast<std::size_t>(bitmap->Height());
    // Sized to the height, so a 0-row bitmap gives an empty table; every entry is then
    // overwritten.
    lines.Resize(height, nullptr);
    for (std::size_t y = 0; y < height; ++y)
        lines[y] = static_cast<ABaseColor*>(bitmap->ScanLine(static_cast<int>(y)));
}

void DrawGraphicToBitmap(PGraphic graphic, PMemBitmap bitmap)
{
    try {
        bitmap->SetWidth(graphic->Width());
        bitmap->SetHeight(graphic->Height());
        graphic->Draw(*bitmap);
    } catch (const _TK::ALogicError&) {
        throw; // data the decoder gave up on is damage, not a lack of memory
    } catch (...) {
        // Any other failure, such as a VCL or system error, is reported as running out of memory.
        throw std::bad_alloc();
    }
}

void AssignMemBitmap(PMemBitmap source, PMemBitmap destination)
{
    try {
        destination->Assign(*source);
    } catch (...) {
        throw std::bad_alloc();
    }
}

void AssignGraphic(PMemBitmap source, PGraphic destination)
{
    try {
        destination->Assign(*source);
    } catch (...) {
        throw std::bad_alloc();
    }
}

void GetBitmapInfoHeader(PMemBitmap bitmap, BITMAPINFOHEADER* header)
{
    std::memset(header, 0, sizeof *header);
    // GetDIBits with no bits buffer fills only the header, and it needs biSize set first; its
    // return value is ignored.
    header->biSize = sizeof *header;
    GetDIBits(*bitmap, 0, 0, nullptr, header, DIB_RGB_COLORS);
}

bool IsTopDownDib(const BITMAPINFOHEADER* header)
{
    return header->biHeight < 0;
}
