// Quarter turns, the half turn and the left-right mirror of a 32-bit picture: an exact permutation of
// pixels, every pixel's four bytes (spare included) copied as they are.
#pragma once

#include "picture/Adib.h"
#include "platform/vcl/core/bitmap.h"

namespace Rotation {
// Codes of RotateGraphics.
constexpr char TurnLeft = 1;     // quarter turn counter-clockwise; result H x W
constexpr char TurnHalf = 2;     // half turn; result W x H
constexpr char TurnRight = 3;    // quarter turn clockwise; result H x W
constexpr char MirrorLeftRight = 4; // result W x H
} // namespace Rotation

// Writes the source turned or mirrored by mode into the destination, which takes the result's size and
// is wholly overwritten. An unknown mode raises _TK::ALogicError and leaves the destination
// as it was; source and destination may be the same bitmap.
void RotateBitmap(const Graphics::TBitmap& source, Graphics::TBitmap& destination, char mode);

// The same on the picture store's bitmaps: the destination is the caller's new bitmap.
void RotateGraphics(PMemBitmap source, PMemBitmap destination, char mode);
