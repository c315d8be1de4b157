/*
 * Stretches a source bitmap by nearest neighbour into a canvas, either straight into its bitmap or
 * through a temporary one when the target rectangle overflows it. ResizeImageFast first resizes
 * the image's bitmap.
 */
#include "ui/picture/frame/Stretchdraw.h"

#include "filters/Resizegraphics.h"
#include "platform/vcl/qt/image.h"

void StretchDrawGraphic(PMemBitmap source, Graphics::TCanvas* canvas, int width, int height)
{
    // An empty source or canvas, or any side of zero or less, draws nothing.
    if (!source || !canvas || width <= 0 || height <= 0 || source->Width() <= 0 || source->Height() <= 0)
        return;
    Graphics::TBitmap& target = canvas->Bitmap();
    // When the rectangle fits, the pixels are written directly into the canvas's bits, so OnChange
    // is raised by hand.
    if (width <= target.Width() && height <= target.Height()) {
        StretchNearest(source->Bits(), static_cast<std::ptrdiff_t>(source->RowBytes()), source->Width(),
                       source->Height(), target.Bits(), static_cast<std::ptrdiff_t>(target.RowBytes()), width,
                       height);
        if (canvas->OnChange)
            canvas->OnChange();
        return;
    }
    // The rectangle reaches past the canvas: stretch whole, then copy what the canvas holds.
    Graphics::TBitmap stretched(width, height);
    StretchNearest(source->Bits(), static_cast<std::ptrdiff_t>(source->RowBytes()), source->Width(),
                   source->Height(), stretched.Bits(), static_cast<std::ptrdiff_t>(stretched.RowBytes()), width,
                   height);
    canvas->Draw(0, 0, stretched);
}

void ResizeImageFast(PMemBitmap source, Vcl::TImage* image, int width, int height)
{
    // Reshaping first makes the whole width x height fit the canvas, so the direct path above is
    // taken.
    image->Picture().Reshape(width, height);
    StretchDrawGraphic(source, image->Canvas(), width, height);
}
