#include "picture/Loadgraphics.h"

#include "platform/win32/exceptions.h"
#include "picture/Fileextension.h"
#include "platform/vcl/core/jpeg.h"
#include "platform/vcl/core/metafile.h"

#include <new>

namespace {

struct Extension {
    const char* text;
    TFileType type;
};

constexpr Extension kExtensions[13] = {
    {".bmp", ftBitmap}, {".emf", ftEnhancedMetafile}, {".jpg", ftJpeg}, {".jpeg", ftJpeg},
    {".wmf", ftMetafile}, {".avi", ftAvi},        {".mov", ftMov},   {".mpeg", ftMpeg},
    {".mpg", ftMpeg},   {".txt", ftText},         {".mid", ftMid},   {".midi", ftMidi},
    {".wav", ftWave},
};

APictureFileName* extensionNames[13] = {};

bool SameName(const APictureFileName& a, const APictureFileName& b)
{
    return a.Length() == b.Length() && CompareNoCaseN(a.CStr(), a.Length(), b.CStr(), b.Length()) == 0;
}

} // namespace

void InitFileExtensions()
{
    for (int i = 0; i < 13; ++i)
        if (!extensionNames[i])
            extensionNames[i] = new APictureFileName(kExtensions[i].text);
}

void ExitFileExtensions()
{
    for (auto*& name : extensionNames) {
        delete name;
        name = nullptr;
    }
}

TFileType GetFileType(const APictureFileName& name)
{
    if (!extensionNames[0])
        InitFileExtensions();
    APictureFileName extension = GetFileExtension(name);
    for (int i = 0; i < 13; ++i)
        if (SameName(extension, *extensionNames[i]))
            return kExtensions[i].type;
    return 0;
}

PGraphic CreateGraphics(TFileType type)
{
    switch (type) {
    case ftBitmap: return PGraphic(new Graphics::TBitmap());
    case ftEnhancedMetafile:
    case ftMetafile: return PGraphic(new Graphics::TMetafile());
    case ftJpeg: return PGraphic(new Graphics::TJPEGImage());
    default: throw _TK::ALogicError();
    }
}

PGraphic CreateGraphicsByFileName(const APictureFileName& name)
{
    return CreateGraphics(GetFileType(name));
}

TColorMode GetJpegColorMode(PGraphic graphic)
{
    auto* jpeg = static_cast<Graphics::TJPEGImage*>(graphic.Get());
    return jpeg->GrayData() || jpeg->Grayscale() ? md256Greys : mdFullColor;
}

TColorMode GetBitmapColorMode(PGraphic graphic)
{
    auto* bitmap = static_cast<Graphics::TBitmap*>(graphic.Get());
    TColorMode grey, colour;
    switch (bitmap->PixelFormat()) {
    case Graphics::pf8bit: grey = md256Greys, colour = md256Colors; break;
    case Graphics::pf4bit: grey = md16Greys, colour = md16Colors; break;
    case Graphics::pf1bit: grey = md2Greys, colour = md2Colors; break;
    default: return mdFullColor;
    }
    const auto& table = bitmap->ColorTable();
    if (table.empty())
        return mdUnknown;
    for (std::uint32_t c : table) {
        unsigned r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
        if (r != g || g != b)
            return colour;
    }
    return grey;
}

TColorMode GetMetafileColorMode(PGraphic)
{
    return mdUnknown;
}

TColorMode GetColorMode(PGraphic graphic)
{
    if (dynamic_cast<Graphics::TJPEGImage*>(graphic.Get()))
        return GetJpegColorMode(graphic);
    if (dynamic_cast<Graphics::TBitmap*>(graphic.Get()))
        return GetBitmapColorMode(graphic);
    if (dynamic_cast<Graphics::TMetafile*>(graphic.Get()))
        return GetMetafileColorMode(graphic);
    return mdUnknown;
}

void LoadGraphicsFile(const APictureFileName& name, PMemBitmap& bitmap, TColorMode* mode)
{
    PFileStream stream;
    try {
        stream = PFileStream(new Classes::TFileStream(PicturePath(name), Classes::fmOpenRead | Classes::fmShareDenyWrite));
    } catch (const Classes::EFOpenError&) {
        throw _TK::AIOError();
    }
    PGraphic graphic = CreateGraphicsByFileName(name);
    if (auto* jpeg = dynamic_cast<Graphics::TJPEGImage*>(graphic.Get())) {
        jpeg->SetGrayscale(false);
        jpeg->SetPerformance(Graphics::jpBestQuality);
        jpeg->SetProgressiveDisplay(true);
        jpeg->SetScale(Graphics::jsFullSize);
        jpeg->SetSmoothing(false);
    }
    try {
        graphic->LoadFromStream(*stream);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        throw _TK::ALogicError();
    }
    if (graphic->Width() < 8 || graphic->Height() < 8)
        throw _TK::ALogicError();
    *mode = GetColorMode(graphic);
    if (*mode == mdUnknown)
        throw _TK::ALogicError();
    DrawGraphicToBitmap(graphic, bitmap);
}
