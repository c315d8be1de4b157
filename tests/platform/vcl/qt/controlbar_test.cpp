#include "platform/vcl/qt/controlbar.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// A band control that asks for a size.
QWidget* Box(int width, int height = 22)
{
    auto* w = new QWidget;
    w->setMinimumSize(width, height);
    return w;
}

struct ControlBar : ::testing::Test {
    ControlBar() { bar.resize(800, 0); }
    Vcl::TControlBar bar{nullptr};
};

TEST_F(ControlBar, BandsFormRowsAndNeverOverlap)
{
    QWidget* a = Box(23);
    QWidget* b = Box(100);
    QWidget* c = Box(46);
    QWidget* d = Box(46);
    bar.AddBand(a, 11, 2, true);
    bar.AddBand(b, 20, 2, true); // overlaps a: pushed past a's frame
    bar.AddBand(c, 11, 28, false);
    bar.AddBand(d, 70, 54, true); // row three, with row two hidden: closes up to row two
    EXPECT_EQ(bar.height(), 2 * 26);
    EXPECT_EQ(a->pos(), QPoint(11, 2));
    EXPECT_EQ(b->pos(), QPoint(11 + 23 + 2 + 11, 2));
    EXPECT_EQ(bar.BandLeft(b), 47);
    EXPECT_EQ(d->pos(), QPoint(70, 28));
    EXPECT_EQ(bar.BandTop(d), 28);
    EXPECT_FALSE(c->isVisibleTo(&bar));

    int resized = 0;
    QObject::connect(&bar, &Vcl::TControlBar::Resized, [&] { ++resized; });
    bar.SetBandVisible(c, true); // c joins d's row, before it
    EXPECT_EQ(resized, 0);
    EXPECT_EQ(c->pos(), QPoint(11, 28));
    EXPECT_EQ(d->pos(), QPoint(70, 28));
    bar.SetBandTop(d, 80); // a row of its own: the bar grows
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(bar.height(), 3 * 26);
    EXPECT_EQ(d->pos(), QPoint(70, 54));
}

TEST_F(ControlBar, BandInfoSetsTheWidthOfABand)
{
    QWidget* list = Box(50, 21);
    QWidget* other = Box(100);
    bar.OnBandInfo = [&](QWidget* control, const QRect& insets, int& width) {
        EXPECT_EQ(insets.left(), 11);
        EXPECT_EQ(insets.right(), 2);
        if (control == list)
            width = bar.width() - 13 - (other->width() + 13);
    };
    bar.AddBand(other, 11, 2, true);
    bar.AddBand(list, 124, 2, true);
    EXPECT_EQ(list->width(), 800 - 13 - 113);
    EXPECT_EQ(list->x() + list->width() + 2, 800); // the row is filled to the bar's edge
    bar.show(); // a shown bar lays itself out again when its width changes
    bar.resize(500, bar.height());
    EXPECT_EQ(list->width(), 500 - 13 - 113);
}

TEST_F(ControlBar, DraggingTheGripMovesTheBand)
{
    QWidget* a = Box(23);
    QWidget* b = Box(40);
    bar.AddBand(a, 11, 2, true);
    bar.AddBand(b, 47, 2, true);
    bar.show();
    auto mouse = [&](QEvent::Type type, QPoint pos) {
        QMouseEvent e(type, pos, bar.mapToGlobal(pos), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&bar, &e);
    };
    mouse(QEvent::MouseButtonPress, QPoint(40, 10)); // b's grip
    mouse(QEvent::MouseMove, QPoint(200, 10));
    EXPECT_EQ(bar.BandLeft(b), 207);
    mouse(QEvent::MouseMove, QPoint(200, 40)); // below the last row: a new row
    mouse(QEvent::MouseButtonRelease, QPoint(200, 40));
    EXPECT_EQ(bar.BandTop(b), 28);
    EXPECT_EQ(bar.height(), 52);
    mouse(QEvent::MouseButtonPress, QPoint(300, 10)); // no grip there
    mouse(QEvent::MouseMove, QPoint(10, 10));
    EXPECT_EQ(bar.BandLeft(b), 207);
}

} // namespace
