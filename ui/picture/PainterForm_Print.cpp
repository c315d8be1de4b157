// Printing of a picture window's current picture: one page per job inside margins of 5 mm, turned a
// quarter when picture and page lie differently, fitted and centred. Precise print first gives a picture
// that has fewer than 10 pixels per printed millimetre exactly that many, by the high-quality resampling.
#include "ui/picture/PainterForm.h"

#include "filters/Resizegraphics.h"
#include "filters/Rotategraphics.h"
#include "lib/Messagebox.h"
#include "platform/vcl/qt/paintevents.h"
#include "ui/services/Messagetext.h"
#include "ui/picture/Avclprinter.h"

#include <algorithm>
#include <climits>

namespace {

constexpr double PageMargin = 5.0; // millimetres from the paper's edges

// One job of the printer. A job still open when the command leaves early (an exception on the way) is
// aborted, so that the next job can start.
class AOpenJob {
public:
    explicit AOpenJob(AVclPrinter& printer) : printer_(printer) { printer_.BeginDoc(); }
    ~AOpenJob()
    {
        if (open_) {
            try {
                printer_.Abort();
            } catch (...) {
            }
        }
    }
    AOpenJob(const AOpenJob&) = delete;
    AOpenJob& operator=(const AOpenJob&) = delete;

    void End()
    {
        printer_.EndDoc();
        open_ = false;
    }
    void Abort()
    {
        open_ = false;
        printer_.Abort();
    }

private:
    AVclPrinter& printer_;
    bool open_ = true;
};

// Device pixels per tenth of a millimetre at a resolution in pixels per inch. Multiplied in this order:
// another order can differ in the last bit and move a truncated page size by one pixel.
double PixelsPerTenthMillimetre(int resolution)
{
    return resolution * (1.0 / 25.4) * 0.1;
}

// A size in device pixels as the count of tenths of a millimetre it prints, truncated; a count beyond
// the int range stays at its top (no bitmap that large can be made).
int TenthsOfMillimetre(int pixels, int resolution)
{
    const double tenths = pixels / PixelsPerTenthMillimetre(resolution);
    return tenths < double(INT_MAX) ? static_cast<int>(tenths) : INT_MAX;
}

bool PrintPicture(TFormPainter& window, int copies, bool precise)
{
    const AMString& title = MessageText(precise ? miPrintPreciseTitle : miPrintSimpleTitle);
    const HWND owner = window.Handle();
    try {
        AVclPrinter printer;
        if (!printer.CanStretchDib()) {
            ShowMessageBox(owner, MessageText(miPrinterUnfit), mkError);
            return false;
        }
        printer.SetMarginLeft(PageMargin);
        printer.SetMarginTop(PageMargin);
        printer.SetMarginRight(PageMargin);
        printer.SetMarginBottom(PageMargin);
        // Without a resolution no millimetre can be placed on the page; without a picture there is
        // nothing to print.
        if (printer.logPixelsX <= 0 || printer.logPixelsY <= 0 || !window.Picture) {
            ShowMessageBox(owner, title + "\n" + MessageText(miPrintFailed), mkWarning);
            return false;
        }
        const int areaWidth = printer.AreaWidth();
        const int areaHeight = printer.AreaHeight();

        const int pw = window.Picture->width;
        const int ph = window.Picture->height;
        const bool turn = (areaWidth > areaHeight && pw < ph) || (areaWidth < areaHeight && pw > ph);
        // The page bitmap. The picture's own bitmap serves as it is when it needs no change: the printer
        // only reads it and converts the pixels to its own format itself.
        PMemBitmap page = window.CurrentBitmap();
        if (turn) {
            PMemBitmap turned = CreateMemBitmap();
            RotateGraphics(page, turned, Rotation::TurnLeft);
            page = turned;
        }
        const int bw = page->Width();
        const int bh = page->Height();
        const double s = std::min(double(areaWidth) / bw, double(areaHeight) / bh);
        const int dw = static_cast<int>(bw * s);
        const int dh = static_cast<int>(bh * s);

        if (precise) {
            const int tw = TenthsOfMillimetre(dw, printer.logPixelsX);
            const int th = TenthsOfMillimetre(dh, printer.logPixelsY);
            if (bw < tw || bh < th) {
                PMemBitmap fine = CreateMemBitmap();
                ResizeGraphics(page, fine, tw, th);
                page = fine;
            }
        }

        const int x = (areaWidth - dw) / 2;
        const int y = (areaHeight - dh) / 2;
        printer.SetTitle(window.Manager->FileName.Name().Text() + " - Vorenta Glimmerpress");
        for (int i = 0; i < copies; ++i) {
            // Preparing the page and drawing each job take long: the windows are painted in between.
            ServePaintEvents();
            AOpenJob job(printer);
            if (!printer.PrintBitmapRect(x, y, dw, dh, page, 0, 0, page->Width(), page->Height(), SRCCOPY)) {
                job.Abort();
                ShowMessageBox(owner, title + "\n" + MessageText(miPrintFailed), mkWarning);
                return false;
            }
            job.End();
        }
        return true;
    } catch (...) {
        // The picture and the window are unchanged: nothing to renew.
        ShowOperationFailure(owner, title, std::current_exception());
        return false;
    }
}

} // namespace

bool TFormPainter::PrintSimple(int copies)
{
    return PrintPicture(*this, copies, false);
}

bool TFormPainter::PrintMinute(int copies)
{
    return PrintPicture(*this, copies, true);
}
