// Memory bitmaps: the shared handles of the picture code, the row table of a bitmap, and the copies and
// draws between bitmaps and loaded pictures.
#pragma once

#include "lib/Containers.h"
#include "picture/Acolor.h"
#include "platform/vcl/core/bitmap.h"
#include "platform/vcl/core/dib.h"
#include "platform/vcl/core/graphic.h"
#include "platform/vcl/core/stream.h"

using PMemBitmap = _TK::ASharedPtr<Graphics::TBitmap>;
using PGraphic = _TK::ASharedPtr<Graphics::TGraphic>;
using PFileStream = _TK::ASharedPtr<Classes::TFileStream>;
using PMemoryStream = _TK::ASharedPtr<Classes::TMemoryStream>;

// Row addresses of a bitmap, entry 0 the top row.
using AScanLines = _TK::_CVec<ABaseColor*, _TK::_CAl<ABaseColor*>>;

// A new empty (0 x 0) bitmap: DIB handle type, 32 bits per pixel.
PMemBitmap CreateMemBitmap();

// Makes lines exactly as long as the bitmap is high and fills it with the address of each row.
void GetScanLines(PMemBitmap bitmap, AScanLines& lines);

// Sizes the bitmap like the picture (width, then height) and draws the picture into it at (0, 0).
// Picture data that cannot be decoded while drawing is _TK::ALogicError; any other failure is
// std::bad_alloc.
void DrawGraphicToBitmap(PGraphic graphic, PMemBitmap bitmap);

// The destination becomes an independent copy of the source. Any failure is std::bad_alloc.
void AssignMemBitmap(PMemBitmap source, PMemBitmap destination);

// The picture takes its content from the bitmap (a JPEG picture encodes it when its data is next needed).
// Any failure is std::bad_alloc.
void AssignGraphic(PMemBitmap source, PGraphic destination);

// Zeroes the header, sets its size to 40 and lets the bitmap fill it in; no failure is reported.
void GetBitmapInfoHeader(PMemBitmap bitmap, BITMAPINFOHEADER* header);

// True when the rows are stored top row first (negative height).
bool IsTopDownDib(const BITMAPINFOHEADER* header);
