// Saving a picture as BMP or JPEG by the name's extension.
#pragma once

#include "picture/Loadgraphics.h"

// Writes bitmap to name. mode: in, the picture's colour mode (1 to 8); out, the mode of the file written.
// Returns the JPEG quality used (1 to 100), or 100 for BMP. Failures: a name neither BMP nor JPEG or a mode
// outside 1 to 8, _TK::ALogicError; the bitmap cannot be handed to the encoder, std::bad_alloc; encoding
// fails at every quality, _TK::ARuntimeError; the file cannot be written, _TK::AIOError (see Savebmp.h).
int SaveGraphicsFile(const APictureFileName& name, PMemBitmap bitmap, TColorMode* mode, int quality, bool progressive);
