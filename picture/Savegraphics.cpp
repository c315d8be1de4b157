#include "picture/Savegraphics.h"

#include "platform/win32/exceptions.h"
#include "picture/Savebmp.h"
#include "platform/vcl/core/jpeg.h"

int SaveGraphicsFile(const APictureFileName& name, PMemBitmap bitmap, TColorMode* mode, int quality, bool progressive)
{
    TFileType type = GetFileType(name);
    if (type != 13 && type != 15)
        throw _TK::ALogicError();
    if (*mode == 0 || *mode > 8) // 9 and above name no mode in either format
        throw _TK::ALogicError();

    if (type == 15) {
        switch (*mode) {
        case 2: case 4: case 6: case 8: *mode = 1; break;
        case 5: case 7: *mode = 3; break;
        default: break;
        }
        PGraphic graphic = CreateGraphics(15);
        auto* jpeg = static_cast<Graphics::TJPEGImage*>(graphic.Get());
        jpeg->SetProgressiveEncoding(progressive);
        int q = quality < 1 ? 1 : quality > 100 ? 100 : quality;
        jpeg->SetCompressionQuality(q);
        jpeg->SetGrayscale(*mode == 3);
        AssignGraphic(bitmap, graphic);
        for (;;) {
            jpeg->SetCompressionQuality(q);
            try {
                jpeg->Compress();
                break;
            } catch (...) {
                if (--q <= 0)
                    throw _TK::ARuntimeError();
            }
        }
        PMemoryStream stream(new Classes::TMemoryStream());
        jpeg->SaveToStream(*stream);
        if (!SavePictureFile(name, stream->Memory(), stream->DataSize()))
            throw _TK::AIOError();
        return q;
    }

    if (*mode == 8)
        *mode = 1;
    switch (*mode) {
    case 1: SaveBmp24(name, bitmap); break;
    case 2: case 3: SaveBmp8(name, bitmap); break;
    case 4: case 5: SaveBmp4(name, bitmap); break;
    case 6: case 7: SaveBmp1(name, bitmap); break;
    default: throw _TK::ALogicError();
    }
    return 100;
}
