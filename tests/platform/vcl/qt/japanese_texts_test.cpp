// The dialogs the program takes from Qt read Japanese: with Qt's catalogue and the program's own loaded,
// no text they show holds an English word beyond file names, paths, units and designations.
#include "platform/vcl/qt/application.h"
#include "platform/vcl/qt/filedialogs.h"
#include "platform/vcl/qt/messagebox.h"
#include "platform/vcl/qt/printer.h"
#include "platform/vcl/qt/printersetup.h"
#include "platform/vcl/qt/kept_texts.h"
#include "platform/vcl/qt/runtime_env.h"
#include "platform/win32/drives.h"
#include "support/answer_dialog.h"
#include "support/english_texts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QHeaderView>
#include <QToolButton>
#include <QTranslator>
#include <QTreeView>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

void ExpectJapanese(const QWidget& window)
{
    for (const AShownText& shown : EnglishTexts(window))
        ADD_FAILURE() << shown.Describe();
}

// Shows a file dialog's detail view once it lists the folder's entries (Qt reads them in the background).
void ShowDetails(QFileDialog& d, int entries)
{
    d.setViewMode(QFileDialog::Detail);
    auto* view = d.findChild<QTreeView*>("treeView");
    ASSERT_NE(view, nullptr);
    for (QDeadlineTimer wait(5000); view->model()->rowCount(view->rootIndex()) < entries && !wait.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_GE(view->model()->rowCount(view->rootIndex()), entries);
}

struct JapaneseDialogs : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(LoadJapaneseQtTexts()) << "a catalogue is missing"; }
    AKeptTexts texts;
};

// The open and save dialogs, plain and with the picture preview, in their detail view.
TEST_F(JapaneseDialogs, FileDialogs)
{
    const std::string root = TestTempDir() + "/texts";
    std::filesystem::create_directories(root + "/folder");
    std::ofstream(root + "/picture.jpg") << "x";
    w32::ReloadDriveTable();
    const std::function<std::unique_ptr<Vcl::TOpenDialog>()> makers[] = {
        [] { return std::make_unique<Vcl::TOpenDialog>(nullptr); },
        [] { return std::make_unique<Vcl::TSaveDialog>(nullptr); },
        [] { return std::make_unique<Vcl::TOpenPictureDialog>(nullptr); },
        [] { return std::make_unique<Vcl::TSavePictureDialog>(nullptr); },
    };
    int shown = 0;
    for (const auto& make : makers) {
        std::unique_ptr<Vcl::TOpenDialog> dialog = make();
        dialog->Filter = "JPEG (*.jpg)|*.jpg|BMP (*.bmp)|*.bmp";
        dialog->InitialDir = "T:\\texts";
        Vcl::SetFileDialogDriver([&](QFileDialog& d) {
            ShowDetails(d, 2);
            ExpectJapanese(d);
            ++shown;
            d.reject();
        });
        dialog->Execute();
    }
    Vcl::SetFileDialogDriver(nullptr);
    EXPECT_EQ(shown, 4);
}

// The print dialog with its option pages, and the box it shows before it writes over a chosen file.
TEST_F(JapaneseDialogs, PrintDialogAndItsQuestion)
{
    const QString file = QString::fromStdString(TestTempDir() + "/texts-print.pdf");
    std::ofstream(file.toStdString()) << "x";
    QPrinter& printer = Printers::ProgramPrinter().Device();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    bool asked = false;
    AnswerDialog<QPrintDialog>([&](QPrintDialog* d) {
        ExpectJapanese(*d);
        AnswerDialog<QMessageBox>([&](QMessageBox* box) {
            asked = true;
            ExpectJapanese(*box);
            box->reject();
        });
        // The print button checks the chosen file first.
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        d->reject();
    });
    Printers::APrintChoice choice;
    Printers::PrinterDialogs()->ExecutePrint(0, 1, choice);
    EXPECT_TRUE(asked);
}

