// The drawing surface of a bitmap, as far as the program draws on one: whole bitmaps copied in at a
// position, rectangles filled, single pixels, pen lines, and the focus rectangle, an inverting dotted
// outline that a second identical call removes again. Every operation is clipped to the bitmap.
#pragma once

#include "platform/vcl/core/bitmap.h"
#include "platform/win32/wintypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace Graphics {

class TCanvas {
public:
    explicit TCanvas(TBitmap& target) : target_(&target) {}

    TBitmap& Bitmap() const { return *target_; }

    // Copies the whole source with its top-left corner at (x, y).
    void Draw(int x, int y, const TBitmap& source);
    // Fills the rectangle (right and bottom exclusive) with a 0x00BBGGRR colour; the spare byte is 0.
    void FillRect(const RECT& rect, std::uint32_t color);
    // The same with the brush colour.
    void FillRect(const RECT& rect) { FillRect(rect, BrushColor); }
    // Sets one pixel to a 0x00BBGGRR colour.
    void SetPixel(int x, int y, std::uint32_t color);
    // The pen's position, and a line in the pen colour from there to (x, y), the end point excluded; the
    // pen then stands at (x, y).
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    // Inverts blue, green and red of every second pixel of the rectangle's outline (those whose x + y is
    // even), each pixel once; the spare byte is left alone.
    void DrawFocusRect(const RECT& rect);

    // Called after every drawing operation (a control that shows the bitmap repaints).
    std::function<void()> OnChange;

    // The brush and the pen, 0x00BBGGRR; a new canvas has a white brush and a black pen. They keep their
    // colours from one drawing to the next.
    std::uint32_t BrushColor = 0xFFFFFF;
    std::uint32_t PenColor = 0x000000;

private:
    void changed()
    {
        if (OnChange)
            OnChange();
    }

    void plot(int x, int y, std::uint32_t color);

    TBitmap* target_;
    int penX_ = 0;
    int penY_ = 0;
};

// The focus rectangle's inversion on a window of a 32-bit picture: the pixels at bits, rows rowBytes apart,
// show the area (left, top, width, height) of the picture in whose coordinates the rectangle is given.
// Only the outline pixels inside the window change, exactly as a focus rectangle drawn on the whole
// picture changes them.
void InvertFocusRect(std::uint8_t* bits, std::ptrdiff_t rowBytes, int left, int top, int width, int height,
                     const RECT& rect);

} // namespace Graphics
