// File names as the picture window takes them: the extension, the name without it, and whether the name
// is one of a picture file the window can load and save (BMP or JPEG by extension).
#pragma once

#include "lib/Filename.h"
#include "picture/Fileextension.h"

// The name without the text that GetFileExtension gives (the whole name when it has no extension).
AFileName RemoveFileExtension(const AFileName& name);

// The extension (ASCII case ignored) is ".bmp", ".jpg" or ".jpeg".
bool IsPictureFileName(const AFileName& name);
