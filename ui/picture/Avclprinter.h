// The printer layer of picture printing: the current printer's metrics read once, four page margins in
// device pixels, the job calls, and a rectangle of a bitmap stretched into a rectangle of the page inside
// the margins. One object per print command; a printer chosen later needs a new object.
#pragma once

#include "lib/Mstring.h"
#include "picture/Adib.h"
#include "platform/vcl/qt/printer.h"

#include <cstdint>

class AVclPrinter {
public:
    // Reads the current printer's capabilities; the printer's exceptions (no printer) pass on.
    AVclPrinter();

    // True when the printer can stretch device-independent bitmaps onto the page.
    bool CanStretchDib() const;
    // The device that draws into the open job.
    Printers::TPrinter* GetHandle() const;

    void SetTitle(const AMString& title);
    void BeginDoc();
    void EndDoc();
    void Abort();

    // Each sets one margin from a distance in millimetres from the paper's edge: the part that the
    // unprintable zone already covers is taken off, the result kept within the printable size, and the
    // opposite margin cut so that both fit.
    void SetMarginLeft(double mm);
    void SetMarginTop(double mm);
    void SetMarginRight(double mm);
    void SetMarginBottom(double mm);

    // The margin area: the printable area inside the margins.
    std::int32_t AreaWidth() const { return horzRes - marginLeft - marginRight; }
    std::int32_t AreaHeight() const { return vertRes - marginTop - marginBottom; }

    // Stretches the source rectangle of the bitmap (pixels, row 0 at the top) onto the rectangle (x, y,
    // width, height) of the margin area. Each rectangle is clipped on its own: a negative origin moves to 0
    // with the size kept, then the size is cut at the far edge; nothing left of either gives false. False
    // too when the printer cannot stretch bitmaps, the bitmap is null or empty, or the device draws
    // nothing. Shows nothing and leaves the job open; out of memory is std::bad_alloc.
    bool PrintBitmapRect(int x, int y, int width, int height, PMemBitmap bitmap, int sourceX, int sourceY,
                         int sourceWidth, int sourceHeight, DWORD rop);

    // The device capabilities (device pixels unless noted).
    std::int32_t rasterCaps = 0;     // RC_ bit set
    std::int32_t logPixelsX = 0;     // pixels per inch
    std::int32_t logPixelsY = 0;     // pixels per inch
    std::int32_t horzSize = 0;       // printable width, millimetres
    std::int32_t vertSize = 0;       // printable height, millimetres
    std::int32_t horzRes = 0;        // printable width
    std::int32_t vertRes = 0;        // printable height
    std::int32_t physicalWidth = 0;  // paper width
    std::int32_t physicalHeight = 0; // paper height
    std::int32_t offsetLeft = 0;     // unprintable width at the left
    std::int32_t offsetTop = 0;      // unprintable height at the top
    // Derived: the unprintable parts at the right and the bottom.
    std::int32_t offsetRight = 0;
    std::int32_t offsetBottom = 0;
    // Inward from the printable area's edges.
    std::int32_t marginLeft = 0;
    std::int32_t marginTop = 0;
    std::int32_t marginRight = 0;
    std::int32_t marginBottom = 0;
};

// Millimetres as device pixels at a resolution in pixels per inch: mm x (1 / 25.4) x resolution, in
// that order (the page margins follow this one conversion).
double MillimetresToPixels(double mm, int resolution);
