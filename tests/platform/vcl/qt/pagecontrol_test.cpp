// The page control: selectors drawn as buttons in both styles, pages chosen by click and by the class
// library's keys.
#include "platform/vcl/qt/pagecontrol.h"
#include "platform/vcl/qt/bevel.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QRgb Rgb(std::int32_t color)
{
    return Vcl::QColorOfTColor(color).rgb();
}

struct APages {
    explicit APages(Vcl::TTabStyle style) : control(nullptr, style)
    {
        for (const char* caption : {"one", "two", "three"})
            sheets.push_back(control.AddPage(QString::fromLatin1(caption)));
        control.OnChange = [this] { ++changes; };
        control.resize(300, 200);
    }
    Vcl::TPageControl control;
    std::vector<QWidget*> sheets;
    int changes = 0;
};

// The top-left pixel of each selector and the pixel just inside it: raised, pressed or flat.
TEST(PageControl, DrawsItsSelectorsAsButtons)
{
    struct {
        Vcl::TTabStyle style;
        std::int32_t activeEdge, activeInner, idleEdge, idleInner;
    } const cases[] = {
        {Vcl::tsButtons, Vcl::clBtnShadow, Vcl::clBtnShadow, Vcl::clBtnHighlight, Vcl::clBtnHighlight},
        {Vcl::tsFlatButtons, Vcl::clBtnShadow, Vcl::clBtnFace, Vcl::clBtnFace, Vcl::clBtnFace},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        APages p(c.style);
        p.control.SetActivePageIndex(1);
        const QImage image = p.control.Selectors()->grab().toImage();
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const QRect r = p.control.SelectorRect(i);
            EXPECT_GT(r.width(), p.control.fontMetrics().horizontalAdvance(p.control.PageCaption(i)));
            if (i > 0) {
                EXPECT_GT(r.left(), p.control.SelectorRect(i - 1).right());
            }
            const bool active = i == 1;
            EXPECT_EQ(image.pixel(r.topLeft()), Rgb(active ? c.activeEdge : c.idleEdge));
            EXPECT_EQ(image.pixel(r.topLeft() + QPoint(1, 1)), Rgb(active ? c.activeInner : c.idleInner));
            EXPECT_EQ(image.pixel(r.bottomRight()), Rgb(active ? Vcl::clBtnHighlight
                                                               : c.style == Vcl::tsButtons ? Vcl::clBtnShadow
                                                                                           : Vcl::clBtnFace));
        }
        EXPECT_EQ(p.changes, 0); // set by the program
    }
}

TEST(PageControl, ChoosesPagesByClickArrowsAndCtrlTab)
{
    APages p(Vcl::tsFlatButtons);
    auto* edit = new QLineEdit(p.sheets[0]);
    p.control.show();
    QApplication::setActiveWindow(&p.control);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.control));
    EXPECT_EQ(p.control.ActivePage(), p.sheets[0]);
    EXPECT_TRUE(p.sheets[0]->isVisible());

    QTest::mouseClick(p.control.Selectors(), Qt::LeftButton, {}, p.control.SelectorRect(2).center());
    EXPECT_EQ(p.control.ActivePage(), p.sheets[2]);
    EXPECT_TRUE(p.sheets[2]->isVisible());
    EXPECT_FALSE(p.sheets[0]->isVisible());
    EXPECT_TRUE(p.control.Selectors()->hasFocus());
    EXPECT_EQ(p.changes, 1);

    // Arrows on the focused row stop at the ends.
    QWidget* row = p.control.Selectors();
    QTest::keyClick(row, Qt::Key_Right);
    EXPECT_EQ(p.control.ActivePageIndex(), 2);
    QTest::keyClick(row, Qt::Key_Left);
    QTest::keyClick(row, Qt::Key_Left);
    QTest::keyClick(row, Qt::Key_Left);
    EXPECT_EQ(p.control.ActivePageIndex(), 0);
    EXPECT_EQ(p.changes, 3);

    // Ctrl+Tab from a control on a page goes round the end both ways.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(p.control.ActivePageIndex(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(p.control.ActivePageIndex(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(p.control.ActivePageIndex(), 1);
    EXPECT_EQ(p.changes, 6);
}

} // namespace
