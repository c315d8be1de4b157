#include "main_fixture.h"

#include "lib/Appversion.h"
#include "platform/vcl/qt/button.h"
#include "platform/vcl/qt/desktop.h"
#include "platform/vcl/qt/panel.h"
#include "platform/vcl/qt/qtext.h"
#include "support/screenshot_check.h"
#include "support/shown_form.h"
#include "ui/main/AboutDialog.h"
#include "ui/main/ToolbarImages.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <sys/utsname.h>

namespace {

using AboutDialog = AMainDialogTest;

QString Text(const AMString& s)
{
    return QStringFromSjisLossy(s.CStr());
}

// The texts come from the program's version block (the test program carries the program's own) and from
// the system; the system rows stand at their fixed places.
TEST_F(AboutDialog, ShowsTheVersionBlockAndTheSystem)
{
    TDialogAbout d(nullptr);
    EXPECT_EQ(d.windowTitle(), QStringLiteral(u"バージョン情報"));
    EXPECT_EQ(d.windowType(), Qt::Tool); // the tool-window border
    EXPECT_EQ(d.InfoAppName->text(), "Vorenta Glimmerpress");
    EXPECT_EQ(d.InfoAppVersion->text(), "1, 0, 0, 0");
    EXPECT_EQ(d.InfoCopyright->text(), "Copyright (C) Vorenta. All rights reserved.");
    EXPECT_EQ(d.LabelAppVersion->text(), QStringLiteral(u"バージョン"));

    AAppVersion version(AFileName::ModuleFileName(nullptr));
    EXPECT_EQ(d.InfoOsName->text(), Text(version.GetOSName()));
    // The running system's own name and version.
    utsname u;
    ASSERT_EQ(::uname(&u), 0);
    EXPECT_EQ(d.InfoOsName->text(), QString::fromLatin1(u.sysname) + " " + d.InfoOsVersion->text());
    EXPECT_EQ(d.InfoOsVersion->text(),
              Text(version.GetOSMajorText() + "." + version.GetOSMinorText() + "." + version.GetOSBuildText()));
    EXPECT_EQ(d.InfoComputerName->text(), Text(GetComputerNameText()));
    EXPECT_EQ(d.InfoComputerUser->text(), Text(GetUserNameText()));
    EXPECT_FALSE(d.InfoComputerUser->text().isEmpty());

    const QLabel* rows[4][2] = {{d.LabelOsName, d.InfoOsName},
                                {d.LabelOsVersion, d.InfoOsVersion},
                                {d.LabelComputerName, d.InfoComputerName},
                                {d.LabelComputerUser, d.InfoComputerUser}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i][0]->pos(), QPoint(68, 12 + 20 * i));
        EXPECT_EQ(rows[i][1]->pos(), QPoint(240, 12 + 20 * i));
    }
    EXPECT_EQ(d.PanelAppInfo->size(), QSize(454, 81));
    EXPECT_EQ(d.PanelSystemInfo->size(), QSize(454, 97));
    EXPECT_EQ(d.width(), 470);
}

// The application panel shows the program's icon, the one the program gives all its windows.
TEST_F(AboutDialog, ShowsTheProgramIcon)
{
    const QIcon before = QGuiApplication::windowIcon();
    QGuiApplication::setWindowIcon(MakeProgramIcon());
    TDialogAbout d(nullptr);
    QGuiApplication::setWindowIcon(before);
    ASSERT_FALSE(d.ImageMainIcon->pixmap().isNull());
    EXPECT_EQ(d.ImageMainIcon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
              DrawProgramIcon(32).toImage().convertToFormat(QImage::Format_ARGB32));
}

// It opens folded; the system button unfolds the panel with a margin of 5 below it and folds it again.
TEST_F(AboutDialog, SystemPanelFoldsAndUnfolds)
{
    TDialogAbout d(nullptr);
    d.show();
    const int top = d.PanelSystemInfo->y();
    EXPECT_EQ(d.ClientHeight(), top - 5);
    EXPECT_GT(top, d.ButtonOk->geometry().bottom());
    d.ButtonSystemInfo->click();
    EXPECT_EQ(d.ClientHeight(), top + d.PanelSystemInfo->height() + 5);
    const QImage shot = d.grab().toImage();
    ASSERT_TRUE(shot.save(QString::fromStdString(dir + "/about.png")));
    EXPECT_EQ(shot.size(), QSize(470, top + 97 + 5));
    for (QLabel* label : {d.LabelAppVersion, d.LabelOsName, d.LabelComputerName, d.LabelComputerUser}) {
        const QRect r(label->mapTo(&d, QPoint(0, 0)), label->size());
        EXPECT_TRUE(DrawsJapanese(shot, r, label->font(), label->text()));
    }
    // The focused button takes Enter, not the default OK.
    d.ButtonSystemInfo->setFocus();
    QTest::keyClick(d.ButtonSystemInfo, Qt::Key_Return);
    EXPECT_EQ(d.ClientHeight(), top - 5);
    EXPECT_EQ(d.ModalResult(), Vcl::mrNone);
}

// Execute centres the dialog in the work area without an owner, on the owner with one, and ends with OK,
// Enter or Escape.
TEST_F(AboutDialog, ExecuteCentresAndEndsWithOk)
{
    InstallQtDesktop();
    SetDesktopMetricsSource([] {
        ADesktopMetrics m;
        m.workArea = RECT{0, 0, 1000, 700};
        return m;
    });
    // The outer frame is centred: the client area and the window manager's frame.
    QPoint placed;
    QSize outer;
    WhenShown<TDialogAbout>([&](TDialogAbout& d) {
        placed = QPoint(d.Left(), d.Top());
        outer = QSize(d.Width(), d.Height());
        EXPECT_EQ(QSize(d.ClientWidth(), d.ClientHeight()), QSize(470, 121));
        d.ButtonOk->click();
    });
    TDialogAbout::Execute(nullptr);
    EXPECT_EQ(placed, QPoint(500 - outer.width() / 2, 350 - outer.height() / 2)); // halves truncated

    Vcl::TForm owner(nullptr);
    owner.SetBounds(100, 100, 300, 200);
    owner.show();
    WhenShown<TDialogAbout>([&](TDialogAbout& d) {
        placed = QPoint(d.Left(), d.Top());
        QTest::keyClick(&d, Qt::Key_Return);
        EXPECT_EQ(d.ModalResult(), Vcl::mrOk);
    });
    TDialogAbout::Execute(&owner);
    EXPECT_EQ(placed, QPoint(250 - outer.width() / 2, 200 - outer.height() / 2));

    // Escape closes it as it closes every dialog.
    WhenShown<TDialogAbout>([&](TDialogAbout& d) {
        d.ButtonSystemInfo->setFocus();
        QTest::keyClick(d.ButtonSystemInfo, Qt::Key_Escape);
        EXPECT_NE(d.ModalResult(), Vcl::mrNone);
    });
    TDialogAbout::Execute(&owner);
    SetDesktopMetricsSource(nullptr);
    SetGuiDesktop(nullptr);
}

} // namespace
