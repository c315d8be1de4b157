/*
 * Draws the class library's raised and lowered edges: DrawBevel chooses which button colour goes
 * top-left and which bottom-right, and Frame3D paints one-pixel rings inward, shrinking the
 * caller's rectangle so the next bevel or the content starts inside.
 */
#include "platform/vcl/qt/bevel.h"

#include <QColor>
#include <QPainter>

namespace Vcl {

QColor QColorOfTColor(std::int32_t color)
{
    // The low byte is red: 0x00A0B0C0 gives red 0xC0, green 0xB0 and blue 0xA0.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

void Frame3D(QPainter& painter, QRect& r, std::int32_t topLeft, std::int32_t bottomRight, int width)
{
    const QColor light = QColorOfTColor(topLeft);
    const QColor dark = QColorOfTColor(bottomRight);
    for (int i = 0; i < width && r.width() > 0 && r.height() > 0; ++i) {
        // The dark lines come second, so the two corners they share with the light ones are dark.
        painter.fillRect(r.left(), r.top(), r.width(), 1, light);
        painter.fillRect(r.left(), r.top(), 1, r.height(), light);
        painter.fillRect(r.left(), r.bottom(), r.width(), 1, dark);
        painter.fillRect(r.right(), r.top(), 1, r.height(), dark);
        r.adjust(1, 1, -1, -1);
    }
}

void DrawBevel(QPainter& painter, QRect& r, TBevelCut cut, int width)
{
    if (cut == bvRaised)
        Frame3D(painter, r, clBtnHighlight, clBtnShadow, width);
    else if (cut == bvLowered)
        Frame3D(painter, r, clBtnShadow, clBtnHighlight, width);
}

} // namespace Vcl
