// The class library's three-dimensional edges: its system colours for a button face and its light and
// dark edges, and the one routine that draws a raised or lowered ring. Panels, page selectors and any
// other bevelled control draw through it, so every edge on screen has the same colours.
#pragma once

#include <QRect>

#include <cstdint>

class QColor;
class QPainter;

namespace Vcl {

enum TBevelCut { bvNone, bvLowered, bvRaised };

// Colours as 0x00BBGGRR.
constexpr std::int32_t clBtnFace = 0xF0F0F0;
constexpr std::int32_t clBtnHighlight = 0xFFFFFF;
constexpr std::int32_t clBtnShadow = 0xA0A0A0;

// Qt's colour of a 0x00BBGGRR value (the high byte is ignored).
QColor QColorOfTColor(std::int32_t color);

// Draws `width` rings along the edges of `r`, each with `topLeft` on its top row and left column and
// `bottomRight` on its bottom row and right column (which take the top-right and bottom-left corners),
// and shrinks `r` by the rings drawn.
void Frame3D(QPainter& painter, QRect& r, std::int32_t topLeft, std::int32_t bottomRight, int width);

// One bevel: raised is highlight at the top and left and shadow at the bottom and right, lowered the
// other way round; bvNone draws nothing and leaves `r` as it is.
void DrawBevel(QPainter& painter, QRect& r, TBevelCut cut, int width);

} // namespace Vcl
