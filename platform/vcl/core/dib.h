// The device-independent bitmap header and the one query of it that the printer layer needs.
#pragma once

#include "platform/win32/wintypes.h"

namespace Graphics {
class TBitmap;
}

#pragma pack(push, 2)
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPINFOHEADER) == 40);

constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD BI_RGB = 0;

// Fills the header of a bitmap (biSize must be 40): width, height (negative: our rows lie top row first),
// planes 1, 32 bits, no compression, the pixel bytes. With bits, copies lines rows from start (counted
// from the stored first row) into it. Returns the rows copied, or 0 for a query or a failure.
int GetDIBits(const Graphics::TBitmap& bitmap, UINT start, UINT lines, void* bits, BITMAPINFOHEADER* info, UINT usage);
