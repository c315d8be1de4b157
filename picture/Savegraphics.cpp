/*
 * Saves a picture as BMP or JPEG, chosen by the name's extension. JPEG maps palette modes onto
 * full colour or 256 greys and lowers the quality by one after each failed compression. BMP picks
 * the writer of the mode's depth.
 */
#include "picture/Savegraphics.h"

#include "platform/win32/exceptions.h"
#include "picture/Savebmp.h"
#include "platform/vcl/core/jpeg.h"

int SaveGraphicsFile(const APictureFileName& name, PMemBitmap bitmap, TColorMode* mode, int quality, bool progressive)
{
    TFileType type = GetFileType(name);
    if (type != ftBitmap && type != ftJpeg)
        throw _TK::ALogicError();
    if (*mode == 0 || *mode > mdUnknown) // no mode in either format
        throw _TK::ALogicError();

    if (type == ftJpeg) {
        switch (*mode) {
        // JPEG has no palette modes: colour palettes become full colour and grey palettes become
        // 256 greys.
        case md256Colors: case md16Colors: case md2Colors: case mdUnknown: *mode = mdFullColor; break;
        case md16Greys: case md2Greys: *mode = md256Greys; break;
        default: break;
        }
        PGraphic graphic = CreateGraphics(ftJpeg);
        auto* jpeg = static_cast<Graphics::TJPEGImage*>(graphic.Get());
        jpeg->SetProgressiveEncoding(progressive);
        // The quality is clamped to 1 .. 100, so 150 becomes 100. The loop below then steps it
        // down, and 1 is the last quality tried.
        int q = quality < 1 ? 1 : quality > 100 ? 100 : quality;
        jpeg->SetCompressionQuality(q);
        jpeg->SetGrayscale(*mode == md256Greys);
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
        SavePictureFile(name, stream->Memory(), stream->DataSize());
        // The caller receives the quality that actually succeeded, which may be lower than the one
        // requested.
        return q;
    }

    // An unknown mode is written as 24-bit and reported back to the caller as full colour.
    if (*mode == mdUnknown)
        *mode = mdFullColor;
    switch (*mode) {
    case mdFullColor: SaveBmp24(name, bitmap); break;
    case md256Colors: case md256Greys: SaveBmp8(name, bitmap); break;
    case md16Colors: case md16Greys: SaveBmp4(name, bitmap); break;
    case md2Colors: case md2Greys: SaveBmp1(name, bitmap); break;
    default: throw _TK::ALogicError();
    }
    return 100;
}
