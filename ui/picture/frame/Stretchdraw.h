// Quick stretching of a picture into a canvas or an image control, on the shared nearest-neighbour
// stretch: the view shows every zoom other than 100 % through it, and previews scale their sources.
#pragma once

#include "picture/Adib.h"
#include "platform/vcl/core/canvas.h"

namespace Vcl {
class TImage;
}

// Draws the whole source stretched into the rectangle (0, 0, width, height) of the canvas, clipped to the
// canvas's bitmap. Nothing is drawn for an empty source or a side that is not positive.
void StretchDrawGraphic(PMemBitmap source, Graphics::TCanvas* canvas, int width, int height);

// Sizes the image's own bitmap to width x height (its old pixels are not carried into the new size, and a
// failure leaves it as it was) and stretch-draws the source into it.
void ResizeImageFast(PMemBitmap source, Vcl::TImage* image, int width, int height);
