// The drawing surface of a bitmap, as far as the program draws on one: whole bitmaps copied in at a
// position, rectangles filled, and the focus rectangle, an inverting dotted outline that a second
// identical call removes again. Every operation is clipped to the bitmap.
#pragma once

#include "platform/vcl/core/bitmap.h"
#include "platform/win32/wintypes.h"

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
    // Inverts blue, green and red of every second pixel of the rectangle's outline (those whose x + y is
    // even), each pixel once; the spare byte is left alone.
    void DrawFocusRect(const RECT& rect);

    // Called after every drawing operation (a control that shows the bitmap repaints).
    std::function<void()> OnChange;

private:
    void changed()
    {
        if (OnChange)
            OnChange();
    }

    TBitmap* target_;
};

} // namespace Graphics
