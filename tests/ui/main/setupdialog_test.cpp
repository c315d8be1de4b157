#include "main_fixture.h"

#include "lib/Containers.h"
#include "platform/vcl/qt/button.h"
#include "platform/vcl/qt/panel.h"
#include "platform/vcl/qt/qtext.h"
#include "platform/vcl/qt/trackbar.h"
#include "platform/vcl/qt/updown.h"
#include "support/screenshot_check.h"
#include "support/shown_form.h"
#include "ui/colorpicker/ColorSelectionForm.h"
#include "ui/main/SetupDialog.h"
#include "ui/services/Messagetext.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTest>

#include <functional>

namespace {

using SetupDialog = AMainDialogTest;

struct APreferenceValues {
    bool undoInfinite;
    int undoBuffer;
    bool usePictureDialog;
    int memoryType;
    bool allowMultiOpen;
    int bgColor;
    bool colorFullDialog;
};

void Store(const APreferenceValues& v)
{
    APreference* p = APreference::Instance();
    p->UndoInfinite = v.undoInfinite;
    p->UndoBuffer = v.undoBuffer;
    p->UsePictureDialog = v.usePictureDialog;
    p->MemoryType = v.memoryType;
    p->AllowMultiOpen = v.allowMultiOpen;
    p->BgColor = v.bgColor;
    p->ColorFullDialog = v.colorFullDialog;
}

void ExpectStored(const APreferenceValues& v)
{
    const APreference* p = APreference::Instance();
    EXPECT_EQ(p->UndoInfinite, v.undoInfinite);
    EXPECT_EQ(p->UndoBuffer, v.undoBuffer);
    EXPECT_EQ(p->UsePictureDialog, v.usePictureDialog);
    EXPECT_EQ(p->MemoryType, v.memoryType);
    EXPECT_EQ(p->AllowMultiOpen, v.allowMultiOpen);
    EXPECT_EQ(p->BgColor, v.bgColor);
    EXPECT_EQ(p->ColorFullDialog, v.colorFullDialog);
}

// Shows the dialog as the main window does, runs `act` on it while it is shown; returns the modal result.
int RunSetup(std::function<void(TDialogSetup&)> act)
{
    _TK::ASharedPtr<TDialogSetup> dialog(new TDialogSetup(nullptr));
    WhenShown<TDialogSetup>(std::move(act));
    return dialog->ShowModal();
}

int CheckedMemoryButton(const TDialogSetup& d)
{
    return d.RadioMemSystem->isChecked() ? 0 : d.RadioMemFileExp->isChecked() ? 1 : d.RadioMemFileCmp->isChecked() ? 2 : -1;
}

// Every preference goes through the controls and back: untouched values come back unchanged whether the
// dialog ends with Close or the close box; changed controls are stored.
TEST_F(SetupDialog, RoundTripOfEveryPreference)
{
    struct Case {
        const char* what;
        APreferenceValues before;
        std::function<void(TDialogSetup&)> change; // may be empty
        bool closeBox;
        APreferenceValues after;
    };
    const APreferenceValues defaults{false, 5, false, 0, true, 0x808080, true};
    const APreferenceValues flipped{true, 12, true, 2, false, 0x123456, false};
    const Case cases[] = {
        {"defaults, Close", defaults, {}, false, defaults},
        {"all flipped, close box", flipped, {}, true, flipped},
        {"every control changed",
         defaults,
         [](TDialogSetup& d) {
             d.CheckUndoFinite->click();
             d.CheckOpenPictureDialog->click();
             d.RadioMemFileCmp->click();
             d.CheckAllowMultiOpen->click();
             d.CheckColorModify->click();
         },
         true,
         {true, 5, true, 2, false, 0x808080, false}},
        {"depth stepped", defaults,
         [](TDialogSetup& d) {
             d.UpDownUndo->ButtonUp->click();
             d.UpDownUndo->ButtonUp->click();
         },
         false,
         {false, 7, false, 0, true, 0x808080, true}},
        // A memory mode the page does not know shows no button and stays.
        {"unknown memory mode", {false, 5, false, 7, true, 0x808080, true}, {}, false,
         {false, 5, false, 7, true, 0x808080, true}},
        // A depth the up-down cannot show is kept unless the user moves it.
        {"depth 50 untouched", {false, 50, false, 0, true, 0x808080, true}, {}, false,
         {false, 50, false, 0, true, 0x808080, true}},
        {"depth 50 stepped down", {false, 50, false, 0, true, 0x808080, true},
         [](TDialogSetup& d) { d.UpDownUndo->ButtonDown->click(); }, false, {false, 19, false, 0, true, 0x808080, true}},
        {"depth 0 untouched", {false, 0, false, 0, true, 0x808080, true}, {}, true,
         {false, 0, false, 0, true, 0x808080, true}},
        // A colour code with a high byte comes back as the colour of its low bytes.
        {"system colour code", {false, 5, false, 1, true, static_cast<int>(0xFF00000F), true}, {}, false,
         {false, 5, false, 1, true, 0x00000F, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store(c.before);
        const int result = RunSetup([&](TDialogSetup& d) {
            const APreferenceValues& b = c.before;
            EXPECT_EQ(d.CheckUndoFinite->isChecked(), !b.undoInfinite);
            EXPECT_EQ(d.UpDownUndo->isVisibleTo(&d), !b.undoInfinite);
            EXPECT_EQ(d.EditUndo->isVisibleTo(&d), !b.undoInfinite);
            EXPECT_EQ(d.LabelUndo->isVisibleTo(&d), !b.undoInfinite);
            EXPECT_EQ(d.UpDownUndo->Position(), std::clamp(b.undoBuffer, 1, 20));
            EXPECT_EQ(d.EditUndo->text().toInt(), std::clamp(b.undoBuffer, 1, 20));
            EXPECT_EQ(d.CheckOpenPictureDialog->isChecked(), b.usePictureDialog);
            EXPECT_EQ(CheckedMemoryButton(d), b.memoryType <= 2 ? b.memoryType : -1);
            EXPECT_EQ(d.CheckAllowMultiOpen->isChecked(), b.allowMultiOpen);
            EXPECT_EQ(d.PanelBgcolor->Color(), b.bgColor & 0xFFFFFF);
            EXPECT_EQ(d.CheckColorModify->isChecked(), b.colorFullDialog);
            if (c.change)
                c.change(d);
            if (c.closeBox)
                d.close();
            else
                d.ButtonClose->click();
        });
        EXPECT_EQ(result, c.closeBox ? Vcl::mrCancel : Vcl::mrOk);
        ExpectStored(c.after);
    }
}

// Ctrl+Tab and Ctrl+Shift+Tab turn the pages round the end from the moment the dialog opens, wherever the
// focus is inside it: the keys go to the window as a user's keys do, to whatever has the focus.
TEST_F(SetupDialog, CtrlTabTurnsThePagesFromTheStartWhereverTheFocusIs)
{
    RunSetup([](TDialogSetup& d) {
        QApplication::setActiveWindow(&d);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        auto turn = [&](bool forward) {
            if (forward)
                QTest::keyClick(d.windowHandle(), Qt::Key_Tab, Qt::ControlModifier);
            else
                QTest::keyClick(d.windowHandle(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            return d.PageControl->ActivePageIndex();
        };
        ASSERT_EQ(d.PageControl->ActivePageIndex(), 0);
        EXPECT_EQ(turn(true), 1); // the focus as the dialog opened
        d.RadioMemFileExp->setFocus(); // a control on the page
        EXPECT_EQ(turn(true), 2);
        EXPECT_EQ(turn(false), 1);
        d.ButtonClose->setFocus(); // below the pages
        EXPECT_EQ(turn(false), 0);
        EXPECT_EQ(turn(false), 4);
        EXPECT_EQ(turn(true), 0);
        d.ButtonClose->click();
    });
}

// The depth: a read-only edit of 45 pixels with a horizontal up-down at its right, whose left arrow
// lowers and right arrow raises it within 1 to 20 (no wrap), as do the Up and Down keys in the edit.
TEST_F(SetupDialog, DepthStepsWithinOneToTwentyAndEscapeDoesNotClose)
{
    RunSetup([](TDialogSetup& d) {
        EXPECT_TRUE(d.EditUndo->isReadOnly());
        EXPECT_EQ(d.EditUndo->width(), 45);
        EXPECT_EQ(d.UpDownUndo->geometry().topLeft(), d.EditUndo->geometry().topRight() + QPoint(1, 0));
        EXPECT_EQ(d.UpDownUndo->height(), d.EditUndo->height());
        EXPECT_LT(d.UpDownUndo->ButtonDown->x(), d.UpDownUndo->ButtonUp->x());
        EXPECT_NE(d.EditUndo->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        const struct {
            int from;
            std::function<void()> step;
            int to;
        } steps[] = {
            {5, [&] { d.UpDownUndo->ButtonUp->click(); }, 6},
            {5, [&] { d.UpDownUndo->ButtonDown->click(); }, 4},
            {5, [&] { QTest::keyClick(d.EditUndo, Qt::Key_Up); }, 6},
            {5, [&] { QTest::keyClick(d.EditUndo, Qt::Key_Down); }, 4},
            {1, [&] { d.UpDownUndo->ButtonDown->click(); }, 1},
            {20, [&] { d.UpDownUndo->ButtonUp->click(); }, 20},
            {20, [&] { QTest::keyClick(d.EditUndo, Qt::Key_Up); }, 20},
        };
        for (const auto& s : steps) {
            d.UpDownUndo->SetPosition(s.from);
            s.step();
            EXPECT_EQ(d.UpDownUndo->Position(), s.to) << "from " << s.from;
            EXPECT_EQ(d.EditUndo->text(), QString::number(s.to));
        }
        d.CheckUndoFinite->click();
        EXPECT_FALSE(d.UpDownUndo->isVisibleTo(&d));
        EXPECT_FALSE(d.EditUndo->isVisibleTo(&d));
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_EQ(d.ModalResult(), Vcl::mrNone); // no Cancel button: Escape does nothing
        d.ButtonClose->click();
    });
    EXPECT_EQ(APreference::Instance()->UndoBuffer, 20);
    EXPECT_TRUE(APreference::Instance()->UndoInfinite);
}

// The background colour is chosen in the colour picker, which gets the panel's colour; the preference
// changes only when the dialog closes, and a cancelled pick leaves the panel alone.
TEST_F(SetupDialog, BackgroundColourThroughThePicker)
{
    APreference::Instance()->BgColor = static_cast<int>(0x80FF0000); // a code with a high byte
    RunSetup([](TDialogSetup& d) {
        TColor seen = -1;
        WhenShown<TFormColorSelection>([&](TFormColorSelection& p) {
            seen = p.GetColor();
            p.TrackBarG->setValue(0x40);
            p.ButtonCancel->click();
        });
        d.ButtonSelBgcolor->click();
        EXPECT_EQ(seen, 0xFF0000); // masked before the picker sees it
        EXPECT_EQ(d.PanelBgcolor->Color(), 0xFF0000);

        WhenShown<TFormColorSelection>([](TFormColorSelection& p) {
            EXPECT_EQ(p.PageControl->ActivePage(), p.SheetBasic); // blue
            p.TrackBarG->setValue(0x40);
            p.ButtonOk->click();
        });
        // The focused button takes Enter.
        d.PageControl->SetActivePage(d.SheetColor);
        d.ButtonSelBgcolor->setFocus();
        QTest::keyClick(d.ButtonSelBgcolor, Qt::Key_Return);
        EXPECT_EQ(d.PanelBgcolor->Color(), 0xFF4000);
        EXPECT_EQ(APreference::Instance()->BgColor, static_cast<int>(0x80FF0000));
        d.close();
    });
    EXPECT_EQ(APreference::Instance()->BgColor, 0xFF4000);
}

TEST_F(SetupDialog, PagesAndHelpTexts)
{
    TDialogSetup d(nullptr);
    EXPECT_EQ(d.windowTitle(), QStringLiteral(u"設定"));
    EXPECT_EQ(d.size(), QSize(612, 418));
    EXPECT_EQ(d.windowType(), Qt::Tool); // the tool-window border
    const char16_t* captions[] = {u"元に戻す", u"メモリー管理", u"開く/保存する", u"色合いの変更", u"色"};
    ASSERT_EQ(d.PageControl->PageCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(d.PageControl->PageCaption(i), QString::fromUtf16(captions[i]));
    EXPECT_EQ(d.PageControl->ActivePage(), d.SheetUndo);
    const std::pair<QPlainTextEdit*, int> helps[] = {
        {d.HelpUndo, 118}, {d.HelpOpen, 119}, {d.HelpMemory, 120}, {d.HelpColorModify, 121}};
    const int paragraphs[] = {4, 1, 5, 2};
    for (int i = 0; i < 4; ++i) {
        QPlainTextEdit* memo = helps[i].first;
        SCOPED_TRACE(helps[i].second);
        EXPECT_TRUE(memo->isReadOnly());
        EXPECT_EQ(memo->geometry(), QRect(56, 138, 488, 185));
        QString expected = QStringFromSjisLossy(MessageText(helps[i].second).CStr());
        expected.replace("\r\n", "\n");
        EXPECT_EQ(memo->toPlainText(), expected);
        EXPECT_EQ(memo->toPlainText().split("\n\n").size(), paragraphs[i]);
    }
    EXPECT_TRUE(d.HelpUndo->toPlainText().startsWith(QStringLiteral(u"アンドゥバッファとは")));
}

// Each page grabbed to a PNG file in the test's temporary folder (kept nowhere else), checked for its size
// and its Japanese texts.
TEST_F(SetupDialog, ScreenshotsShowTheJapaneseTexts)
{
    TDialogSetup d(nullptr);
    d.show();
    QWidget* tabs = d.PageControl->Selectors();
    for (int page = 0; page < d.PageControl->PageCount(); ++page) {
        d.PageControl->SetActivePageIndex(page);
        const QImage shot = d.grab().toImage();
        ASSERT_TRUE(shot.save(QString::fromStdString(dir + "/setup-" + std::to_string(page) + ".png")));
        EXPECT_EQ(shot.size(), QSize(612, 418));
        const QRect tab = d.PageControl->SelectorRect(page).translated(tabs->mapTo(&d, QPoint(0, 0)));
        EXPECT_TRUE(DrawsJapanese(shot, tab, tabs->font(), d.PageControl->PageCaption(page)));
        for (QAbstractButton* b : d.PageControl->ActivePage()->findChildren<QAbstractButton*>()) {
            if (b->text() == "Close" || !b->isVisibleTo(&d))
                continue;
            const QRect r(b->mapTo(&d, QPoint(0, 0)), b->size());
            EXPECT_TRUE(DrawsJapanese(shot, r, b->font(), b->text()));
        }
        for (QPlainTextEdit* memo : d.PageControl->ActivePage()->findChildren<QPlainTextEdit*>()) {
            const QRect r(memo->mapTo(&d, QPoint(0, 0)), QSize(memo->width() - 20, 40)); // the first lines
            EXPECT_TRUE(DrawsJapanese(shot, r, memo->font(), memo->toPlainText().left(20)));
        }
    }
    d.PageControl->SetActivePageIndex(0);
    const QImage shot = d.grab().toImage();
    const QRect label(d.LabelUndo->mapTo(&d, QPoint(0, 0)), d.LabelUndo->size());
    EXPECT_TRUE(DrawsJapanese(shot, label, d.LabelUndo->font(), d.LabelUndo->text()));
}

} // namespace