// The file dialog that the print dialog's 「…」 browses with: Japanese sizes and dates, and the columns
// after the names wide enough for their texts.
TEST_F(JapaneseDialogs, PrintDialogsFileDialog)
{
    const std::string folder = TestTempDir() + "/texts-browse";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Qt's own first column widths, none kept from an earlier dialog.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(folder + "/settings"));
    std::ofstream(folder + "/small.pdf") << "%PDF-";
    QPrinter& printer = Printers::ProgramPrinter().Device();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(folder + "/out.pdf"));
    bool browsed = false;
    AnswerDialog<QPrintDialog>([&](QPrintDialog* d) {
        AnswerDialog<QFileDialog>([&](QFileDialog* browse) {
            browsed = true;
            ShowDetails(*browse, 1);
            ExpectJapanese(*browse);
            // Qt's first size for it on a desktop.
            browse->resize(638, 437);
            QCoreApplication::processEvents();
            auto* view = browse->findChild<QTreeView*>("treeView");
            for (int column = 1; column < view->header()->count(); ++column)
                EXPECT_GE(view->header()->sectionSize(column), static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column))
                    << column;
            browse->reject();
        });
        auto* button = d->findChild<QToolButton*>("fileBrowser");
        ASSERT_NE(button, nullptr);
        button->click();
        d->reject();
    });
    Printers::APrintChoice choice;
    Printers::PrinterDialogs()->ExecutePrint(0, 1, choice);
    EXPECT_TRUE(browsed);
}

// The printer setup for every printer, and the file dialog it browses with.
TEST_F(JapaneseDialogs, PrinterSetupAndItsFileDialog)
{
    const std::string folder = TestTempDir() + "/texts-setup";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/small.pdf") << "%PDF-";
    bool browsed = false;
    AnswerDialog<TPrinterSetupDialog>([&](TPrinterSetupDialog* d) {
        for (int i = 0; i < d->PrinterBox()->count(); ++i) {
            d->PrinterBox()->setCurrentIndex(i);
            ExpectJapanese(*d);
        }
        d->FileEdit()->setText(QString::fromStdString(folder + "/small.pdf"));
        AnswerDialog<QFileDialog>([&](QFileDialog* browse) {
            browsed = true;
            ShowDetails(*browse, 1);
            ExpectJapanese(*browse);
            browse->reject();
        });
        d->BrowseButton()->click();
        d->reject();
    });
    Printers::PrinterDialogs()->ExecuteSetup(0);
    EXPECT_TRUE(browsed);
}

// Where Qt's Japanese catalogue is missing, the program's own still gives the texts it holds.
TEST(JapaneseTexts, TheProgramsOwnCatalogueStandsWithoutQts)
{
    const auto text = [](const char* context, const char* source) {
        return QCoreApplication::translate(context, source).toStdString();
    };
    const AKeptTexts texts;
    const auto unload = [] {
        qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly));
    };
    unload();
    EXPECT_FALSE(LoadJapaneseQtTexts(QString::fromStdString(TestTempDir() + "/no-catalogues")));
    EXPECT_EQ(text("QPlatformTheme", "Cancel"), "Cancel") << "Qt's is missing";
    EXPECT_EQ(text("QAbstractFileIconProvider", "Drive"), "ドライブ");
    unload();
    EXPECT_TRUE(LoadJapaneseQtTexts());
    EXPECT_EQ(text("QPlatformTheme", "Cancel"), "キャンセル");
    EXPECT_EQ(text("QAbstractFileIconProvider", "Drive"), "ドライブ");
}

TEST_F(JapaneseDialogs, MessageBoxes)
{
    for (UINT flags : {MB_OK | MB_ICONHAND, MB_OKCANCEL | MB_ICONQUESTION, MB_YESNO | MB_ICONEXCLAMATION,
                       MB_YESNOCANCEL | MB_ICONASTERISK}) {
        AMessageBoxLayout layout = BuildMessageBox(nullptr, QStringLiteral(u"本文"), QStringLiteral(u"題"), flags);
        ExpectJapanese(*layout.box);
    }
}

} // namespace
