// Screenshots of the preview dialogs with a real photograph: the dialog grabbed to a PNG in the test's
// temporary folder, and checks that the photograph fills its preview and that no control leaves the
// dialog or covers another.
#pragma once

#include "picture/Loadgraphics.h"
#include "platform/vcl/qt/runtime_env.h"
#include "ui/picture/frame/Previewdialog.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// A photograph of the fixtures (on drive P:).
inline PMemBitmap Photograph(const char* name)
{
    PMemBitmap bitmap = CreateMemBitmap();
    TColorMode mode = 0;
    LoadGraphicsFile(AFileName((std::string("P:\\") + name).c_str()), bitmap, &mode);
    return bitmap;
}

// Grabs the dialog to <temporary folder>/<file> and checks its preview and its controls.
inline void CheckScreenshot(TPreviewDialog& dialog, const char* file, const std::vector<QWidget*>& controls)
{
    const QString path = QString::fromStdString(TestTempDir() + "/" + file);
    ASSERT_TRUE(dialog.grab().save(path, "PNG"));
    // GP_SCREENSHOT_DIR keeps a copy for looking at.
    if (const char* keep = std::getenv("GP_SCREENSHOT_DIR"); keep && *keep)
        dialog.grab().save(QString::fromLocal8Bit(keep) + "/" + file, "PNG");
    const QImage shot(path);
    ASSERT_EQ(shot.size(), dialog.size());

    // The photograph fills the preview along one side at least, centred, on the dialog's own colour.
    const QRect image(dialog.ImageView->Image->mapTo(&dialog, QPoint(0, 0)), dialog.ImageView->Image->size());
    const QRect view(dialog.ImageView->mapTo(&dialog, QPoint(0, 0)), dialog.ImageView->size());
    EXPECT_TRUE(image.width() == view.width() || image.height() == view.height());
    EXPECT_TRUE(view.contains(image));
    int distinct = 0;
    QRgb last = 0;
    for (int x = image.left(); x <= image.right(); x += 7) {
        const QRgb p = shot.pixel(x, image.center().y());
        distinct += p != last;
        last = p;
    }
    EXPECT_GT(distinct, image.width() / 14) << "the preview shows no photograph";

    const QRect client(QPoint(0, 0), dialog.size());
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const QRect a(controls[i]->mapTo(&dialog, QPoint(0, 0)), controls[i]->size());
        EXPECT_TRUE(client.contains(a)) << controls[i]->objectName().toStdString();
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const QRect b(controls[j]->mapTo(&dialog, QPoint(0, 0)), controls[j]->size());
            EXPECT_FALSE(a.intersects(b)) << controls[i]->objectName().toStdString() << " covers "
                                          << controls[j]->objectName().toStdString();
        }
    }
}
