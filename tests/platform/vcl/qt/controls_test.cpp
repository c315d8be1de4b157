// Dialog controls of the layer: radio groups as the class library lays them out and signals them, and
// buttons that end a modal form.
#include "platform/vcl/qt/button.h"
#include "platform/vcl/qt/forms.h"
#include "platform/vcl/qt/radiogroup.h"
#include "runtime_env.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(RadioGroup, FillsColumnsTopToBottomAndSignalsOnlyChanges)
{
    TestTempDir();
    Vcl::TRadioGroup group("g", nullptr);
    QFont f = group.font();
    f.setPixelSize(16);
    group.setFont(f);
    group.resize(437, 98);
    group.SetColumns(2);
    group.SetItems({"a", "b", "c", "d", "e"});
    // Three rows: a b c in the first column, d e in the second; cells of (437 - 10) / 2 = 213 by
    // (98 - 16 - 5) / 3 = 25, the first row below the caption's 16 + 1 pixels.
    const QPoint expected[] = {{8, 18}, {8, 43}, {8, 68}, {221, 18}, {221, 43}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(group.Button(i)->pos(), expected[i]) << i;

    int clicks = 0;
    QObject::connect(&group, &Vcl::TRadioGroup::Click, [&] { ++clicks; });
    EXPECT_EQ(group.ItemIndex(), -1);
    group.Button(3)->click();
    group.Button(3)->click(); // no change, no Click
    EXPECT_EQ(group.ItemIndex(), 3);
    EXPECT_EQ(clicks, 1);
    group.SetItemIndex(1); // set by the program: a change all the same
    EXPECT_EQ(clicks, 2);
    group.SetItemIndex(-1);
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_EQ(clicks, 3);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(group.Button(i)->isChecked());
}

TEST(Button, EnterAndEscapeFromAnyControlReachTheDefaultAndCancelButtons)
{
    TestTempDir();
    Vcl::TForm form(nullptr);
    auto* edit = new QLineEdit(&form);
    auto* ok = new Vcl::TButton("OK", &form);
    ok->SetDefault(true);
    ok->SetModalResult(Vcl::mrOk);
    auto* cancel = new Vcl::TButton("Cancel", &form);
    cancel->SetCancel(true);
    cancel->SetModalResult(Vcl::mrCancel);
    cancel->move(0, 40);

    const struct {
        bool okEnabled;
        Qt::Key key;
        int result;
    } cases[] = {{true, Qt::Key_Return, Vcl::mrOk}, {true, Qt::Key_Enter, Vcl::mrOk},
                 {true, Qt::Key_Escape, Vcl::mrCancel}, {false, Qt::Key_Escape, Vcl::mrCancel}};
    for (const auto& c : cases) {
        ok->setEnabled(c.okEnabled);
        QTimer::singleShot(0, [&] { QTest::keyClick(edit, c.key); });
        EXPECT_EQ(form.ShowModal(), c.result);
    }
    // Enter with the default button disabled leaves the form open.
    ok->setEnabled(false);
    QTimer::singleShot(0, [&] {
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(form.ModalResult(), Vcl::mrNone);
        QTest::keyClick(edit, Qt::Key_Escape);
    });
    EXPECT_EQ(form.ShowModal(), Vcl::mrCancel);
}

} // namespace
