// The panel's edges, read back from its pixels: each bevel a ring per pixel of BevelWidth in the class
// library's highlight and shadow, the border between the bevels in the panel's colour.
#include "platform/vcl/qt/panel.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>

namespace {

QRgb Rgb(std::int32_t color)
{
    return Vcl::QColorOfTColor(color).rgb();
}

// 'H' highlight, 'S' shadow, 'F' the panel's face.
QRgb RingColour(char c)
{
    return Rgb(c == 'H' ? Vcl::clBtnHighlight : c == 'S' ? Vcl::clBtnShadow : Vcl::clBtnFace);
}

struct ABevelCase {
    Vcl::TBevelCut outer, inner;
    int bevelWidth, borderWidth;
    // The rings from the outside in, on the top and left edges and on the bottom and right edges; the
    // face follows.
    std::string topLeft, bottomRight;
};

TEST(Panel, DrawsEachBevelCombinationAsRingsOfHighlightAndShadow)
{
    using namespace Vcl;
    const ABevelCase cases[] = {
        {bvRaised, bvNone, 1, 0, "H", "S"},                // the class library's default
        {bvLowered, bvNone, 1, 0, "S", "H"},               // a lowered button bar
        {bvLowered, bvRaised, 1, 0, "SH", "HS"},           // the previews' frames
        {bvLowered, bvRaised, 2, 3, "SSFFFHH", "HHFFFSS"}, // the border lies between the bevels
        {bvRaised, bvNone, 6, 6, "HHHHHHFFFFFF", "SSSSSSFFFFFF"},
        {bvNone, bvRaised, 1, 2, "FFH", "FFS"},
        {bvNone, bvNone, 1, 2, "FF", "FF"},
    };
    for (const ABevelCase& c : cases) {
        SCOPED_TRACE(c.topLeft + " / " + c.bottomRight);
        TPanel panel(nullptr, c.outer, c.inner);
        panel.SetBevelWidth(c.bevelWidth);
        panel.SetBorderWidth(c.borderWidth);
        panel.resize(40, 30);
        const QImage image = panel.grab().toImage();
        const int depth = static_cast<int>(c.topLeft.size());
        EXPECT_EQ(panel.contentsRect(), QRect(depth, depth, 40 - 2 * depth, 30 - 2 * depth));
        for (int i = 0; i <= depth; ++i) {
            SCOPED_TRACE(i);
            const QRgb tl = i < depth ? RingColour(c.topLeft[i]) : Rgb(clBtnFace);
            const QRgb br = i < depth ? RingColour(c.bottomRight[i]) : Rgb(clBtnFace);
            EXPECT_EQ(image.pixel(20, i), tl);      // top
            EXPECT_EQ(image.pixel(i, 15), tl);      // left
            EXPECT_EQ(image.pixel(i, i), tl);       // top-left corner
            EXPECT_EQ(image.pixel(20, 29 - i), br); // bottom
            EXPECT_EQ(image.pixel(39 - i, 15), br); // right
            // The two corners that the edges share belong to the bottom and right edges.
            EXPECT_EQ(image.pixel(39 - i, i), br);
            EXPECT_EQ(image.pixel(i, 29 - i), br);
        }
    }
}

} // namespace
