// File types by extension, the picture factory, colour modes of loaded pictures and picture loading.
#pragma once

#include "picture/Adib.h"
#include "picture/Picturefile.h"

// File type by extension: 0 unknown, 1 ".txt", 7 ".mid", 8 ".midi", 12 ".wav", 13 ".bmp", 14 ".emf",
// 15 ".jpg" and ".jpeg", 16 ".wmf", 17 ".avi", 19 ".mov", 23 ".mpeg" and ".mpg".
using TFileType = unsigned char;
// Colour mode: 1 full colour, 2 256 colours, 3 256 grey levels, 4 16 colours, 5 16 grey levels, 6 2 colours,
// 7 2 grey levels, 8 unknown.
using TColorMode = unsigned char;

void InitFileExtensions();
void ExitFileExtensions();

// The code of the name's extension (ASCII case ignored), first match in table order, else 0.
TFileType GetFileType(const APictureFileName& name);

// A new empty picture: 13 a bitmap, 14 and 16 a metafile, 15 a JPEG picture; else _TK::ALogicError.
PGraphic CreateGraphics(TFileType type);
PGraphic CreateGraphicsByFileName(const APictureFileName& name);

TColorMode GetColorMode(PGraphic graphic);
TColorMode GetJpegColorMode(PGraphic graphic);
TColorMode GetBitmapColorMode(PGraphic graphic);
TColorMode GetMetafileColorMode(PGraphic graphic);

// Loads a BMP or JPEG file into bitmap (made by CreateMemBitmap) and stores its colour mode.
// A file that cannot be opened (missing, no access, locked, not a regular file): _TK::AIOError. An
// unknown extension, unreadable data, a picture under 8 x 8 or of unknown colour mode: _TK::ALogicError,
// and so is data that the decoder gives up on while drawing (the mode byte is then already set).
// Out of memory while reading or drawing: std::bad_alloc.
void LoadGraphicsFile(const APictureFileName& name, PMemBitmap& bitmap, TColorMode* mode);
