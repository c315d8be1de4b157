#include "platform/vcl/qt/printer.h"

#include "platform/vcl/qt/filedialogs.h"
#include "platform/vcl/qt/printersetup.h"
#include "platform/vcl/qt/qtext.h"
#include "platform/vcl/qt/windowmap.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <new>

namespace Printers {

TQtPrinter::TQtPrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

TQtPrinter::TQtPrinter(std::unique_ptr<QPrinter> printer) : printer_(std::move(printer)) {}

TQtPrinter::~TQtPrinter() = default;

bool TQtPrinter::Usable() const
{
    if (printer_->outputFormat() == QPrinter::PdfFormat)
        return !printer_->outputFileName().isEmpty();
    return printer_->isValid();
}

int TQtPrinter::GetDeviceCaps(int index)
{
    if (!Usable())
        throw EPrinter();
    const int resolution = printer_->resolution();
    const QPageLayout layout = printer_->pageLayout();
    // Without full-page mode the painter's origin is the corner of the paint rectangle, the printable area.
    const QRect paint = layout.paintRectPixels(resolution);
    const QRect full = layout.fullRectPixels(resolution);
    switch (index) {
    case HORZSIZE:
        return qRound(layout.paintRect(QPageLayout::Millimeter).width());
    case VERTSIZE:
        return qRound(layout.paintRect(QPageLayout::Millimeter).height());
    case HORZRES:
        return paint.width();
    case VERTRES:
        return paint.height();
    case RASTERCAPS:
        return RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return resolution;
    case PHYSICALWIDTH:
        return full.width();
    case PHYSICALHEIGHT:
        return full.height();
    case PHYSICALOFFSETX:
        return paint.left() - full.left();
    case PHYSICALOFFSETY:
        return paint.top() - full.top();
    default:
        return 0;
    }
}

void TQtPrinter::BeginDoc()
{
    if (printing_ || !Usable())
        throw EPrinter();
    page_.clear();
    printing_ = true;
}

void TQtPrinter::EndDoc()
{
    if (!printing_)
        throw EPrinter();
    std::vector<ADraw> page = std::move(page_);
    page_.clear();
    printing_ = false;

    printer_->setDocName(QStringFromSjisLossy(title_));
    // Into a file, a later job of the same print goes to a numbered file beside the chosen one.
    const QString chosen = printer_->outputFileName();
    const bool toFile = !chosen.isEmpty();
    QString claimed;
    if (toFile && fileNumber_++ > 0) {
        claimed = ClaimNumberedFile(chosen);
        printer_->setOutputFileName(claimed);
    }
    struct ARestore {
        QPrinter& printer;
        const QString& file;
        bool toFile;
        ~ARestore()
        {
            if (toFile)
                printer.setOutputFileName(file);
        }
    } restore{*printer_, chosen, toFile};
    // The numbered file was made for this job: nothing stays of it unless the job completes, however it
    // fails (drawing can run out of memory). Removed once the painter below has closed it.
    struct ARemoveClaimed {
        const QString& file;
        bool completed = false;
        ~ARemoveClaimed()
        {
            if (!completed && !file.isEmpty())
                QFile::remove(file);
        }
    } claim{claimed};
    QPainter painter;
    bool drawn = painter.begin(printer_.get());
    if (drawn) {
        // The PDF engine would store pictures as lossy JPEG otherwise.
        painter.setRenderHint(QPainter::LosslessImageRendering);
        for (const ADraw& draw : page)
            DrawImage(painter, draw.target, draw.image);
        drawn = painter.end();
    }
    if (!drawn)
        throw EPrinter();
    claim.completed = true;
}

void TQtPrinter::DrawImage(QPainter& painter, const QRect& target, const QImage& image)
{
    painter.drawImage(target, image);
}

QString TQtPrinter::ClaimNumberedFile(const QString& chosen)
{
    // Creating the file exclusively claims its number: a file that appears meanwhile is not replaced.
    for (;; ++fileNumber_) {
        const QString name = NumberedOutputFile(chosen, fileNumber_);
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        if (!file.exists())
            throw EPrinter();
    }
}

QString NumberedOutputFile(const QString& file, int n)
{
    if (n <= 1)
        return file;
    const int slash = file.lastIndexOf(u'/');
    const int dot = file.lastIndexOf(u'.');
    const int at = dot > slash + 1 ? dot : file.size();
    return file.left(at) + u'-' + QString::number(n) + file.mid(at);
}

void TQtPrinter::Abort()
{
    page_.clear();
    printing_ = false;
}

int TQtPrinter::StretchDIBits(int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                              int sourceHeight, const Graphics::TBitmap& bitmap, DWORD rop)
{
    if (!printing_ || rop != SRCCOPY || width < 1 || height < 1 || sourceWidth < 1 || sourceHeight < 1)
        return 0;
    if (sourceX < 0 || sourceY < 0 || sourceX > bitmap.Width() - sourceWidth ||
        sourceY > bitmap.Height() - sourceHeight || !bitmap.Bits())
        return 0;
    // 24 bits per pixel, red first: the smallest form Qt passes to every print engine unchanged.
    QImage image(sourceWidth, sourceHeight, QImage::Format_RGB888);
    if (image.isNull())
        throw std::bad_alloc();
    for (int row = 0; row < sourceHeight; ++row) {
        const auto* src = static_cast<const std::uint8_t*>(bitmap.ScanLine(sourceY + row)) + sourceX * 4;
        std::uint8_t* dst = image.scanLine(row);
        for (int column = 0; column < sourceWidth; ++column, src += 4, dst += 3) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
    }
    page_.push_back({QRect(x, y, width, height), std::move(image)});
    return sourceHeight;
}

namespace {

TQtPrinter* programPrinter = nullptr;
TPrinter* installedPrinter = nullptr;
TPrinterDialogs* installedDialogs = nullptr;

} // namespace

TQtPrinter& ProgramPrinter()
{
    if (!programPrinter) {
        programPrinter = new TQtPrinter;
        // A QPrinter must not outlive the application.
        qAddPostRoutine([] {
            delete programPrinter;
            programPrinter = nullptr;
        });
    }
    return *programPrinter;
}

TPrinter* Printer()
{
    return installedPrinter ? installedPrinter : &ProgramPrinter();
}

TPrinter* SetPrinter(TPrinter* printer)
{
    TPrinter* previous = installedPrinter;
    installedPrinter = printer;
    return previous;
}

bool TQtPrinterDialogs::ExecuteSetup(HWND owner)
{
    TPrinterSetupDialog dialog(ProgramPrinter().Device(), WidgetOfHandle(owner));
    return dialog.exec() == QDialog::Accepted;
}

namespace {

// Qt's print dialog as the program shows it. Every page here is a job of its own, so the page choices
// that the print server applies inside a job (a page set, a list of pages) would drop whole pictures:
// they are not offered. The file dialog the dialog browses with is prepared as the program's own.
class APrintDialogPreparation : public QObject {
public:
    explicit APrintDialogPreparation(QPrintDialog& dialog) : dialog_(dialog)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~APrintDialogPreparation() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt shows its page choices again each time the dialog is shown.
        if (event->type() == QEvent::Show && watched == &dialog_)
            for (const char* name : {"pageSetLabel", "pageSetCombo", "pagesRadioButton", "pagesLineEdit"})
                if (auto* widget = dialog_.findChild<QWidget*>(QLatin1String(name)))
                    widget->hide();
        // Polished once, before it first shows.
        if (event->type() == QEvent::Polish)
            if (auto* files = qobject_cast<QFileDialog*>(watched); files && Within(*files))
                Vcl::PrepareQtFileDialog(*files);
        return false;
    }

private:
    bool Within(const QWidget& widget) const
    {
        for (const QWidget* w = widget.parentWidget(); w; w = w->parentWidget())
            if (w == &dialog_)
                return true;
        return false;
    }

