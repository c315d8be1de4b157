// Cutting a rectangle out of a picture.
#pragma once

#include "picture/Adib.h"

// The destination becomes the rectangle (left, top, width, height) of the source, all four bytes of each
// pixel. The rectangle is clamped, never refused: left to 0 .. W - 1, top to 0 .. H - 1, then width to
// 0 .. W - left and height to 0 .. H - top (W, H the source's size).
void ExtractGraphics(const PMemBitmap& source, const PMemBitmap& destination, int left, int top, int width,
                     int height);
