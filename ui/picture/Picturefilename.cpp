/*
 * Derives names from GetFileExtension: the name with that extension cut off, and whether its type
 * is BMP or JPEG.
 */
#include "ui/picture/Picturefilename.h"

#include "picture/Loadgraphics.h"

AFileName RemoveFileExtension(const AFileName& name)
{
    return AFileName(name.CStr(), name.Length() - GetFileExtension(name).Length());
}

bool IsPictureFileName(const AFileName& name)
{
    const TFileType type = GetFileType(name);
    return type == ftBitmap || type == ftJpeg;
}
