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

TEST_F(ControlBar, BandInfoSetsTheWidthOfABandAtItsPlace)
{
    QWidget* list = Box(50, 21);
    QWidget* other = Box(100);
    // The list fills its row from where it stands to the bar's right edge.
    bar.OnBandInfo = [&](QWidget* control, const QRect& insets, int& width) {
        EXPECT_EQ(insets.left(), 11);
        EXPECT_EQ(insets.right(), 2);
        if (control == list)
            width = bar.width() - list->x() - insets.right();
    };
    bar.AddBand(other, 11, 2, true);
    bar.AddBand(list, 300, 2, true);
    EXPECT_EQ(list->x(), 300);
    EXPECT_EQ(list->width(), 800 - 300 - 2);
    bar.SetBandLeft(list, 700);
    EXPECT_EQ(list->x(), 700);
    EXPECT_EQ(list->width(), 98);
    bar.show(); // a shown bar lays itself out again when its width changes: the list moves in from the edge
    bar.resize(500, bar.height());
    EXPECT_EQ(list->x(), 500 - 2 - 50);
    EXPECT_EQ(list->width(), 50);
}

TEST_F(ControlBar, BandsStayInsideTheRightEdgeAsFarAsTheRowHasRoom)
{
    QWidget* a = Box(100);
    QWidget* b = Box(100);
    QWidget* c = Box(600);
    bar.AddBand(a, 700, 2, true);
    bar.AddBand(b, 790, 2, true); // past the edge: in from it, and a in from b
    EXPECT_EQ(b->x(), 800 - 2 - 100);
    EXPECT_EQ(a->x(), b->x() - 13 - 100);
    EXPECT_EQ(bar.BandLeft(a), 585);
    bar.AddBand(c, 11, 2, true); // a row too full for the bar: nothing overlaps, the last runs past the edge
    EXPECT_EQ(a->x(), 11 + 600 + 13);
    EXPECT_EQ(b->x(), a->x() + 100 + 13);
    bar.SetBandTop(c, 28); // to a row of its own: a and b go back
    EXPECT_EQ(a->x(), 585);
    EXPECT_EQ(b->x(), 698);
}

// Presses, moves and releases the left button on the bar.
void Mouse(Vcl::TControlBar& bar, QEvent::Type type, QPoint pos)
{
    QMouseEvent e(type, pos, bar.mapToGlobal(pos), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &e);
}

// Drags a band by the middle of its grip to put its control's left at a point of the bar.
void Drop(Vcl::TControlBar& bar, const QWidget* control, QPoint to)
{
    const QPoint grip(control->x() - Vcl::TControlBar::InsetLeft / 2, control->y() + control->height() / 2);
    const QPoint by = to - control->pos();
    Mouse(bar, QEvent::MouseButtonPress, grip);
    Mouse(bar, QEvent::MouseMove, grip + by);
    Mouse(bar, QEvent::MouseButtonRelease, grip + by);
}

TEST_F(ControlBar, DraggingTheGripMovesTheBand)
{
    QWidget* a = Box(23);
    QWidget* b = Box(40);
    bar.AddBand(a, 11, 2, true);
    bar.AddBand(b, 47, 2, true);
    bar.show();
    auto mouse = [&](QEvent::Type type, QPoint pos) { Mouse(bar, type, pos); };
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

// A band pushed along by a drop stands where it is shown for the next drop: a band dropped onto the band
// before it, left of where it is shown, lands before it.
TEST_F(ControlBar, ABandDroppedLeftOfAPushedBandLandsBeforeIt)
{
    QWidget* a = Box(100);
    QWidget* b = Box(40);
    QWidget* c = Box(30);
    bar.AddBand(a, 11, 2, true);
    bar.AddBand(b, 130, 2, true);
    bar.AddBand(c, 11, 28, true);
    bar.show();
    Drop(bar, a, {100, 2});
    EXPECT_EQ(b->x(), 100 + 100 + 13);
    Drop(bar, c, {150, 2}); // onto a, left of b
    EXPECT_EQ(a->x(), 100);
    EXPECT_EQ(c->x(), 100 + 100 + 13);
    EXPECT_EQ(b->x(), c->x() + 30 + 13);
    EXPECT_EQ(bar.height(), 26);
}

} // namespace
