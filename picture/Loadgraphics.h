// File types by extension, the picture factory, colour modes of loaded pictures and picture loading.
#pragma once

#include "picture/Adib.h"
#include "picture/Colormode.h"
#include "picture/Picturefile.h"

// File type by extension. Only bitmaps and JPEG pictures are opened and saved.
using TFileType = unsigned char;
constexpr TFileType ftUnknown = 0;
constexpr TFileType ftText = 1;               // ".txt"
constexpr TFileType ftMid = 7;                // ".mid"
constexpr TFileType ftMidi = 8;               // ".midi"
constexpr TFileType ftWave = 12;              // ".wav"
constexpr TFileType ftBitmap = 13;            // ".bmp"
constexpr TFileType ftEnhancedMetafile = 14;  // ".emf"
constexpr TFileType ftJpeg = 15;              // ".jpg" and ".jpeg"
constexpr TFileType ftMetafile = 16;          // ".wmf"
constexpr TFileType ftAvi = 17;               // ".avi"
constexpr TFileType ftMov = 19;               // ".mov"
constexpr TFileType ftMpeg = 23;              // ".mpeg" and ".mpg"

void InitFileExtensions();
void ExitFileExtensions();

// The code of the name's extension (ASCII case ignored), first match in table order, else 0.
TFileType GetFileType(const APictureFileName& name);

// A new empty picture: a bitmap, a metafile (either kind) or a JPEG picture; else _TK::ALogicError.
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
