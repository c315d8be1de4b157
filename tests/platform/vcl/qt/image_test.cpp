// The image control: another bitmap's pixels shown without a copy, and focus rectangles painted over what
// it shows without writing into any bitmap.
#include "platform/vcl/core/canvas.h"
#include "platform/vcl/qt/image.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>

namespace {

void Fill(Graphics::TBitmap& b)
{
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            static_cast<std::uint32_t*>(b.ScanLine(y))[x] = 0x00103050u + 0x010203u * static_cast<unsigned>(x + 7 * y);
}

bool SameBytes(const Graphics::TBitmap& a, const Graphics::TBitmap& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height() && std::memcmp(a.Bits(), b.Bits(), a.ByteSize()) == 0;
}

// The painted pixels of the area against a bitmap's pixels at the same place.
void ExpectPainted(const QImage& painted, const QRect& area, const Graphics::TBitmap& expected)
{
    ASSERT_EQ(painted.size(), area.size());
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            ASSERT_EQ(painted.pixel(x, y) & 0xFFFFFFu,
                      static_cast<const std::uint32_t*>(expected.ScanLine(area.top() + y))[area.left() + x])
                << "at " << area.left() + x << "," << area.top() + y;
}

TEST(Image, FocusRectanglesArePaintedOverSharedPixelsAsACanvasWouldDrawThem)
{
    Graphics::TBitmap picture(9, 7);
    Fill(picture);
    Graphics::TBitmap pristine;
    pristine.Assign(picture);
    // The same rectangles drawn on a copy through its canvas give the pixels to expect.
    Graphics::TBitmap expected;
    expected.Assign(picture);
    Graphics::TCanvas canvas(expected);

    Vcl::TImage image(nullptr);
    image.resize(9, 7);
    image.Picture().SetSize(9, 7);
    image.ShowShared(&picture);
    EXPECT_EQ(&image.Shown(), &picture);
    EXPECT_EQ(image.Picture().Width(), 0); // no second copy kept

    // Overlapping rectangles, one reaching past every side, one drawn twice (removed again).
    for (RECT r : {RECT{1, 1, 6, 5}, RECT{2, 0, 9, 3}, RECT{-1, -1, 10, 8}, RECT{3, 2, 4, 6}, RECT{2, 0, 9, 3}}) {
        image.DrawFocusRect(r);
        canvas.DrawFocusRect(r);
    }
    // Any area, at any parity of its corner, is painted as the whole would be there.
    for (QRect area : {QRect(0, 0, 9, 7), QRect(1, 1, 3, 4), QRect(2, 3, 5, 2), QRect(8, 6, 1, 1), QRect(3, 0, 6, 7)}) {
        SCOPED_TRACE(testing::Message() << area.x() << "," << area.y() << " " << area.width() << "x" << area.height());
        ExpectPainted(image.Rendered(area), area, expected);
    }
    // An area reaching past the picture is clipped to it.
    ExpectPainted(image.Rendered(QRect(5, 4, 20, 20)), QRect(5, 4, 4, 3), expected);
    EXPECT_TRUE(SameBytes(picture, pristine));

    // New pixels take the rectangles away: another shared bitmap, or the own one drawn on.
    image.ShowShared(&picture);
    ExpectPainted(image.Rendered(QRect(0, 0, 9, 7)), QRect(0, 0, 9, 7), pristine);
    image.ShowShared(nullptr);
    image.Picture().SetSize(9, 7);
    image.Canvas()->Draw(0, 0, picture);
    image.DrawFocusRect(RECT{1, 1, 6, 5});
    image.Canvas()->Draw(0, 0, picture);
    ExpectPainted(image.Rendered(QRect(0, 0, 9, 7)), QRect(0, 0, 9, 7), pristine);
    EXPECT_TRUE(SameBytes(image.Picture(), pristine));
}

} // namespace
