// The track bar's Windows keys, the one-line input box and the display-change notice.
#include "platform/vcl/qt/displaychange.h"
#include "platform/vcl/qt/forms.h"
#include "platform/vcl/qt/inputquery.h"
#include "platform/vcl/qt/trackbar.h"
#include "runtime_env.h"

#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TrackBar, KeysMoveItTheWindowsWayAndChangesAreRaisedOnlyForNewPositions)
{
    // From position 50, with range 0 to 100 and a page of 10, Left and Up step down by one, Right
    // and Down up by one, PageUp and PageDown move a page, and Home and End jump to the ends.
    struct Case {
        int key;
        int position;
    } cases[] = {{Qt::Key_Left, 49},   {Qt::Key_Up, 49},       {Qt::Key_Right, 51}, {Qt::Key_Down, 51},
                 {Qt::Key_PageUp, 40}, {Qt::Key_PageDown, 60}, {Qt::Key_Home, 0},   {Qt::Key_End, 100}};
    Vcl::TTrackBar bar(nullptr);
    bar.SetRange(0, 100);
    bar.SetPageSize(10);
    int changes = 0;
    QObject::connect(&bar, &QSlider::valueChanged, [&] { ++changes; });
    // Resetting to 50 and zeroing the count on each pass means every key must raise exactly one
    // change.
    for (const Case& c : cases) {
        bar.SetPosition(50);
        changes = 0;
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(&bar, &press);
        EXPECT_EQ(bar.Position(), c.position) << c.key;
        EXPECT_EQ(changes, 1);
    }
    // After the last case, End, the position is already 100, so setting 100 raises nothing and 500
    // clamps to that same 100; only -500, clamped to 0, is a new position.
    changes = 0;
    bar.SetPosition(100);
    EXPECT_EQ(changes, 0);
    bar.SetPosition(500);
    EXPECT_EQ(bar.Position(), 100);
    EXPECT_EQ(changes, 0);
    bar.SetPosition(-500);
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_EQ(changes, 1);
}

TEST(InputQuery, TheBoxGivesTheTextOnOkAndNothingOnCancel)
{
    TestTempDir();
    for (bool accept : {true, false}) {
        // The zero-delay timer fires once InputQuery's dialog runs its own event loop; it finds
        // the visible input dialog among the top-level widgets, checks its texts, types, then
        // accepts or rejects.
        QTimer::singleShot(0, [accept] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QInputDialog*>(w); box && box->isVisible()) {
                    EXPECT_EQ(box->windowTitle(), QStringLiteral("caption"));
                    EXPECT_EQ(box->labelText(), QStringLiteral("prompt"));
                    EXPECT_EQ(box->textValue(), QStringLiteral("offered"));
                    box->setTextValue(QStringLiteral("typed"));
                    accept ? box->accept() : box->reject();
                }
        });
        QString value = QStringLiteral("offered");
        EXPECT_EQ(InputQuery(nullptr, QStringLiteral("caption"), QStringLiteral("prompt"), value), accept);
        // Only acceptance writes the typed text back; a cancel leaves the offered text in value.
        EXPECT_EQ(value, accept ? QStringLiteral("typed") : QStringLiteral("offered"));
    }
    // A responder answers in place of the box.
    SetInputQueryResponder([](const QString&, const QString&, QString& v) {
        v += QStringLiteral("!");
        return true;
    });
    QString value = QStringLiteral("a");
    EXPECT_TRUE(InputQuery(nullptr, QString(), QString(), value));
    EXPECT_EQ(value, QStringLiteral("a!"));
    // Clears the responder so it is not left installed after this test.
    SetInputQueryResponder(nullptr);
}

class TNoticeForm : public Vcl::TForm {
public:
    TNoticeForm() : TForm(nullptr, "TNoticeForm") {}
    // Keeps only display-change notices with their parameters and answers 0 without passing
    // anything to TForm::Dispatch.
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_DISPLAYCHANGE)
            notices.push_back({wParam, lParam});
        return 0;
    }
    std::vector<std::pair<WPARAM, LPARAM>> notices;
};

TEST(DisplayChange, EveryTopLevelFormHearsTheNewSize)
{
    TestTempDir();
    WatchDisplayChanges();
    TNoticeForm a, b;
    BroadcastDisplayChange(800, 600);
    for (TNoticeForm* f : {&a, &b}) {
        ASSERT_EQ(f->notices.size(), 1u);
        EXPECT_EQ(f->notices[0].first, 32u);
        // Width 800 lands in the low 16 bits of lParam and height 600 in the high 16 bits.
        EXPECT_EQ(f->notices[0].second, (600 << 16) | 800);
    }
}

} // namespace