    QPrintDialog& dialog_;
};

} // namespace

bool TQtPrinterDialogs::ExecutePrint(HWND owner, int pages, APrintChoice& choice)
{
    pages = std::max(pages, 1);
    QPrinter& printer = ProgramPrinter().Device();
    printer.setCopyCount(1);
    printer.setCollateCopies(false);
    printer.setPageOrder(QPrinter::FirstPageFirst);
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFromTo(1, pages);
    QPrintDialog dialog(&printer, WidgetOfHandle(owner));
    // A range of pages, but no selection or collation; a PDF file stands where the system has no printer.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange);
    dialog.setMinMax(1, pages);
    bool accepted = false;
    {
        APrintDialogPreparation preparation(dialog);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (accepted) {
        ProgramPrinter().StartFileJobs();
        choice.copies = printer.copyCount();
        choice.first = 1;
        choice.last = pages;
        if (printer.printRange() == QPrinter::PageRange) {
            choice.first = std::clamp(printer.fromPage(), 1, pages);
            choice.last = std::clamp(printer.toPage(), choice.first, pages);
        }
        choice.lastFirst = printer.pageOrder() == QPrinter::LastPageFirst;
    }
    // Every copy and every page is a job of its own, which the program sends in its order: the jobs
    // themselves ask for one copy of all their pages.
    printer.setCopyCount(1);
    printer.setPageOrder(QPrinter::FirstPageFirst);
    printer.setPrintRange(QPrinter::AllPages);
    return accepted;
}

TPrinterDialogs* PrinterDialogs()
{
    static TQtPrinterDialogs qtDialogs;
    return installedDialogs ? installedDialogs : &qtDialogs;
}

TPrinterDialogs* SetPrinterDialogs(TPrinterDialogs* dialogs)
{
    TPrinterDialogs* previous = installedDialogs;
    installedDialogs = dialogs;
    return previous;
}

} // namespace Printers
