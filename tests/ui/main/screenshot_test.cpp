#include "mainform_fixture.h"

#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

#include <cstdlib>
#include <set>

namespace {

using Screenshot = AMainFormTest;

// The main window with two pictures, grabbed as the offscreen platform draws it: a bar as wide as the
// work area, and every button of the shown tool bars with a picture drawn on it.
TEST_F(Screenshot, MainWindowWithTwoPictures)
{
    Show();
    ASSERT_TRUE(form->OpenPictureFile(Picture("first.bmp", 64, 48)));
    ASSERT_TRUE(form->OpenPictureFile(Picture("second.bmp", 48, 64, 3)));
    form->ActionList->UpdateActions();
    Pump();

    const QImage shot = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), form->size());
    EXPECT_EQ(form->Width(), 1024) << "the work area's width";
    EXPECT_EQ(shot.height(), form->MainMenu->height() + form->ControlBar->height());

    int buttons = 0;
    for (QToolBar* bar : {form->ToolbarFileOpen, form->ToolbarFileInfo, form->ToolbarUndo, form->ToolbarShow,
                          form->ToolbarSelect}) {
        for (QAction* action : bar->actions()) {
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
            if (!button)
                continue; // a separator
            SCOPED_TRACE(action->text().toStdString());
            ++buttons;
            const QRect area(button->mapTo(form.data(), QPoint(0, 0)), button->size());
            ASSERT_TRUE(shot.rect().contains(area));
            // Ink: pixels unlike the bar's face at the button's corner, in more than one colour.
            const QRgb face = shot.pixel(area.topLeft() + QPoint(1, 1));
            int ink = 0;
            std::set<QRgb> colours;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QRgb p = shot.pixel(x, y);
                    if (std::abs(qGray(p) - qGray(face)) > 40) {
                        ++ink;
                        colours.insert(p);
                    }
                }
            EXPECT_GE(ink, 20) << "a blank button";
            EXPECT_GE(colours.size(), 2u);
        }
    }
    EXPECT_EQ(buttons, 1 + 1 + 4 + 8 + 10);

    // GP_SCREENSHOT_DIR keeps the bar with the two picture windows below it, for looking at.
    if (const char* keep = std::getenv("GP_SCREENSHOT_DIR"); keep && *keep) {
        QImage desktop(1024, 740, QImage::Format_RGB32);
        desktop.fill(QColor(0x3A, 0x6E, 0xA5));
        QPainter p(&desktop);
        for (size_t i = form->Painters.size(); i-- > 0;)
            p.drawPixmap(form->Painters[i]->pos(), form->Painters[i]->grab());
        p.drawImage(form->pos(), shot);
        p.end();
        desktop.save(QString(keep) + "/mainwindow.png");
    }
}

} // namespace
