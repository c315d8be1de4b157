// A picture window showing a photograph at 50 % with a selection, grabbed to a PNG in the test's
// temporary folder (kept nowhere else).
#include "painter_fixture.h"

#include "picture/Loadgraphics.h"

#include <QImage>
#include <QPixmap>

namespace {

using Screenshot = APainterTest;

TEST_F(Screenshot, PictureWindowAtHalfSizeWithSelection)
{
    TFormPainter* w = NewWindow();
    PMemBitmap bitmap = CreateMemBitmap();
    TColorMode mode = 0;
    LoadGraphicsFile(AFileName("P:\\boats.jpg"), bitmap, &mode);
    w->Manager->FileName = AFileName("P:\\boats.jpg");
    w->Picture = PImageBuffer(new AImageBuffer(bitmap, mode));
    w->FramePainter->SetPictureZoom(bitmap, dsS0050, false);
    w->FramePainter->ShowRegion();
    w->FramePainter->SetRegion(RECT{100, 80, 700, 520});
    w->SelStatus = SelWholeMove;
    w->UpdateStatus();
    QCoreApplication::processEvents();

    const QString file = QString::fromStdString(TestTempDir() + "/painter-window.png");
    ASSERT_TRUE(w->grab().save(file, "PNG"));
    QImage shot(file);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), w->size());

    // Below the status bar the photograph fills the frame: hardly a pixel of the grey background.
    const QRect client = w->FramePainter->geometry();
    long long background = 0, total = 0;
    for (int y = client.top(); y < client.top() + w->FramePainter->ClientHeight(); ++y)
        for (int x = client.left(); x < client.left() + w->FramePainter->ClientWidth(); ++x, ++total)
            if ((shot.pixel(x, y) & 0xFFFFFF) == 0x808080)
                ++background;
    EXPECT_GT(total, 100000);
    EXPECT_LT(background * 100, total);
    // The selection's outline: the pixel just outside its top-left corner, (49, 39) at half size, shows
    // its source pixel (99, 79) inverted.
    const QPoint corner = client.topLeft() + QPoint(49, 39);
    const std::uint32_t original = static_cast<const std::uint32_t*>(bitmap->ScanLine(79))[99] & 0xFFFFFF;
    EXPECT_EQ(shot.pixel(corner) & 0xFFFFFF, original ^ 0xFFFFFF);
    EXPECT_EQ(w->StatusBar->PanelText(2), "2560 * 1600");
    EXPECT_EQ(w->StatusBar->PanelText(5), "600 * 440");
}

} // namespace
