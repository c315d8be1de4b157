// Uncompressed BMP writers of 24, 8, 4 and 1 bits per pixel. The palette writers use the picture's own
// distinct pixel values (all four bytes) in ascending 32-bit order; they do not reduce colours.
#pragma once

#include "picture/Adib.h"
#include "picture/Picturefile.h"

// More distinct values than the depth allows, or a file larger than the format can describe:
// _TK::ALogicError before the file is touched. The file cannot be created, reserved or written:
// _TK::AIOError, and an existing file of that name is left as it was.
void SaveBmp24(const APictureFileName& name, PMemBitmap bitmap);
void SaveBmp8(const APictureFileName& name, PMemBitmap bitmap);
void SaveBmp4(const APictureFileName& name, PMemBitmap bitmap);
void SaveBmp1(const APictureFileName& name, PMemBitmap bitmap);
