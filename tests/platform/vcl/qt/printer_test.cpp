// The Qt printer of the layer on PDF output: its metrics, its jobs and what it refuses to draw.
#include "platform/vcl/qt/printer.h"
#include "platform/vcl/qt/printersetup.h"
#include "platform/vcl/qt/runtime_env.h"
#include "support/answer_dialog.h"

#include <QDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// A4 (595 x 842 points) at 600 dpi into a PDF file, with margins of 9, 6, 12 and 18 points (left, top,
// right, bottom). Qt keeps page geometry in whole points.
std::unique_ptr<QPrinter> PdfPrinter(const std::string& file, QPageLayout::Orientation orientation = QPageLayout::Portrait)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(file));
    printer->setResolution(600);
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(9, 6, 12, 18),
                                       QPageLayout::Point));
    return printer;
}

int Pixels(double points)
{
    return static_cast<int>(std::lround(points * 600 / 72));
}

int Millimetres(double points)
{
    return static_cast<int>(std::lround(points * 25.4 / 72));
}

TEST(QtPrinter, MetricsOfThePage)
{
    const std::string file = TestTempDir() + "/metrics.pdf";
    struct Case {
        QPageLayout::Orientation orientation;
        double paperWidth, paperHeight; // points
    } cases[] = {{QPageLayout::Portrait, 595, 842}, {QPageLayout::Landscape, 842, 595}};
    for (const Case& c : cases) {
        Printers::TQtPrinter printer(PdfPrinter(file, c.orientation));
        EXPECT_EQ(printer.GetDeviceCaps(RASTERCAPS) & RC_STRETCHDIB, RC_STRETCHDIB);
        EXPECT_EQ(printer.GetDeviceCaps(LOGPIXELSX), 600);
        EXPECT_EQ(printer.GetDeviceCaps(LOGPIXELSY), 600);
        EXPECT_NEAR(printer.GetDeviceCaps(PHYSICALWIDTH), Pixels(c.paperWidth), 1);
        EXPECT_NEAR(printer.GetDeviceCaps(PHYSICALHEIGHT), Pixels(c.paperHeight), 1);
        EXPECT_NEAR(printer.GetDeviceCaps(PHYSICALOFFSETX), Pixels(9), 1);
        EXPECT_NEAR(printer.GetDeviceCaps(PHYSICALOFFSETY), Pixels(6), 1);
        EXPECT_NEAR(printer.GetDeviceCaps(HORZRES), Pixels(c.paperWidth - 21), 1);
        EXPECT_NEAR(printer.GetDeviceCaps(VERTRES), Pixels(c.paperHeight - 24), 1);
        EXPECT_NEAR(printer.GetDeviceCaps(HORZSIZE), Millimetres(c.paperWidth - 21), 1);
        EXPECT_NEAR(printer.GetDeviceCaps(VERTSIZE), Millimetres(c.paperHeight - 24), 1);
        EXPECT_EQ(printer.GetDeviceCaps(12345), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(QtPrinter, NothingToPrintIntoIsAFailure)
{
    Printers::TQtPrinter printer(PdfPrinter(""));
    EXPECT_FALSE(printer.Usable());
    EXPECT_THROW(printer.GetDeviceCaps(LOGPIXELSX), Printers::EPrinter);
    EXPECT_THROW(printer.BeginDoc(), Printers::EPrinter);
    EXPECT_FALSE(printer.Printing());
}

TEST(QtPrinter, AJobReachesItsFileOnlyWhenEnded)
{
    const std::string file = TestTempDir() + "/job.pdf";
    Printers::TQtPrinter printer(PdfPrinter(file));
    Graphics::TBitmap bitmap(16, 8);

    EXPECT_EQ(printer.StretchDIBits(0, 0, 160, 80, 0, 0, 16, 8, bitmap, SRCCOPY), 0); // no job open
    EXPECT_THROW(printer.EndDoc(), Printers::EPrinter);

    printer.BeginDoc();
    EXPECT_THROW(printer.BeginDoc(), Printers::EPrinter); // one job at a time
    EXPECT_EQ(printer.StretchDIBits(0, 0, 160, 80, 0, 0, 16, 8, bitmap, SRCCOPY), 8);
    printer.Abort();
    EXPECT_FALSE(printer.Printing());
    EXPECT_FALSE(std::filesystem::exists(file));

    printer.SetTitle("a.jpg - job");
    printer.BeginDoc();
    const struct {
        int x, y, w, h, sx, sy, sw, sh;
        DWORD rop;
    } refused[] = {
        {0, 0, 0, 80, 0, 0, 16, 8, SRCCOPY},      {0, 0, 160, 80, 0, 0, 17, 8, SRCCOPY},
        {0, 0, 160, 80, -1, 0, 16, 8, SRCCOPY},   {0, 0, 160, 80, 4, 4, 16, 8, SRCCOPY},
        {0, 0, 160, 80, 0, 0, 16, 0, SRCCOPY},    {0, 0, 160, 80, 0, 0, 16, 8, 0x00EE0086},
    };
    for (const auto& r : refused)
        EXPECT_EQ(printer.StretchDIBits(r.x, r.y, r.w, r.h, r.sx, r.sy, r.sw, r.sh, bitmap, r.rop), 0);
    Graphics::TBitmap empty;
    EXPECT_EQ(printer.StretchDIBits(0, 0, 160, 80, 0, 0, 1, 1, empty, SRCCOPY), 0);
    EXPECT_EQ(printer.StretchDIBits(100, 100, 160, 80, 4, 2, 12, 6, bitmap, SRCCOPY), 6);
    printer.EndDoc();
    EXPECT_FALSE(printer.Printing());
    EXPECT_GT(std::filesystem::file_size(file), 0u);
}

// Into a file, each job of one print is a document of its own: the chosen file, then the first numbered
// names beside it that no file has, so that no other file is replaced; a new print (the print dialog)
// starts again at the chosen name.
TEST(QtPrinter, LaterJobsIntoAFileGoToTheFirstFreeNumberedFiles)
{
    const std::string dir = TestTempDir() + "/numbered";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto contents = [&](const char* name) {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::ofstream(dir + "/out-2.pdf", std::ios::binary) << "not ours\n";
    std::ofstream(dir + "/out-4.pdf", std::ios::binary) << "nor this";
    Printers::TQtPrinter printer(PdfPrinter(dir + "/out.pdf"));
    Graphics::TBitmap bitmap(16, 8);
    const auto job = [&] {
        printer.BeginDoc();
        EXPECT_EQ(printer.StretchDIBits(0, 0, 160, 80, 0, 0, 16, 8, bitmap, SRCCOPY), 8);
        printer.EndDoc();
    };
    for (int i = 0; i < 3; ++i)
        job();
    for (const char* name : {"out.pdf", "out-3.pdf", "out-5.pdf"})
        EXPECT_EQ(contents(name).substr(0, 5), "%PDF-") << name;
    EXPECT_EQ(contents("out-2.pdf"), "not ours\n");
    EXPECT_EQ(contents("out-4.pdf"), "nor this");
    EXPECT_EQ(printer.Device().outputFileName().toStdString(), dir + "/out.pdf");

    std::filesystem::remove(dir + "/out.pdf");
    printer.StartFileJobs();
    job();
    job();
    EXPECT_TRUE(std::filesystem::exists(dir + "/out.pdf"));
    EXPECT_EQ(contents("out-6.pdf").substr(0, 5), "%PDF-");
    EXPECT_FALSE(std::filesystem::exists(dir + "/out-7.pdf"));
    EXPECT_EQ(contents("out-2.pdf"), "not ours\n");

    const struct {
        const char* file;
        int n;
        const char* numbered;
    } names[] = {
        {"/a/b.pdf", 1, "/a/b.pdf"}, {"/a/b.pdf", 2, "/a/b-2.pdf"}, {"/a.d/b", 3, "/a.d/b-3"},
        {"/a/.pdf", 2, "/a/.pdf-2"}, {"/a/b.c.pdf", 10, "/a/b.c-10.pdf"},
    };
    for (const auto& c : names)
        EXPECT_EQ(Printers::NumberedOutputFile(c.file, c.n).toStdString(), c.numbered) << c.file;
}

// A job whose drawing fails (out of memory) leaves no numbered file that it claimed, and the next job
// goes on beside the chosen file.
TEST(QtPrinter, AJobWhoseDrawingFailsLeavesNoFileItClaimed)
{
    struct AFailingPrinter : Printers::TQtPrinter {
        using TQtPrinter::TQtPrinter;
        void DrawImage(QPainter& painter, const QRect& target, const QImage& image) override
        {
            if (++draws == failingDraw)
                throw std::bad_alloc();
            TQtPrinter::DrawImage(painter, target, image);
        }
        int draws = 0;
        int failingDraw = 0;
    };
    const std::string dir = TestTempDir() + "/claimed";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    AFailingPrinter printer(PdfPrinter(dir + "/out.pdf"));
    Graphics::TBitmap bitmap(16, 8);
    const auto job = [&] {
        printer.BeginDoc();
        printer.StretchDIBits(0, 0, 160, 80, 0, 0, 16, 8, bitmap, SRCCOPY);
        printer.StretchDIBits(0, 100, 160, 80, 0, 0, 16, 8, bitmap, SRCCOPY);
        printer.EndDoc();
    };
    job();
    printer.failingDraw = 4; // the second picture of the second job
    EXPECT_THROW(job(), std::bad_alloc);
    EXPECT_FALSE(printer.Printing());
    EXPECT_EQ(printer.Device().outputFileName().toStdString(), dir + "/out.pdf");
    EXPECT_FALSE(std::filesystem::exists(dir + "/out-2.pdf"));
    job();
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"out-3.pdf", "out.pdf"}));
}

// Each page of a print is a job of its own: the dialog offers the print's pages, all at the start, and
// hands back the copies, the range and the order chosen, while the printer keeps one copy of everything
// per job. The print server's page choices, which would apply inside each job, are not offered.
TEST(QtPrinterDialogs, PrintDialogHandsBackTheCopiesAndThePagesChosen)
{
    Printers::TPrinterDialogs* dialogs = Printers::PrinterDialogs();
    AnswerDialog<QPrintDialog>([](QPrintDialog* d) {
        EXPECT_FALSE(d->testOption(QAbstractPrintDialog::PrintCollateCopies));
        auto* copies = d->findChild<QSpinBox*>("copies");
        auto* from = d->findChild<QSpinBox*>("from");
        auto* to = d->findChild<QSpinBox*>("to");
        auto* range = d->findChild<QRadioButton*>("printRange");
        auto* reverse = d->findChild<QCheckBox*>("reverse");
        ASSERT_TRUE(copies && from && to && range && reverse);
        EXPECT_EQ(copies->value(), 1);
        EXPECT_TRUE(d->findChild<QRadioButton*>("printAll")->isChecked());
        EXPECT_EQ(from->value(), 1);
        EXPECT_EQ(to->value(), 4);
        EXPECT_EQ(to->maximum(), 4);
        EXPECT_TRUE(range->isEnabled());
        for (const char* name : {"pageSetCombo", "pagesRadioButton", "pagesLineEdit"}) {
            auto* w = d->findChild<QWidget*>(name);
            EXPECT_TRUE(!w || w->isHidden()) << name;
        }
        copies->setValue(3);
        range->setChecked(true);
        from->setValue(2);
        to->setValue(3);
        reverse->setChecked(true);
        d->accept();
    });
    Printers::APrintChoice choice;
    EXPECT_TRUE(dialogs->ExecutePrint(0, 4, choice));
    EXPECT_EQ(choice.copies, 3);
    EXPECT_EQ(choice.first, 2);
    EXPECT_EQ(choice.last, 3);
    EXPECT_TRUE(choice.lastFirst);
    EXPECT_EQ(Printers::ProgramPrinter().Device().copyCount(), 1);
    EXPECT_EQ(Printers::ProgramPrinter().Device().pageOrder(), QPrinter::FirstPageFirst);

    // The next print starts again from one copy of every page in order.
    AnswerDialog<QPrintDialog>([](QPrintDialog* d) {
        EXPECT_TRUE(d->findChild<QRadioButton*>("printAll")->isChecked());
        EXPECT_FALSE(d->findChild<QCheckBox*>("reverse")->isChecked());
        EXPECT_EQ(d->findChild<QSpinBox*>("to")->maximum(), 2);
        d->accept();
    });
    EXPECT_TRUE(dialogs->ExecutePrint(0, 2, choice));
    EXPECT_EQ(choice.copies, 1);
    EXPECT_EQ(choice.first, 1);
    EXPECT_EQ(choice.last, 2);
    EXPECT_FALSE(choice.lastFirst);

    AnswerDialog<QPrintDialog>([](QPrintDialog* d) { d->reject(); });
    EXPECT_FALSE(dialogs->ExecutePrint(0, 2, choice));
}

// The printer setup chooses the printer (here the PDF file), then the paper and its orientation; the
// print dialog that follows keeps them, and the next job's page has that size and orientation. A
// cancelled setup changes nothing.
TEST(QtPrinterDialogs, SetupChoosesThePaperAndOrientationOfTheNextJob)
{
    const std::string dir = TestTempDir() + "/setup";
    std::filesystem::create_directories(dir);
    const QString pdf = QString::fromStdString(dir + "/page.pdf");
    Printers::TPrinterDialogs* dialogs = Printers::PrinterDialogs();
    const auto choose = [](const QString& file, QPageSize::PageSizeId paper, bool landscape, bool ok) {
        AnswerDialog<TPrinterSetupDialog>([=](TPrinterSetupDialog* d) {
            d->PrinterBox()->setCurrentIndex(d->PrinterBox()->count() - 1); // the PDF file
            d->FileEdit()->setText(file);
            const int index = d->PaperBox()->findText(QPageSize(paper).name());
            ASSERT_GE(index, 0);
            d->PaperBox()->setCurrentIndex(index);
            (landscape ? d->LandscapeButton() : d->PortraitButton())->setChecked(true);
            if (ok)
                d->accept();
            else
                d->reject();
        });
    };
    choose(pdf, QPageSize::A5, true, true);
    EXPECT_TRUE(dialogs->ExecuteSetup(0));
    choose(pdf + "-not", QPageSize::A3, false, false);
    EXPECT_FALSE(dialogs->ExecuteSetup(0));

    // The setup dialog opens on the current choice.
    AnswerDialog<TPrinterSetupDialog>([&](TPrinterSetupDialog* d) {
        EXPECT_EQ(d->FileEdit()->text(), pdf);
        EXPECT_EQ(d->PaperBox()->currentText(), QPageSize(QPageSize::A5).name());
        EXPECT_TRUE(d->LandscapeButton()->isChecked());
        d->reject();
    });
    dialogs->ExecuteSetup(0);

    AnswerDialog<QPrintDialog>([](QPrintDialog* d) { d->accept(); });
    Printers::APrintChoice choice;
    ASSERT_TRUE(dialogs->ExecutePrint(0, 1, choice));
    Printers::TQtPrinter& printer = Printers::ProgramPrinter();
    Graphics::TBitmap bitmap(16, 8);
    printer.BeginDoc();
    EXPECT_EQ(printer.StretchDIBits(0, 0, 160, 80, 0, 0, 16, 8, bitmap, SRCCOPY), 8);
    printer.EndDoc();

    // A5 is 420 x 595 points; at 36 dots per inch the landscape page is 297.5 x 210 pixels.
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "pdftoppm is missing (poppler-utils): no printed page to check";
    QProcess raster;
    raster.start("pdftoppm", {"-r", "36", "-gray", "-singlefile", pdf, pdf + "-page"});
    ASSERT_TRUE(raster.waitForFinished(60000) && raster.exitCode() == 0) << "pdftoppm failed";
    const QImage page(pdf + "-page.pgm");
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(page.width(), 595 / 2, 1);
    EXPECT_NEAR(page.height(), 420 / 2, 1);
}

} // namespace
