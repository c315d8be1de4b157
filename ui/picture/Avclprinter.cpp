#include "ui/picture/Avclprinter.h"

#include <algorithm>
#include <cmath>

double MillimetresToPixels(double mm, int resolution)
{
    return mm * (1.0 / 25.4) * resolution;
}

namespace {

// trunc(mm in pixels - unprintable), kept within 0 .. limit. The clamp is done on the double, so that no
// distance, however large or not a number, is converted out of range.
std::int32_t MarginPixels(double mm, int resolution, std::int32_t unprintable, std::int32_t limit)
{
    const double v = std::trunc(MillimetresToPixels(mm, resolution) - unprintable);
    if (!(v > 0))
        return 0;
    return v < limit ? static_cast<std::int32_t>(v) : std::max(limit, 0);
}

// One margin from millimetres, and the opposite one cut so that both fit within the printable size.
void SetMarginPair(double mm, int resolution, std::int32_t unprintable, std::int32_t limit, std::int32_t& margin,
                   std::int32_t& opposite)
{
    margin = MarginPixels(mm, resolution, unprintable, limit);
    opposite = std::min(opposite, limit - margin);
}

} // namespace

AVclPrinter::AVclPrinter()
{
    Printers::TPrinter* printer = Printers::Printer();
    rasterCaps = printer->GetDeviceCaps(RASTERCAPS);
    logPixelsX = printer->GetDeviceCaps(LOGPIXELSX);
    logPixelsY = printer->GetDeviceCaps(LOGPIXELSY);
    horzSize = printer->GetDeviceCaps(HORZSIZE);
    vertSize = printer->GetDeviceCaps(VERTSIZE);
    horzRes = printer->GetDeviceCaps(HORZRES);
    vertRes = printer->GetDeviceCaps(VERTRES);
    physicalWidth = printer->GetDeviceCaps(PHYSICALWIDTH);
    physicalHeight = printer->GetDeviceCaps(PHYSICALHEIGHT);
    offsetLeft = printer->GetDeviceCaps(PHYSICALOFFSETX);
    offsetTop = printer->GetDeviceCaps(PHYSICALOFFSETY);
    offsetRight = physicalWidth - horzRes - offsetLeft;
    offsetBottom = physicalHeight - vertRes - offsetTop;
}

bool AVclPrinter::CanStretchDib() const
{
    return (rasterCaps & RC_STRETCHDIB) != 0;
}

Printers::TPrinter* AVclPrinter::GetHandle() const
{
    return Printers::Printer();
}

void AVclPrinter::SetTitle(const AMString& title)
{
    Printers::Printer()->SetTitle(std::string(title.CStr(), title.Length()));
}

void AVclPrinter::BeginDoc()
{
    Printers::Printer()->BeginDoc();
}

void AVclPrinter::EndDoc()
{
    Printers::Printer()->EndDoc();
}

void AVclPrinter::Abort()
{
    Printers::Printer()->Abort();
}

void AVclPrinter::SetMarginLeft(double mm)
{
    SetMarginPair(mm, logPixelsX, offsetLeft, horzRes, marginLeft, marginRight);
}

void AVclPrinter::SetMarginTop(double mm)
{
    SetMarginPair(mm, logPixelsY, offsetTop, vertRes, marginTop, marginBottom);
}

void AVclPrinter::SetMarginRight(double mm)
{
    SetMarginPair(mm, logPixelsX, offsetRight, horzRes, marginRight, marginLeft);
}

void AVclPrinter::SetMarginBottom(double mm)
{
    SetMarginPair(mm, logPixelsY, offsetBottom, vertRes, marginBottom, marginTop);
}

namespace {

// Moves a negative origin to 0 with the size kept, then cuts the size at the far edge; false when the
// origin lies at or beyond the edge or nothing is left. In 64 bits, so that no sum overflows.
bool ClipSpan(int& origin, int& size, std::int64_t extent)
{
    origin = std::max(origin, 0);
    if (origin >= extent)
        return false;
    size = static_cast<int>(std::min<std::int64_t>(size, extent - origin));
    return size >= 1;
}

} // namespace

bool AVclPrinter::PrintBitmapRect(int x, int y, int width, int height, PMemBitmap bitmap, int sourceX, int sourceY,
                                  int sourceWidth, int sourceHeight, DWORD rop)
{
    if (!CanStretchDib())
        return false;
    if (!ClipSpan(x, width, AreaWidth()) || !ClipSpan(y, height, AreaHeight()))
        return false;
    x += marginLeft;
    y += marginTop;
    if (!bitmap || bitmap->Width() < 1 || bitmap->Height() < 1)
        return false;
    if (!ClipSpan(sourceX, sourceWidth, bitmap->Width()) || !ClipSpan(sourceY, sourceHeight, bitmap->Height()))
        return false;
    // Our bitmaps hold their rows top first, so the source origin needs no turning round; the device
    // converts the pixels itself.
    const int drawn = GetHandle()->StretchDIBits(x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight,
                                                 *bitmap, rop);
    return drawn != 0 && drawn != GDI_ERROR;
}
