/*
 * Hands the printer layer the bitmap's pixels in device-independent bitmap layout: 32 bits, top
 * row first, rows RowBytes apart in the caller's buffer.
 */
#include "platform/vcl/core/dib.h"

#include "platform/vcl/core/bitmap.h"

#include <cstring>

int GetDIBits(const Graphics::TBitmap& bitmap, UINT start, UINT lines, void* bits, BITMAPINFOHEADER* info, UINT usage)
{
    if (!info || info->biSize != sizeof(BITMAPINFOHEADER) || usage != DIB_RGB_COLORS || bitmap.Empty())
        return 0;
    info->biWidth = bitmap.Width();
    info->biHeight = -bitmap.Height();
    info->biPlanes = 1;
    info->biBitCount = 32;
    info->biCompression = BI_RGB;
    info->biSizeImage = static_cast<DWORD>(bitmap.ByteSize());
    // With no buffer the call is a query: the header is filled, but 0 rows are returned.
    if (!bits)
        return 0;
    auto h = static_cast<UINT>(bitmap.Height());
    if (start >= h)
        return 0;
    if (lines > h - start)
        lines = h - start;
    for (UINT i = 0; i < lines; ++i)
        std::memcpy(static_cast<std::uint8_t*>(bits) + std::size_t(i) * bitmap.RowBytes(),
                    bitmap.ScanLine(static_cast<int>(start + i)), bitmap.RowBytes());
    return static_cast<int>(lines);
}
