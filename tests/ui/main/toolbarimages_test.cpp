#include "ui/main/ToolbarImages.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

// Every image of the list is drawn (enough opaque pixels, more than one colour), and no two are alike,
// so that no button shows another's picture or none.
TEST(ToolbarImages, EveryIndexHasAPictureOfItsOwn)
{
    std::set<QByteArray> seen;
    // A sheet of every image, four times enlarged, kept for looking at when GP_SCREENSHOT_DIR is set.
    QImage sheet(9 * 72, 4 * 72, QImage::Format_RGB32);
    sheet.fill(QColor(0xD4, 0xD0, 0xC8));
    for (int i = 0; i < ActionImageCount; ++i) {
        SCOPED_TRACE(i);
        const QImage image = DrawActionImage(i).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(ActionImageSize, ActionImageSize));
        int opaque = 0;
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 128) {
                    ++opaque;
                    colours.insert(image.pixel(x, y));
                }
        EXPECT_GE(opaque, 30);
        EXPECT_GE(colours.size(), 2u);
        EXPECT_TRUE(seen.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes())).second)
            << "the same picture as an earlier index";
        QPainter(&sheet).drawImage(QRect(i % 9 * 72 + 4, i / 9 * 72 + 4, 64, 64), image);
    }
    if (const char* keep = std::getenv("GP_SCREENSHOT_DIR"); keep && *keep)
        sheet.save(QString("%1/toolbar-images.png").arg(keep));
    EXPECT_EQ(MakeActionImages().size(), static_cast<size_t>(ActionImageCount));
}

} // namespace
